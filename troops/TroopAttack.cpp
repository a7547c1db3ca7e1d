/*
 * Picks and pursues fighting targets for troops. ScanForEnemy rates the troop's own cell and then
 * each ring out to a capped radius through RateEnemyAtCell, keeping a running best and best
 * distance, and issues a move or targeting command for the winner. While the target lives,
 * StepTroopAttack approaches it and ContinueTroopAttack strikes it, both re-reading goalX/goalY
 * and the rangeStart..rangeEnd band through IsWithinRange. Engage makes the struck troop answer
 * its attacker. The order's pursue byte acts as a leash around the order's post in both the scan
 * and the chase.
 */
#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "net/StateCommands.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/CastleGate.h"
#include "troops/DiamondRing.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopSearch.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"
#include "world/UnitPath.h"

#include <cstdlib>
#include <cstring>

namespace {
// A gate standing open has lifted its pieces off their cells: a piece struck at until then is no
// longer there to strike, and the way through it is open.
bool Lifted(const Troop* t) {
    // Only kind-17 troops can be held by a gate, so every other troop counts as not lifted.
    if (t->OfficerKind() != 17) return false;
    const CastleGate* gate = CastleGate::HoldingPiece(t);
    return gate && gate->openState == 1;
}

using L = OfficerLayout;

// Size of the buffer CollectOccupants fills for one cell, so at most 32 troops on a cell are
// rated.
constexpr int32_t kOccupantCap = 32;
constexpr uint32_t kSkillReach = 52; // the second "x保留x" column of a skill block

// The order in which the eight sectors are tried, by the direction toward the target.
constexpr int8_t kSectorOrder[8][8] = {
    {0, 1, 7, 2, 6, 3, 5, 4}, {1, 0, 2, 3, 7, 4, 6, 5}, {2, 1, 3, 0, 4, 5, 7, 6}, {3, 2, 4, 1, 5, 0, 6, 7},
    {4, 3, 5, 2, 6, 1, 7, 0}, {5, 4, 6, 3, 7, 2, 0, 1}, {6, 5, 7, 4, 0, 3, 1, 2}, {7, 0, 6, 4, 1, 2, 5, 3},
};
// Attack direction code 1..8 to the move direction it faces.
constexpr uint8_t kCodeFacing[9] = {0, 7, 6, 5, 4, 3, 2, 1, 8};

// Starting best distance for a scan, so the first enemy found beats it; 0x7FFF stands in when
// there are no screen settings.
int32_t MapSpan() {
    return TheScreenSettings ? TheScreenSettings->mapWidth + TheScreenSettings->mapHeight : 0x7FFF;
}

// Only relation 3 counts as war; troops of any other relation are skipped by the target search and
// drop an ongoing attack.
bool AtWar(int32_t a, int32_t b) {
    return KingdomRelation(a, b) == 3;
}

// Map rows are stored at twice the unit row, so unit cell (x, y) is read at row 2*y; with no map
// no cell has a city.
bool HasCityByte(int32_t x, int32_t y) {
    return TheBattleMap && TheBattleMap->GetCell(x, 2 * y)->cityId != 0;
}

bool Wall(int32_t x, int32_t y) {
    return IsCellWall(x, 2 * y);
}

// A troop with no order reads as order state 0.
int32_t OrderState(const Troop* t) {
    return t->order ? t->order->orderState : 0;
}

// Status 0x2000 belongs to the group: it is cleared on the living leader, else on the troop.
void ClearGroupGuard(Troop* t) {
    Troop* on = TroopActive(t->leader) ? t->leader : t;
    NetCmdSkillEffect(on, 0x2000, 2);
}

// Reads a 4-byte integer at a byte offset in the skill's record, copied rather than cast so the
// offset need not be aligned; a skill with no record reads 0.
int32_t SkillColumn(int32_t skill, uint32_t offset) {
    const uint8_t* block = SkillBlock(skill);
    if (!block) return 0;
    int32_t v = 0;
    std::memcpy(&v, block + offset, 4);
    return v;
}

} // namespace

