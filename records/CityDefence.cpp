/*
 * Settles an attack on a city. OnAttacked lets the first idle unit, or else the first idle
 * garrison member, strike back. It raises the under-attack alarm and hands the blow to
 * ResolveAttack. ResolveAttack alternates the blow between the stationed units (with their escorts
 * and leaders) and the garrison. It then recounts strength with SumTroops and, once a destructible
 * city is empty, destroys it and gives it to the attacking side. Unit damage comes from
 * StrikeDamage and is applied as troop-value commands only where DecidesHere holds; garrison HP is
 * written directly.
 */
#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/SoundEffects.h"
#include "net/CityValueCommand.h"
#include "net/GameRecordChannel.h"
#include "net/TroopValueCommand.h"
#include "platform/CRand.h"
#include "records/City.h"
#include "records/CityTroopLists.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/StatusTexts.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/main/Win01Window.h"
#include "world/BattleMap.h"

#include <algorithm>

using namespace citylists;

namespace {
int32_t Hp(const Troop* t) {
    return t->OfficerValue(OfficerLayout::kHp);
}

// A troop is free to fight only if it has an officer record whose status word is 0.
bool Idle(const Troop* t) {
    return t->officer && t->officer->StatusWord() == 0;
}

// Only these city kinds are destroyed and change owner in ResolveAttack once emptied.
bool DestructibleKind(int32_t kind) {
    return kind == 2 || kind == 3 || (kind >= 7 && kind <= 10);
}

// Null when the troop has no follower list or the list is empty.
Troop* FirstEscort(Troop* t) {
    return t->followers && t->followers->GetCount() > 0 ? reinterpret_cast<Troop*>(t->followers->First())
                                                        : nullptr;
}

// The blow on a unit or escort after the difficulty, at least 1 and at most what it has.
int32_t StrikeDamage(const Troop* troop, int32_t attack, int32_t side, const Troop* attacker) {
    // An attacker's own attack value replaces the passed one. Example: attack 30 against defence
    // 12 gives 18, and against a troop with 10 HP the clamp returns 10. Attack 5 against defence 9
    // gives -4, which the clamp raises to 1.
    int32_t damage = (attacker ? attacker->OfficerValue(OfficerLayout::kAttack) : attack) -
                     troop->OfficerValue(OfficerLayout::kDefence);
    const GameController* c = TheGameController;
    // Only blows on the player's side in an offline game are scaled, and difficulty 1 is left as
    // is. Clamping the difficulty to 0..2 keeps the table index in range.
    if (c && side == PlayerKingdom() && !GameNetworked() && c->difficulty != 1)
        damage = damage * GameParams().Game_Level_Weight[std::clamp<int>(c->difficulty, 0, 2)] / 100;
    // max(1, Hp) keeps the upper bound at least 1, so an HP of 0 or less still gives a valid
    // range.
    return std::clamp(damage, 1, std::max(1, Hp(troop)));
}

bool OneBlow(const City& city) {
    // With oneBlow on, every strike on a city the player does not own takes all the struck troop's
    // HP.
    return TheGameController && TheGameController->oneBlow && city.ownerSide != PlayerKingdom();
}
} // namespace

