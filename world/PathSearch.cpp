#include "world/PathSearch.h"

#include "Program/GameController.h"
#include "engine/DebugDump.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"
#include "world/PathSearchCount.h"
#include "world/UnitPath.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Path points kept ready from the map's load on: a big battle's paths and detours at their height.
constexpr size_t kWarmWaypoints = 16384;

// The search's module-wide state: nodes live in chunks that a reset keeps for the next search.
struct SearchState {
    static constexpr size_t kChunk = 4096;
    std::vector<std::unique_ptr<PathNode[]>> chunks;
    size_t used = 0;

    // Open list as a heap: lowest f first, and among equal f the newest, as a list sorted by
    // insertion before the first node of equal or greater f would give. Both go into one key
    // (f above, the sequence turned round below), so one compare orders two entries.
    struct OpenEntry {
        uint64_t key;
        PathNode* node;
    };
    std::vector<OpenEntry> open;
    uint32_t sequence = 0;
    // With f never below 0 (any weight of 0 or more) the open list is a stack per f instead:
    // the lowest f first and, on each stack, the newest first, which is the heap's own order.
    std::vector<PathNode*> buckets;
    bool bucketed = false;
    size_t lowest = 0, highest = 0, touchedLow = SIZE_MAX, touchedHigh = 0;
    std::vector<uint64_t> visited;
    // The fills of a look ahead, and the path being straightened from the goal back.
    std::vector<uint64_t> enclosure;
    std::vector<uint32_t> pending;
    std::vector<const PathNode*> ancestors;
    int32_t expansions = 0;
    int32_t lastG = 0;

    PathNode* NewNode() {
        if (used == chunks.size() * kChunk) chunks.push_back(std::make_unique<PathNode[]>(kChunk));
        PathNode* n = &chunks[used / kChunk][used % kChunk];
        ++used;
        *n = PathNode{};
        return n;
    }

    static uint64_t KeyOf(int32_t f, uint32_t seq) {
        return uint64_t(uint32_t(f) ^ 0x80000000u) << 32 | uint32_t(~seq);
    }
    void StartOpen(bool useBuckets) {
        open.clear();
        bucketed = useBuckets;
        lowest = SIZE_MAX;
        highest = 0;
    }
    void EndOpen() {
        open.clear();
        if (touchedLow <= touchedHigh)
            std::fill(buckets.begin() + ptrdiff_t(touchedLow), buckets.begin() + ptrdiff_t(touchedHigh) + 1,
                      nullptr);
        touchedLow = SIZE_MAX;
        touchedHigh = 0;
    }
    void Push(PathNode* n) {
        if (bucketed) {
            const size_t f = size_t(n->f);
            if (f >= buckets.size()) buckets.resize(f + 1, nullptr);
            n->openNext = buckets[f];
            buckets[f] = n;
            lowest = std::min(lowest, f);
            highest = std::max(highest, f);
            touchedLow = std::min(touchedLow, f);
            touchedHigh = std::max(touchedHigh, f);
            return;
        }
        const OpenEntry e{KeyOf(n->f, sequence++), n};
        size_t i = open.size();
        open.push_back(e);
        OpenEntry* h = open.data();
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (h[parent].key <= e.key) break;
            h[i] = h[parent];
            i = parent;
        }
        h[i] = e;
    }
    PathNode* Pop() {
        if (bucketed) {
            while (lowest <= highest && !buckets[lowest])
                ++lowest;
            if (lowest > highest) return nullptr;
            PathNode* top = buckets[lowest];
            buckets[lowest] = top->openNext;
            return top;
        }
        if (open.empty()) return nullptr;
        OpenEntry* h = open.data();
        PathNode* top = h[0].node;
        const OpenEntry last = h[open.size() - 1];
        open.pop_back();
        const size_t size = open.size();
        if (size == 0) return top;
        size_t i = 0;
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= size) break;
            if (child + 1 < size && h[child + 1].key < h[child].key) ++child;
            if (last.key <= h[child].key) break;
            h[i] = h[child];
            i = child;
        }
        h[i] = last;
        return top;
    }
};

