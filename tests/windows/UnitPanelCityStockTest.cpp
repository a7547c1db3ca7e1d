// The demo's blue keep as the stage start builds it: its stock window and the unit panel of its
// generals open from the command panel, and a spear of the stock dragged onto a general's weapon
// slot arms him with the spear's attack while the stock gives it up.
#include "DemoBattleFixture.h"
#include "DemoUnitPanels.h"

#include "Program/ScreenControls.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "gui/TextLabel.h"
#include "net/CommandLookups.h"
#include "net/TroopValueCommand.h"
#include "net/WireLayout.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/TroopEquipmentTables.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win98Window.h"
#include "windows/main/Win01Window.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win30Window.h"
#include "windows/unit/Win99Window.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

namespace {

using L = OfficerLayout;

constexpr int kStockButton = 0x107, kStockSlot = 0x400, kWeaponSlot = 0x400;

class UnitPanelCityStock : public DemoBattleFixture {
protected:
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
    }
    static Win13Window* Command() { return TheWin98 ? TheWin98->command : nullptr; }
    // The keep picked with the leader as its led troop, and its stock window opened from the command
    // panel; null when either does not open.
    static Win14Window* OpenStock(City* keep, Troop* leader) {
        keep->currentUnit = leader;
        TheGameController->gameScreen->SelectBuilding(keep);
        if (!Command() || !Command()->IsOpen()) return nullptr;
        ClickControl(Command()->Find(kStockButton));
        return Command()->stock;
    }
};

TEST_F(UnitPanelCityStock, AStockSpearDraggedOntoTheWeaponSlotArmsTheGeneral) {
    City* keep = CityNamed("Blue Keep");
    Troop* wen = TroopNamed("Wen Li");
    ASSERT_TRUE(keep && wen);
    Win14Window* stock = OpenStock(keep, wen);
    ASSERT_NE(stock, nullptr);
    Win05Window& units = *UnitPanel();
    ASSERT_TRUE(units.Shown());
    ASSERT_EQ(units.RowTroop(0), wen);
    units.OnControlRightClick(FindScreenControl(units.controls, 0x104), nullptr);
    Win07Window& page = *units.equipmentPage;
    ASSERT_EQ(page.GetShownTroop(), wen);

    // The stock's second item is a spear.
    const int32_t spear = int32_t(keep->ItemStock().GetAt(1));
    ASSERT_EQ(ItemColumn(spear, ItemLayout::kCategory), 1);
    const int32_t bonus = ItemColumn(spear, ItemBonus::kAttack);
    ASSERT_GT(bonus, 0);
    const int32_t attack = wen->officer->Get(L::kAttack);
    const int items = keep->ItemStock().GetCount();
    ASSERT_EQ(wen->officer->Get(L::kWeapon), 0);
    stock->OnControlToggle(stock->Find(kStockSlot + 1), nullptr);
    ClickControl(FindScreenControl(page.controls, kWeaponSlot));
    EXPECT_EQ(wen->officer->Get(L::kWeapon), spear);
    EXPECT_EQ(wen->officer->Get(L::kAttack), attack + bonus);
    EXPECT_EQ(keep->ItemStock().GetCount(), items - 1);
    EXPECT_EQ(TheMouseCursor->dragPayload, 0u);

    // A double click on the weapon, with the stock open, hands the spear back to the keep.
    DoubleClickControl(FindScreenControl(page.controls, kWeaponSlot));
    EXPECT_EQ(wen->officer->Get(L::kWeapon), 0);
    EXPECT_EQ(wen->officer->Get(L::kAttack), attack);
    EXPECT_EQ(keep->ItemStock().GetCount(), items);
    EXPECT_TRUE(keep->ItemStock().ContainsPtr(uintptr_t(spear)));
    EXPECT_EQ(TheMouseCursor->dragPayload, 0u);

    // The mouse resting on a soldier Wen leads names him (the stock window, over the grid, closed).
    stock->PressClose();
    FlushDeferredDeletes();
    wen->CreateFollowers();
    page.RefreshForTroop(wen);
    int carriedSlot = 10;
    while (carriedSlot < 35 && !Win99Window::GetSlotTroop(wen, carriedSlot))
        ++carriedSlot;
    ASSERT_LT(carriedSlot, 35) << "Wen leads nobody";
    Troop* soldier = Win99Window::GetSlotTroop(wen, carriedSlot);
    // The grid's buttons overlap downwards: the lower edge of a soldier's button is his alone.
    Widget* carried = FindScreenControl(page.controls, 0x400 + carriedSlot);
    ASSERT_NE(carried, nullptr);
    HoverAt(Middle(carried).first,
            Middle(carried).second + (carried->rect.bottom - carried->rect.top) / 2 - 4);
    EXPECT_EQ(TheInfoText.kind, InfoText::kTroopClass);
    EXPECT_EQ(TooltipLines(), std::vector<std::string>{std::string(soldier->officer->Name())});
}

} // namespace

