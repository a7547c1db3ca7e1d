// Paths recorded as they are: start and goal pairs on seeded grids, each with a digest of what
// the searches, the straightening and a troop's new path give for it. A change to any path, any
// result or any expansion count fails here, whatever the reason the code was touched.
#include "GridFixture.h"

#include "world/Coordinates.h"
#include "world/PathSearch.h"
#include "world/PathSearchCount.h"
#include "world/UnitPath.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>

using namespace worldtest;

namespace {

// One row of a table: the start tile (sx, sy), the goal tile (tx, ty) and the digest recorded for
// that pair.
struct PathCase {
    int sx, sy, tx, ty;
    uint64_t digest;
};

// Folds a run of integers into one 64-bit value, so the digest depends on both the values and the
// order in which they are added.
class Digest {
public:
    // Takes the value as its 64-bit two's-complement pattern and folds its eight bytes in, lowest
    // byte first, each with an xor then a multiply. Widening to 64 bits means -1 and 255 give
    // different digests.
    void Add(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            value_ ^= uint8_t(uint64_t(v) >> (8 * i));
            value_ *= 0x100000001B3ull;
        }
    }
    uint64_t Value() const { return value_; }

private:
    // The fixed starting value, so two Digests fed the same sequence always agree.
    uint64_t value_ = 0xCBF29CE484222325ull;
};

// Walks parent links from the goal back to the start, so nodes are folded in goal-first order. The
// count comes last, so a null goal still adds a single 0.
void AddNodes(Digest& d, const PathNode* goal) {
    int count = 0;
    for (const PathNode* n = goal; n; n = n->parent, ++count) {
        d.Add(n->x);
        d.Add(n->y);
        d.Add(n->g);
        d.Add(n->direction);
    }
    d.Add(count);
}

// Folds waypoints in list order and appends their count, the same way AddNodes does.
void AddWaypoints(Digest& d, const PathWaypoint* w) {
    int count = 0;
    for (; w; w = w->next, ++count) {
        d.Add(w->x);
        d.Add(w->y);
        d.Add(w->kind);
    }
    d.Add(count);
}

// One search with its answer, and the map's own edge marks it leaves behind.
void AddSearch(Digest& d, int sx, int sy, int tx, int ty, int weight, int limit, bool straighten) {
    uint8_t result = 0;
    const PathNode* goal = SearchGridPath(nullptr, nullptr, sx, sy, tx, ty, weight, limit, result);
    d.Add(result);
    d.Add(PathSearchExpansionCount());
    // LastPathG is read only when a goal came back; -1 marks "no path" in the digest.
    d.Add(goal ? LastPathG() : -1);
    AddNodes(d, goal);
    // Straightening runs only on a found path and only when asked. The third search in DigestOf
    // skips it.
    if (straighten && goal) {
        PathWaypoint* list = StraightenPath(goal);
        AddWaypoints(d, list);
        FreeWaypoints(list);
    }
    // Runs after every search, found or not, before the next AddSearch call adds its own.
    ResetPathSearch();
}

// Adds, in a fixed order, three searches with different weights and limits, a reachability check
// and a troop's full path. Reordering any of these steps changes every recorded digest.
uint64_t DigestOf(const PathCase& c) {
    Digest d;
    AddSearch(d, c.sx, c.sy, c.tx, c.ty, 5, 1000, true); // a troop's first search
    AddSearch(d, c.sx, c.sy, c.tx, c.ty, 1, 0, true);    // a graph leg
    AddSearch(d, c.sx, c.sy, c.tx, c.ty, 0, 300, false); // weight from the distance
    // The goal is passed before the start here, the reverse of the searches above.
    d.Add(IsTileUnreachable(nullptr, nullptr, c.tx, c.ty, c.sx, c.sy));
    // A troop's whole new path and its first step.
    TestTroop troop(1, 0, 0);
    // Puts the troop's world position on the start tile, so its position agrees with the start
    // passed to FindUnitPath.
    troop.worldX = TileToWorldX(c.sx);
    troop.worldY = TileToWorldY(c.sy);
    // Both the return value and the troop's velocity, moving flag and waypoints are recorded.
    d.Add(FindUnitPath(&troop, c.sx, c.sy, c.tx, c.ty));
    d.Add(troop.velX);
    d.Add(troop.velY);
    d.Add(troop.moving);
    AddWaypoints(d, troop.waypoints);
    // Both frees follow the hashing of troop.waypoints, so nothing read above is freed first.
    FreeUnitPath(&troop);
    FreeUnitSearchNodes(&troop);
    return d.Value();
}

