/*
 * Draws allied troops into a fight and lets an officer-led troop pick a skill to cast. CallForHelp
 * searches rings of cells outward from the troop. It sends matching idle troops either to attack
 * their nearest enemy or to chase this troop's target. RallyDefenders, RallyBand and
 * SendHotKeyGroup take troops instead from a city's field units, from troops sharing this troop's
 * home city, or from a numbered hotkey group. Each troop sent is marked for pursuit before
 * NetCmdTargetTroop and marked engaged after it succeeds; on failure its move flags are cleared.
 * ChooseSkill checks the officer's eight skill slots and, by spell kind, asks TryAreaSkill,
 * TrySupportSkill or a local count whether to cast.
 */
#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "engine/KeptValues.h"
#include "engine/LinkList.h"
#include "engine/Random.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/DiamondRing.h"
#include "troops/SoldierTypeColumns.h"
#include "troops/Troop.h"
#include "troops/TroopListCopy.h"
#include "troops/TroopOrder.h"
#include "troops/TroopSearch.h"
#include "troops/TroopWorld.h"

#include <cstring>
#include <vector>

namespace {
using L = OfficerLayout;

// Size of the buffer handed to CollectOccupants for each cell CallForHelp visits.
constexpr int32_t kOccupantCap = 32;

// Skill block columns.
constexpr uint32_t kCost = 24;       // "法力"
constexpr uint32_t kAddedState = 28; // "附加狀態"
constexpr uint32_t kArea = 48;       // "影響範圍"
constexpr uint32_t kSpellKind = 60;  // "法術種類"
// "武力", "智力", "體魄", "魅力", "敏捷" and the officer columns they are measured against.
constexpr uint32_t kNeeds[5][2] = {
    {80, L::kStrength}, {84, L::kIntelligence}, {88, L::kPhysique}, {92, L::kCharm}, {96, L::kAgility}};

// Reads a 4-byte signed column through memcpy, so the block needs no alignment; the value is taken
// in the host's byte order.
int32_t Column(const uint8_t* block, uint32_t offset) {
    int32_t v = 0;
    std::memcpy(&v, block + offset, 4);
    return v;
}

// Troops standing, or marching, that may be called into a fight.
bool Callable(const Troop* t) {
    // Callers dereference the order afterwards, so a troop with no order must fail here. Flag mask
    // 0x0A excludes troops carrying bit 0x02 or 0x08.
    return TroopActive(t) && t->actionCode != 14 && !(t->flags & 0x0A) && t->order;
}

// Callers walk this copy rather than the kingdom's live list. A missing kingdom yields a copy
// built from a null list.
TroopListCopy FieldTroops(int32_t kingdom) {
    Kingdom* k = TroopKingdom(kingdom);
    return TroopListCopy(k ? &k->fieldUnits : nullptr);
}

int32_t AreaRadius(const Troop* t, const uint8_t* skill) {
    const int32_t r = Column(skill, kArea);
    // An area column of 0 or 99 falls back to the sight of the troop's current soldier type. For
    // example, area 3 gives radius 3, while 99 gives the sight value.
    return r == 0 || r == 99 ? SoldierTypeValue(t->currentType, SoldierColumn::kSight) : r;
}
} // namespace

