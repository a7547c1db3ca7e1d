// Battles as the stage list starts them, played through the main window's procedure: one of the
// player's generals is sent into the keep's market, which makes him its governor; the market is
// opened on the map, its recruiting command puts the pointer in its command mode, and the unit
// clicked then wears the command's mark, drawn on the screen from the demo's own picture, until it
// has played: the green tick over a unit of his own, the red cross over an enemy too strong to
// heed it.
#include "DemoBattlePlay.h"
#include "DemoCityPanels.h"
#include "DemoExtraStages.h"
#include "DemoMapMarks.h"
#include "DemoPictures.h"
#include "DemoRaid.h"
#include "DemoStoreFiles.h"

#include "engine/Random.h"
#include "platform/CRand.h"
#include "platform/Present.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "windows/city/SubCastlePanels.h"
#include "windows/city/Win98Window.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    struct Colour {
        int r, g, b;
    };
    static constexpr Colour kTick{demomarks::kTickRed, demomarks::kTickGreen, demomarks::kTickBlue};
    static constexpr Colour kCross{demomarks::kCrossRed, demomarks::kCrossGreen, demomarks::kCrossBlue};
    // Pixels of the mark's colour in the frame last presented, within the box [x0, x1) x [y0, y1).
    static int MarkPixels(Colour c, int x0 = 0, int y0 = 0, int x1 = 800, int y1 = 600) {
        const platform::PresentedFrame frame = platform::LastPresentedFrame();
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, frame.height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, frame.width); ++x) {
                const uint16_t p = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
                const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
                n += std::abs(r - c.r) < 12 && std::abs(g - c.g) < 12 && std::abs(b - c.b) < 12;
            }
        return n;
    }
    static int TickPixels() { return MarkPixels(kTick); }

    // The governor boxed and sent into the keep's market with a right click on it; the market
    // opened with a click on it, and its recruiting command pressed.
    void GovernAndRecruit(City* keep, Troop* governor) {
        SubCastle* market = keep->FindSubCastleOfKind(4);
        ASSERT_NE(market, nullptr);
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
        ASSERT_EQ(market->leader, governor) << governor->officer->Name() << " never governed the market";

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
    }
    // A click at once, before the unit there steps away.
    void ClickNow(int x, int y) {
        Pointer(platform::WM_MOUSEMOVE, x, y);
        Pointer(platform::WM_LBUTTONDOWN, x, y);
        Pointer(platform::WM_LBUTTONUP, x, y);
    }
    static constexpr int kOwnMarketCode = 104;
};