// The benchmark's field: 128 x 128 unit cells, 15% of the map cells blocked, and rings of
// blocked cells round every (16i + 8, 16j + 8) with the centre open.
void DrawRingField(World& w) {
    // The map has twice as many rows as unit rows, so unit row y is map row 2y. The odd map rows
    // get only the random fill below.
    const int width = 128, rows = 256;
    BattleMap& map = w.Map(width, rows);
    // The fixed seed makes the blocked cells the same on each run, and every digest in kRingTable
    // depends on them.
    std::mt19937 rng(11);
    for (int i = 0; i < width * rows; ++i)
        map.cells[size_t(i)].obstacle = (rng() % 100) < 15 ? 1 : 0;
    // Ring centres are at 8, 24, ..., 120 on each axis, 8 per axis, so 64 rings in all.
    for (int gy = 8; gy < 128; gy += 16)
        for (int gx = 8; gx < 128; gx += 16) {
            // d from -1 to 1 on four sides marks the 8 cells around the centre, with the corners
            // set twice. The ring at (8, 8) blocks unit cells x 7..9 on unit rows 7 and 9, and x 7
            // and 9 on row 8, which lie on map rows 14, 16 and 18.
            for (int d = -1; d <= 1; ++d)
                for (auto [x, y] :
                     {std::pair{gx + d, gy - 1}, {gx + d, gy + 1}, {gx - 1, gy + d}, {gx + 1, gy + d}})
                    map.CellAt(x, 2 * y)->obstacle = 1;
            // Reopens the centre after the random fill, so every ring encloses an open cell.
            map.CellAt(gx, 2 * gy)->obstacle = 0;
        }
}

// A denser field with wall tops (which the plain search walks over) and valid bounds inside the
// map, so that the border and the map's edge rows are met.
void DrawDenseField(World& w) {
    // 120 map rows give the 60 unit rows that DrawPairs uses for the dense and pass-through
    // tables.
    const int width = 72, rows = 120;
    BattleMap& map = w.Map(width, rows);
    std::mt19937 rng(5);
    for (int i = 0; i < width * rows; ++i) {
        const uint32_t r = rng() % 100;
        // A draw under 28 gives 1 and a draw of 28 to 33 gives 255; the rest, 66 in 100, stay
        // open.
        map.cells[size_t(i)].obstacle = r < 28 ? 1 : r < 34 ? 255 : 0;
    }
    map.validBounds = {1, 2, 66, 112};
}

// Pairs of the table: starts and goals anywhere in the unit grid, a few outside it.
std::vector<PathCase> DrawPairs(uint32_t seed, int gw, int gr, int count) {
    // The same seed yields the same pairs, which TablesHoldTheDrawnPairs checks against the
    // tables.
    std::mt19937 rng(seed);
    std::vector<PathCase> pairs;
    for (int i = 0; i < count; ++i) {
        // Braced initialisation evaluates its elements left to right, so the draws go to sx, sy,
        // tx and ty in that order.
        PathCase c{int(rng() % uint32_t(gw)), int(rng() % uint32_t(gr)), int(rng() % uint32_t(gw)),
                   int(rng() % uint32_t(gr)), 0};
        // This branch makes two more draws, which shifts the random stream for every later pair.
        // Pair 1 of kRingTable gets its goal (72, 88) as 8 + 16·4 and 8 + 16·5.
        if (i % 4 == 1) { // a walled-in goal of the ring field, or a near one
            c.tx = 8 + 16 * int(rng() % 8);
            c.ty = 8 + 16 * int(rng() % 8);
        }
        // Pair 5 of kRingTable gets tx 129, that is 128 + 1.
        if (i % 11 == 5) c.tx = gw + 1; // off the grid
        // Checked last, so a short hop overrides the earlier goal changes. Pair 7 of kRingTable
        // from (54, 99) goes to (57, 97). The goal is clamped to column gw - 1 and row 0.
        if (i % 13 == 7) {              // short hops
            c.tx = std::min(gw - 1, c.sx + 3);
            c.ty = std::max(0, c.sy - 2);
        }
        pairs.push_back(c);
    }
    return pairs;
}

