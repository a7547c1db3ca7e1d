/*
 * Gathers cell tests and ring-based area queries for troops on the battle map. Each query walks
 * rings 1..r around a centre through WalkArea, copies every cell's occupants into a local array
 * with CollectOccupants, and filters them by activity, owner, war (relation 3), kind and flags.
 * The Troop members here use the same pattern to attack a hostile city, close on the nearest
 * enemy, pick the cell with most enemies around it, fire enemy pieces, halt idle troops, sum
 * wounds and unhide troops. Most filters also require the occupant's own cell to be the cell being
 * walked, so a troop reached through another cell is counted only at its own.
 */
#include "troops/TroopSearch.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "net/StateCommands.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/DiamondRing.h"
#include "troops/SoldierTypeColumns.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"

#include <cstdlib>

namespace {
// A cell with more occupants than this shows only its first 32 to any query.
constexpr int32_t kOccupantCap = 32;

// Own cell, its eight neighbours, the own cell last.
constexpr int8_t kNineCells[9][2] = {{0, 1},   {-1, 0}, {0, -1}, {1, 0}, {-1, 1},
                                     {-1, -1}, {1, -1}, {1, 1},  {0, 0}};

bool AtWar(int32_t a, int32_t b) {
    return KingdomRelation(a, b) == 3;
}

// Walks rings 1..r around (x, y); visit(cell x, cell y) returns false to stop.
template <typename Visit>
void WalkArea(int32_t x, int32_t y, int32_t r, Visit&& visit) {
    // Ring 0, the centre, is never visited, and an r of 0 or less visits nothing. A visit that
    // returns false makes WalkRing report false, which also ends this outer loop.
    for (int32_t ring = 1; ring <= r; ++ring)
        if (!WalkRing(ring, [&](int32_t dx, int32_t dy) { return visit(x + dx, y + dy); })) return;
}
} // namespace

bool TroopActive(const Troop* t) {
    // A null pointer counts as inactive, so callers may pass an unchecked leader pointer.
    return t && !t->IsGone() && t->outOfPlay == 0;
}

int32_t CollectOccupants(int32_t x, int32_t y, Troop** out, int32_t cap) {
    if (!TheBattleMap) return 0;
    int32_t n = 0;
    for (uintptr_t v = TheBattleMap->FirstObjectAt(x, y); v != 0 && n < cap; v = TheBattleMap->NextObjectAt())
        out[n++] = reinterpret_cast<Troop*>(v);
    // Clears the shared cursor once the chain has been copied, so the walk leaves no position
    // behind.
    TheBattleMap->occupancyCursor = nullptr;
    return n;
}

bool InsideValidBounds(int32_t x, int32_t y) {
    if (!TheBattleMap) return false;
    const CellBounds& b = TheBattleMap->validBounds;
    return x >= b.left && y >= b.top && x < b.right && y < b.bottom;
}

bool IsCityCellAt(int32_t x, int32_t y, int32_t dx, int32_t dy, int16_t& outX, int16_t& outY,
                  int32_t cityIndex) {
    const int32_t cx = x + dx, cy = y + dy;
    // Cell byte 0 means no city: index 0 names none.
    if (cityIndex <= 0 || !InsideValidBounds(cx, cy)) return false;
    // The grid is addressed with the row doubled, as in every GetCell and GetCellObstacle call in
    // these files.
    const MapCell* c = TheBattleMap->GetCell(cx, 2 * cy);
    // Cells whose zone byte is 24 or 36 never count as city cells, whatever their city id.
    if (c->zoneByte == 24 || c->zoneByte == 36 || c->cityId != cityIndex) return false;
    // The out cell is written only on a match.
    outX = static_cast<int16_t>(cx);
    outY = static_cast<int16_t>(cy);
    return true;
}

bool FindCityCellInRings(int16_t& x, int16_t& y, int32_t cityIndex, int32_t r0, int32_t r1) {
    // The start is copied because a match writes through x and y, which the walk would otherwise
    // read back as a moved centre.
    const int32_t cx = x, cy = y;
    // r0 is raised to at least 1, so the centre itself is never tested; an r0 of 1 with an r1 of 3
    // tests rings 1 and 2.
    for (int32_t r = std::max(r0, 1); r < r1; ++r)
        if (!WalkRing(r,
                      [&](int32_t dx, int32_t dy) { return !IsCityCellAt(cx, cy, dx, dy, x, y, cityIndex); }))
            return true;
    return false;
}