void City::OnAttacked(Troop* attacker) {
    // Attacks on a destroyed or emptied city, or without an attacker, are ignored.
    if (!attacker || dead || emptyFlag) return;
    Troop* defender = nullptr;
    for (Troop* t : Snapshot(units))
        if (Idle(t)) {
            defender = t;
            break;
        }
    if (!defender)
        for (Troop* t : garrison)
            if (t && Idle(t)) {
                defender = t;
                break;
            }
    if (defender) {
        // The defender strikes back at the attacker.
        const int16_t dealt = static_cast<int16_t>(
            attacker->CanAttack(defender->OfficerValue(OfficerLayout::kAttack), ownerSide, defender));
        if (Kingdom* own = KingdomOf(ownerSide)) own->AddScore(dealt);
        // If the counterattack leaves the attacker's status word at 1, the attack ends here: no
        // alarm and no blow on the city.
        if (attacker->officer && attacker->officer->StatusWord() == 1) {
            Kingdom* own = KingdomOf(attacker->owner);
            if (own && own->nationIndex != ownerSide && own->NationKind() <= 1)
                attacker->officer->Set(OfficerLayout::kPolicy, ownerSide);
            return;
        }
    }
    attackedToday = 1;
    // The alarm text and sound fire once until underAttack is cleared, and only for the player's
    // own city when the attacker's nation kind is not 3.
    if (!underAttack) {
        underAttack = 1;
        const Kingdom* from = KingdomOf(attacker->owner);
        if (ownerSide == PlayerKingdom() && !(from && from->NationKind() == 3)) {
            ShowStatusText(UnderAttackText(*this).c_str());
            PlaySoundEffect(10);
        }
        underAttackTimer = 1;
    }
    lastAttackerX = attacker->cellX;
    lastAttackerY = attacker->cellY;
    // Because the attacker is passed, StrikeDamage and the garrison step use its attack value
    // rather than this argument.
    ResolveAttack(attacker->OfficerValue(OfficerLayout::kAttack), attacker->owner, attacker);
}

void City::ResolveAttack(int attack, int side, Troop* attacker) {
    // Refreshes garrisonStrength before the choice between units and garrison.
    SumGarrison();
    if (DecidesHere()) {
        Kingdom* own = KingdomOf(ownerSide);
        // The owner counts as computer-run when its sideActive entry is set; such an owner in
        // defence mode 1 with no raid pending gets raidTrigger set.
        const bool computer = ownerSide >= 0 && ownerSide <= BattleMap::kSides && TheBattleMap &&
                              TheBattleMap->sideActive[ownerSide];
        if (computer && own && own->Int(KingdomLayout::kDefenceMode) == 1 && raidOthers == 0)
            raidTrigger = 10000;

        // Odd counts strike the units and even counts strike the garrison; e.g. 1 hits units, 2
        // the garrison, 3 units. With garrisonStrength 0 the units are struck every time.
        ++attackAlternation;
        bool struck = false;
        if (garrisonStrength == 0 || (attackAlternation & 1)) {
            // Each unit with followers has its first follower struck and the loop goes on, so one
            // call can hit several escorts. Once anything is struck, units without followers are
            // skipped.
            for (Troop* unit : Snapshot(units)) {
                if (Troop* escort = FirstEscort(unit)) {
                    StrikeEscort(escort, attack, side, attacker);
                    struck = true;
                    continue;
                }
                if (struck) continue;
                if (unit->leader && unit->leader != unit) {
                    // A leader other than the unit itself takes the blow, and the link is dropped
                    // when the leader dies.
                    if (StrikeEscort(unit->leader, attack, side, attacker)) unit->leader = nullptr;
                    struck = true;
                    break;
                }
                if (Hp(unit) > 0) {
                    StrikeUnit(unit, attack, side, attacker);
                    struck = true;
                    break;
                }
            }
        }
        bool damaged = false;
        // The garrison also takes the blow on an odd count when no unit was struck.
        if (!(attackAlternation & 1) || !struck) {
            for (Troop* t : garrison) {
                if (!t || !t->officer || Hp(t) <= 0) continue;
                const int32_t raw = (attacker ? attacker->OfficerValue(OfficerLayout::kAttack) : attack) -
                                    t->OfficerValue(OfficerLayout::kDefence);
                // The raw difference is cut to 16 bits, then raised to at least 1. There is no
                // difficulty scaling or HP cap, so garrison HP can go below 0.
                const int32_t damage = std::max<int32_t>(1, static_cast<int16_t>(raw));
                if (attacker) attacker->AddUnitCounters(damage, 2);
                t->officer->Set(OfficerLayout::kHp, Hp(t) - damage);
                damaged = true;
                if (Hp(t) < 1) NetCmdAddCityValue(this, -1, kCityGarrisonStrength);
                break;
            }
        }
        if (damaged) {
            int32_t sum = 0, count = 0;
            for (Troop* t : garrison)
                if (t) {
                    sum += Hp(t);
                    ++count;
                }
            // A dismissed garrison has nobody left to share the strength.
            if (count > 0) NetCmdAddCityValue(this, sum / count, kCityGarrisonStrength);
        }
    }
    SumTroops();
    if (totalStrength == 0 && escortStrength == 0) emptyFlag = 1;
    if (emptyFlag && !dead && KingdomOf(ownerSide) && DestructibleKind(Kind())) {
        if (DecidesHere()) {
            // The deciding station draws both values and sends them with the destroy record, so
            // ApplyDestroy runs on the same numbers everywhere.
            const auto seed = static_cast<uint32_t>(platform::rand());
            const auto multiplier = static_cast<uint32_t>(platform::rand());
            ApplyDestroy(seed, multiplier, attacker ? attacker->owner : side);
            if (GameRecordChannel* channel = RecordChannel(); channel && GameNetworked())
                channel->SendCityDestroy(this, static_cast<uint32_t>(side), seed, multiplier);
        }
        // Set on every station, deciding or not, after the destroy step.
        ownerSide = side;
    }
}