// Returns 0 when the goal is out of reach, -1 when it is closer than s on both axes, and otherwise
// a direction code 1..8 toward it. For e below 3 the row test is b*20 > e*40, so rows reach twice
// as far: with e = 1, a goal 1 column and 2 rows off is still in reach.
int8_t Troop::IsWithinRange(int32_t x, int32_t y, int32_t s, int32_t e) {
    const int32_t dx = goalX - x, dy = goalY - y;
    const int32_t a = std::abs(dx), b = std::abs(dy);
    if (e < 3) {
        // Reach counts in pixels of the 40 x 20 tiles: twice as many rows as columns.
        if (a * 40 > e * 40 || b * 20 > e * 40) return 0;
        // A troop on the wall and one on the ground cannot trade blows.
        const int32_t there = GetCellObstacle(goalX, 2 * goalY);
        if (there <= 0 && there != GetCellObstacle(x, 2 * y)) return 0;
    } else if (a > e || b > e) {
        return 0;
    }
    if (a < s && b < s) return -1;
    auto alongY = [&] { return int8_t(dy <= 0 ? 5 : 1); };
    auto alongX = [&] { return int8_t(dx < 0 ? 3 : 7); };
    auto diagonal = [&] {
        if (dx < 0) return int8_t(dy <= 0 ? 4 : 2);
        return int8_t(dy < 0 ? 6 : 8);
    };
    // Next to the goal only a zero offset counts as straight, so (1, 1) gives a diagonal code and
    // (1, 0) an x code. Farther off an offset of 1 still counts as straight: dx = 1, dy = 5 gives
    // 1 along y, and dx = 3, dy = -1 gives 7 along x.
    if (a < 2 && b < 2) {
        if (a == 0) return alongY();
        if (b == 0) return alongX();
        return diagonal();
    }
    if (a < 2) return alongY();
    if (b < 2) return alongX();
    return diagonal();
}

// Box test from the troop's cell to its goal on each axis; it gives no direction, only 1 when in
// the band.
int8_t Troop::DestinationInRange(int32_t s, int32_t e) const {
    const int32_t a = std::abs(goalX - cellX), b = std::abs(goalY - cellY);
    if (a > e || b > e) return 0;
    if (a < s && b < s) return -1;
    return 1;
}

// An enemy at a Manhattan distance inside the troop's own range band is never beyond the leash.
// Otherwise pursue bit 0x80 bounds a box of half-width p & 0x3F around the order's post: with p =
// 0x85 an enemy 6 columns from the post is beyond. Bit 0x40 also puts every non-wall cell beyond.
bool Troop::IsBeyondLeash(int32_t x, int32_t y) const {
    const int32_t d = std::abs(x - cellX) + std::abs(y - cellY);
    if (rangeStart <= d && d <= rangeEnd) return false;
    const uint8_t p = order ? order->pursue : 0;
    if (p & 0x80) {
        const int32_t n = p & 0x3F;
        if (std::abs(x - order->postX) > n || std::abs(y - order->postY) > n) return true;
    }
    return (p & 0x40) && !Wall(x, y);
}

// Only formation followers with a living leader are held back, and not while the leader is in
// state 1 or 11; 6 or more cells on either axis counts as far.
bool Troop::IsFarFromLeader(int32_t x, int32_t y) const {
    if (!formationFollow || !TroopActive(leader) || leader->state == 1 || leader->state == 11) return false;
    return std::abs(x - leader->cellX) >= 6 || std::abs(y - leader->cellY) >= 6;
}

