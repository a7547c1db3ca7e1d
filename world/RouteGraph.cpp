/*
 * Builds, caches and searches a graph of waypoint nodes for the current stage. Nodes come from map
 * cells whose overlay tile is the waypoint marker, in scan order, and live in one singly linked
 * list held by a function-local static that every function here shares. Two nodes are linked when
 * the bounded grid search finds a path in either direction, and the link keeps that search's path
 * cost. The graph is read from the stage's cache file when it matches the map; otherwise it is
 * built and, outside network games, written back. PlanRouteViaGraph picks an entry and an exit
 * node, relaxes costs across links and gives the troop a RouteStep list from entry to exit.
 */
#include "world/RouteGraph.h"

#include "Program/GameController.h"
#include "engine/ByteReader.h"
#include "engine/ResourceStoreFiles.h"
#include "platform/Files.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/PathSearch.h"

#include <cstdlib>
#include <limits>

namespace {

// Each link is stored as x, y and cost, three 32-bit values.
constexpr size_t kLinkRecordBytes = 12;
// Cache bytes per node, counted across both sections of the file: 8 for the position and 12 for
// each of the 120 link slots, 1448 in all.
constexpr size_t kNodeBytes = 8 + RouteNode::kLinks * kLinkRecordBytes;

// The graph of the current stage.
struct RouteGraph {
    RouteNode* head = nullptr;
    RouteNode* tail = nullptr;
    // Mirrors the list length; ChainCost and the route unwinding use it as a loop bound.
    int32_t count = 0;
};

RouteGraph& Graph() {
    static RouteGraph graph;
    return graph;
}

// Appending at the tail keeps nodes in scan order, which ParseRouteCache relies on to match cached
// positions to markers index by index.
void Append(RouteNode* n) {
    RouteGraph& g = Graph();
    if (g.tail)
        g.tail->next = n;
    else
        g.head = n;
    g.tail = n;
    ++g.count;
}

// A waypoint marker's map cell; its node is the unit cell (x, row / 2).
struct Marker {
    int32_t x, row;
    // Marker rows pair onto unit rows: rows 4 and 5 both give node y 2.
    int32_t NodeY() const { return row / 2; }
};

// The map's waypoint cells in scan order, through the same reader the troops use (so the border
// never yields one).
std::vector<Marker> ScanMarkers() {
    std::vector<Marker> found;
    BattleMap* map = TheBattleMap;
    // With no map or no cells the list is empty, so the build yields an empty graph and only a
    // zero-node cache is accepted.
    if (!map || !map->HasCells()) return found;
    for (int32_t row = 0; row < map->rows; ++row)
        for (int32_t x = 0; x < map->width; ++x)
            if (map->GetCell(x, row)->overlayTile == kWaypointMarker) found.push_back({x, row});
    return found;
}

// Clears row 2*y, the even row of the node's unit cell; for a marker on an odd row this is not the
// marker cell that the build opens.
void OpenWaypointCell(int32_t x, int32_t y) {
    if (!TheBattleMap) return;
    if (MapCell* c = TheBattleMap->CellAt(x, 2 * y)) c->obstacle = 0;
}

// With last set, the final match in list order is returned, else the first; two nodes can share a
// position when markers sit on rows 2y and 2y+1 of one column.
RouteNode* FindNode(int32_t x, int32_t y, bool last) {
    RouteNode* found = nullptr;
    for (RouteNode* n = Graph().head; n; n = n->next) {
        if (n->x != x || n->y != y) continue;
        found = n;
        if (!last) break;
    }
    return found;
}

bool Networked() {
    return TheGameController && TheGameController->networked;
}

bool Reaches(int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
    uint8_t result = 0;
    // Uses the same search arguments as the build; the search state is reset before returning so
    // the next search starts clean.
    const bool found = SearchGridPath(nullptr, nullptr, sx, sy, tx, ty, 1, 500, result) != nullptr;
    ResetPathSearch();
    return found;
}

// The unmarked node nearest the point that the bounded search connects with it.
RouteNode* NearestReachable(int32_t px, int32_t py, bool fromPoint) {
    for (RouteNode* n = Graph().head; n; n = n->next)
        n->marked = false;
    for (;;) {
        RouteNode* best = nullptr;
        int32_t bestDistance = std::numeric_limits<int32_t>::max();
        for (RouteNode* n = Graph().head; n; n = n->next) {
            if (n->marked) continue;
            const int32_t d = std::abs(n->x - px) + std::abs(n->y - py);
            if (d < bestDistance) {
                best = n;
                bestDistance = d;
            }
        }
        if (!best) return nullptr;
        best->marked = true;
        if (fromPoint ? Reaches(px, py, best->x, best->y) : Reaches(best->x, best->y, px, py)) return best;
    }
}

// The sum of step costs back along the predecessors, bounded by the node count.
int64_t ChainCost(const RouteNode* n) {
    // Adds stepCost for each node that has a predecessor, so the entry's own stepCost is never
    // counted; e.g. exit←b←entry with step costs 5 and 7 gives 12. The count bound stops a loop of
    // marks from running forever.
    int64_t cost = 0;
    for (int32_t i = 0; n && n->mark && i <= Graph().count; ++i, n = n->mark)
        cost += n->stepCost;
    return cost;
}

} // namespace