SearchState& State() {
    static SearchState state;
    return state;
}

// The obstacle GetCellObstacle answers for a map cell, without the write it makes to the map's
// edge cells on the way: a look ahead of the search must leave the map as it found it.
int32_t PeekObstacle(const BattleMap& map, int32_t x, int32_t y) {
    const CellBounds& b = map.validBounds;
    if (!map.cells || x <= b.left || y <= b.top || x >= b.right || y >= b.bottom || x < 0 || y < 0 ||
        x >= map.width || y >= map.rows)
        return kBorderCell.obstacle;
    if (y < 3 || x >= map.width - 1) return 1;
    if (TheGameController && TheGameController->passThrough) return 0;
    return static_cast<int8_t>(map.cells[size_t(y) * size_t(map.width) + size_t(x)].obstacle);
}

// The obstacle GetCellObstacle answers, read straight from the cells where that is all it does;
// elsewhere (the border, the map's edge rows and last column, which it marks as it reads) the
// reader itself answers, so the map ends up as the plain reads would leave it.
class ObstacleReader {
public:
    // Without a map every read is the reader's own.
    explicit ObstacleReader(const BattleMap* map) {
        if (!map || !map->cells) return;
        cells_ = map->cells.get();
        width_ = map->width;
        const CellBounds& b = map->validBounds;
        plain_ = {std::max(b.left + 1, 0), std::max(b.top + 1, 3), std::min(b.right, map->width - 1),
                  std::min(b.bottom, map->rows)};
        passThrough_ = TheGameController && TheGameController->passThrough;
    }
    int32_t operator()(int32_t x, int32_t y) const {
        if (x < plain_.left || y < plain_.top || x >= plain_.right || y >= plain_.bottom)
            return GetCellObstacle(x, y);
        if (passThrough_) return 0;
        return static_cast<int8_t>(cells_[size_t(y) * size_t(width_) + size_t(x)].obstacle);
    }

    // The cells x0..x1, y0..y1 (inclusive) all answer their own obstacle: read them by Raw.
    bool Plain(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        return x0 >= plain_.left && y0 >= plain_.top && x1 < plain_.right && y1 < plain_.bottom;
    }
    bool PassThrough() const { return passThrough_; }
    const MapCell* Raw(int32_t x, int32_t y) const { return cells_ + (ptrdiff_t(y) * width_ + x); }
    int32_t Width() const { return width_; }

private:
    const MapCell* cells_ = nullptr;
    int32_t width_ = 0;
    CellBounds plain_{0, 0, 0, 0};
    bool passThrough_ = false;
};

bool BlocksRaw(const MapCell* c) {
    return static_cast<int8_t>(c->obstacle) >= 1;
}

// Flood fills over the unit cells the search without a unit can step between, to tell a goal no
// search can reach before the search spends its whole limit looking for it.
class Reach {
public:
    explicit Reach(const BattleMap& map) : map_(map), gw_(map.unitGridWidth), gr_(map.unitGridRows) {
        // Inside these bounds a cell answers its own obstacle (or 0 with the pass-through cheat).
        const CellBounds& b = map.validBounds;
        if (map.cells)
            plain_ = {std::max(b.left + 1, 0), std::max(b.top + 1, 3), std::min(b.right, map.width - 1),
                      std::min(b.bottom, map.rows)};
        passThrough_ = TheGameController && TheGameController->passThrough;
    }