bool IsFreeCell(int32_t x, int32_t y, bool wallRequired) {
    // A cell is free when it has no occupant, an obstacle byte of zero or less, and, when one is
    // asked for, a wall.
    if (!TheBattleMap || TheBattleMap->FirstObjectAt(x, y) != 0) return false;
    if (GetCellObstacle(x, 2 * y) > 0) return false;
    return !wallRequired || IsCellWall(x, 2 * y);
}

bool FindFreeCellInSector(int32_t x, int32_t y, int16_t& outX, int16_t& outY, int32_t r0, int32_t r1,
                          int32_t sector, bool wallRequired) {
    auto take = [&](int32_t dx, int32_t dy) {
        if (!IsFreeCell(x + dx, y + dy, wallRequired)) return false;
        outX = static_cast<int16_t>(x + dx);
        outY = static_cast<int16_t>(y + dy);
        return true;
    };
    // Rows or columns that widen by one cell per step outward.
    auto band = [&](int32_t sign, bool rows) {
        // For sign -1 on rows, with r0 1 and r1 3, row -1 tries x from -1 to 0, then row -2 tries
        // x from -2 to 1. Columns mirror this with x and y swapped.
        int32_t w = r0;
        for (int32_t d = r0; d <= r1 - 1; ++d, ++w)
            for (int32_t s = -w; s <= w - 1; ++s)
                if (rows ? take(s, sign * d) : take(sign * d, s)) return true;
        return false;
    };
    // Diagonal runs of one ring quarter each.
    auto quarter = [&](int32_t sx, int32_t sy) {
        // Ring r yields r cells, from the axis toward the diagonal; sector 1 at r 2 tries (2, 0)
        // and then (1, -1). Unlike band, r1 itself is included.
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t k = 0; k < r; ++k)
                if (take(sx * (r - k), sy * k)) return true;
        return false;
    };
    // Sector 0 runs toward negative y, 2 toward positive x, 4 toward positive y and 6 toward
    // negative x. Each odd sector is the quarter between its two neighbours. outX and outY stay
    // unchanged when nothing is found.
    switch (sector) {
    case 0:
        return band(-1, true);
    case 1:
        return quarter(1, -1);
    case 2:
        return band(1, false);
    case 3:
        return quarter(1, 1);
    case 4:
        return band(1, true);
    case 5:
        return quarter(-1, 1);
    case 6:
        return band(-1, false);
    case 7:
        return quarter(-1, -1);
    default:
        return false;
    }
}

// A row run more than four times the column run is straight along y. A column run at least four
// times the row run is straight along x. Everything between is diagonal: from (0, 0), (1, 5) gives
// 0, (3, 2) gives 7 and (10, 1) gives 6. Two equal points give 6.
int8_t DirectionFromDelta(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    if (ay > 4 * ax) return dy <= 0 ? 4 : 0;
    if (ax < 4 * ay) {
        if (dx < 0) return dy <= 0 ? 3 : 1;
        return dy <= 0 ? 5 : 7;
    }
    return dx < 0 ? 2 : 6;
}

int16_t CountEnemiesAround(const Troop* caller, int32_t x, int32_t y, int32_t r) {
    int16_t n = 0;
    Troop* here[kOccupantCap];
    WalkArea(x, y, r, [&](int32_t cx, int32_t cy) {
        const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            // Kind-20 pieces count wherever they stand and for any side.
            if (t->OfficerKind() == 20) {
                ++n;
                continue;
            }
            // The cell test counts each troop once, at its own cell. Flags 0x02 and 0x04 also rule
            // a troop out.
            if (t->cellX != cx || t->cellY != cy || t == caller || !TroopActive(t) || (t->flags & 0x06))
                continue;
            // With a null caller, only kind-20 pieces add to the count.
            if (caller && AtWar(caller->owner, t->owner)) ++n;
        }
        return true;
    });
    return n;
}

// Counts occupants of kind 7 or 8 at war with the caller, under the same own-cell and activity
// rules; a null caller yields 0.
int16_t CountEnemyTowersAround(const Troop* caller, int32_t x, int32_t y, int32_t r) {
    int16_t n = 0;
    Troop* here[kOccupantCap];
    WalkArea(x, y, r, [&](int32_t cx, int32_t cy) {
        const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            const int32_t kind = t->OfficerKind();
            if (t->cellX == cx && t->cellY == cy && t != caller && TroopActive(t) &&
                (kind == 7 || kind == 8) && caller && AtWar(caller->owner, t->owner))
                ++n;
        }
        return true;
    });
    return n;
}