// Rates the troops on one cell against the current best and returns the new best, updating
// bestDistance as it goes. It also sets cityNear when the cell belongs to another city whose zone
// byte is neither 24 nor 36. Some modes return as soon as a nearer enemy is taken, ending this
// cell but not the scan, which carries the returned best into the next cell.
Troop* Troop::RateEnemyAtCell(Troop* best, int32_t x, int32_t y, int32_t dx, int32_t dy,
                              int32_t& bestDistance, uint8_t& cityNear) {
    const int32_t cx = x + dx, cy = y + dy;
    if (!TheBattleMap) return best;
    const MapCell* cell = TheBattleMap->GetCell(cx, 2 * cy);
    if (cell->cityId != 0 && cell->zoneByte != 24 && cell->zoneByte != 36 && cell->cityId != homeCity)
        cityNear = 1;
    Troop* here[kOccupantCap];
    const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
    const int32_t ownKind = OfficerKind();
    for (int32_t i = 0; i < count; ++i) {
        Troop* t = here[i];
        if (t == this || !TroopActive(t) || !AtWar(owner, t->owner)) continue;
        const int32_t kind = t->OfficerKind();
        if (kind == 14 || kind == 9) continue;
        // A kind-17 troop standing on an obstacle cell is passed over.
        if (kind == 17 && GetCellObstacle(t->cellX, 2 * t->cellY) > 0) continue;
        if (t->statusBits & 0x2000) continue;
        if (ownKind == 13 && kind == 20) {
            Kingdom* k = TroopKingdom(owner);
            if (k && k->NationKind() == 2) continue;
        }
        // Troops with flag 0x08 ignore the leash and instead skip enemies closer than rangeStart
        // on both axes.
        if (!(flags & 0x08) && IsBeyondLeash(t->cellX, t->cellY)) continue;
        if (IsFarFromLeader(t->cellX, t->cellY)) continue;
        if ((flags & 0x08) && std::abs(t->cellX - cellX) < rangeStart &&
            std::abs(t->cellY - cellY) < rangeStart)
            continue;
        // An enemy on a wall cell is out of reach for an attacker on open ground unless the
        // attacker stands on a city cell.
        if (Wall(cx, cy) && !HasCityByte(cellX, cellY) && !Wall(cellX, cellY)) continue;
        if (t->flags & 0x04) continue;
        const int32_t dist = std::abs(t->cellX - cellX) + std::abs(t->cellY - cellY);
        // While this troop carries status 0x2000, every qualifying enemy gets skill effect 33 and
        // a flash and becomes best whatever its distance, so the last one rated wins.
        if (statusBits & 0x2000) {
            NetCmdSkillEffect(t, 33, 0);
            t->hitFlash = 1;
            t->flashColour = 0;
            best = t;
            continue;
        }
        const bool kindOne = ownKind == 1;
        const int32_t mode = OfficerValue(L::kPhysiqueRest);
        // Kind-1 officers with a combat mode rate by it; everyone else by the order's preference.
        bool byMode = kindOne && mode >= 1 && mode <= 4;
        int32_t p = byMode ? mode : (OrderState(this) == 0 && order ? order->spare[1] : 0);
        // Two kind-17 troops are compared by nearest distance, and the first nearer one ends the
        // cell. Any other kind replaces a kind-17 best: the best is dropped and the distance reset
        // so the newcomer is taken.
        if (best && best->OfficerKind() == 17) {
            if (kind == 17) {
                p = kindOne ? 3 : 0;
                byMode = kindOne;
            } else {
                // Any other troop goes before a gate piece.
                best = nullptr;
                bestDistance = MapSpan();
            }
        }
        const int32_t bestDist = bestDistance;
        auto take = [&] {
            best = t;
            bestDistance = dist;
        };
        if (byMode) {
            // Modes 1 and 2 take a nearer enemy unless the current best's officer kind equals the
            // mode; modes 3 and 4 take a nearer one and stop rating this cell.
            if ((p == 1 || p == 2) && dist < bestDist && (!best || best->OfficerKind() != p)) take();
            if ((p == 3 || p == 4) && dist < bestDist) {
                take();
                return best;
            }
            continue;
        }
        // Preference 0 takes a nearer enemy and stops; 1 takes the lowest hit points, breaking
        // ties by distance, so an enemy with 40 hp at distance 3 beats one with 40 hp at distance
        // 5; 2 takes the longest rangeEnd, also tied by distance. Any other value takes nothing.
        switch (p) {
        case 0:
            if (dist < bestDist) {
                take();
                return best;
            }
            break;
        case 1: {
            const int32_t hp = t->OfficerValue(L::kHp), bestHp = best ? best->OfficerValue(L::kHp) : 0;
            if (!best || hp < bestHp || (hp == bestHp && dist < bestDist)) take();
            break;
        }
        case 2:
            if (!best || t->rangeEnd > best->rangeEnd || (t->rangeEnd == best->rangeEnd && dist < bestDist))
                take();
            break;
        default:
            break;
        }
    }
    return best;
}

