/*
 * Prepares the kingdoms and troops of a new stage. InitKingdoms finds the player's kingdom, sets
 * relations between sides and gives each side a strength ratio. PlaceCaravans puts a caravan troop
 * in each qualifying city and gears it through GiveRandomGear. GiveRandomGear rolls two seeds, and
 * ApplyRandomGear loads them into the global random state, so the same seeds and years always give
 * the same gear; the host also sends them with the city to its peers. ApplyPassRecords carries
 * each campaign pass record into its officer, drops officers that may not continue, and builds
 * their escorts.
 */
#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/ByteReader.h"
#include "engine/Random.h"
#include "net/CommandLookups.h"
#include "net/GameRecordChannel.h"
#include "platform/CRand.h"
#include "records/PassRecordTable.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Turns the integer a list stores back into a pointer of type T.
template <class T>
T* At(uintptr_t v) {
    return reinterpret_cast<T*>(v);
}

bool Networked() {
    return TheGameController && TheGameController->networked;
}

// True in single play or on the host, the only places where gear is rolled and applied here.
bool SingleOrHost() {
    return !Networked() || TheGameController->isHost;
}

constexpr int kCaravanTemplate = 444;

// Reads the 32-bit value at a byte offset of a pass record, with the reader bounded to those four
// bytes.
int32_t PassInt(const uint8_t* record, uint32_t offset) {
    ByteReader r(record + offset, 4);
    return r.i32();
}

// The columns a campaign pass record carries into the officer of the next stage (byte ranges of
// the officer block); the experience also becomes the officer's experience base.
void CopyPassColumns(OfficerRecord& o, const uint8_t* record) {
    using L = OfficerLayout;
    // Ranges are half-open: each `to` is the last column's offset plus 4, so that column is copied
    // too; {kSummon, kSummon + 4} copies that single column.
    struct Range {
        uint32_t from, to;
    };
    static constexpr Range kRanges[] = {
        {L::kLevel, L::kEvasion + 4},
        {L::kMaxHp, L::kMaxMp + 4},
        {L::kSkills, L::kGold + 4},
        {L::kSummon, L::kSummon + 4},
        {L::kLord, L::kLocation + 4},
        {L::kExperience, L::kExperience + 4},
        {L::kRetreat, L::kRetreat + 4},
        {L::kFormation, L::kSpacing + 4},
        {L::kPhysiqueRest, L::kPhysiqueRest + 4},
    };
    for (const Range& r : kRanges)
        std::memcpy(o.block + r.from, record + r.from, r.to - r.from);
    // Read after the copy, so the base equals the experience the pass record brought.
    o.bonusExperience = o.Get(L::kExperience);
}
// Person numbers of officers who are dropped when they have no pass record, outside editor view
// and the first stage of an act.
constexpr int kCoreOfficers[7] = {42, 183, 50, 44, 45, 47, 46};
} // namespace

