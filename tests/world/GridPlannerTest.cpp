/*
 * Tests a line stepper, an A* search, a path planner and the tools' first-step route on small byte
 * grids drawn as text. Grid turns rows of characters into row-major bytes, and Open treats bit 0,
 * or any cell outside the grid, as blocked. Walk records every point a Zu_LineStepper visits.
 * OpenOf, One and DearColumn are the passability and cost callbacks handed to Zu_AStar with the
 * grid as a void context, and Chain rebuilds the found path from the goal's parent links. Each
 * Plan call gets its own Zu_PathPlanner.
 */
#include "engine/Tools.h"
#include "world/Zu_AStar.h"
#include "world/Zu_LineStepper.h"
#include "world/Zu_PathPlanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A byte grid drawn as text: '#' blocks (bit 0), anything else is open.
struct Grid {
    // Row y starts at byte y * width, so every row is expected to be as long as the first.
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;
    explicit Grid(const std::vector<std::string>& rows)
        : width(int32_t(rows.front().size())), height(int32_t(rows.size())) {
        for (const std::string& r : rows)
            for (char ch : r)
                bytes.push_back(ch == '#' ? 1 : (ch == '+' ? 2 : 0));
    }
    bool Open(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height && (bytes[size_t(y * width + x)] & 1) == 0;
    }
};

std::vector<std::pair<int, int>> Walk(int x1, int y1, int x2, int y2, int flags) {
    Zu_LineStepper line;
    line.Init(x1, y1, x2, y2, flags);
    std::vector<std::pair<int, int>> out{{line.GetX(), line.GetY()}};
    // The cap of 100 points ends the loop even if the stepper never reports its end.
    while (!line.AtEnd() && out.size() < 100) {
        line.Step(1, flags);
        out.emplace_back(line.GetX(), line.GetY());
    }
    return out;
}