// Returns true only when a move or targeting command was issued. The radius is 3 under status
// 0x2000, rangeEnd for flag-0x08 troops, the given radius, 3 in order states 1..4, and otherwise
// the larger of rangeEnd and the order's alert: rangeEnd 2 with alert 7 scans 7 rings. The radius
// is capped at 15.
bool Troop::ScanForEnemy(int32_t radius, uint8_t& cityNear) {
    cityNear = 0;
    const int32_t os = OrderState(this);
    const int32_t kind = OfficerKind();
    const int32_t gameKind = TheGameController ? TheGameController->gameKind : 0;
    if (os == 22 || os == 23) return false;
    if ((gameKind == 1 || gameKind == 3) && (kind == 13 || kind == 14)) return false;
    if ((formationFollow && leader) || (flags & 0x02) || actionCode == 5 ||
        OfficerValue(L::kPhysiqueRest) == 5)
        return false;
    int32_t r;
    if (statusBits & 0x2000) {
        r = 3;
    } else if (flags & 0x08) {
        r = rangeEnd;
    } else if (radius != 0) {
        r = radius;
    } else if (os >= 1 && os <= 4) {
        r = 3;
    } else {
        r = std::max<int32_t>(rangeEnd, order ? order->alert : 0);
    }
    r = std::min(r, 15);
    int32_t bestDistance = MapSpan();
    Troop* best = RateEnemyAtCell(nullptr, cellX, cellY, 0, 0, bestDistance, cityNear);
    for (int32_t ring = 1; ring <= r; ++ring)
        WalkRing(ring, [&](int32_t dx, int32_t dy) {
            best = RateEnemyAtCell(best, cellX, cellY, dx, dy, bestDistance, cityNear);
            return true;
        });
    if (!best) return false;
    if (os != 6) MarkPursuitStart();
    // A target with flag 0x20000 is walked to with a move command instead of being targeted.
    if (best->flags & 0x20000) {
        NetCmd02(this, best->cellX, best->cellY);
        return true;
    }
    // A retreating troop does not turn back on the troop it is already retreating from.
    if (retreating && targetTroop == best) return false;
    if (statusBits & 0x2000) ClearGroupGuard(this);
    if (NetCmdTargetTroop(this, best)) {
        MarkOrderEngaged();
        return true;
    }
    return false;
}

// Makes the struck troop answer this attacker, and only on the side where DecidesHere holds. When
// the victim is kind 17, its home city rallies its wall troops and its defenders before any of the
// later checks can return.
void Troop::Engage(Troop* victim) {
    if (!DecidesHere() || !TroopActive(victim)) return;
    if ((victim->state == 1 || victim->state == 11) && victim->targetTroop == this) return;
    if (victim->skillLaunched != 0) return;
    if (victim->statusBits & 0x2000) ClearGroupGuard(victim);
    if (victim->OfficerKind() == 17) {
        if (City* home = victim->HomeCity()) {
            home->RallyWallTroops(this, 0);
            home->DefendersAnswer(this);
        }
    }
    const int32_t ownKind = OfficerKind();
    if (victim->flags & 0x02) return;
    if ((flags & 0x04) && ownKind != 13) return;
    if (victim->actionCode == 5 || victim->actionCode == 6) return;
    const int32_t vos = OrderState(victim);
    if (vos == 11) return;
    if (Wall(cellX, cellY) && !HasCityByte(victim->cellX, victim->cellY) &&
        !Wall(victim->cellX, victim->cellY))
        return;
    // A victim with no order state answers only from state 10 or action 4; one with an order never
    // answers while in state 1, nor while in state 11 holding a target unless its action is 12.
    if (vos == 0) {
        if (victim->state != 10 && victim->actionCode != 4) return;
    } else {
        if (victim->state == 1) return;
        if (victim->state == 11 && victim->targetTroop && victim->actionCode != 12) return;
    }
    // A kind-13 attacker sends the victim against the attacker's own living home city instead of
    // itself, unless the victim is kind 20 or is already attacking that city.
    if (ownKind == 13) {
        City* h = HomeCity();
        if (h && !h->dead && victim->OfficerKind() != 20 &&
            !(victim->state == 11 && victim->actionCode == 12 && victim->targetCity == h))
            NetCmd09(victim, h, victim->skill);
        return;
    }
    uint8_t cityNear = 0;
    // A victim that finds its own target in its scan takes that one and ignores this attacker.
    if (victim->ScanForEnemy(0, cityNear)) return;
    // A flag-0x08 victim answers only when this troop's goal offset falls inside the victim's
    // range band.
    if ((victim->flags & 0x08) && DestinationInRange(victim->rangeStart, victim->rangeEnd) <= 0) return;
    // In a networked game the victim targets the attacker but calls no help and rallies no band.
    if (!NetCmdTargetTroop(victim, this) || GameNetworked()) return;
    switch (vos) {
    case 1:
    case 2:
    case 5:
    case 6:
        victim->CallForHelp(15, vos, 0, true);
        break;
    case 3:
    case 4:
    case 7:
    case 8:
    case 17:
    case 18:
        victim->RallyBand(3);
        break;
    default:
        break;
    }
}