bool City::StrikeEscort(Troop* troop, int32_t attack, int32_t side, Troop* attacker) {
    if (!troop || !troop->officer) return false;
    int32_t damage = StrikeDamage(troop, attack, side, attacker);
    // The kill override comes before the counters, so the attacker is credited with the full HP.
    if (OneBlow(*this)) damage = Hp(troop);
    if (attacker) attacker->AddUnitCounters(damage, 0);
    if (DecidesHere()) NetCmdAddTroopValue(troop, -damage, 1);
    // Only an HP of exactly 0 counts as a kill. The capped blow and the oneBlow override both aim
    // at exactly the troop's HP.
    if (Hp(troop) != 0) return false;
    troop->Kill(side);
    return true;
}

bool City::StrikeUnit(Troop* troop, int32_t attack, int32_t side, Troop* attacker) {
    if (!troop || !troop->officer) return false;
    int32_t damage = StrikeDamage(troop, attack, side, attacker);
    // Counters are credited before the oneBlow override, so they record the normal, capped damage.
    if (attacker) attacker->AddUnitCounters(damage, 0);
    if (OneBlow(*this)) damage = Hp(troop);
    if (DecidesHere()) NetCmdAddTroopValue(troop, -damage, 1);
    if (Hp(troop) != 0) return false;
    troop->OnDefeated(side, attacker);
    return true;
}

// totalStrength starts from the garrison's HP sum. escortStrength sums each unit's own HP, its
// followers' HP and a foreign leader's HP. Kind-1 officers count as generals, and only their
// positive HP adds to generalStrength.
void City::SumTroops() {
    garrisonStrength = 0;
    for (Troop* t : garrison)
        if (t) garrisonStrength += Hp(t);
    totalStrength = garrisonStrength;
    unitCount = 0;
    escortStrength = 0;
    generalTroopCount = 0;
    generalStrength = 0;
    otherUnitCount = 0;
    for (Troop* unit : Snapshot(units)) {
        ++unitCount;
        escortStrength += Hp(unit);
        if (unit->followers)
            for (Troop* e : Snapshot(*unit->followers))
                escortStrength += Hp(e);
        if (unit->leader && unit->leader != unit) escortStrength += Hp(unit->leader);
        if (unit->OfficerKind() == 1) {
            ++generalTroopCount;
            if (Hp(unit) > 0) generalStrength += Hp(unit);
        } else {
            ++otherUnitCount;
        }
    }
    // Each sub-castle's unit-count column is refreshed from its unit list.
    for (uintptr_t v = subCastles.First(); v != 0; v = subCastles.Next()) {
        auto* sub = reinterpret_cast<SubCastle*>(v);
        sub->SetInt(SubCastleLayout::kUnitCount, sub->units.GetCount());
    }
    // emptyFlag is cleared here but set only in ResolveAttack.
    if (totalStrength != 0 || escortStrength != 0) emptyFlag = 0;
}
