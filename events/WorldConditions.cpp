/*
 * Decides whether an event record's world condition holds, returning 1 or 0. TestWorldCondition
 * switches on the record's code and reads the general id plus up to six parameters. In many cases
 * parameters 1 to 4 give a rectangle whose x bounds are cells and whose y bounds are in doubled
 * units, and parameters 5 and 6 name up to two more troops. The helpers in the anonymous namespace
 * test a troop against those rectangles, scan an officer's item words and test whether two troops
 * are near each other on the map.
 */
#include "events/EventManager.h"

#include "Program/StageSet.h"
#include "events/EventRecord.h"
#include "events/ListWalk.h"
#include "events/WorldQueries.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

using Event = events::EventRecord;
using events::AnyCityTroop;
using events::AnyFieldTroop;
using events::Group;
using events::KingdomOfNation;
using events::OfficerField;
using events::OfficerInPlay;
using events::WalkList;
using L = OfficerLayout;

namespace {

// Slot i is read at kWeapon + 4*i, so the ten slots are consecutive 4-byte words.
constexpr int kItemSlots = 10; // weapon .. last belt, one word each

// Inclusive on all sides, with y compared doubled: Param(2)=11 and Param(4)=20 accept cellY 6 to
// 10.
bool InClosedRect(const Event& e, const Troop* t) {
    return e.Param(1) <= t->cellX && t->cellX <= e.Param(3) && e.Param(2) <= 2 * t->cellY &&
           2 * t->cellY <= e.Param(4);
}

// Strict on all sides: Param(2)=10 and Param(4)=20 accept only cellY 6 to 9.
bool InOpenRect(const Event& e, const Troop* t) {
    return e.Param(1) < t->cellX && t->cellX < e.Param(3) && e.Param(2) < 2 * t->cellY &&
           2 * t->cellY < e.Param(4);
}

// The y bounds are halved with integer division instead of doubling cellY, so odd bounds round
// down: Param(2)=11 and Param(4)=20 accept cellY 5 to 9.
bool InHalfOpenRect(const Event& e, const Troop* t) {
    return e.Param(1) <= t->cellX && t->cellX < e.Param(3) && e.Param(2) / 2 <= t->cellY &&
           t->cellY < e.Param(4) / 2;
}

// Returns on the first matching slot; callers skip zero items, which would otherwise match any
// empty slot.
bool CarriesItem(const OfficerRecord* o, int32_t item) {
    for (int i = 0; i < kItemSlots; ++i)
        if (o->Get(L::kWeapon + 4u * uint32_t(i)) == item) return true;
    return false;
}

bool CarriesAny(const OfficerRecord* o) {
    for (int i = 0; i < kItemSlots; ++i)
        if (o->Get(L::kWeapon + 4u * uint32_t(i)) != 0) return true;
    return false;
}

// At least one item carried, and every non-zero listed item among the carried ones.
bool CarriesAll(const OfficerRecord* o, const Event& e, int first, int last) {
    // A null officer fails here, as does an officer with every slot zero, even when all the listed
    // items are zero.
    if (!o || !CarriesAny(o)) return false;
    // Zero parameters are skipped, so first..last is an optional list of up to last-first+1 items.
    for (int n = first; n <= last; ++n)
        if (e.Param(n) != 0 && !CarriesItem(o, e.Param(n))) return false;
    return true;
}

bool TroopInList(LinkList& list, const OfficerRecord* officer) {
    return WalkList<Troop>(&list, [&](Troop* t) { return t->officer == officer; });
}

// y is doubled to match the bounds' units; the right and bottom edges are excluded.
bool OnMap(int32_t x, int32_t y) {
    const CellBounds& b = TheBattleMap->validBounds;
    return x >= b.left && x < b.right && 2 * y >= b.top && 2 * y < b.bottom;
}

// The second troop stands on one of the cells x-before..x+after, y-before..y+after of the first.
bool Near(const Troop* centre, const Troop* other, int before, int after) {
    // With before=2 and after=1 the window is 4 by 4 cells: x-2..x+1 and y-2..y+1.
    if (!centre || !other || !TheBattleMap) return false;
    for (int y = centre->cellY - before; y <= centre->cellY + after; ++y)
        for (int x = centre->cellX - before; x <= centre->cellX + after; ++x)
            if (OnMap(x, y) && other->cellX == x && other->cellY == y) return true;
    return false;
}

} // namespace