// Returns true after issuing a command or halting, and false when it leaves the troop to carry on
// toward its goal. A zero rangeEnd is raised to 1 first, so the reach test never works with an
// empty band.
bool Troop::StepTroopAttack() {
    if (rangeEnd == 0) rangeEnd = 1;
    if (skill >= 0) {
        // A skill number that names no record casts nothing: the troop stands.
        if (!SkillBlock(skill)) {
            skill = -1;
            NetCmdHalt(this);
            return true;
        }
        // With s = 0 the result is never -1, so the cast gets 0 or a direction code against the
        // skill's own reach.
        const int8_t d = IsWithinRange(cellX, cellY, 0, SkillColumn(skill, kSkillReach));
        NetCmd12(this, targetTroop, goalX, goalY, skill, uint8_t(d));
        return true;
    }
    Troop* t = targetTroop;
    // A lost, flag-0x04 or garrisoned target ends the chase: a leashed troop without flag 0x08
    // returns to its post, any other halts.
    if (!TroopActive(t) || (t->flags & 0x04) || t->garrison != 0) {
        if (!(flags & 0x08) && order && (order->pursue & 0x80))
            ReturnFromPursuit();
        else
            NetCmdHalt(this);
        return true;
    }
    const int32_t os = OrderState(this);
    if (t->cellX != goalX || t->cellY != goalY) {
        if (os == 22) {
            goalX = t->cellX;
            goalY = t->cellY;
            ResetCombatState();
            return false;
        }
        // The path end is re-planned only while worldY / 10000 is even, so a moving target is not
        // re-planned for on every step.
        if ((worldY / 10000) % 2 == 0) {
            goalX = t->cellX;
            goalY = t->cellY;
            ReplanPathEnd(this, goalX, goalY);
        }
    }
    const int8_t d = IsWithinRange(cellX, cellY, rangeStart, rangeEnd);
    // Too close: a flag-0x08 troop halts, another tries a skill and otherwise backs off to its
    // minimum range.
    if (d < 0) {
        if (flags & 0x08)
            NetCmdHalt(this);
        else if (!ChooseSkill(true))
            BackOffFromTarget();
        return true;
    }
    if (d == 0) {
        if (flags & 0x08) {
            NetCmdHalt(this);
            return true;
        }
        if (os == 23) {
            if (!HasCityByte(cellX, cellY)) GoToWallPost();
            return false;
        }
        const uint8_t p = order ? order->pursue : 0;
        if (p & 0x80) {
            const int32_t n = p & 0x3F;
            // A zero leash width sets no bound, so the chase goes on.
            if (n == 0) return false;
            const bool offWall = (p & 0x40) && !Wall(cellX, cellY) && !Wall(goalX, goalY);
            if (offWall || std::abs(goalX - order->postX) > n || std::abs(goalY - order->postY) > n) {
                if (!(p & 0x40))
                    ReturnFromPursuit();
                else
                    NetCmdHalt(this);
                return true;
            }
        }
        return false;
    }
    // In reach: a skill is preferred, else an attack command is sent with the direction code.
    if (!ChooseSkill(true)) NetCmd05(this, t, goalX, goalY, uint8_t(d));
    return true;
}

// The search reaches one ring past rangeEnd, or 3 rings for a rangeEnd of 1: rangeEnd 4 searches
// up to ring 5. A reach of 100 never yields 0, and a -1 result is sent as code 1.
bool Troop::StepCityAttack() {
    if (!targetCity) {
        if (order && (order->pursue & 0x80))
            ReturnFromPursuit();
        else
            NetCmdHalt(this);
        return true;
    }
    int16_t x = cellX, y = cellY;
    const int32_t r1 = rangeEnd == 1 ? 3 : rangeEnd + 1;
    if (!FindCityCellInRings(x, y, targetCity->id, rangeStart, r1)) return false;
    goalX = x;
    goalY = y;
    int8_t d = IsWithinRange(cellX, cellY, rangeStart, 100);
    if (d == -1) d = 1;
    NetCmd10(this, targetCity, goalX, goalY, uint8_t(d));
    return true;
}