// Checks each pair against its recorded digest and also builds source lines holding the digests
// the code gives now. After a failure these lines can be pasted over the table.
void CheckTable(const std::vector<PathCase>& table, const char* name) {
    std::string recorded;
    for (size_t i = 0; i < table.size(); ++i) {
        const PathCase& c = table[i];
        const uint64_t got = DigestOf(c);
        char line[96];
        std::snprintf(line, sizeof line, "    {%d, %d, %d, %d, 0x%016" PRIX64 "ull},\n", c.sx, c.sy, c.tx,
                      c.ty, got);
        recorded += line;
        EXPECT_EQ(got, c.digest) << name << " case " << i << ": " << c.sx << "," << c.sy << " -> " << c.tx
                                 << "," << c.ty;
    }
    // HasFailure covers the whole running test. In the dense test, a failure in kDenseTable also
    // prints kPassThroughTable's lines.
    if (testing::Test::HasFailure()) std::printf("%s as the code gives it now:\n%s", name, recorded.c_str());
}

// clang-format off
const std::vector<PathCase> kRingTable = {
    {82, 87, 16, 126, 0x911A921247935C98ull},
    {98, 23, 72, 88, 0xE4873FD1FD74B6D5ull},
    {102, 92, 122, 42, 0x60CD954095721C01ull},
    {46, 6, 82, 18, 0x6E454C324711C5FCull},
    {126, 25, 81, 23, 0x16774E1D982D862Cull},
    {107, 28, 129, 72, 0xE4873FD1FD74B6D5ull},
    {122, 44, 127, 75, 0xE4873FD1FD74B6D5ull},
    {54, 99, 57, 97, 0x16B5C30BE84E09BBull},
    {24, 103, 111, 120, 0xE4873FD1FD74B6D5ull},
    {31, 65, 72, 56, 0xE4873FD1FD74B6D5ull},
    {111, 88, 116, 58, 0xE4873FD1FD74B6D5ull},
    {49, 1, 97, 49, 0x00A29EE6B64C3EBFull},
    {41, 57, 46, 76, 0x6BA2474526F9E50Cull},
    {12, 70, 104, 24, 0xE4873FD1FD74B6D5ull},
    {32, 89, 122, 87, 0x773A6D609EAF5C35ull},
    {77, 11, 65, 6, 0x5A295EDC58628D88ull},
    {112, 115, 129, 35, 0xE4873FD1FD74B6D5ull},
    {10, 28, 40, 24, 0xE4873FD1FD74B6D5ull},
    {24, 120, 51, 51, 0x65785B49107AC8F0ull},
    {40, 29, 5, 70, 0xA72368BAB8B1D14Aull},
    {93, 9, 96, 7, 0x114BDB24E5DF77AFull},
    {120, 52, 40, 8, 0xE4873FD1FD74B6D5ull},
    {50, 58, 16, 90, 0x278DF4647F464139ull},
    {99, 94, 1, 53, 0xE969D6299B592538ull},
    {75, 83, 124, 107, 0xE4873FD1FD74B6D5ull},
    {18, 91, 72, 104, 0xE4873FD1FD74B6D5ull},
    {6, 61, 20, 126, 0x17BE3BED581AE4BBull},
    {111, 86, 129, 27, 0xE4873FD1FD74B6D5ull},
    {98, 85, 44, 115, 0xF156036A89484B51ull},
    {27, 34, 56, 104, 0xE4873FD1FD74B6D5ull},
    {31, 122, 101, 39, 0x1E4AD8F07DA23520ull},
    {125, 4, 6, 7, 0xFE32E233EBA83BC0ull},
    {31, 38, 104, 44, 0x63834584AB17702Eull},
    {87, 3, 90, 1, 0xE4873FD1FD74B6D5ull},
    {126, 97, 38, 6, 0x1FD348855323B53Full},
    {39, 108, 0, 59, 0xE4873FD1FD74B6D5ull},
    {75, 92, 127, 83, 0xE4873FD1FD74B6D5ull},
    {69, 82, 104, 40, 0xE4873FD1FD74B6D5ull},
    {30, 67, 129, 65, 0xE4873FD1FD74B6D5ull},
    {49, 78, 11, 19, 0xA9914698C1D30DEBull},
    {100, 116, 124, 125, 0xE54F4FACE13F3DD4ull},
    {66, 16, 104, 120, 0xE4873FD1FD74B6D5ull},
    {118, 103, 125, 72, 0xF5F07F09197B376Aull},
    {50, 118, 86, 5, 0x43D2BC45F01BF9F2ull},
    {64, 85, 81, 93, 0xDEA0EC9568D66F46ull},
    {66, 35, 120, 120, 0xE4873FD1FD74B6D5ull},
    {77, 97, 80, 95, 0xE1DC4E8C8E9D8C2Full},
    {57, 65, 42, 48, 0xE4873FD1FD74B6D5ull},
    {108, 11, 87, 125, 0x7CC791DF441D9997ull},
    {13, 83, 129, 120, 0x4A2477B3E8D74B13ull},
    {0, 14, 31, 38, 0x65785B49107AC8F0ull},
    {30, 37, 43, 126, 0x76CD99AC688BAC15ull},
    {57, 21, 19, 67, 0xB245094C34C43E01ull},
    {66, 49, 56, 40, 0xE4873FD1FD74B6D5ull},
    {117, 108, 114, 51, 0xCF985B8114062E7Cull},
    {6, 125, 110, 15, 0x835B13B4B4709642ull},
    {25, 22, 69, 127, 0x2F96A32A462A4181ull},
    {2, 108, 104, 72, 0xE4873FD1FD74B6D5ull},
    {80, 47, 25, 35, 0xE4873FD1FD74B6D5ull},
    {123, 48, 126, 46, 0xE4873FD1FD74B6D5ull},
    {51, 52, 129, 89, 0xE4873FD1FD74B6D5ull},
    {109, 80, 8, 88, 0xE4873FD1FD74B6D5ull},
    {10, 59, 127, 65, 0xE4873FD1FD74B6D5ull},
    {35, 127, 68, 11, 0xE4873FD1FD74B6D5ull},
};
const std::vector<PathCase> kDenseTable = {
    {55, 38, 39, 44, 0x697AFAA47D6B418Dull},
    {64, 31, 56, 8, 0xDB290F57BB61A724ull},
    {7, 55, 45, 9, 0xA234C35FBE43DEE4ull},
    {7, 38, 42, 10, 0xB8FAE4C578ED93FDull},
    {43, 21, 31, 31, 0x6C58AC39FBCA0335ull},
    {12, 12, 73, 24, 0x697AFAA47D6B418Dull},
    {37, 0, 41, 20, 0x65785B49107AC8F0ull},
    {2, 36, 5, 34, 0x8362F2A8EF79A6C0ull},
    {39, 49, 12, 59, 0x697AFAA47D6B418Dull},
    {4, 41, 104, 104, 0x697AFAA47D6B418Dull},
    {15, 45, 43, 21, 0x2028FD604B473B1Eull},
    {51, 37, 11, 38, 0x45B8D44F66748DF1ull},
    {25, 46, 56, 43, 0xFDEB24B54E51EF37ull},
    {9, 5, 88, 104, 0x697AFAA47D6B418Dull},
    {68, 4, 47, 14, 0x65785B49107AC8F0ull},
    {19, 13, 10, 0, 0x697AFAA47D6B418Dull},
    {4, 44, 73, 2, 0x697AFAA47D6B418Dull},
    {26, 48, 24, 120, 0x697AFAA47D6B418Dull},
    {10, 0, 41, 4, 0x65785B49107AC8F0ull},
    {68, 47, 0, 59, 0x65785B49107AC8F0ull},
    {8, 33, 11, 31, 0x697AFAA47D6B418Dull},
    {23, 18, 24, 88, 0x697AFAA47D6B418Dull},
    {42, 30, 17, 46, 0xABE1945F53EC5C48ull},
    {64, 16, 20, 4, 0x40166C16FE04349Aull},
    {53, 8, 32, 28, 0x033D5B886FAB4AF7ull},
    {21, 8, 88, 104, 0x697AFAA47D6B418Dull},
    {47, 39, 4, 52, 0xE612452DE4F48C44ull},
    {5, 41, 73, 24, 0x697AFAA47D6B418Dull},
    {11, 9, 17, 16, 0x697AFAA47D6B418Dull},
    {33, 31, 104, 104, 0x697AFAA47D6B418Dull},
    {49, 7, 46, 36, 0x697AFAA47D6B418Dull},
    {22, 53, 35, 13, 0x91DA5AF75DF086D2ull},
    {2, 54, 58, 31, 0x821EEA5F8B1EF693ull},
    {56, 20, 59, 18, 0x796F4BB89FCCDE7Eull},
    {30, 1, 66, 56, 0x697AFAA47D6B418Dull},
    {5, 42, 34, 23, 0x1A95C7600B202AE4ull},
    {53, 19, 57, 46, 0xF81EE1DBBD10E34Full},
    {31, 16, 24, 104, 0x697AFAA47D6B418Dull},
    {70, 22, 73, 53, 0x65785B49107AC8F0ull},
    {17, 14, 67, 4, 0x697AFAA47D6B418Dull},
    {6, 30, 46, 57, 0x697AFAA47D6B418Dull},
    {59, 36, 104, 8, 0xBDA872C4ECFC959Full},
    {52, 32, 54, 46, 0xB7FD1293B32AA341ull},
    {67, 57, 27, 50, 0x65785B49107AC8F0ull},
    {6, 23, 53, 34, 0x3D7AAD8958C17CBFull},
    {24, 30, 120, 8, 0x478A50C361674608ull},
    {55, 10, 58, 8, 0x48DAF83291F74E60ull},
    {37, 42, 14, 56, 0x697AFAA47D6B418Dull},
};
const std::vector<PathCase> kPassThroughTable = {
    {65, 53, 21, 57, 0xD80F7F9BC2AC1380ull},
    {3, 17, 120, 120, 0xD80F7F9BC2AC1380ull},
    {8, 56, 50, 24, 0x7883F29EEE7EBC6Aull},
    {41, 14, 21, 22, 0x247960691E1B06B8ull},
    {58, 45, 11, 24, 0x37CE3316E3C41243ull},
    {67, 34, 73, 56, 0x65785B49107AC8F0ull},
    {1, 21, 58, 55, 0xB9FC77F4A37B2CADull},
    {38, 43, 41, 41, 0x9EA955EAAC0DC181ull},
    {6, 16, 16, 26, 0x988DA7584CB98888ull},
    {50, 46, 72, 56, 0xD80F7F9BC2AC1380ull},
    {21, 55, 43, 28, 0x01EBB48EA16048F5ull},
    {24, 13, 42, 37, 0xD5B538326AAE4362ull},
};
// clang-format on

