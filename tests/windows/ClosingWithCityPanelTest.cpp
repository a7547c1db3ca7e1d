// The program closed from the demo battle with the city panels open: the fixture's end is the
// program's own close (TearDownProgram, as the window's close request runs it), and the sanitizer's
// scan at this program's exit finds nothing left of the panels, their layouts or their windows.
#include "DemoBattleFixture.h"

#include "windows/city/Win13Window.h"
#include "windows/city/Win98Window.h"
#include "world/MapView.h"

namespace {

class ClosingWithCityPanel : public DemoBattleFixture {};

TEST_F(ClosingWithCityPanel, TheKeepsPanelsOpenWhenTheProgramCloses) {
    City* keep = CityNamed("Red Keep");
    ASSERT_NE(keep, nullptr);
    TheGameController->gameScreen->SelectBuilding(keep);
    Frame();
    ASSERT_NE(TheWin98, nullptr);
    ASSERT_NE(TheWin98->command, nullptr);
    EXPECT_TRUE(TheWin98->command->IsOpen());
}

} // namespace