TEST_F(DemoCommandMarksTest, AUnitPickedByTheMarketsCommandWearsTheGreenTickUntilItHasPlayed) {
    City* keep = TheBattleMap->CityById(1);
    ASSERT_TRUE(keep && keep->ownerSide == CurrentStageSet()->playerSide);
    Troop* governor = Named("Lu Min");
    Troop* picked = Named("Zhao Feng");
    ASSERT_TRUE(governor && picked);
    GovernAndRecruit(keep, governor);
    if (HasFatalFailure()) return;

    // Zhao Feng clicked where he stands.
    TheGameController->CentreViewOnTroop(picked, false);
    Frames(4);
    EXPECT_EQ(TickPixels(), 0) << "the tick's colour is on the screen before any command";
    const auto [x, y] = OnScreen(picked);
    ClickNow(x, y);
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

// The stage where red strikes first: red's captain, a raider too strong for the keep's market to
// win over, storms Blue Keep while its market's governor waits inside.
class DemoRefusedMarkTest : public DemoCommandMarksTest {
protected:
    void SetUp() override {
        std::string error;
        // The stage list's stages, each writer with a world of its own, before the game starts.
        ASSERT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
        // The game's generators as a fresh program has them, whatever ran before in this process:
        // the raid goes as a player meets it on a start of the game.
        platform::srand(1);
        RandomSeed = 78654;
        RandomMultiplier = 24681;
        DemoCommandMarksTest::SetUp();
    }
    int StageNumber() const override { return demoraid::kStageNumber; }

    static Troop* Raider() {
        for (Troop* t : Generals(2))
            if (t->officer && t->officer->Name() == "Ma Tai") return t;
        return nullptr;
    }
    // A point of his picture where the pointer picks him out of the fight around him.
    static std::pair<int, int> PointOn(const Troop* t) {
        MapView* view = TheGameController->gameScreen;
        const auto [cx, cy] = OnScreen(t);
        for (int dy = -30; dy <= 30; dy += 2)
            for (int dx = -20; dx <= 20; dx += 2)
                if (view->HitTest(cx + dx, cy + dy) != 0 && view->hoveredObject == t)
                    return {cx + dx, cy + dy};
        return {-1, -1};
    }
    static bool InSight(const Troop* t) {
        const MapCell* cell = TheBattleMap->CellAt(t->cellX, t->cellY * 2);
        return cell && cell->sightCount > 1;
    }
    // Where the unit's command mark stands on the screen: the picture's box, a little wider for a
    // unit that steps while the frame is drawn.
    static void MarkBox(const Troop* t, int& x0, int& y0, int& x1, int& y1) {
        constexpr int kMarkSize = 28, kSlack = 6;
        const MapView* v = TheGameController->gameScreen;
        x0 = t->pixelX + 82 - v->viewX * 40 - kSlack;
        y0 = t->pixelY + 70 - v->viewY * 10 - kSlack;
        x1 = x0 + kMarkSize + 2 * kSlack;
        y1 = y0 + kMarkSize + 2 * kSlack;
    }
};

TEST_F(DemoRefusedMarkTest, AStrongEnemyPickedByTheMarketsCommandWearsTheRedCrossUntilItHasPlayed) {
    City* keep = TheBattleMap->CityById(1);
    ASSERT_TRUE(keep && keep->ownerSide == CurrentStageSet()->playerSide);
    Troop* governor = Named("Xin Ru");
    Troop* raider = Raider();
    ASSERT_TRUE(governor && raider);
    GovernAndRecruit(keep, governor);
    if (HasFatalFailure()) return;

    // The raider clicked where he stands, once he is in the player's sight and the pointer picks
    // him (not the keep's tower beside him). He storms the keep's wall beside its tower until the
    // keep stands empty (some 3750 frames after the market hires), then stops beside it.
    std::pair<int, int> at{-1, -1};
    for (int i = 0; i < 6000 && at.first < 0; i += 3) {
        Frames(1);
        if (!InSight(raider)) continue;
        TheGameController->CentreViewOnTroop(raider, false);
        Frames(2);
        at = PointOn(raider);
    }
    ASSERT_GE(at.first, 0) << "the raider never stood where the player could pick him";
    EXPECT_EQ(MarkPixels(kCross), 0) << "the cross's colour is on the screen before any command";
    ClickNow(at.first, at.second);
    ASSERT_NE(raider->attachedEffects[2], nullptr);
    EXPECT_EQ(raider->attachedEffects[2]->id, 17);
    EXPECT_EQ(raider->owner, 2) << "the refused command won him over";

    // The cross shows on the presented frames while it plays, over him and nowhere else, and goes
    // once it has. A presented frame may show him a step or two behind where the world has him:
    // the cross must lie where he stood over the last few frames.
    int most = 0, astray = 0;
    std::array<std::array<int, 4>, 3> lately{};
    for (auto& box : lately)
        MarkBox(raider, box[0], box[1], box[2], box[3]);
    for (int frames = 0; frames < 200 && raider->attachedEffects[2]; ++frames) {
        std::rotate(lately.begin(), lately.begin() + 1, lately.end());
        MarkBox(raider, lately.back()[0], lately.back()[1], lately.back()[2], lately.back()[3]);
        Frame();
        int x0 = 800, y0 = 600, x1 = 0, y1 = 0;
        for (const auto& box : lately) {
            x0 = std::min(x0, box[0]);
            y0 = std::min(y0, box[1]);
            x1 = std::max(x1, box[2]);
            y1 = std::max(y1, box[3]);
        }
        const int over = MarkPixels(kCross, x0, y0, x1, y1);
        most = std::max(most, over);
        astray = std::max(astray, MarkPixels(kCross) - over);
    }
    EXPECT_GT(most, 40) << "the cross was never drawn";
    EXPECT_EQ(astray, 0) << "the cross's colour showed away from the raider";
    EXPECT_EQ(raider->attachedEffects[2], nullptr) << "the cross never ended";
    Frames(8);
    EXPECT_EQ(MarkPixels(kCross), 0) << "the cross stayed on the screen";
}

} // namespace