// Searches rings 1 to radius around this troop. A candidate must stand exactly on the visited
// cell, be an officer of kind 1 in state 10, be callable, share this troop's owner and hold the
// given order state. Mode 0 makes it attack its nearest enemy; mode 1 sends it after this troop's
// target. Other modes send no one.
void Troop::CallForHelp(int32_t radius, int32_t orderState, int32_t mode, bool stopAtFirst) {
    Troop* here[kOccupantCap];
    for (int32_t ring = 1; ring <= radius; ++ring) {
        const bool walked = WalkRing(ring, [&](int32_t dx, int32_t dy) {
            const int32_t cx = cellX + dx, cy = cellY + dy;
            const int32_t count = CollectOccupants(cx, cy, here, kOccupantCap);
            int32_t joined = 0;
            for (int32_t i = 0; i < count; ++i) {
                Troop* a = here[i];
                if (a->cellX != cx || a->cellY != cy || a->OfficerKind() != 1 || a->state != 10 ||
                    !Callable(a) || a->owner != owner || a->order->orderState != orderState)
                    continue;
                if (mode == 0) {
                    const int8_t os = a->order->orderState;
                    bool attacked = false;
                    // Order states 3, 17 and 4 attack without a city limit (-1). Any other nonzero
                    // state is limited to this troop's target city, or -1 if this troop has no
                    // order. State 0 attacks nothing.
                    if (os == 3 || os == 17 || os == 4)
                        attacked = a->AttackNearestEnemy(-1);
                    else if (os != 0)
                        attacked = a->AttackNearestEnemy(order ? order->targetCityId : -1);
                    if (attacked) {
                        // A troop that joined is put in order state 11 and posted at its current
                        // cell.
                        a->order->orderState = 11;
                        a->order->postX = a->cellX;
                        a->order->postY = a->cellY;
                        ++joined;
                    }
                } else if (mode == 1) {
                    Troop* enemy = targetTroop;
                    // The target is rechecked for each candidate; a target that is inactive or
                    // carries flag 0x04 sends no one.
                    if (!TroopActive(enemy) || (enemy->flags & 0x04)) continue;
                    a->MarkPursuitStart();
                    if (NetCmdTargetTroop(a, enemy)) {
                        a->MarkOrderEngaged();
                        ++joined;
                    } else {
                        a->ClearMoveFlags();
                    }
                }
            }
            return !(stopAtFirst && joined > 0);
        });
        if (!walked) return;
    }
}

// Sends defenders from the city owner's field troops at this troop. Candidates must be kind-1
// officers from this city, in state 10 or action 4, and callable. Groups go by order state in the
// order 4, 3, 17, 1. The count is compared with n only before each group, so a started group is
// sent whole. A shortfall is added to waitCounter; for example, n=5 with 2 rallied adds 3.
void Troop::RallyDefenders(City* city, int32_t n) {
    if (!city) return;
    const TroopListCopy list = FieldTroops(city->ownerSide);
    int32_t rallied = 0;
    for (int32_t group : {4, 3, 17, 1}) {
        if (rallied >= n) break;
        for (Troop* d : list) {
            if (d->OfficerKind() != 1 || d->homeCity != city->id || (d->state != 10 && d->actionCode != 4) ||
                !Callable(d) || d->order->orderState != group)
                continue;
            d->MarkPursuitStart();
            if (NetCmdTargetTroop(d, this)) {
                d->MarkOrderEngaged();
                ++rallied;
            } else {
                d->ClearMoveFlags();
            }
        }
    }
    if (rallied < n) waitCounter += n - rallied;
}

// Sends same-owner troops from the same home city with order state 3 or 4 and without flag 0x02 at
// this troop's target. It stops once maxCount commands succeed; a maxCount of 0 or less still
// sends one.
void Troop::RallyBand(int32_t maxCount) {
    Troop* enemy = targetTroop;
    if (!TroopActive(enemy)) return;
    int32_t sent = 0;
    for (Troop* t : FieldTroops(owner)) {
        if (t == this || t->OfficerKind() != 1 || t->homeCity != homeCity || !TroopActive(t) || !t->order ||
            (t->order->orderState != 3 && t->order->orderState != 4) || (t->flags & 0x02))
            continue;
        t->MarkPursuitStart();
        if (NetCmdTargetTroop(t, enemy)) {
            t->MarkOrderEngaged();
            if (++sent >= maxCount) return;
        } else {
            t->ClearMoveFlags();
        }
    }
}

void Troop::SendHotKeyGroup(int32_t group) {
    Troop* enemy = targetTroop;
    GameController* c = TheGameController;
    // Only groups 0 to 9 that exist are used.
    if (!TroopActive(enemy) || !c || group < 0 || group > 9 || !c->groups[group]) return;
    LinkList& members = *c->groups[group];
    // Walked on a kept copy: the group list keeps its cursor.
    for (Troop* t : KeptValues<Troop>(members)) {
        // Unlike the other rallies, a member is not marked for pursuit and a failed command leaves
        // its move flags as they were.
        if (t == this || t->state != 10 || t->actionCode == 14 || (t->flags & 0x0A)) continue;
        if (NetCmdTargetTroop(t, enemy)) t->MarkOrderEngaged();
    }
}