int EventManager::TestWorldCondition(Event& e) {
    Zu_StageSet& stage = *CurrentStageSet();
    const int32_t id = e.Int(EventLayout::kGeneral);
    switch (e.Code()) {
    // With a general id, that troop and each non-zero parameter 5 or 6 must exist, have an in-play
    // officer and stand in the closed rectangle; any failure gives 0.
    case 10:
    case 53: {
        if (id != 0) {
            for (const int32_t who : {id, e.Param(5), e.Param(6)}) {
                if (who == 0) continue;
                Troop* t = FindTroop(who);
                if (!t || !OfficerInPlay(t->officer) || !InClosedRect(e, t)) return 0;
            }
            return 1;
        }
        if (!TheBattleMap) return 0;
        const int32_t nation = e.Int(EventLayout::kSpecific);
        // Nation 0 means side 1. SideOfNation returns 0 both for an unknown nation and for side 0,
        // so either case fails here.
        const int32_t side = nation == 0 ? 1 : events::SideOfNation(nation);
        if (side == 0) return 0;
        Kingdom* player = events::KingdomOfSide(stage.playerSide);
        // The scan is half-open with halved y bounds: Param(2)=4 and Param(4)=10 scan rows 2 to 4.
        for (int32_t y = e.Param(2) / 2; y < e.Param(4) / 2; ++y)
            for (int32_t x = e.Param(1); x < e.Param(3); ++x) {
                // Only the first object of each cell is examined.
                auto* t = reinterpret_cast<Troop*>(TheBattleMap->FirstObjectAt(x, y));
                if (!t || !t->officer) continue;
                if (t->owner == side && OfficerField(t, L::kAmbush) == 0 && t->outOfPlay == 0 &&
                    OfficerInPlay(t->officer))
                    return 1;
                // Any troop of any side also satisfies the case when the player's kingdom has
                // relation 1 with its owner.
                if (player && t->owner >= 0 && player->relations[t->owner] == 1) return 1;
            }
        return 0;
    }
    // Every non-zero parameter must resolve to a garrison officer, or the case fails before the
    // city is looked up.
    case 11: {
        int given = 0;
        const OfficerRecord* officers[6] = {};
        for (int n = 1; n <= 6; ++n) {
            if (e.Param(n) == 0) continue;
            officers[n - 1] = FindGarrisonOfficer(e.Param(n));
            if (!officers[n - 1]) return 0;
            ++given;
        }
        City* city = FindCity(id);
        // All six parameters being zero fails.
        if (!city || given == 0) return 0;
        for (const OfficerRecord* o : officers)
            if (o && !TroopInList(city->units, o)) return 0;
        return 1;
    }
    case 12: {
        // ResolveOfficerParams fills resolved; a zero return fails the case.
        if (!ResolveOfficerParams(e)) return 0;
        Kingdom* k = id != 0 ? KingdomOfNation(stage, id) : nullptr;
        for (const OfficerRecord* o : resolved) {
            if (!o) continue;
            const int32_t policy = o->Get(L::kPolicy);
            // Without an id, each resolved officer only needs a non-zero policy.
            if (id == 0) {
                if (policy == 0) return 0;
                continue;
            }
            if (policy == id) continue;
            // An officer whose policy differs from id passes only when stationed in a kind-5
            // sub-castle of the kingdom with nation id; when no such kingdom exists, it fails.
            const bool inPost = k && WalkList<City>(&k->cities, [&](City* c) {
                                    return WalkList<SubCastle>(&c->subCastles, [&](SubCastle* s) {
                                        return s->Kind() == 5 && TroopInList(s->units, o);
                                    });
                                });
            if (!inPost) return 0;
        }
        return 1;
    }
    // Every resolved officer's ownerSide must equal the id.
    case 13:
        if (!ResolveOfficerParams(e)) return 0;
        for (const OfficerRecord* o : resolved)
            if (o && o->ownerSide != id) return 0;
        return 1;
    case 14: {
        const bool anyParam = ResolveOfficerParams(e) != 0;
        // Every named officer must have zero hp. A general id that finds no officer is ignored,
        // but it then needs some resolved parameter.
        OfficerRecord* lead = id != 0 ? FindOfficer(id) : nullptr;
        if (lead && lead->Get(L::kHp) != 0) return 0;
        if (!lead && !anyParam) return 0;
        for (const OfficerRecord* o : resolved)
            if (o && o->Get(L::kHp) != 0) return 0;
        return 1;
    }
    // Listed cities that are unknown, or whose side has no kingdom, are skipped, so six zero
    // parameters give 1.
    case 15:
        for (int n = 1; n <= 6; ++n) {
            City* c = e.Param(n) != 0 ? FindCity(e.Param(n)) : nullptr;
            const Kingdom* owner = c ? events::KingdomOfSide(c->ownerSide) : nullptr;
            if (owner && owner->Int(KingdomLayout::kNation) != id) return 0;
        }
        return 1;
    case 16: {
        // No troop of the group may sit in a city, and every field troop of the group must be
        // inside the half-open rectangle; a group with no troops passes.
        if (AnyCityTroop(stage, [&](Kingdom*, Troop* t) { return Group(t) == id; })) return 0;
        return !AnyFieldTroop(stage,
                              [&](Kingdom*, Troop* t) { return Group(t) == id && !InHalfOpenRect(e, t); });
    }
    case 17: {
        int32_t count = 0;
        // The lambda returns false so that every field troop is visited. The bounds are inclusive
        // with halved y: Param(2)=4 and Param(4)=9 count rows 2 to 4.
        AnyFieldTroop(stage, [&](Kingdom*, Troop* t) {
            if (OfficerField(t, L::kPersonNumber) == id && e.Param(1) <= t->cellX && t->cellX <= e.Param(3) &&
                e.Param(2) / 2 <= t->cellY && t->cellY <= e.Param(4) / 2)
                ++count;
            return false;
        });
        // A Param(5) of zero or less is met even with no troops.
        return count >= e.Param(5);
    }
    case 18: {
        // Any one of the up to three named troops strictly inside the rectangle is enough.
        for (const int32_t who : {id, e.Param(5), e.Param(6)}) {
            Troop* t = who != 0 ? FindTroop(who) : nullptr;
            if (t && InOpenRect(e, t)) return 1;
        }
        return 0;
    }
    case 19: {
        City* city = FindCity(id);
        if (!city) return 0;
        for (int n = 1; n <= 6; ++n) {
            const OfficerRecord* o = e.Param(n) != 0 ? FindGarrisonOfficer(e.Param(n)) : nullptr;
            if (o && TroopInList(city->units, o)) return 1;
        }
        return 0;
    }
    case 20: {
        // The troop named by Param(1) is the centre, so the general's troop must lie within
        // x-2..x+1 and y-2..y+1 of it.
        if (Near(FindTroop(e.Param(1)), FindTroop(id), 2, 1)) return 1;
        const OfficerRecord* a = FindGarrisonOfficer(id);
        const OfficerRecord* b = FindGarrisonOfficer(e.Param(1));
        // Otherwise both officers must share one city of the player's kingdom that lies in the
        // active area.
        if (!a || !b || !stage.playerKingdom) return 0;
        return WalkList<City>(&stage.playerKingdom->cities, [&](City* c) {
            return events::InActiveArea(c->CellX(), c->CellY()) && TroopInList(c->units, a) &&
                   TroopInList(c->units, b);
        });
    }
    case 41: {
        Troop* t = FindTroop(id);
        // A troop's officer is preferred; without a troop the id is looked up among garrison
        // officers.
        const OfficerRecord* o = t ? t->officer : FindGarrisonOfficer(id);
        return CarriesAll(o, e, 1, 4);
    }
    case 42:
    case 43: {
        Troop* first = FindTroop(id);
        // Near returns false for a null troop, so first is non-null below; the window is 8 by 8
        // cells, x-4..x+3.
        if (!Near(FindTroop(e.Param(1)), first, 4, 3)) return 0;
        // With no items listed, nearness alone decides.
        if (e.Param(2) == 0 && e.Param(3) == 0 && e.Param(4) == 0 && e.Param(5) == 0) return 1;
        return CarriesAll(first->officer, e, 2, 5);
    }
    case 45:
        return id <= stage.progressValue;
    case 46: {
        Kingdom* k = KingdomOfNation(stage, id);
        return k && WalkList<Troop>(&k->fieldUnits, [&](Troop* t) {
                   return t->officer && OfficerField(t, L::kFamous) == 0 && InOpenRect(e, t);
               });
    }
    // Scans 12 by 12 cells, x-6..x+5, around the troop of Param(1), walking every object of each
    // cell. An object counts only when its own cell matches the scanned cell, it belongs to the
    // nation's side, its attribute is neither 17 nor 14, it is controllable and its famous field
    // is zero.
    case 47: {
        const int32_t side = events::SideOfNation(id);
        Troop* centre = FindTroop(e.Param(1));
        if (side == 0 || !centre || !TheBattleMap) return 0;
        for (int32_t y = centre->cellY - 6; y <= centre->cellY + 5; ++y)
            for (int32_t x = centre->cellX - 6; x <= centre->cellX + 5; ++x)
                for (uintptr_t v = TheBattleMap->FirstObjectAt(x, y); v != 0;
                     v = TheBattleMap->NextObjectAt()) {
                    auto* t = reinterpret_cast<Troop*>(v);
                    const int32_t kind = OfficerField(t, L::kAttribute);
                    if (t->owner == side && t->cellX == x && t->cellY == y && kind != 17 && kind != 14 &&
                        OfficerField(t, L::kControllable) != 0 && OfficerField(t, L::kFamous) == 0)
                        return 1;
                }
        return 0;
    }
    case 50:
        // A field troop of the group whose officer is out of play does not block the case, but any
        // such troop in a city does.
        if (AnyFieldTroop(stage,
                          [&](Kingdom*, Troop* t) { return Group(t) == id && OfficerInPlay(t->officer); }))
            return 0;
        return !AnyCityTroop(stage, [&](Kingdom*, Troop* t) { return Group(t) == id; });
    case 51:
        // A target of zero means the timer never satisfies the case.
        return stage.timerTarget != 0 && stage.timerCounter >= stage.timerTarget;
    case 52: {
        const Kingdom* k = KingdomOfNation(stage, id);
        return k && k->noCity != 0 && k->beaten != 0;
    }
    case 56:
        return stage.tallyTarget != 0 && stage.tallyCounter >= stage.tallyTarget;
    case 57:
        return AnyFieldTroop(stage,
                             [&](Kingdom*, Troop* t) { return Group(t) == id && InHalfOpenRect(e, t); });
    case 59:
        for (int n = 1; n <= 6; ++n) {
            City* c = e.Param(n) != 0 ? FindCity(e.Param(n)) : nullptr;
            const Kingdom* owner = c ? events::KingdomOfSide(c->ownerSide) : nullptr;
            // Same rule as code 15, but each owner's alliance group must equal the id.
            if (owner && owner->AllianceGroup() != id) return 0;
        }
        return 1;
    case 60: {
        const int32_t item = e.Int(EventLayout::kSpecific);
        for (const int32_t who : {id, e.Param(5), e.Param(6)}) {
            if (who == 0) continue;
            Troop* t = FindTroop(who);
            // Unlike code 41, this asks the officer whether the item is equipped instead of
            // scanning its slots.
            if (!t || !t->officer || !t->officer->HasEquippedItem(item) || !InClosedRect(e, t)) return 0;
        }
        return 1;
    }
    case 61: {
        const int32_t group = e.Int(EventLayout::kSpecific);
        // A troop counts as foreign only when its side has a kingdom in another alliance group;
        // troops whose side has no kingdom never block.
        auto foreign = [&](Kingdom*, Troop* t) {
            const Kingdom* k = events::KingdomOfSide(t->owner);
            return Group(t) == id && k && k->AllianceGroup() != group;
        };
        return !AnyFieldTroop(stage, foreign) && !AnyCityTroop(stage, foreign);
    }
    default:
        return 0;
    }
}
