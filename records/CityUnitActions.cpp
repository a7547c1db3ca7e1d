/*
 * Carries out a city's operations on one unit. Operation 1 selects the unit, and 2 and 3 send it
 * out of a sub-castle onto a free cell near its entrance. Operation 4 takes the unit off the map
 * into a Kind 0 city of its kingdom, or into another kingdom's inn sub-castle. Operation 5 deletes
 * it, and 6 and 7 spend gold to lower its loyalty. ApplyUnitAction picks the serving sub-castle by
 * operation: kind 4 for 2 and 7, kind 5 for 3 to 6. Each case that moves or deletes a unit first
 * takes it off the lists, sub-castle places and cell that hold it, since two holders would free it
 * twice. The result is 0 only when operation 2 or 3 cannot go ahead.
 */
#include "records/City.h"
#include "windows/city/CityPanelSwitch.h"
#include "windows/city/Win98Window.h"

#include "Program/GameController.h"
#include "Program/SoundEffects.h"
#include "Program/StageSet.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/unit/Win05Window.h"
#include "world/BattleMap.h"
#include "world/FreeCellSearch.h"
#include "world/MapView.h"
#include "world/Zu_SkillEffect.h"

#include <algorithm>

namespace {

uintptr_t Key(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

// False without a kingdom or officer; otherwise the kingdom's person number must equal the
// officer's.
bool IsRuler(const Kingdom* k, const Troop* t) {
    return k && t->officer && k->PersonNumber() == t->officer->Get(OfficerLayout::kPersonNumber);
}

void RemoveFrom(LinkList* list, const void* p) {
    if (list) list->RemoveValue(Key(p));
}

// The unit's mark in its effect slot, replacing the one it had.
void MarkUnit(Troop* t, int16_t id, int32_t dx, int32_t dy) {
    // The old effect is deleted first, so marking a unit again does not leave the previous one
    // behind.
    delete t->attachedEffects[2];
    t->attachedEffects[2] = new Zu_SkillEffect(3, id, t->pixelX + dx, t->pixelY + dy, t->cellX, t->cellY);
}

// Every holder lets go of the unit before it goes.
void Destroy(Troop* t) {
    if (TheBattleMap) TheBattleMap->ForgetTroop(t);
    delete t;
}

// A unit that leaves a sub-castle leaves every place of it that holds it, the inside list and the
// governor's place included: a unit kept by the sub-castle and by a kingdom would be freed twice.
void ReleaseFromSubCastle(SubCastle* sc, Troop* t) {
    if (!sc) return;
    // Repeated until RemoveValue finds nothing, because a list may hold the unit more than once.
    while (sc->secondUnits.RemoveValue(Key(t))) {
    }
    while (sc->units.RemoveValue(Key(t))) {
    }
    if (sc->leader == t) {
        sc->leader = nullptr;
        sc->leaderWord = 0;
    }
    if (sc->keeper == t) sc->keeper = nullptr;
}

// Adds the unit once: a list holding it twice would free it twice.
void AddOnce(LinkList& list, Troop* t) {
    if (!list.ContainsPtr(Key(t))) list.Add(Key(t));
}

void ShowSubCastleUnits(SubCastle* sc) {
    // The sub-castle's units are placed again and its panel refreshed only while they are shown.
    if (!sc || !sc->unitsShown) return;
    sc->RelocateUnit(true);
    RefreshSubCastlePanel(sc, false);
}

} // namespace

int City::ApplyUnitAction(int16_t operation, Troop* troop) {
    // A missing troop counts as handled: 1, with nothing changed.
    if (!troop) return 1;
    GameController* c = TheGameController;
    const bool players = ownerSide == PlayerKingdom();
    SubCastle* serving = nullptr;
    if (operation == 2 || operation == 7)
        serving = FindSubCastleOfKind(4);
    else if (operation >= 3 && operation <= 6)
        serving = FindSubCastleOfKind(5);
    Kingdom* kingdom = TheBattleMap ? TheBattleMap->FindKingdom(troop->owner) : nullptr;

    switch (operation) {
    case 1:
        currentUnit = troop;
        if (unitsShown) ArrangeUnits(true);
        if (unitsShown) {
            RefreshCityFields(this, 0x38);
            RefreshCityPanel(this, 0);
        }
        return 1;
    case 2:
    case 3: {
        if (!serving) return 0;
        // The cell is found first: a unit with nowhere to stand stays inside.
        int32_t x = serving->entranceX - 5, y = serving->entranceY;
        // FindFreeCellNear moves x and y onto the free cell it finds, five cells left of the
        // entrance or nearby.
        if (!FindFreeCellNear(x, y)) return 0;
        // The unit leaves its old kingdom's list before its owner changes, then joins the city
        // owner's list once.
        if (kingdom) RemoveFrom(&kingdom->fieldUnits, troop);
        troop->owner = static_cast<int8_t>(ownerSide);
        if (troop->officer) troop->officer->allegianceMode = 0;
        if (Kingdom* side = TheBattleMap ? TheBattleMap->FindKingdom(ownerSide) : nullptr)
            AddOnce(side->fieldUnits, troop);
        troop->outgoingMark = 1;
        ReleaseFromSubCastle(serving, troop);
        troop->SetCell(static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
        if (players) troop->UpdateSight();
        ShowSubCastleUnits(serving);
        return 1;
    }
    case 4: {
        if (players) PlaySoundEffect(45);
        // Items are gifted only in a game that is not networked and that has a current city.
        if (c && !c->networked && c->gameScreen && c->gameScreen->currentCity)
            c->gameScreen->GiftRandomItems(c->gameScreen->currentCity);
        if (c) RemoveFrom(c->selection, troop);
        ReleaseFromSubCastle(serving, troop);
        if (TheBattleMap) TheBattleMap->RemoveObjectAt(troop->cellX, troop->cellY, Key(troop));
        if (kingdom) RemoveFrom(&kingdom->fieldUnits, troop);
        if (troop->officer) {
            troop->officer->allegianceMode = 0;
            troop->officer->Set(OfficerLayout::kPolicy, troop->owner);
        }
        if (c && c->currentTroop == troop) c->currentTroop = nullptr;
        City* hideout = nullptr;
        // The hideout is the first city of the unit's kingdom whose Kind() is 0.
        if (kingdom)
            for (uintptr_t v = kingdom->cities.First(); v != 0 && !hideout; v = kingdom->cities.Next())
                if (reinterpret_cast<City*>(v)->Kind() == 0) hideout = reinterpret_cast<City*>(v);
        if (hideout) {
            troop->garrison = 1;
            troop->homeCity = static_cast<int16_t>(hideout->id);
            AddOnce(hideout->units, troop);
            return 1;
        }
        // A ruler with no hideout is deleted rather than sent to another kingdom's inn.
        if (IsRuler(kingdom, troop)) {
            Destroy(troop);
            return 1;
        }
        SubCastle* keep = nullptr;
        City* keepCity = nullptr;
        // The inn is the kind 4 sub-castle of the first city of the first kingdom whose
        // NationKind() is 2.
        if (TheBattleMap && TheBattleMap->stageSet && TheBattleMap->stageSet->kingdoms) {
            LinkList& all = *TheBattleMap->stageSet->kingdoms;
            Kingdom* holder = nullptr;
            for (uintptr_t v = all.First(); v != 0 && !holder; v = all.Next())
                if (reinterpret_cast<Kingdom*>(v)->NationKind() == 2) holder = reinterpret_cast<Kingdom*>(v);
            if (holder && holder->cities.First() != 0) {
                keepCity = reinterpret_cast<City*>(holder->cities.First());
                keep = keepCity->FindSubCastleOfKind(4);
            }
        }
        // Without such an inn the unit is deleted.
        if (!keep) {
            Destroy(troop);
            return 1;
        }
        troop->homeCity = static_cast<int16_t>(keepCity->id);
        // Kept in the inn's person list as its people are: a save gives it back there, not on a cell.
        troop->garrison = 2;
        AddOnce(keep->secondUnits, troop);
        ShowSubCastleUnits(keep);
        return 1;
    }
    case 5:
        // A sub-castle's leader is not removed: the sound plays and nothing changes.
        if (serving && serving->leader == troop) {
            PlaySoundEffect(25);
            return 1;
        }
        // A ruler stays while either setter word is zero; the player only sees mark 7 and hears
        // the sound.
        if (IsRuler(kingdom, troop) && (kingdom->setterWords[0] == 0 || kingdom->setterWords[1] == 0)) {
            if (players) {
                MarkUnit(troop, 7, 82, 70);
                PlaySoundEffect(25);
            }
            return 1;
        }
        if (c) RemoveFrom(c->selection, troop);
        ReleaseFromSubCastle(serving, troop);
        if (TheBattleMap) TheBattleMap->RemoveObjectAt(troop->cellX, troop->cellY, Key(troop));
        if (kingdom) RemoveFrom(&kingdom->fieldUnits, troop);
        if (players) PlaySoundEffect(26);
        ShowSubCastleUnits(serving);
        Destroy(troop);
        return 1;
    case 6:
    case 7: {
        OfficerRecord* officer = troop->officer;
        // Without an officer, or at loyalty 0 or below, nothing happens and no gold is spent.
        if (!officer || officer->Get(OfficerLayout::kLoyalty) <= 0) return 1;
        // Loyalty drops by 2 and gold by 100, each floored at 0: loyalty 1 becomes 0, and a city
        // holding 60 gold ends with 0.
        officer->Set(OfficerLayout::kLoyalty, std::max(0, officer->Get(OfficerLayout::kLoyalty) - 2));
        SetInt(CityLayout::kGold, std::max(0, Int(CityLayout::kGold) - 100));
        if (players) {
            PlaySoundEffect(46);
            RefreshCityFields(this, 1);
            RefreshUnitPanel(troop, 1);
            MarkUnit(troop, 10, 66, 68);
        }
        return 1;
    }
    default:
        return 1;
    }
}