// Runs in three passes: find the player and apply the game-kind rules, then set relations between
// sides, then compute strength ratios.
void Zu_StageSet::InitKingdoms() {
    BattleMap* map = TheBattleMap;
    // Without a battle map, every side lookup gives null and playerRun does nothing.
    auto side = [map](int s) { return map ? map->kingdomTable[s] : nullptr; };
    auto playerRun = [map](int s) {
        if (map) map->sideActive[s] = 0;
    };
    const int32_t gameKind = TheGameController ? TheGameController->gameKind : 0;
    // The first pass counts the kingdoms into stageWords[1], which caps the side loop of the
    // second pass.
    stageWords[1] = 0;
    for (Kingdom* k : ListValues<Kingdom>(*kingdoms)) {
        ++stageWords[1];
        if (k->nationIndex == playerSide && BattleMap::ValidSide(playerSide)) {
            playerKingdom = k;
            playerCities = &k->cities;
            playerRun(playerSide);
            if (TheGameController && TheGameController->gameScreen)
                TheGameController->gameScreen->currentCity = At<City>(k->cities.First());
        }
        // In game kinds 1 and 3, nations of kinds 2 and 3 share alliance group 1001, so the second
        // pass makes them relation 1 toward each other.
        if ((gameKind == 1 || gameKind == 3) && (k->NationKind() == 2 || k->NationKind() == 3))
            k->SetAllianceGroup(1001);
        k->BindToStage();
        if (gameKind == 1) {
            for (int s = 1; s <= BattleMap::kSides; ++s)
                k->relations[s] = 3;
            if (BattleMap::ValidSide(k->nationIndex)) {
                k->relations[k->nationIndex] = 1;
                // Goodwill falls by 20 per diplomacy type: type 1 gives (4 - 1) * 20 = 60, type 4
                // gives 0.
                if (playerKingdom) playerKingdom->goodwill[k->nationIndex] = (4 - k->DiplomacyType()) * 20;
            }
        }
    }
    const int32_t count = std::min<int32_t>(stageWords[1], BattleMap::kSides);
    const int32_t sides = std::min<int32_t>(map ? map->sideCount : 0, BattleMap::kSides);
    for (Kingdom* k : ListValues<Kingdom>(*kingdoms)) {
        if (!BattleMap::ValidSide(k->nationIndex)) continue;
        // Every counted side takes relation 2 toward a kind-4 nation and relation 1 toward a
        // kind-5 one.
        if (k->NationKind() == 4 || k->NationKind() == 5) {
            for (int s = 1; s <= count; ++s)
                if (side(s)) side(s)->relations[k->nationIndex] = k->NationKind() == 4 ? 2 : 1;
            playerRun(k->nationIndex);
        } else if (k->NationKind() == 6) {
            for (int s = 1; s <= sides; ++s) {
                if (side(s)) side(s)->relations[k->nationIndex] = 2;
                k->relations[s] = 2;
            }
            playerRun(k->nationIndex);
        }
        // Runs after the kind-specific step, so for sides 1 to `sides` this kingdom's own row ends
        // as 1 (itself or a shared nonzero alliance group) or 3; only the other sides' relations
        // toward it keep the values set above.
        for (int s = 1; s <= sides; ++s) {
            const Kingdom* other = side(s);
            if (s == k->nationIndex)
                k->relations[s] = 1;
            else if (k->AllianceGroup() != 0 && other && other->AllianceGroup() == k->AllianceGroup())
                k->relations[s] = 1;
            else
                k->relations[s] = 3;
        }
    }
    // Every side gets its ratio, the last one included; the sums may pass 32 bits.
    stageWords[1] = kingdoms->GetCount();
    // 64-bit so that a sum of many large city strengths cannot overflow.
    int64_t total = 0;
    for (int s = 1; s <= std::min<int32_t>(stageWords[1], BattleMap::kSides); ++s)
        if (side(s)) total += side(s)->cityStrengthTotal;
    for (int s = 1; s <= std::min<int32_t>(stageWords[1], BattleMap::kSides); ++s) {
        Kingdom* k = side(s);
        if (!k) continue;
        // A side with no city strength gets ratio 0, which also avoids dividing by zero.
        if (k->cityStrengthTotal == 0) {
            k->strengthRatio = 0;
            continue;
        }
        // The rest of the sides' strength as a percentage of this side's: a total of 300 with own
        // 100 gives 100 * 200 / 100 = 200.
        const int64_t ratio = 100 * (total - k->cityStrengthTotal) / k->cityStrengthTotal;
        k->strengthRatio = static_cast<int32_t>(std::clamp<int64_t>(ratio, INT32_MIN, INT32_MAX));
    }
}

