#pragma once

#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "engine/KeptValues.h"
#include "engine/LinkList.h"
#include "records/Kingdom.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <cstdint>
#include <type_traits>
#include <vector>

class GameRecordChannel;

// The list work the city's unit operations share: snapshots to walk while lists change, and the
// kingdom field list a troop on the map belongs to.
namespace citylists {

// A unit's escorts, then its leader troop.
inline void CompanyInto(Troop* t, std::vector<Troop*>& out) {
    out.clear();
    if (t->followers)
        for (uintptr_t v = t->followers->First(); v != 0; v = t->followers->Next())
            out.push_back(reinterpret_cast<Troop*>(v));
    if (t->leader && t->leader != t) out.push_back(t->leader);
}

struct CompanyOf {
    Troop* troop;
};

// The troops (or other records) of a list as they stand now, to walk while the list changes, in the
// kept buffers of `KeptValues`: the cities' calendar step and the world step walk lists every frame.
template <class T = Troop>
class Snapshot : public KeptValues<T> {
public:
    explicit Snapshot(LinkList& list) : KeptValues<T>(list) {}
    // A unit's company, as `CompanyInto` gives it.
    explicit Snapshot(CompanyOf company) requires std::is_same_v<T, Troop> {
        CompanyInto(company.troop, this->Buffer());
    }
};

inline std::vector<Troop*> Company(Troop* t) {
    std::vector<Troop*> out;
    CompanyInto(t, out);
    return out;
}

inline Kingdom* KingdomOf(int32_t side) {
    return TheBattleMap ? TheBattleMap->FindKingdom(side) : nullptr;
}

inline bool Holds(LinkList& list, const void* p) {
    for (uintptr_t v = list.First(); v != 0; v = list.Next())
        if (v == reinterpret_cast<uintptr_t>(p)) return true;
    return false;
}

// Walks every kingdom's field list in place, each cursor put back afterwards: a walk of the frame
// may stand on any of them. `visit` returns true to stop; the list it stopped on keeps the cursor
// it left there.
template <typename Visit>
inline void WalkFieldLists(Visit&& visit) {
    Zu_StageSet* stage = TheBattleMap ? TheBattleMap->stageSet : nullptr;
    if (!stage || !stage->kingdoms) return;
    LinkList& kingdoms = *stage->kingdoms;
    const uintptr_t kingdomAt = kingdoms.Current();
    for (uintptr_t k = kingdoms.First(); k != 0; k = kingdoms.Next()) {
        LinkList& field = reinterpret_cast<Kingdom*>(k)->fieldUnits;
        const uintptr_t troopAt = field.Current();
        if (visit(field)) break;
        if (troopAt) field.Find(troopAt);
    }
    if (kingdomAt) kingdoms.Find(kingdomAt);
}

// Off whichever field list holds it. A unit of another side sent out of a castle its side lost
// stands in the captor's list; left there once it goes inside, it would have two owners.
inline void LeaveFieldList(Troop* t) {
    const auto v = reinterpret_cast<uintptr_t>(t);
    if (Kingdom* k = KingdomOf(t->owner); k && k->fieldUnits.RemoveValue(v)) return;
    WalkFieldLists([v](LinkList& field) { return field.RemoveValue(v) != 0; });
}

// Once at most: two lists owning one troop would delete it twice.
inline void JoinFieldList(Kingdom* k, Troop* t) {
    if (k && !Holds(k->fieldUnits, t)) k->fieldUnits.Add(reinterpret_cast<uintptr_t>(t));
}

// Off the map inside a city (place 1) or a sub-castle (place 2); it still sees for the player from
// where it went in. The list it is on keeps it.
inline void WaitInside(Troop* t, int16_t place) {
    t->EnterGarrison(place);
    t->RevealForPlayer(2);
    t->hidden = 1;
    t->inCity = 1;
}

// A troop gone off the map into a city or sub-castle: the field troops that fought him let go.
inline void LetGoOf(const Troop* t) {
    WalkFieldLists([t](LinkList& field) {
        for (uintptr_t v = field.First(); v != 0; v = field.Next()) {
            auto* holder = reinterpret_cast<Troop*>(v);
            if (holder->targetTroop == t) holder->targetTroop = nullptr;
            if (holder->attackTarget == t) holder->attackTarget = nullptr;
        }
        return false;
    });
}

inline void LeaveCell(Troop* t) {
    if (TheBattleMap) TheBattleMap->RemoveObjectAt(t->cellX, t->cellY, reinterpret_cast<uintptr_t>(t));
}

// The channel the city's records leave by; null outside a running game.
inline GameRecordChannel* RecordChannel() {
    return TheGameController ? TheGameController->recordChannel : nullptr;
}

} // namespace citylists
