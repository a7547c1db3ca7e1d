/*
 * Script commands that move troops and officers between kingdoms, take them out of play, delete or
 * create them, and hand over or destroy cities. DeleteTroop removes a troop from every kingdom
 * list, city slot, sub-castle, follower link, selection and battle-map record before freeing it.
 * WithdrawTroop instead only marks a troop out of play and takes it off its map cell. For named
 * generals, WithdrawTroop saves the officer to the carry list and, on the player's side, to the
 * pass records. TransferTroop moves a field troop's lists, side, orders and sight to another
 * kingdom. A general who comes to the player has their pass record copied back through
 * RestoreCarriedOfficer.
 */
#include "events/EventCommands.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/StageSet.h"
#include "engine/KeptValues.h"
#include "events/EventManager.h"
#include "events/EventStep.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/PassRecordTable.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "windows/unit/Win05Window.h"
#include "world/BattleMap.h"
#include "world/MapView.h"
#include "world/RandomMapTables.h"

#include <algorithm>
#include <cstring>

using L = OfficerLayout;

namespace events {

namespace {

constexpr uint8_t kDead = 13;
constexpr int32_t kNamedGeneral = 1;
constexpr int32_t kAmbushMark = 888;
constexpr int32_t kDrawsPerLevel = 7;
constexpr uint32_t kKingdomAlert = 56;   // "武將警戒"
constexpr uint32_t kKingdomPursuit = 60; // "武將追捕"
// The alert, pursuit and retreat offsets are read from the kingdom's record in TransferTroop.
constexpr uint32_t kKingdomRetreat = 64; // "武將撤退"
// Each city kind's sight marker: footprint width and height.
constexpr int16_t kCityKindSize[11][2] = {{12, 45}, {7, 22}, {6, 19}, {6, 19}, {7, 22}, {7, 22},
                                          {7, 22},  {7, 22}, {5, 16}, {6, 19}, {6, 19}};

// Null when there is no game controller; callers then skip the event manager's part of their work.
EventManager* Manager() {
    return TheGameController ? TheGameController->eventManager : nullptr;
}

// Gives 0 for a missing troop or a troop without an officer.
int32_t Person(const Troop* t) {
    return t && t->officer ? t->officer->Get(L::kPersonNumber) : 0;
}

int32_t PlayerSide() {
    Zu_StageSet* stage = CurrentStageSet();
    return stage ? stage->playerSide : 0;
}

uintptr_t Id(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

// Repeats until nothing is removed, so every copy of the value leaves the list.
void RemoveFrom(LinkList& list, const void* value) {
    while (list.RemoveValue(Id(value))) {
    }
}

// Copies the whole officer block into the pass record entry for the troop's person, if the table
// has one. The troop must have an officer.
void KeepPassRecord(const Troop* t) {
    if (uint8_t* entry = PassRecords().Entry(Person(t))) std::memcpy(entry, t->officer->block, L::kSize);
}

// The followers of a troop that is deleted lose their leader; those on the field go out of play
// with it. (The troop's own follower release comes with the troop's capture rules.)
void DetachFollowers(Troop* t) {
    // Only followers that still point to this troop lose their leader. Garrison and gone followers
    // keep their play state; the follower list is emptied either way.
    if (!t->followers) return;
    for (Troop* f : ListValues<Troop>(*t->followers)) {
        if (f->leader == t) f->leader = nullptr;
        if (f->garrison || f->IsGone()) continue;
        f->outOfPlay = 1;
        f->visibleMark = 0;
        if (TheGameController) TheGameController->DeselectTroop(f);
    }
    t->followers->RemoveAll();
}

// Deletes a troop after taking it out of every list and pointer of the world that can hold it.
void DeleteTroop(Troop* t) {
    if (!t) return;
    // Every place that can hold a troop pointer is cleared before the delete, so no list, slot or
    // selection refers to freed memory.
    for (Kingdom* k : Kingdoms()) {
        RemoveFrom(k->fieldUnits, t);
        for (City* c : ListValues<City>(k->cities)) {
            RemoveFrom(c->units, t);
            RemoveFrom(c->reserve, t);
            if (c->currentUnit == t) c->currentUnit = nullptr;
            for (Troop*& g : c->garrison)
                if (g == t) g = nullptr;
            for (Troop*& tower : c->towers)
                if (tower == t) tower = nullptr;
            for (SubCastle* s : ListValues<SubCastle>(c->subCastles)) {
                RemoveFrom(s->units, t);
                RemoveFrom(s->secondUnits, t);
            }
        }
    }
    // The battle map's own city list is also scanned, for cities that are held by no kingdom.
    if (TheBattleMap)
        for (City* c : TheBattleMap->cities)
            if (c) {
                if (c->currentUnit == t) c->currentUnit = nullptr;
                for (Troop*& g : c->garrison)
                    if (g == t) g = nullptr;
            }
    if (TheGameController) TheGameController->DeselectTroop(t);
    if (EventManager* m = Manager()) m->ReleaseObject(t);
    DetachFollowers(t);
    // The troop is taken out of its leader's follower list, so the leader does not keep a pointer
    // to it after the delete.
    if (t->leader && t->leader->followers) RemoveFrom(*t->leader->followers, t);
    if (TheBattleMap) TheBattleMap->ForgetTroop(t);
    delete t;
}

// The troop's list inside a city or sub-castle: taken out of it and deleted.
void DeleteStationed(Troop* t, bool keepPass) {
    // A pass record is kept only for the player's own officer troops, and only when asked for.
    if (keepPass && t->officer && t->owner == PlayerSide()) KeepPassRecord(t);
    DeleteTroop(t);
}

// Searches city units, then sub-castle units, kingdom by kingdom, and returns the first match.
// City reserves are not searched.
Troop* FindStationed(int32_t person) {
    for (Kingdom* k : Kingdoms())
        for (City* c : ListValues<City>(k->cities)) {
            for (Troop* t : ListValues<Troop>(c->units))
                if (Person(t) == person) return t;
            for (SubCastle* s : ListValues<SubCastle>(c->subCastles))
                for (Troop* t : ListValues<Troop>(s->units))
                    if (Person(t) == person) return t;
        }
    return nullptr;
}

// Officers in ambush do not match, so ambush troops stay out of general transfers.
bool Matches(const Troop* t, int32_t person) {
    return t && t->officer && Person(t) == person && t->officer->Get(L::kAmbush) == 0;
}

bool RebelOf(const Troop* t, int32_t mark) {
    return t && t->officer && t->officer->Get(L::kRebel) == mark;
}

void TakeSide(Troop* t, Kingdom& target, int32_t officerOwner) {
    // The troop takes the target's nation index. The officer takes the value passed in, which may
    // differ from it, as in CmdTransferGeneral.
    t->owner = static_cast<int8_t>(target.nationIndex);
    if (t->officer) t->officer->ownerSide = officerOwner;
}

void TransferTroop(Troop* t, Kingdom& from, Kingdom& to, int32_t officerOwner) {
    Zu_StageSet* stage = CurrentStageSet();
    Kingdom* player = stage ? stage->playerKingdom : nullptr;
    // The sight update runs before the side changes when the troop comes from the player's
    // kingdom, or from a kingdom whose relation entry with the player is 1.
    const bool playerSees =
        player && (&from == player || (from.nationIndex >= 0 && from.nationIndex <= Kingdom::kMaxNations &&
                                       player->relations[from.nationIndex] == 1));
    if (playerSees) t->UpdateSightInView();
    TakeSide(t, to, officerOwner);
    const bool toPlayer = &to == player;
    if (toPlayer) {
        // A general joining the player takes back the stats kept in their pass record, if one
        // exists.
        if (const uint8_t* saved = PassRecords().Find(Person(t))) RestoreCarriedOfficer(*t->officer, saved);
        t->UpdateSight();
    }
    t->officer->Set(L::kPolicy, 0);
    if (t->order) {
        // Other kingdoms copy their alert and pursuit values as they are. The player's troops use
        // the kingdom's alert setting to index the movement tables: a setting of 2 reads entry 2
        // of each. A setting outside 0 to 3 leaves the order unchanged.
        const int32_t alert = to.Int(kKingdomAlert);
        if (!toPlayer) {
            t->order->alert = static_cast<int8_t>(alert);
            t->order->pursue = static_cast<uint8_t>(to.Int(kKingdomPursuit));
        } else if (alert >= 0 && alert < 4) {
            // The player's troops take the movement tables' entries of the kingdom's setting.
            t->order->alert = static_cast<int8_t>(GameParams().ConstAlarmRegion[alert]);
            t->order->pursue = GameParams().ConstPursueRegion[alert];
        }
    }
    t->officer->Set(L::kRetreat, to.Int(kKingdomRetreat));
    RemoveFrom(from.fieldUnits, t);
    Append(to.fieldUnits, t);
    // Named generals also move between the kingdoms' map-general lists.
    if (t->OfficerKind() == kNamedGeneral) {
        RemoveFrom(from.mapGenerals, t->officer);
        Append(to.mapGenerals, t->officer);
    }
    if (toPlayer && t->order) t->order->orderState = 0;
    // The troop's current network action is halted after the move.
    NetCmdHalt(t);
}

template <class Match>
void TransferMatching(Kingdom& target, int32_t officerOwner, Match&& match) {
    // The walks run over snapshots of each list's values, so moving a troop out of fieldUnits does
    // not disturb them. The target's own troops, dead troops, out-of-play troops and troops
    // without officers are skipped.
    for (Kingdom* k : Kingdoms()) {
        if (k == &target) continue;
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            if (t->state != kDead && !t->outOfPlay && t->officer && match(t))
                TransferTroop(t, *k, target, officerOwner);
    }
}

// Gives null when the template does not exist. The new officer gets a copy of the template block,
// with activity cleared and no bonus experience.
OfficerRecord* NewOfficer(int32_t side, int32_t templateId) {
    const uint8_t* person = GeneralTemplate(templateId);
    if (!person) return nullptr;
    auto* o = new OfficerRecord(side, -1);
    std::memcpy(o->block, person, L::kSize);
    o->activity[0] = o->activity[1] = o->activity[2] = 0;
    o->bonusExperience = 0;
    o->reference = -1;
    return o;
}

// Returns the first kingdom whose city list holds this city, or null for a city no kingdom holds.
Kingdom* HolderOf(City* city) {
    for (Kingdom* k : Kingdoms())
        if (k->cities.Find(Id(city))) return k;
    return nullptr;
}

} // namespace

void SaveCarriedOfficer(const OfficerRecord& officer) {
    if (TheBattleMap) TheBattleMap->carryList.Save(officer);
}

// Only officers whose template attribute is kNamedGeneral are restored, and the restore needs a
// saved block.
void RestoreCarriedOfficer(OfficerRecord& o, const uint8_t* saved) {
    if (!saved) return;
    const uint8_t* person = GeneralTemplate(o.Get(L::kPersonNumber));
    if (!person) return;
    int32_t attribute = 0;
    std::memcpy(&attribute, person + L::kAttribute, 4);
    if (attribute != kNamedGeneral) return;
    struct Range {
        uint32_t from, to;
    };
    // Each range ends four bytes past its last field, so that 4-byte field is copied too.
    static constexpr Range kRanges[] = {
        {L::kLevel, L::kEvasion + 4}, {L::kMaxHp, L::kMaxMp + 4},   {L::kSkills, L::kGold + 4},
        {L::kSummon, L::kSummon + 4}, {L::kLord, L::kLocation + 4}, {L::kExperience, L::kExperience + 4},
    };
    for (const Range& r : kRanges)
        std::memcpy(o.block + r.from, saved + r.from, r.to - r.from);
    // After the copy the officer starts with full HP and MP, no policy and a cleared status word.
    // The restored experience becomes its bonus experience.
    o.bonusExperience = o.Get(L::kExperience);
    o.Set(L::kHp, o.Get(L::kMaxHp));
    o.Set(L::kMp, o.Get(L::kMaxMp));
    o.Set(L::kPolicy, 0);
    o.StatusWord() = 0;
    o.activity[0] = o.activity[1] = o.activity[2] = 0;
}

void WithdrawTroop(Troop* t, int keep) {
    // Dead and already-withdrawn troops are left alone, so a second withdrawal does nothing.
    if (!t || t->state == kDead || t->outOfPlay) return;
    t->outOfPlay = 1;
    t->decisionPhase = 0;
    if (TheGameController) TheGameController->DeselectTroop(t);
    // The troop leaves its map cell and the event manager's records but stays in its kingdom's
    // lists.
    if (TheBattleMap) TheBattleMap->RemoveObjectAt(t->cellX, t->cellY, Id(t));
    if (EventManager* m = Manager()) m->ForgetOfficer(t->officer);
    if (t->officer && t->OfficerKind() == kNamedGeneral) {
        if (t->owner == PlayerSide()) {
            // With keep 0, the player's general is saved with level -1 in the pass record.
            if (keep == 0) t->officer->Set(L::kLevel, -1);
            KeepPassRecord(t);
        }
        SaveCarriedOfficer(*t->officer);
    }
    // Live followers go out of play and off the map with their leader; their officers are not
    // saved.
    if (t->followers)
        for (Troop* f : ListValues<Troop>(*t->followers)) {
            if (f->state == kDead) continue;
            f->outOfPlay = 1;
            if (TheBattleMap) TheBattleMap->RemoveObjectAt(f->cellX, f->cellY, Id(f));
        }
}

void CmdTransferGeneral(int32_t person, int32_t kingdomId) {
    // Kingdom id 0 means the player's kingdom.
    Kingdom* target = kingdomId == 0 ? PlayerKingdomObject() : StageKingdom(kingdomId);
    if (!target) return;
    // The officer takes the script's kingdom id as written: 0 when the player's kingdom was meant.
    TransferMatching(*target, kingdomId,
                     [&](Troop* t) { return Matches(t, person) || Matches(t->leader, person); });
}

void CmdTransferRebels(int32_t mark, int32_t kingdomId) {
    Kingdom* target = StageKingdom(kingdomId);
    if (!target) return;
    // Rebels take the target's nation index as their officer side.
    TransferMatching(*target, target->nationIndex,
                     [&](Troop* t) { return RebelOf(t, mark) || RebelOf(t->leader, mark); });
}

void CmdRemoveGenerals(const EventStep& step) {
    EventManager* m = Manager();
    for (const int32_t person : StepIds(step)) {
        // A field troop the event manager finds is withdrawn with its level kept. Otherwise a
        // stationed troop is deleted, with its pass record kept.
        if (Troop* t = m ? m->FindTroop(person) : nullptr) {
            WithdrawTroop(t, 1);
            continue;
        }
        if (Troop* t = FindStationed(person)) DeleteStationed(t, true);
    }
}

void CmdRemoveRebels(int32_t mark) {
    for (Kingdom* k : Kingdoms()) {
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            if (RebelOf(t, mark)) WithdrawTroop(t, 1);
        for (City* c : ListValues<City>(k->cities)) {
            // Matches are gathered first and deleted afterwards, because deleting changes the
            // lists being walked.
            std::vector<Troop*> gone;
            for (Troop* t : ListValues<Troop>(c->units))
                if (RebelOf(t, mark)) gone.push_back(t);
            for (SubCastle* s : ListValues<SubCastle>(c->subCastles))
                for (Troop* t : ListValues<Troop>(s->units))
                    if (RebelOf(t, mark)) gone.push_back(t);
            for (Troop* t : gone) {
                // Followers are copied before the delete, because DeleteTroop empties the troop's
                // follower list.
                std::vector<Troop*> followers =
                    t->followers ? ListValues<Troop>(*t->followers) : std::vector<Troop*>{};
                DeleteTroop(t);
                for (Troop* f : followers)
                    DeleteTroop(f);
            }
            // An open unit panel lets go of the troops that are gone.
            if (!gone.empty()) RefreshUnitPanel(nullptr, 0);
        }
    }
}

void CmdKillGeneral(int32_t person) {
    for (Kingdom* k : Kingdoms()) {
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            if (Person(t) == person) {
                // Each kingdom's first matching field troop is withdrawn, with level -1 kept for
                // the player's general. The search then goes on to the kingdom's cities.
                WithdrawTroop(t, 0);
                break;
            }
        for (City* c : ListValues<City>(k->cities)) {
            for (Troop* t : ListValues<Troop>(c->units))
                if (Person(t) == person) {
                    WithdrawTroop(t, 0);
                    // A city match is withdrawn, then deleted, and ends the whole search. A
                    // sub-castle match is only withdrawn.
                    DeleteTroop(t);
                    return;
                }
            for (SubCastle* s : ListValues<SubCastle>(c->subCastles))
                for (Troop* t : ListValues<Troop>(s->units))
                    if (Person(t) == person) {
                        WithdrawTroop(t, 0);
                        return;
                    }
        }
    }
}

void CmdClearAreaTroops(const EventStep& step) {
    BattleMap* map = TheBattleMap;
    if (!map) return;
    const int32_t kingdomId = step.Int(EventStepLayout::kGeneral);
    int32_t side = -1;
    if (kingdomId != 0) {
        Kingdom* k = StageKingdom(kingdomId);
        // A missing kingdom, or one whose nation index is 0, clears nothing. Id 0 clears every
        // side.
        if (!k || k->nationIndex == 0) return;
        side = k->nationIndex;
    }
    // With a kingdom given, parameter 5 and the step's kWhat field each name a person to spare; 0
    // spares no one.
    const int32_t spareA = step.Param(5), spareB = step.Int(EventStepLayout::kWhat);
    // Only field troops are withdrawn: a cell may hold other objects.
    std::vector<Troop*> troops;
    for (Kingdom* k : Kingdoms())
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            troops.push_back(t);
    // Rows are halved and both ranges end before their upper bound. Parameters 2, 10, 8, 20 cover
    // columns 2 to 9 and rows 4 to 9, clamped to the unit grid.
    const int32_t y0 = std::max(0, step.Param(2) / 2), y1 = std::min(map->unitGridRows, step.Param(4) / 2);
    const int32_t x0 = std::max(0, step.Param(1)), x1 = std::min(map->unitGridWidth, step.Param(3));
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            // Only the first object in each cell is checked, and it counts only if it is one of
            // the field troops.
            const uintptr_t first = map->FirstObjectAt(x, y);
            if (first == 0) continue;
            auto it = std::find_if(troops.begin(), troops.end(), [&](Troop* t) { return Id(t) == first; });
            if (it == troops.end()) continue;
            Troop* t = *it;
            const int32_t person = Person(t);
            if (side < 0 ||
                (t->owner == side && (spareA == 0 || person != spareA) && (spareB == 0 || person != spareB)))
                WithdrawTroop(t, 1);
        }
}

void CmdAddGarrisonGeneral(int32_t templateId, int32_t kingdomId) {
    Kingdom* k = StageKingdom(kingdomId);
    if (!k) return;
    // The troop joins the kingdom's first city; a kingdom with no city gets none.
    auto* city = reinterpret_cast<City*>(k->cities.First());
    if (!city) return;
    OfficerRecord* o = NewOfficer(k->nationIndex, templateId);
    if (!o) return;
    // A template below level 1 grows nothing.
    o->GrowStats(std::max(0, (o->Get(L::kLevel) - 1) * kDrawsPerLevel));
    auto* t = new Troop(o->Get(L::kSoldierType), 10, 0, 0, static_cast<int8_t>(k->nationIndex),
                        static_cast<int16_t>(city->id), 100, o);
    t->garrison = 1;
    Append(city->units, t);
}

void CmdAddAmbushGeneral(int32_t templateId) {
    Kingdom* k = nullptr;
    // The ambush troop goes to the first kingdom of nation kind 0.
    for (Kingdom* each : Kingdoms())
        if (each->NationKind() == 0) {
            k = each;
            break;
        }
    if (!k) return;
    OfficerRecord* o = NewOfficer(k->nationIndex, templateId);
    if (!o) return;
    o->Set(L::kAmbush, kAmbushMark);
    auto* t = new Troop(o->Get(L::kSoldierType), 10, 0, 0, static_cast<int8_t>(k->nationIndex), 0, 100, o);
    // In no city, the ambush is the soldier file's to keep.
    t->outgoingMark = 1;
    Append(k->fieldUnits, t);
}

void CmdDestroyCities(const EventStep& step) {
    EventManager* m = Manager();
    if (!m) return;
    for (const int32_t id : StepIds(step)) {
        City* city = m->FindCity(id);
        if (!city) continue;
        // A city no kingdom holds is not added to the unowned list again.
        if (Kingdom* k = HolderOf(city)) {
            k->RemoveCity(city);
            // No kingdom holds it now: it is one of the map's unowned cities, which own it.
            if (TheBattleMap) TheBattleMap->unownedCities.Add(city);
        }
        city->ownerSide = 0;
        MapView* view = TheGameController ? TheGameController->gameScreen : nullptr;
        if (view) view->PlotObjectOnMinimap(city, 0);
        if (TheBattleMap) {
            BattleMap& map = *TheBattleMap;
            const int32_t size = CityFootprintSize(city->Kind());
            const int32_t x = city->CellX(), y = city->CellY();
            // Marks on the city's footprint are cleared on several map layers. Layer 8 is filled
            // with 0xFFFF. Layer 0 is also cleared one column to the left and two rows up.
            map.MarkArea(x, y, size, 8, 0xFFFF);
            map.MarkArea(x, y, size, 0, 0);
            map.MarkArea(x, y, size, 4, 0);
            map.MarkArea(x, y, size, 5, 0);
            map.MarkArea(x - 1, y, size, 0, 0);
            map.MarkArea(x, y - 2, size, 0, 0);
        }
        // Pointers to the city as the selected or current city are dropped.
        if (TheGameController && TheGameController->selectedCity == city)
            TheGameController->selectedCity = nullptr;
        if (view && view->currentCity == city) view->currentCity = nullptr;
        for (Troop*& g : city->garrison) {
            // The slot is cleared before the delete, because DeleteTroop no longer reaches this
            // city through a kingdom. Empty slots pass null, which DeleteTroop ignores.
            Troop* attached = g;
            g = nullptr;
            DeleteTroop(attached);
        }
    }
}

void CmdTransferCity(int32_t cityId, int32_t kingdomId) {
    EventManager* m = Manager();
    City* city = m ? m->FindCity(cityId) : nullptr;
    Kingdom* to = StageKingdom(kingdomId);
    Kingdom* from = city ? HolderOf(city) : nullptr;
    if (!city || !to || !from || from == to) return;
    const int32_t side = to->nationIndex;
    // Troops and reserves in the city, and their followers, change side with it.
    for (LinkList* list : {&city->units, &city->reserve})
        for (Troop* t : ListValues<Troop>(*list)) {
            TakeSide(t, *to, side);
            if (t->followers)
                for (Troop* f : ListValues<Troop>(*t->followers))
                    TakeSide(f, *to, side);
        }
    from->RemoveCity(city);
    to->AddCity(city);
    // Cell owners are the nation index plus 100: moving from nation 2 to nation 3 turns 102 into
    // 103.
    city->ReassignCellOwner(static_cast<uint16_t>(from->nationIndex + 100),
                            static_cast<uint16_t>(side + 100));
    // The gates in the city's area go with it.
    to->TransferGatesInArea(from->nationIndex, side, city->id);
    city->ownerSide = side;
    if (side == PlayerSide()) city->markedCity = 1;
    if (side == PlayerSide() && TheBattleMap) {
        // Kind 0 has width 12 and height 45, so the marked area starts 2 * 45 - 6 = 84 rows above
        // the city and is 91 long.
        const int32_t kind = std::clamp(city->Kind(), 0, 10);
        const int32_t footprint = kCityKindSize[kind][0], h = kCityKindSize[kind][1];
        TheBattleMap->MarkArea(city->CellX(), city->CellY() - (h * 2 - footprint / 2), 2 * h + 1, 10, 2);
    }
    // The city's gold leaves the old kingdom's total and joins the new one's.
    const int32_t gold = city->Int(CityLayout::kGold);
    from->goldTotal -= gold;
    to->goldTotal += gold;
    for (Troop* g : city->garrison) {
        if (!g) continue;
        TakeSide(g, *to, side);
        // Garrison troops leave every kingdom's field list before joining the new holder's, so
        // none of them is listed twice.
        for (Kingdom* k : Kingdoms())
            RemoveFrom(k->fieldUnits, g);
        Append(to->fieldUnits, g);
    }
    if (TheGameController && TheGameController->gameScreen)
        TheGameController->gameScreen->MarkObjectCell(city, 0);
}

} // namespace events