// The column is rewritten with the number of caravans actually placed.
void Zu_StageSet::PlaceCaravans() {
    if (Column(StageBlockLayout::kBandits) != 0) stageWords[5] = 0;
    if (Column(StageBlockLayout::kCaravans) == 0) return;
    int32_t placed = 0;
    for (Kingdom* k : ListValues<Kingdom>(*kingdoms)) {
        for (City* city : ListValues<City>(k->cities)) {
            // Only kind-0 cities with a kind-4 sub-castle take a caravan.
            if (city->Kind() != 0) continue;
            SubCastle* sub = city->FindSubCastleOfKind(4);
            if (!sub) continue;
            auto* officer = new OfficerRecord(k->nationIndex, kCaravanTemplate);
            auto* troop =
                new Troop(officer->Get(OfficerLayout::kSoldierType), 10, 0, 0,
                          static_cast<int8_t>(k->nationIndex), static_cast<int16_t>(city->id), 100, officer);
            troop->flagWord = 1;
            // The sub-castle owns its keeper, so the old one is deleted before the new troop
            // replaces it.
            delete sub->keeper;
            sub->keeper = troop;
            GiveRandomGear(troop);
            sub->SetInt(48, 1);
            ++placed;
        }
    }
    SetColumn(StageBlockLayout::kCaravans, placed);
}

void Zu_StageSet::GiveRandomGear(Troop* troop) {
    // Each seed lies in 23456 .. 101232.
    const uint32_t seed1 = static_cast<uint32_t>(platform::rand() % 77777 + 23456);
    const uint32_t seed2 = static_cast<uint32_t>(platform::rand() % 77777 + 23456);
    // Whole years only: 30 months give 2.
    const int32_t years = monthsElapsed / 12;
    if (SingleOrHost()) ApplyRandomGear(troop, years, seed1, seed2);
    // The search stops at the first city whose id matches the troop's home city; without a match
    // nothing is sent.
    if (Networked() && TheGameController->isHost && TheGameController->recordChannel) {
        // Peers find the city by its place in the city table, as every record naming a city does.
        for (Kingdom* k : ListValues<Kingdom>(*kingdoms))
            for (City* city : ListValues<City>(k->cities))
                if (city->id == troop->homeCity) {
                    TheGameController->recordChannel->SendRandomGear(city, static_cast<uint32_t>(years),
                                                                     seed1, seed2);
                    return;
                }
    }
}

// The gear table row is chosen by elapsed years; the troop's carried list is emptied first, so
// calling this again replaces the gear rather than adding to it.
void Zu_StageSet::ApplyRandomGear(Troop* troop, int32_t years, uint32_t seed1, uint32_t seed2) {
    if (!troop) return;
    if (troop->carried) troop->carried->RemoveAll();
    const GameParameters& p = GameParams();
    const auto& goods = p.merchantGoods;
    int row = -1;
    // With year thresholds 0, 2, 5 and 3 years: r = 0 and r = 1 do not match, and at r = 2 the
    // test 2 <= 3 < 5 gives row 3. At r = 8 the loop reads row 9's threshold.
    for (int r = 0; r <= 8 && row < 0; ++r) {
        if (years < goods[r][0])
            row = r;
        else if (goods[r][0] <= years && years < goods[r + 1][0])
            row = r + 1;
    }
    // Row 9 is used when no threshold matched or the years reach the first ship stat.
    if (row < 0 || years >= p.shipStats[0]) row = 9;
    const int32_t* g = goods[row];

    // Seeding the shared generator from the two values makes every Random call below repeat for
    // equal seeds.
    RandomSeed = seed1;
    RandomMultiplier = seed2;

    const int32_t itemCount = LastItemNumber();
    auto validItem = [&](int32_t id) { return id >= 1 && id <= itemCount; };
    auto carry = [&](int32_t id) {
        if (!troop->carried) troop->carried = new LinkList;
        troop->carried->Add(static_cast<uintptr_t>(id));
    };
    std::vector<int32_t> candidates;
    // Up to 60 items whose level equals the row's level or one below; items of level 0 never
    // qualify.
    for (int32_t id = 1; id <= itemCount && candidates.size() < 60; ++id) {
        const int32_t level = ItemColumn(id, ItemLayout::kLevel);
        if (level != 0 && (level == g[1] || level == g[1] - 1)) candidates.push_back(id);
    }
    // g[2] picks from the candidates, repeats allowed; then g[4] copies of item g[3] and g[6]
    // copies of item g[5], each only when its id is a valid item.
    if (!candidates.empty())
        for (int32_t i = 0; i < g[2]; ++i)
            carry(candidates[Random(static_cast<int32_t>(candidates.size()))]);
    if (validItem(g[3]))
        for (int32_t i = 0; i < g[4]; ++i)
            carry(g[3]);
    if (validItem(g[5]))
        for (int32_t i = 0; i < g[6]; ++i)
            carry(g[5]);
    // The officer's HP is set to zero, and its MP is set from the row's g[7], g[8] and g[9].
    if (troop->officer) {
        troop->officer->Set(OfficerLayout::kHp, 0);
        troop->officer->Set(OfficerLayout::kMp, (g[7] + static_cast<int32_t>(Random(g[8]))) * g[9]);
    }
    troop->SortCarriedList();
    // The city panel host's troop item page redraw comes with the game windows.
}

