// The demo battle as the stage list starts it, played through the main window's procedure: one of
// the player's generals is sent into the keep's market, which makes him its governor; the market is
// opened on the map, its recruiting command puts the pointer in its command mode, and the unit
// clicked then wears the command's green tick, drawn on the screen from the demo's own picture,
// until it has played.
#include "DemoBattlePlay.h"
#include "DemoCityPanels.h"
#include "DemoMapMarks.h"
#include "DemoPictures.h"
#include "DemoStoreFiles.h"

#include "platform/Present.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win98Window.h"
#include "world/BattleMap.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <utility>

namespace {

class DemoCommandMarksTest : public DemoBattlePlay {
protected:
    void SetUp() override {
        std::string error;
        // The city panels' layouts and the store's pictures, as the demo generator writes them
        // beside the battle.
        ASSERT_TRUE(WriteDemoCityPanels(folder.path().string(), error)) << error;
        ASSERT_TRUE(demostore::WriteStoreFiles(folder.path().string(), error)) << error;
        DemoBattlePlay::SetUp();
    }
    int StageNumber() const override { return 1; }

    static Troop* Named(const std::string& name) {
        for (Troop* t : Generals(CurrentStageSet()->playerSide))
            if (t->officer && t->officer->Name() == name) return t;
        return nullptr;
    }
    // A point of the screen where the pointer names the given building.
    static std::pair<int, int> PointOver(int code) {
        MapView* view = TheGameController->gameScreen;
        for (int y = 0; y < 560; y += 4)
            for (int x = 0; x < 800; x += 4)
                if (view->ClassifyHover(x, y) == code) return {x, y};
        return {-1, -1};
    }
    // Pixels of the tick's colour in the frame last presented.
    static int TickPixels() {
        const platform::PresentedFrame frame = platform::LastPresentedFrame();
        int n = 0;
        for (uint16_t p : frame.pixels) {
            const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
            n += std::abs(r - demomarks::kTickRed) < 12 && std::abs(g - demomarks::kTickGreen) < 12 &&
                 std::abs(b - demomarks::kTickBlue) < 12;
        }
        return n;
    }
    static constexpr int kOwnMarketCode = 104;
};

TEST_F(DemoCommandMarksTest, AUnitPickedByTheMarketsCommandWearsTheGreenTickUntilItHasPlayed) {
    City* keep = TheBattleMap->CityById(1);
    ASSERT_TRUE(keep && keep->ownerSide == CurrentStageSet()->playerSide);
    SubCastle* market = keep->FindSubCastleOfKind(4);
    ASSERT_NE(market, nullptr);
    Troop* governor = Named("Lu Min");
    Troop* picked = Named("Zhao Feng");
    ASSERT_TRUE(governor && picked);

    // Lu Min boxed and sent into the market with a right click on it.
    TheGameController->CentreViewOnTroop(governor, false);
    Frames(2);
    BoxAround(governor);
    Frames(2);
    ASSERT_EQ(Selected(), std::vector<Troop*>{governor});
    auto [mx, my] = PointOver(kOwnMarketCode);
    ASSERT_GE(mx, 0) << "the market is not on the screen";
    Click(mx, my, platform::WM_RBUTTONDOWN, platform::WM_RBUTTONUP);
    for (int i = 0; i < 3000 && market->leader != governor; ++i)
        Frame();
    ASSERT_EQ(market->leader, governor) << "Lu Min never governed the market";

    // The market opened with a click on it, and its recruiting command pressed.
    std::tie(mx, my) = PointOver(kOwnMarketCode);
    ASSERT_GE(mx, 0);
    Click(mx, my);
    Frames(3);
    Win21Window* panel = TheWin98 ? TheWin98->marketPanel : nullptr;
    ASSERT_TRUE(panel && panel->IsOpen());
    const Widget* recruit = panel->Find(0x103);
    ASSERT_NE(recruit, nullptr);
    const Rect r = ScreenRect(recruit);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Frames(2);
    ASSERT_EQ(TheGameController->gameScreen->commandMode, 2);

    // Zhao Feng clicked where he stands.
    TheGameController->CentreViewOnTroop(picked, false);
    Frames(4);
    EXPECT_EQ(TickPixels(), 0) << "the tick's colour is on the screen before any command";
    const auto [x, y] = OnScreen(picked);
    Pointer(platform::WM_MOUSEMOVE, x, y);
    Pointer(platform::WM_LBUTTONDOWN, x, y);
    Pointer(platform::WM_LBUTTONUP, x, y);
    ASSERT_NE(picked->attachedEffects[2], nullptr);
    EXPECT_EQ(picked->attachedEffects[2]->id, 16);

    // The tick shows on the presented frames while it plays, and goes once it has.
    int most = 0, frames = 0;
    for (; frames < 200 && picked->attachedEffects[2]; ++frames) {
        Frame();
        most = std::max(most, TickPixels());
    }
    EXPECT_GT(most, 40) << "the tick was never drawn";
    EXPECT_EQ(picked->attachedEffects[2], nullptr) << "the tick never ended";
    Frames(8);
    EXPECT_EQ(TickPixels(), 0) << "the tick stayed on the screen";
}

} // namespace