    // The cells reached from (x, y) without a unit, in `seen`, stopping once `cap` are counted
    // (the start counts once, and once more if a step leads back to it, as the search's start
    // cell is not marked). Returns the count, at most `cap`.
    int32_t Fill(int32_t x, int32_t y, int32_t cap, std::vector<uint64_t>& seen,
                 std::vector<uint32_t>& pending) {
        seen.assign((size_t(gw_) * size_t(gr_) + 63) / 64, 0);
        pending.clear();
        pending.push_back(uint32_t(x) | uint32_t(y) << 16);
        int32_t count = 1;
        const ptrdiff_t w = map_.width;
        // Each step's end and corner as offsets from the cell a node stands on.
        ptrdiff_t endAt[8], cornerAt[8];
        for (uint8_t d = 0; d < 8; ++d) {
            const UnitStep& s = kUnitSteps[d];
            endAt[d] = 2 * s.dy * w + s.dx;
            cornerAt[d] = d < 4 ? endAt[d] : s.cornerRow * w + s.cornerX;
        }
        // The count, not the order, is the answer: a stack keeps the fill near where it was.
        while (!pending.empty() && count < cap) {
            const int32_t cx = int32_t(pending.back() & 0xFFFF), cy = int32_t(pending.back() >> 16);
            pending.pop_back();
            // Inside the grid with every cell a step reads answering its own obstacle: the open
            // steps are read by pointer, all eight before any is taken.
            if (!passThrough_ && cx >= 1 && cy >= 1 && cx + 1 < gw_ && cy + 1 < gr_ &&
                cx - 1 >= plain_.left && 2 * cy - 2 >= plain_.top && cx + 1 < plain_.right &&
                2 * cy + 2 < plain_.bottom) {
                const MapCell* here = map_.cells.get() + (ptrdiff_t(2 * cy) * w + cx);
                uint32_t open = 0;
                for (uint8_t d = 0; d < 8; ++d) {
                    const int32_t index = (cy + kUnitSteps[d].dy) * gw_ + cx + kUnitSteps[d].dx;
                    const bool free = static_cast<int8_t>(here[endAt[d]].obstacle) < 1 &&
                                      static_cast<int8_t>(here[cornerAt[d]].obstacle) < 1 &&
                                      !(seen[size_t(index) / 64] >> (index % 64) & 1);
                    open |= uint32_t(free) << d;
                }
                for (; open != 0 && count < cap; open &= open - 1) {
                    const int d = __builtin_ctz(open);
                    const int32_t nx = cx + kUnitSteps[d].dx, ny = cy + kUnitSteps[d].dy;
                    const uint32_t index = uint32_t(ny * gw_ + nx);
                    seen[index / 64] |= uint64_t(1) << (index % 64);
                    pending.push_back(uint32_t(nx) | uint32_t(ny) << 16);
                    ++count;
                }
                continue;
            }
            for (uint8_t d = 0; d < 8 && count < cap; ++d) {
                const UnitStep& s = kUnitSteps[d];
                const int32_t nx = cx + s.dx, ny = cy + s.dy;
                if (nx < 0 || ny < 0 || nx >= gw_ || ny >= gr_) continue;
                const uint32_t index = uint32_t(ny * gw_ + nx);
                if (seen[index / 64] >> (index % 64) & 1) continue;
                if (!Open(cx, cy, d)) continue;
                seen[index / 64] |= uint64_t(1) << (index % 64);
                pending.push_back(uint32_t(nx) | uint32_t(ny) << 16);
                ++count;
            }
        }
        return count;
    }

    // The step d from (x, y) is one the search takes.
    bool Open(int32_t x, int32_t y, uint8_t d) const {
        const UnitStep& s = kUnitSteps[d];
        if (Obstacle(x + s.dx, 2 * (y + s.dy)) >= 1) return false;
        return d < 4 || Obstacle(x + s.cornerX, 2 * y + s.cornerRow) < 1;
    }

private:
    int32_t Obstacle(int32_t x, int32_t y) const {
        if (x < plain_.left || y < plain_.top || x >= plain_.right || y >= plain_.bottom)
            return PeekObstacle(map_, x, y);
        if (passThrough_) return 0;
        return static_cast<int8_t>(map_.cells[size_t(y) * size_t(map_.width) + size_t(x)].obstacle);
    }

