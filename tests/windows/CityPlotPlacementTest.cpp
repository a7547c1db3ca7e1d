// Buying a building on the demo battle: the keep's command panel, its building window and a click
// on the game screen, as the player makes them.
#include "DemoBattleFixture.h"
#include "DemoUnitPanels.h"

#include "Program/ScreenSettings.h"
#include "records/City.h"
#include "stagefiles/SavedRecord.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win18Window.h"
#include "windows/city/Win98Window.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kBuild = 0x10A, kFarm = 0x500;

class CityPlotPlacement : public DemoBattleFixture {
protected:
    void SetUp() override {
        DemoBattleFixture::SetUp();
        if (HasFatalFailure()) return;
        ActiveFlag = 1;
        keep = CityNamed("Red Keep");
        ASSERT_NE(keep, nullptr);
        keep->currentUnit = TroopNamed("Wen Li");
        View()->SelectBuilding(keep);
        ASSERT_TRUE(TheWin98 && TheWin98->command && TheWin98->command->IsOpen());
    }
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
    }
    static MapView* View() { return TheGameController->gameScreen; }
    std::vector<SavedRecord*> Plots() const { return ListValues<SavedRecord>(keep->sites); }

    // BUILD, then the farm's button of the building window.
    void ChooseFarm() {
        ClickControl(TheWin98->command->Find(kBuild));
        Win18Window* building = TheWin98->command->building;
        ASSERT_NE(building, nullptr);
        ClickControl(building->Find(kFarm));
        ASSERT_EQ(View()->placingBuilding, 1);
        ASSERT_EQ(View()->buildingKind, 0);
    }
    // The pointer brought over the cell on the game screen, left there a few frames, then clicked.
    void ClickCell(int x, int y) {
        GameController* c = TheGameController;
        // A plot two columns wide lands on its cell from the middle of the step around it.
        c->mouseX = (x - View()->viewX) * 40;
        c->mouseY = (y - View()->viewY) * 10 + 10;
        c->OnMouse(platform::WM_MOUSEMOVE);
        for (int i = 0; i < 4; ++i)
            Frame();
        c->OnMouse(platform::WM_LBUTTONDOWN);
        c->OnMouse(platform::WM_LBUTTONUP);
        FlushDeferredDeletes();
        Frame();
    }

    City* keep = nullptr;
};

// The keep has empty plots; a farm chosen in the building window and placed on one is bought:
// the plot takes the farm, the gold pays its price and the map carries the building's pattern.
// A click off the plots, or with too little gold, buys nothing and ends the placement.
TEST_F(CityPlotPlacement, AFarmIsBoughtOnAPlotAndRefusedOffThePlotsOrWithoutTheGold) {
    ASSERT_GE(Plots().size(), 2u);
    for (SavedRecord* p : Plots())
        EXPECT_LT(p->kind, 0) << p->x << "," << p->y;
    struct Case {
        const char* what;
        int plot;     // the plot clicked, -1 for a cell beside the first
        int32_t gold; // the keep's gold when the click is made
        bool bought;
    };
    const Case cases[] = {
        {"off the plots", -1, 5000, false},
        {"too little gold", 0, MapView::BuildingPrice(0) - 1, false},
        {"first plot", 0, 5000, true},
        {"second plot", 1, 5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keep->SetInt(CityLayout::kGold, c.gold);
        ChooseFarm();
        const SavedRecord* plot = Plots()[size_t(std::max(c.plot, 0))];
        const int x = plot->x, y = c.plot < 0 ? plot->y + 2 : plot->y;
        const MapCell before = *TheBattleMap->CellAt(plot->x, plot->y);
        View()->SetViewOrigin(std::max(plot->x - 10, 0), std::max(plot->y - 28, 0) & ~1);
        ClickCell(x, y);
        EXPECT_EQ(View()->placingBuilding, 0);
        EXPECT_EQ(plot->kind, c.bought ? 0 : -1);
        EXPECT_EQ(keep->Int(CityLayout::kGold), c.bought ? c.gold - MapView::BuildingPrice(0) : c.gold);
        const MapCell after = *TheBattleMap->CellAt(plot->x, plot->y);
        EXPECT_EQ(after.overlayTile != before.overlayTile || after.layerTile != before.layerTile, c.bought);
    }
}

} // namespace
