// A person orders his troops through the troop panel: a box drawn with the mouse picks two
// generals, the panel lists both, and the order page opened from one row's equipment page sets that
// general's formation and retreat alone; his row's button then picks him by himself, and a right
// click sends only him across the ground.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace player;

constexpr Rgb kStrengthBar{0, 255, 0};
constexpr int kZhaoFeng = 100, kLuMin = 101;
constexpr int kWedge = 1, kFight = 2; // the formation and the retreat the page sets

// The troop panel's rows that show a strength bar, top to bottom.
std::vector<bool> RowsShown(const Frame& f) {
    std::vector<bool> rows;
    for (int r = 0; r < 6; ++r)
        rows.push_back(f.Count(64, 370 + 32 * r, 190, 398 + 32 * r, kStrengthBar) > 100);
    return rows;
}

std::pair<int, int> Cell(const Census& c, int troop) {
    const std::string cell = c.Troop(troop).at("cell");
    return {std::atoi(cell.c_str()), std::atoi(cell.c_str() + cell.find(',') + 1)};
}

TEST(PlayerPanelOrders, ABoxPicksTwoGeneralsAndThePanelOrdersOneOfThem) {
    const player::Run run = Play("panel_orders", 2000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"box", "equipment", "order", "ordered", "alone", "sent"})
        ASSERT_TRUE(run.Dump(name).Valid()) << name;

    // The box picked both generals, who are the player's; the panel lists them in two rows.
    const Census box = run.State("box");
    EXPECT_EQ(box.selected, (std::vector<int>{kLuMin, kZhaoFeng}));
    for (int id : box.selected)
        EXPECT_EQ(box.Troop(id).at("owner"), "1");
    EXPECT_EQ(RowsShown(run.Dump("box")), (std::vector<bool>{true, true, false, false, false, false}));

    // The order page's WEDGE, FIGHT and OK reach his officer, not the other general's.
    EXPECT_GT(Changed(run.Dump("equipment"), run.Dump("order"), 300, 150, 620, 390), 20000)
        << "the order page";
    const Census ordered = run.State("ordered");
    for (const auto& [troop, formation, retreat] :
         {std::tuple{kZhaoFeng, kWedge, kFight}, std::tuple{kLuMin, 0, 0}}) {
        SCOPED_TRACE(troop);
        EXPECT_EQ(box.Troop(troop).at("formation"), "0");
        EXPECT_EQ(ordered.Troop(troop).at("formation"), std::to_string(formation));
        EXPECT_EQ(ordered.Troop(troop).at("retreat"), std::to_string(retreat));
    }
    // The page gave way to the equipment page, whose order box now names the new modes.
    EXPECT_GT(Changed(run.Dump("equipment"), run.Dump("ordered"), 530, 345, 690, 420), 200);
    EXPECT_LT(Changed(run.Dump("equipment"), run.Dump("ordered"), 300, 150, 520, 330), 4000);

    // His row's button picks him alone: one row.
    const Census alone = run.State("alone");
    EXPECT_EQ(alone.selected, std::vector<int>{kZhaoFeng});
    EXPECT_EQ(RowsShown(run.Dump("alone")), (std::vector<bool>{true, false, false, false, false, false}));

    // The right click on the open ground left of the keep brings him there from his fight below it;
    // the other general goes on with his own fight.
    const auto [x, y] = Cell(run.State("sent"), kZhaoFeng);
    EXPECT_LE(std::abs(x - 2), 1) << x << "," << y;
    EXPECT_LE(std::abs(y - 23), 1) << x << "," << y;
    const auto [lx, ly] = Cell(run.State("sent"), kLuMin);
    EXPECT_GE(std::abs(lx - 2) + std::abs(ly - 23), 4)
        << "the other general was not sent: " << lx << "," << ly;
    EXPECT_GE(std::abs(Cell(alone, kZhaoFeng).first - x) + std::abs(Cell(alone, kZhaoFeng).second - y), 4)
        << "he stood elsewhere when sent";
}

} // namespace