namespace {

// The order page is chosen on alone: while it is open the map, the main panel, the unit panel and
// the city's command panel take no clicks, and its OK or cancel gives them back.
TEST_F(UnitPanelCityStock, TheOrderPageHoldsTheOtherPanelsUntilItCloses) {
    City* keep = CityNamed("Blue Keep");
    Troop* wen = TroopNamed("Wen Li");
    ASSERT_TRUE(keep && wen);
    keep->currentUnit = wen;
    TheGameController->gameScreen->SelectBuilding(keep);
    ASSERT_TRUE(Command() && Command()->IsOpen());
    Win05Window& units = *UnitPanel();
    units.OnControlRightClick(FindScreenControl(units.controls, 0x104), nullptr);
    Win07Window& page = *units.equipmentPage;
    auto others = [&] {
        return std::vector<int32_t>{TheGameController->gameScreen->panel->enabled,
                                    MainPanel()->menuPanel->enabled, MainPanel()->chatPanel->enabled,
                                    units.panel->enabled, Command()->view->enabled};
    };
    ASSERT_EQ(others(), std::vector<int32_t>(5, 1));
    for (int close : {0x112, 0x111}) {
        ClickControl(FindScreenControl(page.controls, 0x600));
        Win30Window* order = page.orderPage;
        ASSERT_TRUE(order && order->panel);
        EXPECT_EQ(order->panel->enabled, 1);
        EXPECT_EQ(others(), std::vector<int32_t>(5, 0)) << close;
        // Another spacing than Wen's lights OK.
        const int other = 0x108 + (wen->officer->Get(L::kSpacing) + 1) % 3;
        if (close == 0x111) ClickControl(FindScreenControl(order->controls, other));
        if (close == 0x111) ASSERT_TRUE(FindScreenControl(order->controls, close)->enabled);
        ClickControl(FindScreenControl(order->controls, close));
        EXPECT_EQ(order->panel, nullptr);
        EXPECT_EQ(others(), std::vector<int32_t>(5, 1)) << close;
        EXPECT_EQ(page.panel->enabled, 1);
    }
}

} // namespace

namespace {

// Command 21 from another station lowers a shown general's strength: his row's strength gauge
// follows at once.
TEST_F(UnitPanelCityStock, AReceivedStrengthChangeRedrawsTheShownRow) {
    City* keep = CityNamed("Blue Keep");
    Troop* wen = TroopNamed("Wen Li");
    ASSERT_TRUE(keep && wen);
    keep->currentUnit = wen;
    TheGameController->gameScreen->SelectBuilding(keep);
    ASSERT_TRUE(Command() && Command()->IsOpen());
    Win05Window& units = *UnitPanel();
    ASSERT_TRUE(units.Shown());
    ASSERT_EQ(units.RowTroop(0), wen);
    auto* gauge = dynamic_cast<TextLabel*>(FindScreenControl(units.rowControls[0], 0x201));
    ASSERT_TRUE(gauge && gauge->barRecord);
    const int32_t top = wen->officer->Get(L::kMaxHp);
    ASSERT_GT(top, 0);
    const int32_t half = top / 2;
    const WirePayload payload =
        WireLayout{4, 4, 4, 4, 4, 4}.Pack({wen->UnitId(), uint32_t(wen->owner), uint32_t(wen->homeCity),
                                           uint32_t(TroopScope(wen)), uint32_t(half), 1u});
    ASSERT_TRUE(ReceiveTroopValueCommand(payload));
    EXPECT_EQ(wen->officer->Get(L::kHp), half);
    EXPECT_EQ(gauge->barRecord->percent, int16_t(int64_t(half) * 100 / top));
}

} // namespace

namespace {

// In the campaign the stock window greys POST when an archer waits in the stock; looking at the
// stock leaves the city's scale as it was.
TEST_F(UnitPanelCityStock, ACampaignStocksArcherGreysPostAndLeavesTheCitysScale) {
    City* keep = CityNamed("Blue Keep");
    Troop* wen = TroopNamed("Wen Li");
    ASSERT_TRUE(keep && wen);
    auto* general = new OfficerRecord(keep->ownerSide, 421);
    auto* archer =
        new Troop(general->Get(OfficerLayout::kSoldierType), 10, 0, 0, static_cast<int8_t>(keep->ownerSide),
                  static_cast<int16_t>(keep->id), 0, general);
    archer->ledUnit = 0;
    archer->homeCity = static_cast<int16_t>(keep->id);
    archer->inCity = 1;
    keep->reserve.Add(uintptr_t(archer));
    const int32_t scale = keep->Scale();
    ASSERT_GT(scale, 1);
    TheGameController->gameKind = 0;
    Win14Window* stock = OpenStock(keep, wen);
    ASSERT_NE(stock, nullptr);
    Widget* post = stock->Find(0x104);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->enabled, 0);
    EXPECT_EQ(keep->Scale(), scale);
}

} // namespace