void Zu_StageSet::ApplyPassRecords() {
    const int stage = TheGameController ? TheGameController->campaignStage : 0;
    const bool editorView = TheScreenSettings && TheScreenSettings->editorKeys;
    // In these three stages, core officers without a pass record are kept.
    const bool firstOfAct = stage == 11 || stage == 23 || stage == 35;
    auto core = [](int n) {
        return std::find(std::begin(kCoreOfficers), std::end(kCoreOfficers), n) != std::end(kCoreOfficers);
    };

    for (Kingdom* k : ListValues<Kingdom>(*kingdoms)) {
        // Kingdoms of any nation kind other than 0 skip the pass records: their troops are
        // claimed, city troops become garrison, and all raise their stage followers.
        if (k->NationKind() != 0) {
            for (Troop* t : ListValues<Troop>(k->fieldUnits)) {
                t->owner = static_cast<int8_t>(k->nationIndex);
                t->RaiseStageFollowers();
            }
            for (City* c : ListValues<City>(k->cities))
                for (Troop* t : ListValues<Troop>(c->units)) {
                    t->owner = static_cast<int8_t>(k->nationIndex);
                    t->garrison = 1;
                    t->RaiseStageFollowers();
                }
            continue;
        }
        auto handle = [&](LinkList& list, bool field) {
            for (Troop* t : ListValues<Troop>(list)) {
                t->owner = static_cast<int8_t>(k->nationIndex);
                OfficerRecord* o = t->officer;
                if (!o) continue;
                const int32_t attribute = o->Get(OfficerLayout::kAttribute);
                const int32_t person = o->Get(OfficerLayout::kPersonNumber);
                // Attribute 3 only raises followers; attributes other than 1 and 3 keep just the
                // owner set above.
                if (attribute == 3) {
                    t->RaiseStageFollowers();
                    continue;
                }
                if (attribute != 1) continue;
                const uint8_t* record = PassRecords().Find(person);
                bool drop = false;
                if (!record) {
                    if (!core(person) || editorView || firstOfAct)
                        t->RaiseStageFollowers();
                    else
                        drop = true;
                } else if (PassInt(record, OfficerLayout::kLevel) < 1) {
                    drop = true;
                }
                // A dropped troop leaves its list and, on the field, its map cell before it is
                // deleted.
                if (drop) {
                    list.RemoveValue(reinterpret_cast<uintptr_t>(t));
                    if (field && TheBattleMap)
                        TheBattleMap->RemoveObjectAt(t->cellX, t->cellY, reinterpret_cast<uintptr_t>(t));
                    delete t;
                    continue;
                }
                if (!record) continue;
                ApplyPassRecordToTroop(t, record, k);
                const int32_t soldierType = o->Get(OfficerLayout::kSoldierType);
                // Only field troops change type; the current type follows the new base only when
                // it was the base, and the animation is restarted for the new type.
                if (field && t->baseType != soldierType) {
                    if (t->currentType == t->baseType) t->currentType = soldierType;
                    t->baseType = soldierType;
                    t->StartActionAnimation();
                }
            }
        };
        handle(k->fieldUnits, true);
        for (City* c : ListValues<City>(k->cities))
            handle(c->units, false);
    }
}

