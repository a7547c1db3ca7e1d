// The demo stage started as the stage list starts it, with the player on the red side, played
// through the main window's procedure: a drag box picks a general where he is drawn and a right
// click sends him over the ground or at an enemy, and the world's frames walk him there.
#include "DemoBattlePlay.h"

#include "world/BattleMap.h"
#include "world/Coordinates.h"
#include "world/UnitPath.h"

#include <cstdlib>
#include <vector>

namespace {

using namespace platform;

using DemoTroopOrdersTest = DemoBattlePlay;

// A drag box around the general's picture selects him; a right click on open ground some rows away
// walks him there, cell by cell, over the following frames.
TEST_F(DemoTroopOrdersTest, ABoxedGeneralWalksToTheGroundRightClicked) {
    Troop* general = nullptr;
    ASSERT_NO_FATAL_FAILURE(PickFirstGeneral(&general));

    const auto [x, y] = OnScreen(general);
    const int startX = general->cellX, startY = general->cellY;
    const int goalY = startY - 8; // upward, away from the enemy bands
    Click(x, y - 8 * 20, WM_RBUTTONDOWN, WM_RBUTTONUP);
    std::vector<int> rows{startY};
    for (int step = 0; step < 40 && general->cellY != goalY; ++step) {
        Frames(20);
        if (general->cellY != rows.back()) rows.push_back(general->cellY);
    }
    EXPECT_EQ(general->cellY, goalY);
    EXPECT_LE(std::abs(general->cellX - startX), 1);
    // He walked: each new row one or two from the last, never a jump.
    ASSERT_GE(rows.size(), 4u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(std::abs(rows[i] - rows[i - 1]), 2) << i;
}

// A right click on an enemy general sends the selected general at him: he strikes and his blows
// take hit points. Generals heal as the days pass and turn on whoever strikes them, so the blows
// are looked for frame by frame, on the general he fights, not against the clicked one's points.
TEST_F(DemoTroopOrdersTest, ARightClickOnAnEnemySendsTheGeneralToAttack) {
    const int player = CurrentStageSet()->playerSide;
    Troop* foe = nullptr;
    for (int side = 1; side <= 8 && !foe; ++side)
        if (side != player)
            if (std::vector<Troop*> g = Generals(side); !g.empty()) foe = g.front();
    ASSERT_NE(foe, nullptr);
    Troop* general = nullptr;
    ASSERT_NO_FATAL_FAILURE(PickFirstGeneral(&general));

    const auto [fx, fy] = OnScreen(foe);
    Click(fx, fy, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(general->targetTroop, foe);
    bool struck = false, fell = false;
    for (int frame = 0; frame < 1200 && !fell; ++frame) {
        const Troop* fought = general->targetTroop;
        const int before = fought ? Hp(fought) : 0;
        Frames(1);
        struck = struck || general->state == 11;
        fell = struck && fought && general->targetTroop == fought && Hp(fought) < before;
    }
    EXPECT_TRUE(struck);
    EXPECT_TRUE(fell) << "no blow of his took hit points";
}

// A right click on the ground of the map's second column, the nearest a troop may stand to its
// left edge, walks him there along his row in one straight line: the straightening tests the
// steps of a line beside the edge one by one, and the open ground there blocks none of them.
TEST_F(DemoTroopOrdersTest, AGeneralSentToTheMapEdgeWalksThereInOneStraightLine) {
    Troop* general = nullptr;
    ASSERT_NO_FATAL_FAILURE(PickFirstGeneral(&general));
    MapView* view = TheGameController->gameScreen;
    view->SetViewOrigin(0, view->viewY);
    Frames(2);
    ASSERT_EQ(view->viewX, 0);

    const int goalX = 1, goalY = general->cellY;
    ASSERT_GT(general->cellX, goalX + 8);
    for (int x = goalX; x <= general->cellX; ++x)
        ASSERT_EQ(GetCellObstacle(x, 2 * goalY), 0) << x; // the demo's open ground
    Click(goalX * 40 + 20, (goalY - view->viewY / 2) * 20 + 10, WM_RBUTTONDOWN, WM_RBUTTONUP);
    int walking = 0;
    for (int step = 0; step < 100 && general->cellX != goalX; ++step) {
        Frames(10);
        if (!general->waypoints) continue;
        ++walking;
        // One waypoint left, the goal: the line to it was taken whole, not cell by cell.
        EXPECT_EQ(general->waypoints->next, nullptr) << general->cellX;
        EXPECT_EQ(WorldToTileX(general->waypoints->x), goalX);
        EXPECT_EQ(WorldToTileY(general->waypoints->y), goalY);
    }
    EXPECT_GT(walking, 5);
    EXPECT_EQ(general->cellX, goalX);
    EXPECT_EQ(general->cellY, goalY);
}

} // namespace