int RouteNode::FirstFreeSlot() const {
    for (int i = 0; i < kLinks; ++i)
        if (!links[i]) return i;
    // kLinks means every slot is used; callers treat that as full.
    return kLinks;
}

RouteNode* RouteGraphHead() {
    return Graph().head;
}

void FreeRouteGraph() {
    RouteGraph& g = Graph();
    for (RouteNode* n = g.head; n;) {
        RouteNode* next = n->next;
        delete n;
        n = next;
    }
    // Any RouteNode pointer taken before this call no longer points into the graph.
    g = RouteGraph{};
}

// Tests every pair of nodes once, with up to two bounded searches per pair.
void BuildRouteGraph() {
    FreeRouteGraph();
    for (const Marker& m : ScanMarkers()) {
        // The build opens the marker cell itself; a marker on an odd row leaves its node's cell
        // (the even row above) as it is.
        if (MapCell* c = TheBattleMap->CellAt(m.x, m.row)) c->obstacle = 0;
        auto* n = new RouteNode;
        n->x = m.x;
        n->y = m.NodeY();
        Append(n);
    }
    for (RouteNode* a = Graph().head; a; a = a->next) {
        int i = a->FirstFreeSlot();
        // Only later nodes are tried for a, and i advances only when a link is made, so a stops
        // taking links once its 120 slots are full.
        for (RouteNode* b = a->next; b && i < RouteNode::kLinks; b = b->next) {
            const int j = b->FirstFreeSlot();
            if (j >= RouteNode::kLinks) continue; // links stay symmetric
            uint8_t result = 0;
            bool found = SearchGridPath(nullptr, nullptr, a->x, a->y, b->x, b->y, 1, 500, result) != nullptr;
            ResetPathSearch();
            // The search may succeed in one direction only, so b to a is tried when a to b fails.
            if (!found) {
                result = 0;
                found = SearchGridPath(nullptr, nullptr, b->x, b->y, a->x, a->y, 1, 500, result) != nullptr;
                ResetPathSearch();
            }
            if (!found) continue;
            b->links[j] = a;
            a->links[i] = b;
            // Both ends get the cost of the search that succeeded, as reported by LastPathG.
            a->linkCosts[i] = b->linkCosts[j] = LastPathG();
            ++i;
        }
    }
}

// Uses the last node at each position. Links only when both have a free slot, yet still returns
// true when either is full; no cost is written for the new link.
bool LinkRouteNodes(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    RouteNode* a = FindNode(x1, y1, true);
    RouteNode* b = FindNode(x2, y2, true);
    if (!a || !b) return false;
    const int i = a->FirstFreeSlot(), j = b->FirstFreeSlot();
    if (i < RouteNode::kLinks && j < RouteNode::kLinks) {
        a->links[i] = b;
        b->links[j] = a;
    }
    return true;
}

std::string RouteCacheName() {
    const int32_t stage = TheGameController ? TheGameController->campaignStage : 0;
    // Stages 1..6 share one file; stage 7 gives "stage7.opt", and no controller gives
    // "stage0.opt".
    if (stage >= 1 && stage <= 6) return "stage01.opt";
    return "stage" + std::to_string(stage) + ".opt";
}

bool ParseRouteCache(std::span<const uint8_t> bytes) {
    FreeRouteGraph();
    ByteReader in(bytes);
    const uint32_t n = in.u32();
    // The divided bound keeps size_t(n) * kNodeBytes from overflowing before the exact-size check;
    // one node needs exactly 4 + 1448 = 1452 bytes.
    if (!in.ok() || n > (bytes.size() - 4) / kNodeBytes || bytes.size() != 4 + size_t(n) * kNodeBytes)
        return false;
    // A cache of another map (or an older version of this one) is refused whole.
    const auto markers = ScanMarkers();
    if (markers.size() != n) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t x = in.i32(), y = in.i32();
        if (markers[i].x != x || markers[i].NodeY() != y) return false;
    }
    // Nodes are made from the markers, so every node position comes from the map rather than the
    // file.
    for (const Marker& m : markers) {
        const int32_t x = m.x, y = m.NodeY();
        OpenWaypointCell(x, y);
        auto* node = new RouteNode;
        node->x = x;
        node->y = y;
        Append(node);
    }
    for (RouteNode* node = Graph().head; node; node = node->next) {
        for (int k = 0; k < RouteNode::kLinks; ++k) {
            // The cost is read for every slot, empty or not.
            const int32_t x = in.i32(), y = in.i32(), cost = in.i32();
            node->linkCosts[k] = cost;
            // A stored (0,0) means an empty slot; a position that matches no node also gives null,
            // which ends the used slots there.
            node->links[k] = (x == 0 && y == 0) ? nullptr : FindNode(x, y, false);
        }
    }
    // On false the caller frees the half-built graph.
    return in.ok();
}