    const BattleMap& map_;
    int32_t gw_, gr_;
    CellBounds plain_{0, 0, 0, 0}; // empty without cells
    bool passThrough_ = false;
};

// Cells a goal's surroundings are searched for before the search: an enclosure of more cells
// is left to the search itself.
constexpr int32_t kEnclosureCells = 48;

// Without a unit the search finds the goal exactly when a chain of its steps leads there. A
// goal in a small enclosure that the start's steps do not lead into is known to fail at once;
// the result is then the one the search would give: no path when the cells reached from the
// start run out within the limit, else the limit (with the expansions it would have counted).
bool FailsAtOnce(const BattleMap& map, int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t limit,
                 uint8_t& result, int32_t& expansions) {
    const int32_t gw = map.unitGridWidth, gr = map.unitGridRows;
    if (tx < 0 || ty < 0 || tx >= gw || ty >= gr || (tx == sx && ty == sy)) return false;
    SearchState& st = State();
    std::vector<uint64_t>& enclosure = st.enclosure;
    std::vector<uint32_t>& pending = st.pending;
    Reach reach(map);
    const int32_t goal = ty * gw + tx;
    // The goal's own enclosure: a blocked goal cell is entered by no step.
    if (PeekObstacle(map, tx, 2 * ty) < 1) {
        if (reach.Fill(tx, ty, kEnclosureCells + 1, enclosure, pending) > kEnclosureCells) return false;
        enclosure[size_t(goal) / 64] |= uint64_t(1) << (goal % 64);
    } else {
        enclosure.assign((size_t(gw) * size_t(gr) + 63) / 64, 0);
    }
    auto inEnclosure = [&](int32_t x, int32_t y) {
        const int32_t i = y * gw + x;
        return (enclosure[size_t(i) / 64] >> (i % 64) & 1) != 0;
    };
    // The start reaches the enclosure from inside it or by a first step into it.
    if (inEnclosure(sx, sy)) return false;
    for (uint8_t d = 0; d < 8; ++d) {
        const int32_t nx = sx + kUnitSteps[d].dx, ny = sy + kUnitSteps[d].dy;
        if (nx >= 0 && ny >= 0 && nx < gw && ny < gr && inEnclosure(nx, ny) && reach.Open(sx, sy, d))
            return false;
    }
    const int32_t nodes = reach.Fill(sx, sy, limit + 2, st.visited, pending);
    result = nodes >= limit + 2 ? kSearchLimit : kSearchNoPath;
    expansions = std::min(nodes, limit + 1);
    return true;
}

Troop* AsTroop(uintptr_t id) {
    return reinterpret_cast<Troop*>(id);
}

bool CellHoldsBlocker(BattleMap& map, int32_t x, int32_t y, Troop* unit, Troop* self, bool wall) {
    for (uintptr_t id = map.FirstObjectAt(x, y); id != 0; id = map.NextObjectAt()) {
        Troop* occupant = AsTroop(id);
        if (wall) {
            if (occupant == unit) continue;
            const int32_t kind = occupant->officer ? occupant->officer->Get(OfficerLayout::kAttribute) : 0;
            if (kind != 7 && kind != 8) return true;
        } else if (occupant != self && unit->IsValidTarget(occupant)) {
            return true;
        }
    }
    return false;
}