int16_t CountStateElevenAllies(const Troop* caller, int32_t x, int32_t y, int32_t r, int32_t orderState) {
    int16_t n = 0;
    Troop* here[kOccupantCap];
    WalkArea(x, y, r, [&](int32_t cx, int32_t cy) {
        const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            if (t->cellX != cx || t->cellY != cy || !caller || t->owner != caller->owner || t->state != 11 ||
                !TroopActive(t))
                continue;
            // A negative orderState accepts any order state; otherwise the ally needs an order in
            // exactly that state.
            if (orderState < 0 || (t->order && t->order->orderState == orderState)) ++n;
        }
        return true;
    });
    return n;
}

Troop* FindFriendlyLeaderAround(const Troop* caller, int32_t x, int32_t y, int32_t r, int32_t kingdom) {
    Troop* found = nullptr;
    Troop* here[kOccupantCap];
    WalkArea(x, y, r, [&](int32_t cx, int32_t cy) {
        const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            // No troop rides another here, so the mount word is always clear.
            if (t->cellX == cx && t->cellY == cy && t->OfficerKind() == 1 && t != caller && TroopActive(t) &&
                !(t->flags & 0x40) && t->owner == kingdom) {
                found = t;
                return false;
            }
        }
        return true;
    });
    return found;
}

// Returns true only when an attack command was sent, which needs a living city on the cell whose
// owning side is a kingdom at war with this troop.
bool Troop::TryAttackCityAt(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    const int32_t cx = x + dx, cy = y + dy;
    if (!InsideValidBounds(cx, cy)) return false;
    const MapCell* c = TheBattleMap->GetCell(cx, 2 * cy);
    if (c->zoneByte == 24 || c->zoneByte == 36 || c->cityId == 0) return false;
    City* city = (TheBattleMap ? TheBattleMap->CityById(c->cityId) : nullptr);
    if (!city || city->ownerSide < 0 || !TroopKingdom(city->ownerSide) || city->dead) return false;
    if (!AtWar(owner, city->ownerSide)) return false;
    // A troop not already in order state 6 gets its pursuit start marked before the command goes
    // out.
    if (!order || order->orderState != 6) MarkPursuitStart();
    NetCmd09(this, city, skill);
    return true;
}

bool Troop::ScanForHostileCity() {
    const int32_t os = order ? order->orderState : 0;
    const int32_t kind = OfficerKind();
    // Order states 22 and 23, officer kinds 13, 14 and 20, and flags 0x02 or 0x08 each stop a
    // troop from looking at all.
    if (os == 22 || os == 23 || kind == 13 || kind == 14 || kind == 20 || (flags & 0x0A)) return false;
    if (OfficerValue(OfficerLayout::kPhysiqueRest) == 5) return false;
    // The order's alert value sets the radius, capped at 15. With no order the radius is 0 and
    // nothing is scanned; the troop's own cell is never tried.
    const int32_t r = std::min<int32_t>(order ? order->alert : 0, 15);
    bool acted = false;
    WalkArea(cellX, cellY, r, [&](int32_t cx, int32_t cy) {
        // The first city attacked stops the walk.
        acted = TryAttackCityAt(cx, cy, 0, 0);
        return !acted;
    });
    return acted;
}

bool Troop::MoveTowardHostile(int32_t radius) {
    // The starting limit is mapWidth plus mapHeight, or 0x7FFF without screen settings; only an
    // enemy strictly nearer than that can be chosen.
    int32_t limit = TheScreenSettings ? TheScreenSettings->mapWidth + TheScreenSettings->mapHeight : 0x7FFF;
    Troop* best = nullptr;
    Troop* here[kOccupantCap];
    WalkArea(cellX, cellY, radius, [&](int32_t cx, int32_t cy) {
        const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            if (t->cellX != cx || t->cellY != cy || t == this || !TroopActive(t) || (t->flags & 0x06) ||
                !AtWar(owner, t->owner))
                continue;
            // The strict test keeps the first of several equally distant enemies, in walk order.
            const int32_t d = std::abs(t->cellX - cellX) + std::abs(t->cellY - cellY);
            if (d < limit) {
                limit = d;
                best = t;
            }
            // Every occupant that passes stands on this cell, so all of them share one distance
            // and the first is enough.
            break;
        }
        return true;
    });
    if (best) MoveTowardCell(best->cellX, best->cellY);
    return best != nullptr;
}