// Writes the count, every position, then all 120 slots of every node, with empty slots as three
// zeros: the layout ParseRouteCache reads.
std::vector<uint8_t> SerializeRouteGraph() {
    ByteWriter out;
    out.u32(uint32_t(Graph().count));
    for (RouteNode* n = Graph().head; n; n = n->next) {
        out.i32(n->x);
        out.i32(n->y);
    }
    for (RouteNode* n = Graph().head; n; n = n->next) {
        for (int k = 0; k < RouteNode::kLinks; ++k) {
            const RouteNode* t = n->links[k];
            out.i32(t ? t->x : 0);
            out.i32(t ? t->y : 0);
            out.i32(t ? n->linkCosts[k] : 0);
        }
    }
    return out.buffer();
}

// A missing or refused cache leaves the graph empty, which LoadOrBuildRouteCache takes as the
// signal to build.
void ReadRouteCache() {
    FreeRouteGraph();
    // Every station of a network game builds its own graph, so a stale file cannot part them.
    if (Networked()) return;
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(RouteCacheName().c_str(), bytes)) return;
    if (!ParseRouteCache(bytes)) FreeRouteGraph();
}

void BuildAndWriteRouteCache() {
    BuildRouteGraph();
    // In a network game the graph is built but never written.
    if (Networked()) return;
    const std::vector<uint8_t> bytes = SerializeRouteGraph();
    platform::WriteFileAtomic(RouteCacheName().c_str(), bytes.data(), bytes.size());
}

void LoadOrBuildRouteCache() {
    ReadRouteCache();
    // A map without markers reads as an empty graph, so it is rebuilt, empty, on every call.
    if (!Graph().head) BuildAndWriteRouteCache();
}

void FreeRouteSteps(RouteStep* steps) {
    while (steps) {
        RouteStep* next = steps->next;
        delete steps;
        steps = next;
    }
}

// The entry must be reachable from the start and the exit must reach the target; on any false
// return the troop's route is left as it was.
bool PlanRouteViaGraph(Troop* troop, int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
    RouteNode* entry = NearestReachable(sx, sy, true);
    if (!entry) return false;
    RouteNode* exit = NearestReachable(tx, ty, false);
    if (!exit) return false;
    // Clears the planning fields, including the marked flags that the second NearestReachable call
    // left set.
    for (RouteNode* n = Graph().head; n; n = n->next) {
        n->marked = false;
        n->mark = nullptr;
        n->stepCost = 0;
        n->queueIndex = -1;
    }
    // When entry and exit are the same node the route is that node alone.
    if (entry != exit) {
        // Each node is queued at most once, and the exit never is, so nothing expands past it. A
        // node with a predecessor takes a new one when the chain through q is cheaper. Example:
        // entry's links list b (cost 3) before a (cost 10), and b links a at cost 4; a first gets
        // entry as predecessor with 10, then while b is expanded ChainCost(b) + 4 = 7 < 10, so a's
        // predecessor becomes b.
        std::vector<RouteNode*> queue{entry};
        entry->queueIndex = 0;
        for (size_t qi = 0; qi < queue.size(); ++qi) {
            RouteNode* q = queue[qi];
            for (int k = 0; k < RouteNode::kLinks && q->links[k]; ++k) {
                RouteNode* t = q->links[k];
                // Nodes already expanded, and the entry, never get a new predecessor.
                if (t == q || (t->queueIndex >= 0 && size_t(t->queueIndex) < qi) || t == entry) continue;
                const int32_t cost = q->linkCosts[k];
                if (!t->mark) {
                    t->mark = q;
                    t->stepCost = cost;
                    if (t != exit && t->queueIndex < 0) {
                        t->queueIndex = int32_t(queue.size());
                        queue.push_back(t);
                    }
                } else if (ChainCost(q) + cost < ChainCost(t)) {
                    t->mark = q;
                    t->stepCost = cost;
                }
            }
        }
        // The exit was never reached from the entry.
        if (!exit->mark) return false;
    }
    // Steps are prepended while walking predecessors back from the exit, so the list runs entry to
    // exit; the count bound stops a loop of marks.
    FreeRouteSteps(troop->route);
    troop->route = nullptr;
    RouteNode* n = exit;
    for (int32_t i = 0; n && i <= Graph().count; ++i) {
        troop->route = new RouteStep{n->x, n->y, troop->route};
        if (n == entry) break;
        n = n->mark;
    }
    return true;
}