// Runs while a strike is under way. A target that moved is re-measured; when it is now too close a
// skill may be used, and when it is out of reach or too close the troop re-targets it to chase, or
// halts when it has flag 0x08. A new attack command goes out only when the direction code maps
// through kCodeFacing to a facing other than the current one.
bool Troop::ContinueTroopAttack() {
    Troop* t = targetTroop;
    auto leave = [&] {
        if (order && (order->pursue & 0x80))
            ReturnFromPursuit();
        else
            NetCmdHalt(this);
        return true;
    };
    if (!TroopActive(t) || t->garrison != 0 || (t->flags & 0x04) || !AtWar(owner, t->owner) || Lifted(t))
        return leave();
    if (t->cellX != goalX || t->cellY != goalY) {
        goalX = t->cellX;
        goalY = t->cellY;
        const int8_t d = IsWithinRange(cellX, cellY, rangeStart, rangeEnd);
        if (d < 0 && ChooseSkill(true)) return true;
        if (d <= 0) {
            if (flags & 0x08)
                NetCmdHalt(this);
            else
                NetCmdTargetTroop(this, t);
            return true;
        }
        if (kCodeFacing[d] != facing) NetCmd05(this, t, goalX, goalY, uint8_t(d));
    }
    if (statusBits & 0x2000) ClearGroupGuard(this);
    // Melee reach below 3 lands the blow directly and lets the target answer; longer reach leaves
    // the blow to the skill or missile path.
    if (rangeEnd < 3) {
        t->ReceiveAttack(this);
        Engage(t);
    }
    ChooseSkill(false);
    // In order state 11 the troop heads back after striking, to its return cell or, when returnX
    // is -1, to the order's post.
    if (OrderState(this) == 11) {
        if (returnX == -1)
            NetCmd02(this, order->postX, order->postY);
        else
            NetCmd02(this, returnX, returnY);
    }
    return true;
}

bool Troop::ContinueCityAttack() {
    if (!targetCity || !AtWar(owner, targetCity->ownerSide)) {
        if (order && (order->pursue & 0x80))
            ReturnFromPursuit();
        else
            NetCmdHalt(this);
        return true;
    }
    if (rangeEnd < 3) AttackCity(targetCity);
    if (OrderState(this) == 11) {
        if (returnX == -1)
            NetCmd02(this, order->postX, order->postY);
        else
            NetCmd02(this, returnX, returnY);
    }
    // Always returns false after a city strike.
    return false;
}

// Keeps goalX/goalY on a moving target just as StepTroopAttack does, but issues no attack; with a
// skill pending or an invalid target it returns true and does nothing else.
bool Troop::FollowTargetAsClient() {
    if (rangeEnd == 0) rangeEnd = 1;
    Troop* t = targetTroop;
    if (skill >= 0 || !TroopActive(t) || (t->flags & 0x04) || t->garrison != 0) return true;
    if (t->cellX != goalX || t->cellY != goalY) {
        if (OrderState(this) == 22) {
            goalX = t->cellX;
            goalY = t->cellY;
            ResetCombatState();
            return false;
        }
        if ((worldY / 10000) % 2 == 0) {
            goalX = t->cellX;
            goalY = t->cellY;
            ReplanPathEnd(this, goalX, goalY);
        }
    }
    return false;
}

// Moves away when nearer than rangeStart by the larger axis offset. The free-cell search spans
// rings g + 1 to g + 3, tried sector by sector in the kSectorOrder row for the direction to the
// goal: rangeStart 3 at distance 1 gives g = 2 and rings 3 to 5. Troops with any of flags 0x148
// never back off.
void Troop::BackOffFromTarget() {
    if (flags & 0x148) return;
    const int32_t dir = DirectionFromDelta(cellX, cellY, goalX, goalY);
    const int32_t c = std::max(std::abs(goalX - cellX), std::abs(goalY - cellY));
    if (c > rangeStart) return;
    const int32_t g = rangeStart - c;
    int16_t x = 0, y = 0;
    for (int32_t k = 0; k < 8; ++k)
        if (FindFreeCellInSector(cellX, cellY, x, y, g + 1, g + 3, kSectorOrder[dir][k], false)) {
            NetCmd08(this, x, y);
            return;
        }
}

// Looks 10 to 20 rings out, sector by sector in the order for the direction to (x, y), and moves
// to the first free cell found; it does nothing when none is found or when any of flags 0x148 is
// set.
void Troop::MoveTowardCell(int32_t x, int32_t y) {
    if (flags & 0x148) return;
    const int32_t dir = DirectionFromDelta(cellX, cellY, x, y);
    int16_t fx = 0, fy = 0;
    for (int32_t k = 0; k < 8; ++k)
        if (FindFreeCellInSector(cellX, cellY, fx, fy, 10, 20, kSectorOrder[dir][k], false)) {
            NetCmd02(this, fx, fy);
            return;
        }
}

void Troop::AttackCity(City* city) {
    if (city) city->OnAttacked(this);
}