PathNode* Search(bool wall, Troop* unit, Troop* self, int32_t sx, int32_t sy, int32_t tx, int32_t ty,
                 int32_t weight, int32_t limit, uint8_t& result) {
    SearchState& st = State();
    const bool everywhere = result == 1;
    BattleMap* map = TheBattleMap;
    st.expansions = 0;
    st.EndOpen();
    if (!map || map->unitGridWidth <= 0 || map->unitGridRows <= 0) {
        result = kSearchNoPath;
        return nullptr;
    }
    const int32_t gw = map->unitGridWidth, gr = map->unitGridRows;
    if (sx < 0 || sy < 0 || sx >= gw || sy >= gr) {
        result = kSearchNoPath;
        return nullptr;
    }
    if (weight == 0) weight = (std::abs(tx - sx) + std::abs(ty - sy)) / 100 + 1;
    if (limit == 0) limit = 10000;
    const int32_t goal = map->UnitCellIndex(tx, ty);
    if (!unit && !wall && FailsAtOnce(*map, sx, sy, tx, ty, limit, result, st.expansions)) {
        map->occupancyCursor = nullptr;
        return nullptr;
    }
    st.visited.assign((size_t(gw) * size_t(gr) + 63) / 64, 0);

    const ObstacleReader obstacle(map);
    PathNode* start = st.NewNode();
    start->x = int16_t(sx);
    start->y = int16_t(sy);
    start->cellIndex = map->UnitCellIndex(sx, sy);
    start->h = weight * (std::abs(sx - tx) + std::abs(sy - ty));
    start->f = start->h;
    st.StartOpen(weight >= 0);
    st.Push(start);

    PathNode* found = nullptr;
    result = kSearchNoPath;
    while (PathNode* n = st.Pop()) {
        if (n->cellIndex == goal) {
            found = n;
            break;
        }
        if (unit) {
            if (!wall && std::abs(n->x - tx) <= 1 && std::abs(n->y - ty) <= 1) {
                found = n;
                break;
            }
            if (wall && unit->IsWithinRange(n->x, n->y)) {
                found = n;
                break;
            }
        }
        if (st.expansions > limit) {
            st.lastG = n->g;
            result = kSearchLimit;
            break;
        }
        ++st.expansions;
        // A node whose neighbours' cells all answer their own obstacle reads them by pointer.
        const MapCell* here = nullptr;
        if (!wall && obstacle.Plain(n->x - 1, 2 * n->y - 2, n->x + 1, 2 * n->y + 2) &&
            !obstacle.PassThrough())
            here = obstacle.Raw(n->x, 2 * n->y);
        for (uint8_t d = 0; d < 8; ++d) {
            const UnitStep& s = kUnitSteps[d];
            const int32_t nx = n->x + s.dx, ny = n->y + s.dy;
            if (nx < 0 || ny < 0 || nx >= gw || ny >= gr) continue;
            const int32_t index = ny * gw + nx;
            if (st.visited[size_t(index) / 64] >> (index % 64) & 1) continue;
            if (unit && (everywhere || (std::abs(nx - sx) < 4 && std::abs(ny - sy) < 4)) &&
                CellHoldsBlocker(*map, nx, ny, unit, self, wall))
                continue;
            if (wall) {
                if (!IsCellWall(nx, 2 * ny)) continue;
            } else if (here) {
                const ptrdiff_t w = obstacle.Width();
                if (BlocksRaw(here + (2 * s.dy * w + s.dx))) continue;
                if (d >= 4 && BlocksRaw(here + (s.cornerRow * w + s.cornerX))) continue;
            } else {
                if (obstacle(nx, 2 * ny) >= 1) continue;
                if (d >= 4 && obstacle(n->x + s.cornerX, 2 * n->y + s.cornerRow) >= 1) continue;
            }
            st.visited[size_t(index) / 64] |= uint64_t(1) << (index % 64);
            PathNode* c = st.NewNode();
            c->x = int16_t(nx);
            c->y = int16_t(ny);
            c->g = int16_t(n->g + 1);
            c->h = weight * (std::abs(nx - tx) + std::abs(ny - ty));
            c->f = c->g + c->h;
            c->cellIndex = index;
            c->direction = d;
            c->parent = n;
            st.Push(c);
        }
    }
    if (found) {
        st.lastG = found->g;
        result = kSearchFound;
    }
    st.EndOpen();
    map->occupancyCursor = nullptr;
    return found;
}

PathWaypoint* NewWaypoint(const PathNode* n, uint8_t kind, PathWaypoint* next) {
    return new PathWaypoint{TileToWorldX(n->x), TileToWorldY(n->y), kind, next};
}