TEST(PathTableTest, RingFieldPathsAreTheRecordedOnes) {
    World w;
    DrawRingField(w);
    PreparePathSearch(128, 128);
    // The count assertion stops the test if rows are added to or dropped from the table without
    // the pairs being drawn again.
    ASSERT_EQ(kRingTable.size(), 64u);
    CheckTable(kRingTable, "kRingTable");
}

TEST(PathTableTest, DenseFieldPathsAreTheRecordedOnes) {
    World w;
    DrawDenseField(w);
    ASSERT_EQ(kDenseTable.size(), 48u);
    CheckTable(kDenseTable, "kDenseTable");
    // The pass-through cheat opens every cell inside the edges.
    TheGameController->passThrough = 1;
    ASSERT_EQ(kPassThroughTable.size(), 12u);
    CheckTable(kPassThroughTable, "kPassThroughTable");
}

// The pairs of the tables come from here; kept so a table can be drawn again for a new grid.
TEST(PathTableTest, TablesHoldTheDrawnPairs) {
    // An ASSERT inside the lambda returns only from the lambda, so a size mismatch in one table
    // still lets the other tables be checked. Digests are not compared here, only the pairs.
    auto same = [](const std::vector<PathCase>& table, const std::vector<PathCase>& drawn) {
        ASSERT_EQ(table.size(), drawn.size());
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_TRUE(table[i].sx == drawn[i].sx && table[i].sy == drawn[i].sy &&
                        table[i].tx == drawn[i].tx && table[i].ty == drawn[i].ty)
                << i;
    };
    same(kRingTable, DrawPairs(31, 128, 128, 64));
    // The dense and pass-through pairs are drawn over 72 columns and 60 unit rows, matching
    // DrawDenseField's 120 map rows.
    same(kDenseTable, DrawPairs(47, 72, 60, 48));
    same(kPassThroughTable, DrawPairs(53, 72, 60, 12));
}

} // namespace