TEST(LineStepperTest, PointsAnglesAndTheWalkToAMarkedByte) {
    // From (0,0) to (5,2), x advances on every step and y on steps two and four, giving six points
    // with both ends.
    EXPECT_EQ(Walk(0, 0, 5, 2, 0),
              (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
    EXPECT_EQ(Walk(3, 3, 3, 0, 0), (std::vector<std::pair<int, int>>{{3, 3}, {3, 2}, {3, 1}, {3, 0}}));
    // One axis per step: every step moves x or y, never both.
    const auto steps = Walk(0, 0, 4, 3, Zu_LineStepper::kOneAxis);
    // From (0,0) to (4,3), moving one axis per step takes 4 + 3 = 7 steps, so eight points with
    // the start.
    EXPECT_EQ(steps.size(), 8u);
    for (size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(std::abs(steps[i].first - steps[i - 1].first) +
                      std::abs(steps[i].second - steps[i - 1].second),
                  1);
    EXPECT_EQ(steps.back(), std::make_pair(4, 3));

    struct Case {
        int dx, dy, angle;
    } cases[] = {{0, -4, 90}, {0, 4, 270}, {4, 0, 0}, {-4, 0, 180}, {3, -3, 45}, {-3, 3, 225}};
    for (const Case& c : cases) {
        Zu_LineStepper line;
        line.Init(10, 10, 10 + c.dx, 10 + c.dy, 0);
        EXPECT_EQ(line.angle, c.angle) << c.dx << "," << c.dy;
    }

    Grid g({"......", "...+..", "......"});
    Zu_LineStepper line;
    line.Init(0, 1, 5, 1, 0);
    // Walking row 1 for value 2 stops on the '+' at x 3. For value 1 no byte of that row matches,
    // so the walk runs to x 5.
    EXPECT_EQ(line.WalkUntil(g.bytes.data(), g.width, g.height, 2, 0), 3);
    EXPECT_EQ(line.GetX(), 3);
    line.Init(0, 1, 5, 1, 0);
    EXPECT_EQ(line.WalkUntil(g.bytes.data(), g.width, g.height, 1, 0), 5);
    EXPECT_TRUE(line.AtEnd());
}

int OpenOf(int32_t x, int32_t y, void* ctx) {
    return static_cast<Grid*>(ctx)->Open(x, y);
}
int32_t One(int32_t, int32_t, void*) {
    return 1;
}
// Column 5 is dear to cross.
int32_t DearColumn(int32_t x, int32_t, void*) {
    return x == 5 ? 50 : 1;
}

std::vector<std::pair<int, int>> Chain(const Zu_AStar& a) {
    std::vector<std::pair<int, int>> out;
    // Each node is inserted at the front, so the list runs from start to goal.
    for (const Zu_AStar::Node* n = a.Goal(); n; n = n->parent)
        out.insert(out.begin(), {n->x, n->y});
    return out;
}

TEST(AStarTest, FindsAnEightConnectedWayOnAWideGridAndReportsNone) {
    Grid g({"..........", "....#.....", "....#....."});
    // The wall at x 4 covers only rows 1 and 2, so row 0 leaves a way over it.
    Zu_AStar a(g.width, g.height, OpenOf, One, &g);
    ASSERT_EQ(a.Search(0, 2, 7, 1), 1);
    const auto path = Chain(a);
    // The goal is the cell (7, 1) itself, on a grid wider than it is high.
    EXPECT_EQ(path.back(), std::make_pair(7, 1));
    EXPECT_EQ(path.front(), std::make_pair(0, 2));
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_TRUE(g.Open(path[i].first, path[i].second));
        EXPECT_LE(std::abs(path[i].first - path[i - 1].first), 1);
        EXPECT_LE(std::abs(path[i].second - path[i - 1].second), 1);
    }
    // Every move costs 1, diagonals included, so g is one less than the number of points.
    EXPECT_EQ(a.Goal()->g, int(path.size()) - 1);

    Grid walled({"....#....", "....#....", "....#...."});
    Zu_AStar b(walled.width, walled.height, OpenOf, One, &walled);
    // Here column 4 is blocked on every row, so Search returns 0 and Goal stays null.
    EXPECT_EQ(b.Search(0, 1, 8, 1), 0);
    EXPECT_EQ(b.Goal(), nullptr);
}

TEST(AStarTest, ACheaperWayRelinksNodesAlreadyReached) {
    Grid g({"..........", "..........", "..........", "..........", ".........."});
    Zu_AStar a(g.width, g.height, OpenOf, DearColumn, &g);
    // From (2,2) to (8,2) any way enters column 5 once at 50, and the other five steps cost 1
    // each, so 55. A node first reached by a dearer way must be relinked to give this.
    ASSERT_EQ(a.Search(2, 2, 8, 2), 1);
    // Column 5 must be crossed once, and only once.
    EXPECT_EQ(a.Goal()->g, 50 + 5);
}

TEST(PathPlannerTest, StraightensByLineOfSightAndMovesABlockedGoal) {
    Grid g({"..............", "......#.......", "......#.......", "......#.......", "..............",
            ".............."});
    Zu_PathPlanner p;
    // The route runs from the second point to the first. The wall at x 6 blocks row 2, so the
    // route turns round an end of the wall, and after straightening it is at most four points.
    const auto& route = p.Plan(g.bytes.data(), g.width, g.height, Point{12, 2}, Point{1, 2}, 0);
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(std::make_pair(route.front().x, route.front().y), std::make_pair(1, 2));
    EXPECT_EQ(std::make_pair(route.back().x, route.back().y), std::make_pair(12, 2));
    EXPECT_LE(route.size(), 4u);
    for (size_t i = 1; i < route.size(); ++i) {
        // Each leg is checked twice: by the planner's own test and by stepping it over Grid::Open.
        EXPECT_TRUE(p.LineIsClear(route[i - 1], route[i]));
        // Each straightened leg crosses only open bytes.
        for (const auto& [x, y] : Walk(route[i - 1].x, route[i - 1].y, route[i].x, route[i].y, 0))
            EXPECT_TRUE(g.Open(x, y)) << x << "," << y;
    }

    // One-axis stepping keeps every step.
    Zu_PathPlanner q;
    const auto& full =
        q.Plan(g.bytes.data(), g.width, g.height, Point{12, 2}, Point{1, 2}, Zu_PathPlanner::kOneAxis);
    // The ends are 11 columns apart, and keeping every step gives well over eight points.
    EXPECT_GT(full.size(), 8u);

    // A goal on a blocked byte moves to an open one next to it.
    Zu_PathPlanner r;
    // (6,2) is on the wall, so the route must end on an open cell within Manhattan distance 2.
    const auto& moved = r.Plan(g.bytes.data(), g.width, g.height, Point{6, 2}, Point{1, 2}, 0);
    ASSERT_FALSE(moved.empty());
    EXPECT_TRUE(g.Open(moved.back().x, moved.back().y));
    EXPECT_LE(std::abs(moved.back().x - 6) + std::abs(moved.back().y - 2), 2);

    Zu_PathPlanner none;
    EXPECT_TRUE(none.Plan(nullptr, 5, 5, Point{1, 1}, Point{2, 2}, 0).empty());
}

// Only bit 0 blocks a line: a marked byte of another bit lets it pass; either end counts.
TEST(PathPlannerTest, LineOfSightStopsAtTheFirstBlockedByte) {
    Grid g({"..+...", "...#..", "......"});
    Zu_PathPlanner p;
    ASSERT_FALSE(p.Plan(g.bytes.data(), g.width, g.height, Point{5, 2}, Point{0, 2}, 0).empty());
    struct Case {
        Point from, to;
        bool clear;
    } cases[] = {
        {{0, 0}, {5, 0}, true},  {{0, 1}, {2, 1}, true},  {{0, 1}, {5, 1}, false},
        {{0, 1}, {3, 1}, false}, {{3, 1}, {5, 1}, false}, {{4, 1}, {4, 1}, true},
        {{0, 2}, {5, 2}, true},  {{0, 0}, {0, 2}, true},  {{5, 0}, {5, 3}, false},
    };
    // The '+' at (2,0) never blocks. The '#' at (3,1) blocks any row-1 line that reaches it, as an
    // end too. (5,3) is below the grid, so that line is not clear.
    for (const Case& c : cases)
        EXPECT_EQ(p.LineIsClear(c.from, c.to), c.clear)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
}

TEST(PathPlannerTest, TheToolsRouteGivesTheFirstStep) {
    Grid g({"..........", "....#.....", "....#.....", "....#.....", ".........."});
    int32_t x = -1, y = -1;
    // The top row is open from x 1 to x 8, so the first step is the goal itself.
    ASSERT_EQ(Zu_Tools::RouteFirstStep(g.bytes.data(), g.width, g.height, 1, 0, 8, 0, &x, &y), 1);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(8, 0)); // straight along the open top row
    ASSERT_EQ(Zu_Tools::RouteFirstStep(g.bytes.data(), g.width, g.height, 1, 2, 8, 2, &x, &y), 1);
    EXPECT_TRUE(g.Open(x, y));
    // The wall covers rows 1 to 3 at x 4, so the first point must be open and lie near an end of
    // the wall.
    EXPECT_TRUE(y == 0 || y == 4 || y == 1 || y == 3); // round an end of the wall
    Grid shut({"....#.....", "....#.....", "....#....."});
    // Column 4 blocked on every row gives 0, and so does a start equal to the goal.
    EXPECT_EQ(Zu_Tools::RouteFirstStep(shut.bytes.data(), shut.width, shut.height, 1, 1, 8, 1, &x, &y), 0);
    EXPECT_EQ(Zu_Tools::RouteFirstStep(shut.bytes.data(), shut.width, shut.height, 1, 1, 1, 1, &x, &y), 0);
}

} // namespace