// The line from a to b in unit steps along the longer axis meets no blocked step (IsStepBlocked;
// inside the plain cells the same reads are made by pointer).
bool LineIsClear(const ObstacleReader& obstacle, const PathNode* a, const PathNode* b) {
    const int32_t dx = b->x - a->x, dy = b->y - a->y;
    const int32_t adx = std::abs(dx), ady = std::abs(dy);
    const int32_t longAxis = std::max(adx, ady);
    const int32_t shortAxis = std::min(adx, ady);
    const bool xLeads = adx >= ady;
    const int32_t sxSign = dx < 0 ? -1 : 1, sySign = dy < 0 ? -1 : 1;
    // Every cell the line reads (its unit cells, and the corner cells one column left and one
    // row either side) answering its own obstacle: walked by pointer, same answer.
    const int32_t minX = std::min<int32_t>(a->x, b->x), maxX = std::max<int32_t>(a->x, b->x);
    const int32_t minY = std::min<int32_t>(a->y, b->y), maxY = std::max<int32_t>(a->y, b->y);
    if (longAxis > 0 && obstacle.Plain(minX - 1, 2 * minY - 1, maxX, 2 * maxY + 1)) {
        if (obstacle.PassThrough()) return true;
        static constexpr int8_t kCornerX[3][3] = {{-1, 0, -1}, {0, 0, 0}, {0, 0, 0}};
        static constexpr int8_t kCornerRow[3][3] = {{-1, 0, 1}, {0, 0, 0}, {-1, 0, 1}};
        const ptrdiff_t w = obstacle.Width();
        const MapCell* at = obstacle.Raw(a->x, 2 * a->y);
        // i * shortAxis / longAxis step by step: the remainder carries into the next cell across.
        int32_t remainder = 0;
        for (int32_t i = 1; i <= longAxis; ++i) {
            remainder += shortAxis;
            const int32_t stepAcross = remainder >= longAxis ? 1 : 0;
            remainder -= stepAcross * longAxis;
            const int32_t stepX = xLeads ? sxSign : sxSign * stepAcross;
            const int32_t stepY = xLeads ? sySign * stepAcross : sySign;
            const MapCell* end = at + (2 * stepY * w + stepX);
            if (BlocksRaw(end)) return false;
            if (BlocksRaw(at + (kCornerRow[stepX + 1][stepY + 1] * w + kCornerX[stepX + 1][stepY + 1])))
                return false;
            at = end;
        }
        return true;
    }
    int32_t px = a->x, py = a->y, across = 0;
    for (int32_t i = 1; i <= longAxis; ++i) {
        const int32_t nextAcross = i * shortAxis / longAxis;
        const int32_t stepAcross = nextAcross - across;
        const int32_t stepX = xLeads ? sxSign : sxSign * stepAcross;
        const int32_t stepY = xLeads ? sySign * stepAcross : sySign;
        if (IsStepBlocked(px, py, px + stepX, py + stepY)) return false;
        px += stepX;
        py += stepY;
        across = nextAcross;
    }
    return true;
}

} // namespace

PathNode* SearchGridPath(Troop* unit, Troop* self, int32_t sx, int32_t sy, int32_t tx, int32_t ty,
                         int32_t weight, int32_t limit, uint8_t& result) {
    DebugHookVoid();
    PathNode* found = Search(false, unit, self, sx, sy, tx, ty, weight, limit, result);
    DebugHookInt(result);
    return found;
}

PathNode* SearchWallPath(Troop* unit, int32_t sx, int32_t sy, int32_t tx, int32_t ty, int32_t weight,
                         int32_t limit, uint8_t& result) {
    DebugHookVoid();
    PathNode* found = Search(true, unit, unit, sx, sy, tx, ty, weight, limit, result);
    DebugHookInt(result);
    return found;
}