// Resets the troop for the new stage, copies the pass columns, refills HP and MP to their maxima,
// clears policy, activity and status, then builds up to eight escorts from the officer's escort
// columns.
void Zu_StageSet::ApplyPassRecordToTroop(Troop* troop, const uint8_t* record, Kingdom* kingdom) {
    OfficerRecord* o = troop->officer;
    troop->order->orderState = 0;
    delete troop->followers;
    troop->followers = nullptr;
    CopyPassColumns(*o, record);
    o->Set(OfficerLayout::kHp, o->Get(OfficerLayout::kMaxHp));
    o->Set(OfficerLayout::kMp, o->Get(OfficerLayout::kMaxMp));
    o->Set(OfficerLayout::kPolicy, 0);
    for (int32_t& c : o->activity)
        c = 0;
    o->workWords[0] = 0; // the status word
    // The controller's fresh-stage word is 0 only while a save slot is read or written.
    const bool loadingSave = TheGameController && TheGameController->freshStage == 0;
    for (int slot = 0; slot < 8; ++slot) {
        const int32_t number = o->Get(OfficerLayout::kEscorts + 4 * slot);
        // A number from the stage that names no general template makes no escort.
        if (number < 1 || !GeneralTemplate(number)) continue;
        // Escorts stand beside their leader, never off the map.
        const int32_t columns = TheBattleMap ? TheBattleMap->unitGridWidth : 0;
        const int32_t unitRows = TheBattleMap ? TheBattleMap->unitGridRows : 0;
        // Escort n stands n cells right of its leader, clamped to the grid: a leader at column 38
        // on a 40-wide grid puts slot 3 at 39.
        const int x = std::clamp<int>(troop->cellX + slot, 0, std::max(0, columns - 1));
        const int y = std::clamp<int>(troop->cellY, 0, std::max(0, unitRows - 1));
        auto* eo = new OfficerRecord(troop->owner, number);
        const int32_t escortType = eo->Get(OfficerLayout::kSoldierType);
        auto* escort = new Troop(escortType, 10, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                 troop->owner, 0, 100, eo);
        // The escort takes the map's next unit id.
        escort->serial = TheBattleMap ? TheBattleMap->nextUnitId : 0;
        escort->flagWord = 0;
        escort->leader = troop;
        // Escorts inherit the leader's ambush and rebel columns.
        eo->Set(OfficerLayout::kAmbush, o->Get(OfficerLayout::kAmbush));
        eo->Set(OfficerLayout::kRebel, o->Get(OfficerLayout::kRebel));
        const bool ambush = eo->Get(OfficerLayout::kAmbush) != 0;
        const bool friendly = escort->owner == playerSide ||
                              (BattleMap::ValidSide(playerSide) && kingdom->relations[playerSide] == 1);
        // Sight is updated only for a field leader's escort that is friendly to the player, is not
        // in ambush, and is not built while a save is read.
        if (!troop->garrison && !ambush && !loadingSave && friendly) escort->UpdateSight();
        // When the leader is not at its base type, the escort takes the sea counterpart of its own
        // type.
        if (troop->currentType != troop->baseType) {
            escort->currentType = SeaCounterpart(escortType);
            escort->StartActionAnimation();
        }
        if (ambush) escort->MarkRemoved();
        // Each escort joins both the leader's followers and the kingdom's field units.
        troop->EnsureFollowers();
        troop->followers->Add(reinterpret_cast<uintptr_t>(escort));
        kingdom->fieldUnits.Add(reinterpret_cast<uintptr_t>(escort));
    }
    // The move bytes are cleared before the first move step.
    troop->moveBytes[0] = troop->moveBytes[1] = 0;
    troop->MoveStep();
}
