// The demo's blue keep as the stage start builds it: its stock window lists the keep's items, and
// its market sub-castle opens from the command panel under the keep's name, its orders closed while
// no general is stationed there.
#include "DemoBattleFixture.h"
#include "DemoUnitPanels.h"

#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/ToggleButton.h"
#include "platform/Surface.h"
#include "records/SubCastle.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win98Window.h"
#include "world/MapView.h"

namespace {

constexpr int kMarketButton = 0x101, kStockButton = 0x107;
constexpr int kOpenMarket = 0x107;
constexpr int kStockSlot = 0x400;

class DemoCityMarket : public DemoBattleFixture {
protected:
    // The item icons of the unit panels' icon set.
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
    }
    static Win13Window* Command() { return TheWin98 ? TheWin98->command : nullptr; }
    static bool HasIcon(CityWindow* w, int id) {
        auto* slot = dynamic_cast<ToggleButton*>(w->Find(id));
        return slot && slot->table != nullptr;
    }
};

TEST_F(DemoCityMarket, TheKeepsStockAndMarketOpenFromTheCommandPanel) {
    City* keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    ASSERT_EQ(keep->ItemStock().GetCount(), 6) << "the stock the stage file carries";
    keep->currentUnit = TroopNamed("Wen Li");
    TheGameController->gameScreen->SelectBuilding(keep);
    ASSERT_TRUE(Command() && Command()->IsOpen());
    // Every button of the new panel is drawn onto it: its face covers the background in its
    // middle, an enabled one (the market) as well as a disabled one (the city page).
    for (int id : {kMarketButton, 0x100}) {
        const Widget* b = Command()->Find(id);
        ASSERT_NE(b, nullptr);
        int faces = 0;
        for (int x = b->rect.left + 2; x < b->rect.right - 2; ++x) {
            const int y = (b->rect.top + b->rect.bottom) / 2;
            faces += Command()->view->surface->PixelAt(x, y) !=
                     Command()->view->background->surface->PixelAt(x, y);
        }
        EXPECT_GT(faces, (b->rect.right - b->rect.left) / 2) << std::hex << id;
    }

    // The stock window shows one icon for each item the keep holds.
    ClickControl(Command()->Find(kStockButton));
    Win14Window* stock = Command()->stock;
    ASSERT_NE(stock, nullptr);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(HasIcon(stock, kStockSlot + slot), slot < 6) << slot;
    ClickControl(stock->Find(0x101));
    ASSERT_EQ(Command()->stock, nullptr);

    // The market button selects the keep's market: its panel names the keep, and with nobody
    // stationed there its orders and the trade stay closed.
    ASSERT_TRUE(Command()->Find(kMarketButton)->enabled);
    ClickControl(Command()->Find(kMarketButton));
    Win21Window* panel = TheWin98->marketPanel;
    ASSERT_TRUE(panel && panel->IsOpen());
    SubCastle* market = TheGameController->selectedSubCastle;
    ASSERT_TRUE(market && market->Kind() == 4);
    EXPECT_EQ(panel->city, keep);
    EXPECT_EQ(TheGameController->selectedCity, keep);
    for (int order : {0x103, 0x106, kOpenMarket})
        EXPECT_FALSE(panel->Find(order)->enabled) << std::hex << order;
    // Its city button goes back to the keep's command panel.
    ClickControl(panel->Find(0x100));
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(Command()->IsOpen());
    EXPECT_EQ(TheGameController->selectedCity, keep);
}

} // namespace