void PreparePathSearch(int32_t gridWidth, int32_t gridRows) {
    SearchState& st = State();
    const size_t cells = size_t(std::max(gridWidth, 0)) * size_t(std::max(gridRows, 0));
    const size_t words = (cells + 63) / 64;
    st.visited.reserve(words);
    st.enclosure.reserve(words);
    // Every cell once, and the start cell once more.
    st.pending.reserve(cells + 1);
    st.open.reserve(std::max(size_t(1) << 14, cells + 1));
    // The f of a troop's search (weight 5) reaches its steps plus five times the grid's sides.
    st.buckets.resize(
        std::max(st.buckets.size(), cells + 5 * size_t(std::max(gridWidth, 0) + std::max(gridRows, 0)) + 2));
    st.ancestors.reserve(std::max(size_t(4096), cells + 1));
    // A search reaches each cell once at most, and a path is made of two searches at most before
    // the reset (a leg and the leg joined to it): the nodes are all there before the battle runs.
    const size_t chunks =
        std::max<size_t>(1, (2 * (cells + 1) + SearchState::kChunk - 1) / SearchState::kChunk);
    st.chunks.reserve(chunks);
    while (st.chunks.size() < chunks)
        st.chunks.push_back(std::make_unique<PathNode[]>(SearchState::kChunk));
    // The kept path points reach a battle's height now: every troop's path, detours cell by cell
    // among them, comes from them once the battle runs.
    static std::vector<PathWaypoint*> warm;
    warm.reserve(kWarmWaypoints);
    while (warm.size() < kWarmWaypoints)
        warm.push_back(new PathWaypoint{});
    for (PathWaypoint* w : warm)
        delete w;
    warm.clear();
}

void ResetPathSearch() {
    SearchState& st = State();
    st.used = 0;
    st.EndOpen();
}

int32_t& PathSearchExpansionCount() {
    return State().expansions;
}

void CapPathSearchExpansions(int32_t cap) {
    int32_t& expansions = PathSearchExpansionCount();
    if (expansions > cap) expansions = cap;
}

int32_t LastPathG() {
    return State().lastG;
}

bool IsStepBlocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) return false;
    for (const UnitStep& s : kUnitSteps) {
        if (s.dx != dx || s.dy != dy) continue;
        return GetCellObstacle(x2, 2 * y2) >= 1 || GetCellObstacle(x1 + s.cornerX, 2 * y1 + s.cornerRow) >= 1;
    }
    return true; // not one unit step
}

PathWaypoint* StraightenPath(const PathNode* goal) {
    if (!goal) return nullptr;
    PathWaypoint* list = NewWaypoint(goal, 2, nullptr);
    const ObstacleReader obstacle(TheBattleMap);
    // The path from the goal back to the start, kept between calls: a path is straightened on
    // every replan. An anchor's ancestors are the nodes after it.
    std::vector<const PathNode*>& path = State().ancestors;
    path.clear();
    for (const PathNode* n = goal; n; n = n->parent)
        path.push_back(n);
    const size_t last = path.size() - 1;
    size_t anchor = 0;
    while (anchor < last) {
        // The farthest clear ancestor: test from the start end inward.
        size_t next = anchor + 1;
        for (size_t j = last; j > anchor; --j) {
            if (LineIsClear(obstacle, path[anchor], path[j])) {
                next = j;
                break;
            }
        }
        list = NewWaypoint(path[next], 2, list);
        anchor = next;
    }
    return list;
}

PathWaypoint* WallPathToWaypoints(const PathNode* goal) {
    PathWaypoint* list = nullptr;
    for (const PathNode* n = goal; n; n = n->parent)
        list = NewWaypoint(n, 2, list);
    return list;
}

PathWaypoint* NodesToWaypoints(const PathNode* goal) {
    PathWaypoint* list = nullptr;
    for (const PathNode* n = goal; n; n = n->parent)
        list = NewWaypoint(n, 1, list);
    return list;
}