bool Troop::ChooseSkill(bool offensive) {
    // After a cast the delay holds the next choice back; the two lock words hold it while set.
    if (!TroopActive(this) || OfficerKind() != 1 || skill >= 0 || skillLaunched != 0 || skillDelay != 0 ||
        skillTimers[0] != 0 || skillTimers[1] != 0)
        return false;
    const int32_t job = OfficerValue(L::kClass);
    // A class above 5 would give skill numbers past the 24-per-class ranges computed below.
    if (job > 5 || !order || order->orderState == 0) return false;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t v = OfficerValue(L::kSkills + 4 * uint32_t(i));
        if (v == 0) continue;
        // Each class owns 24 numbers and each slot 3. For example, class 2, slot 1, value 3 gives
        // 24*1 + 3 + 2 = 29.
        const int32_t number = 24 * (job - 1) + 3 * i + v - 1;
        // A slot value from a file may name no skill at all.
        const uint8_t* s = SkillBlock(number);
        if (!s || Column(s, kCost) > OfficerValue(L::kMp)) continue;
        bool meets = true;
        for (const auto& need : kNeeds) {
            const int32_t required = Column(s, need[0]);
            // A zero requirement column sets no requirement.
            if (required != 0 && required > OfficerValue(need[1])) meets = false;
        }
        const int32_t added = Column(s, kAddedState);
        if (!meets || added == 13 || added == 20 || (added == 9 && (statusBits & 0x100)) ||
            (added == 8 && (statusBits & 0x80)))
            continue;
        const int32_t area = Column(s, kArea);
        bool cast = false;
        // Kinds 1, 2, 4 and 10 are cast only when offensive, and kind 3 only when not. Kind 5
        // needs more than 30 wounded in the area and kind 8 at least two enemy towers, whatever
        // offensive is. The first slot that casts wins.
        switch (Column(s, kSpellKind)) {
        case 1:
        case 2:
        case 4:
        case 10:
            cast = offensive && TryAreaSkill(s);
            break;
        case 3:
            cast = !offensive && TrySupportSkill(s);
            break;
        case 5:
            cast = CountWoundedAround(area) > 30;
            break;
        case 8:
            cast = CountEnemyTowersAround(this, cellX, cellY, area) >= 2;
            break;
        default:
            break;
        }
        if (cast) {
            // The engage command carries no target troop; it aims at this troop's own cell with
            // the chosen skill number.
            NetCmdEngage(this, nullptr, cellX, cellY, number);
            MarkOrderEngaged();
            return true;
        }
    }
    return false;
}

bool Troop::TryAreaSkill(const uint8_t* skillBlock) {
    if (!skillBlock) return false;
    const int32_t n = CountEnemiesAround(this, cellX, cellY, AreaRadius(this, skillBlock));
    if (n <= 0) return false;
    // A troop with no order, or order state 0, rolls per mille from a base of 10. Otherwise it
    // rolls percent from the AI spell chance of the game kind, and an out-of-range kind counts as
    // 0.
    const bool perMille = !order || order->orderState == 0;
    int32_t kind = TheGameController ? TheGameController->gameKind : 0;
    if (kind < 0 || kind > 3) kind = 0;
    int32_t c = perMille ? 10 : GameParams().aiSpellChance[kind];
    // Each enemy past the first adds 10, and a zero base stays zero. For example, 3 enemies per
    // mille give 30/1000; a base of 20 percent with 3 enemies gives 40%.
    if (c != 0) c += 10 * (n - 1);
    return GameRandom() % (perMille ? 1000 : 100) < c;
}

bool Troop::TrySupportSkill(const uint8_t* skillBlock) {
    if (!skillBlock) return false;
    // Counts state-11 allies within 5 cells. Without an active order the chance is n in 30000;
    // otherwise it is 20n in 3000, so 3 allies give 60/3000, which is 2%.
    const int32_t n = CountStateElevenAllies(this, cellX, cellY, 5, -1);
    if (!order || order->orderState == 0) return GameRandom() % 30000 < n;
    return GameRandom() % 3000 < 20 * n;
}