// The radius is the sight column of the current soldier type. Only cells holding an enemy are
// rated, each by the enemies around it with the cell itself left out. With no enemy in sight, the
// troop's own cell and 0 come back.
int16_t Troop::FindSkillCell(int16_t& outX, int16_t& outY, int32_t area) {
    const int32_t r = SoldierTypeValue(currentType, SoldierColumn::kSight);
    outX = cellX;
    outY = cellY;
    int16_t best = 0;
    Troop* here[kOccupantCap];
    WalkArea(cellX, cellY, r, [&](int32_t cx, int32_t cy) {
        const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            if (t == this || !TroopActive(t) || (t->flags & 0x06) || !AtWar(owner, t->owner)) continue;
            // A cell with several enemies is rated once per enemy. The result is the same each
            // time, and the strict test keeps the first cell.
            const int16_t s = CountEnemiesAround(this, cx, cy, area);
            if (s > best) {
                best = s;
                outX = static_cast<int16_t>(cx);
                outY = static_cast<int16_t>(cy);
            }
        }
        return true;
    });
    return best;
}

// Walks its own cell and the eight around it without a bounds test. Each enemy piece of kind 7 or
// 8 whose mode is 0 or more fires once.
void Troop::TriggerTrapsAround() {
    Troop* here[kOccupantCap];
    for (const auto& o : kNineCells) {
        const int32_t count = CollectOccupants(cellX + o[0], cellY + o[1], here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            const int32_t kind = t->OfficerKind();
            // A spent piece (mode -1) stays quiet.
            if (t == this || (kind != 7 && kind != 8) || int8_t(t->pieceMode) < 0 || !AtWar(owner, t->owner))
                continue;
            // The engage code is 124 plus the mode, so mode 2 sends 126.
            NetCmdEngage(t, nullptr, t->cellX, t->cellY, 124 + int8_t(t->pieceMode));
            // Marking the piece spent at once stops a second firing when the same piece appears on
            // another of the nine cells.
            t->pieceMode = 0xFF;
        }
    }
}

// Within radius 8, idle kind-1 troops of any side are halted when their goal equals this troop's
// goal. Idle means no active order state, state 0 and action code 0.
void Troop::HaltIdleSharingDestination() {
    Troop* here[kOccupantCap];
    WalkArea(cellX, cellY, 8, [&](int32_t cx, int32_t cy) {
        const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            if (t->cellX != cx || t->cellY != cy || t == this || !TroopActive(t) || t->OfficerKind() != 1)
                continue;
            if ((t->order && t->order->orderState != 0) || t->state != 0 || t->actionCode != 0) continue;
            if (t->goalX == goalX && t->goalY == goalY) t->ApplyHalt();
        }
        return true;
    });
}

int16_t Troop::CountWoundedAround(int32_t radius) {
    int16_t sum = 0;
    Troop* here[kOccupantCap];
    WalkArea(cellX, cellY, radius, [&](int32_t cx, int32_t cy) {
        const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            // Sums the missing hit points of the owner's kind-1 troops. There is no own-cell test,
            // so a troop listed on several walked cells adds once for each. The centre cell is not
            // walked.
            if (!TroopActive(t) || t->OfficerKind() != 1 || t->owner != owner) continue;
            sum = static_cast<int16_t>(sum + t->OfficerValue(OfficerLayout::kMaxHp) -
                                       t->OfficerValue(OfficerLayout::kHp));
        }
        return true;
    });
    return sum;
}

void Troop::UncoverHiddenAround() {
    // Only a troop that has no active order state and is not hidden itself uncovers others.
    if ((order && order->orderState != 0) || hidden) return;
    Troop* here[kOccupantCap];
    WalkArea(cellX, cellY, 4, [&](int32_t cx, int32_t cy) {
        const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
        for (int32_t i = 0; i < count; ++i) {
            Troop* t = here[i];
            if (!(t->flags & 0x10000) || t == this || !TroopActive(t) || !t->hidden) continue;
            const int32_t rebel = t->OfficerValue(OfficerLayout::kRebel);
            // A hidden troop with a nonzero rebel value shows only to the troop whose person
            // number equals it; a rebel value of 0 lets any troop uncover it.
            if (rebel != 0 && rebel != OfficerValue(OfficerLayout::kPersonNumber)) continue;
            t->flags &= ~0x10000u;
            // Kind-5 troops keep flags 0x02, 0x04 and 0x20; all others lose those flags along with
            // 0x10000.
            if (t->OfficerKind() != 5) t->flags &= ~0x26u;
            t->hidden = 0;
        }
        return true;
    });
}
