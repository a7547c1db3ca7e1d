// The program closed from the demo battle with the city panels open: the fixture's end is the
// program's own close (TearDownProgram, as the window's close request runs it), and the sanitizer's
// scan at this program's exit finds nothing left of the panels, their layouts or their windows.
#include "DemoBattleFixture.h"
#include "DemoUnitPanels.h"

#include "net/SubCommands.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win98Window.h"
#include "world/MapView.h"

namespace {

class ClosingWithCityPanel : public DemoBattleFixture {
protected:
    void AddFiles(const std::string& where) override {
        std::string error;
        ASSERT_TRUE(WriteDemoUnitPanels(where, error)) << error;
    }
};

TEST_F(ClosingWithCityPanel, TheKeepsPanelsOpenWhenTheProgramCloses) {
    City* keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    TheGameController->gameScreen->SelectBuilding(keep);
    Frame();
    ASSERT_NE(TheWin98, nullptr);
    ASSERT_NE(TheWin98->command, nullptr);
    EXPECT_TRUE(TheWin98->command->IsOpen());
}

// Soldiers dealt to the generals the open keep shows around it are the keep's still: the program
// closed with the keep open leaves none of them behind.
TEST_F(ClosingWithCityPanel, SoldiersHandedOutWhileTheKeepIsOpenWhenTheProgramCloses) {
    constexpr int kStock = 0x107, kHandOut = 0x105, kInfantry = 415;
    City* keep = CityNamed("Blue Keep");
    ASSERT_NE(keep, nullptr);
    keep->currentUnit = TroopNamed("Wen Li");
    TheGameController->gameScreen->SelectBuilding(keep);
    ASSERT_TRUE(TheWin98 && TheWin98->command && TheWin98->command->IsOpen());
    // Two soldiers finish their training in the keep.
    for (int i = 0; i < 2; ++i)
        NetCmdCreateOfficer(keep, kInfantry);
    ASSERT_EQ(keep->reserve.GetCount(), 2);
    ClickControl(TheWin98->command->Find(kStock));
    Win14Window* stock = TheWin98->command->stock;
    ASSERT_NE(stock, nullptr);
    ClickControl(stock->Find(kHandOut));
    EXPECT_EQ(keep->reserve.GetCount(), 0);
    int dealt = 0, shownLeaders = 0;
    for (Troop* unit : ListValues<Troop>(keep->units))
        if (unit->followers && unit->followers->GetCount() > 0) {
            dealt += unit->followers->GetCount();
            shownLeaders += !unit->inCity;
        }
    EXPECT_EQ(dealt, 2);
    EXPECT_GE(shownLeaders, 1) << "a general the open keep shows leads them";
    Frame();
}

} // namespace
