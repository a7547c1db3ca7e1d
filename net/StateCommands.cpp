/*
 * Carries five state commands between stations: troop defeats, skill effects, a city sending a
 * unit onto its wall, force switches and stand or move orders. Each NetCmd entry packs its fields
 * with a fixed WireLayout and passes them to Enter. Enter runs the matching Apply function on the
 * station that decides and sends the bytes when the game is networked. ReceiveStateCommand reads
 * the same layout, checks every field against the world, then calls the same Apply function. The
 * defeat command draws its drop kind and two random seeds once on the deciding station, so every
 * station applies the same values.
 */
#include "net/StateCommands.h"

#include "Program/GameController.h"
#include "Program/SoundEffects.h"
#include "engine/KeptValues.h"
#include "engine/Random.h"
#include "net/CommandLookups.h"
#include "net/TroopCommands.h"
#include "net/WireLayout.h"
#include "platform/CRand.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/Persons.h"
#include "records/RecordTables.h"
#include "troops/SoldierTypeColumns.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopWorld.h"
#include "windows/city/Win98Window.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"
#include "world/Zu_SkillEffect.h"

#include <functional>

namespace {

// Sender and receiver both read these layouts. Adding or reordering a field changes the payload
// size that StateCommandSize reports and the field indices that ReceiveStateCommand reads.
const WireLayout kDefeat{4, 4, 4, 4, 4, 4, 4, 4};
const WireLayout kSkillEffect{4, 4, 1, -3};
const WireLayout kCityAction{4, 2, 2};
const WireLayout kSwitchForce{4, 4};
const WireLayout kStandMove{4, 4, 4, 1, -3, 4, 4};

// A code without a layout gives size 0 and is dropped on receipt.
const WireLayout* LayoutOf(uint8_t code) {
    switch (code) {
    case kTroopDefeatedCommand:
        return &kDefeat;
    case kSkillEffectCommand:
        return &kSkillEffect;
    case kCityActionCommand:
        return &kCityAction;
    case kSwitchForceCommand:
        return &kSwitchForce;
    case kStandMoveCommand:
        return &kStandMove;
    default:
        return nullptr;
    }
}

// Single play and the host apply; a networked station sends, a client only where its role lets
// it.
template <class Apply>
void Enter(uint8_t code, std::span<const uint8_t> payload, bool clientSends, const Apply& apply) {
    // The apply runs before the send, so the host's own state already holds the change when peers
    // get it.
    if (DecidesHere()) apply();
    // Single play stops here. A client also stops when the command is host-only (clientSends
    // false), so it neither applies nor sends.
    if (!GameNetworked() || (!DecidesHere() && !clientSends)) return;
    if (GameCommandSender send = CurrentGameCommandSender()) send(code, payload.data(), payload.size());
}

uint32_t U(int32_t v) {
    return static_cast<uint32_t>(v);
}
int32_t I(uint32_t v) {
    return static_cast<int32_t>(v);
}

// Whether items may drop for that side: networked, a side no computer plays; alone, the player's.
bool DropSide(int32_t side) {
    // Side 0, out-of-range sides and a missing battle map never allow drops.
    if (side <= 0 || side >= BattleMap::kSides || !TheBattleMap) return false;
    if (GameNetworked()) return TheBattleMap->sideActive[side] == 0;
    return side == PlayerKingdom();
}

bool Controllable(const Troop* t) {
    return t && t->officer && t->officer->Get(OfficerLayout::kControllable) != 0;
}

constexpr int32_t kSpecialFirst = 432, kSpecialLast = 437;

// One defeat in the tallies of the winning and the losing kingdom: officers, the special persons
// and every other troop count apart; a special officer counts as an officer and as special.
void Tally(Troop* t, int32_t killerSide) {
    // Example: a famous officer falls. The killer's kingdom counts tally 1 and the loser's counts
    // 5. A special person who is not an officer gives tallies 2 and 6.
    const int32_t person = t->officer ? t->officer->Get(OfficerLayout::kPersonNumber) : 0;
    const bool officer = t->OfficerKind() == 1;
    const bool famous = officer && t->officer->Get(OfficerLayout::kFamous) != 0;
    const bool special = person >= kSpecialFirst && person <= kSpecialLast;
    if (Kingdom* k = KingdomOfSide(U(killerSide))) {
        if (officer) k->CountTally(famous ? 1 : 0);
        if (special) k->CountTally(2);
        if (!officer && !special) k->CountTally(3);
    }
    if (Kingdom* k = KingdomOfSide(U(t->owner))) k->CountTally(officer ? (famous ? 5 : 4) : 6);
}

// The loop repeats until RemoveValue finds nothing, so duplicate entries of the troop also leave
// the selection.
void RemoveFromSelection(Troop* t) {
    t->selected = 0;
    if (TheGameController && TheGameController->selection)
        while (TheGameController->selection->RemoveValue(reinterpret_cast<uintptr_t>(t))) {
        }
}

// The summoned troop of effect kind 6: the caster's side, its cell and home city.
void Summon(Troop* caster, int32_t value) {
    // Values 102..104 take template 455 and piece modes 0..2. Any other value takes template 456
    // and piece mode value - 117, so 118 gives mode 1.
    const bool lesser = value >= 102 && value <= 104;
    auto* officer = new OfficerRecord(caster->owner, lesser ? 455 : 456);
    auto* t = new Troop(0, 10, caster->cellX, caster->cellY, caster->owner, caster->homeCity, 0, officer);
    t->pieceMode = static_cast<uint8_t>(lesser ? value - 102 : value - 117);
    t->waitCounter = 1;
    if (Kingdom* k = KingdomOfSide(U(caster->owner))) k->AddFieldUnit(t);
    t->SyncPixelPosition();
    const int32_t player = PlayerKingdom();
    // Sight is updated only for the player's own troops or a kingdom in relation 1 with the
    // player.
    if (caster->owner == player || KingdomRelation(player, caster->owner) == 1) t->UpdateSight();
}

// Town persons count against the battle's cap; one that falls makes room for another.
void LowerPersonCount(const Troop* t) {
    // Only game kinds 1 and 3 keep this count. It is lowered only for persons 401..405 and never
    // goes below zero.
    const int32_t kind = TheGameController ? TheGameController->gameKind : 0;
    if (kind != 1 && kind != 3) return;
    const int32_t person = t->officer ? t->officer->Get(OfficerLayout::kPersonNumber) : 0;
    if (person >= 401 && person <= 405 && PersonCount > 0) --PersonCount;
}

// Ids of zero or below are rejected before SkillBlock is asked.
bool SkillExists(int32_t id) {
    return id > 0 && SkillBlock(id) != nullptr;
}

} // namespace

size_t StateCommandSize(uint8_t code) {
    const WireLayout* layout = LayoutOf(code);
    return layout ? layout->Size() : 0;
}

void NetCmdTroopDefeated(Troop* troop, int32_t killerSide, Troop* attacker) {
    // Only the deciding station draws the drop kind and the seeds; elsewhere the call does
    // nothing.
    if (!troop || !DecidesHere()) return;
    if (troop->officer) troop->officer->moreWords[0] = troop->officer->moreWords[1] = 0;
    // The effect is deleted and the slot cleared before the apply, so nothing else can reach the
    // freed object.
    delete troop->attachedEffects[0];
    troop->attachedEffects[0] = nullptr;
    const uint32_t scope = TroopScope(troop);
    uint32_t drop = 0;
    // Drops are chosen only for scope 0. The fallen troop's own side wins (kind 2) over the
    // attacker's side (kind 1).
    if (scope == 0) {
        if (DropSide(troop->owner) && Controllable(troop))
            drop = 2;
        else if (DropSide(killerSide) && Controllable(attacker))
            drop = 1;
    }
    // Each seed lies in 23456..101232, since rand() % 77777 gives 0..77776.
    const auto seed1 = U(platform::rand() % 77777 + 23456);
    const auto seed2 = U(platform::rand() % 77777 + 23456);
    const WirePayload payload = kDefeat.Pack(
        {troop->UnitId(), U(killerSide), U(troop->owner), U(troop->homeCity), scope, drop, seed1, seed2});
    // The lambda captures drop and the seeds by reference, so the host applies exactly the values
    // it packed.
    Enter(kTroopDefeatedCommand, payload, false,
          [&] { ApplyTroopDefeat(troop, killerSide, drop, seed1, seed2); });
}

void ApplyTroopDefeat(Troop* t, int32_t killerSide, uint32_t dropKind, uint32_t seed1, uint32_t seed2) {
    if (!t) return;
    // Setting the shared generator first makes the random draws that follow match on every station
    // given the same seeds.
    RandomSeed = seed1;
    RandomMultiplier = seed2;
    // The death sound plays only when the troop's cell is inside the view. The cell y is doubled
    // before it is compared with the view's vertical bounds.
    if (const GameController* c = TheGameController; c && t->cellX >= c->viewLeft &&
                                                     t->cellX <= c->viewRight && 2 * t->cellY >= c->viewTop &&
                                                     2 * t->cellY <= c->viewBottom)
        PlaySoundEffect(SoldierTypeValue(t->currentType, SoldierColumn::kDeathSound));
    RemoveFromSelection(t);
    Tally(t, killerSide);
    Kingdom* k = KingdomOfSide(U(t->owner));
    // A scope 1 troop leaves every list that holds it and is deleted only if one of the owning
    // lists held it. Other troops stay allocated, marked dead.
    if (TroopScope(t) == 1) {
        City* city = t->HomeCity();
        const auto key = reinterpret_cast<uintptr_t>(t);
        // The city's lists own their troops; a follower is only let go by its leader.
        bool owned = false;
        if (city) {
            owned = city->units.RemoveValue(key) != 0;
            // RemoveValue is called before the || so both lists are always searched, even when the
            // first already held the troop.
            owned = city->reserve.RemoveValue(key) != 0 || owned;
            if (city->currentUnit == t) city->currentUnit = nullptr;
        }
        if (t->leader && t->leader->followers) t->leader->followers->RemoveValue(key);
        t->leader = nullptr;
        if (k) owned = k->fieldUnits.RemoveValue(key) != 0 || owned;
        t->MarkRemoved();
        if (TheBattleMap) TheBattleMap->ForgetTroop(t);
        LowerPersonCount(t);
        // Deletion comes last, after the map, leader and lists no longer point at the troop.
        if (owned) delete t;
        return;
    }
    t->kept = 0;
    // deadFlag makes a repeated defeat of this troop drop on receipt.
    t->deadFlag = 1;
    if (TheBattleMap) TheBattleMap->RemoveObjectAt(t->cellX, t->cellY, reinterpret_cast<uintptr_t>(t));
    // Kind 1 (attacker's side) passes 1 and kind 2 (own side) passes 0.
    if (dropKind != 0) t->DropCarriedItems(dropKind == 1 ? 1 : 0);
    LowerPersonCount(t);
}

void NetCmdSkillEffect(Troop* troop, int32_t value, uint8_t kind) {
    if (!troop) return;
    const WirePayload payload = kSkillEffect.Pack({troop->UnitId(), U(value), kind});
    // Clients may send skill effects; they do not apply them locally.
    Enter(kSkillEffectCommand, payload, true, [&] { ApplySkillEffectCommand(troop, value, kind); });
}

void ApplySkillEffectCommand(Troop* troop, int32_t value, uint8_t kind) {
    if (!troop) return;
    switch (kind) {
    case 2:
        // For kind 2 the value is the status bit mask to clear.
        troop->ClearStatus(U(value), false);
        break;
    case 3:
        if (value < 0) {
            // Turning back takes the form's attack, defence and speed back with the state.
            troop->ClearStatus(0x40000u, false);
            troop->SetUnitType(-1);
        } else if (const uint8_t* skill = SkillBlock(value)) {
            troop->ApplySkillStatus(skill);
            troop->SetUnitType(value + 3);
        }
        troop->ApplyHalt();
        break;
    case 6:
        Summon(troop, value);
        break;
    case 0:
        // The skill number comes from a peer: one that names no skill adds nothing.
        if (const uint8_t* skill = SkillBlock(value)) troop->ApplySkillStatus(skill);
        break;
    case 4:
        troop->ConvertToKingdom(value);
        break;
    case 5:
        troop->CureAllStatus();
        break;
    default:
        // Kind 1 does nothing; what kind 7 does is its receiver's to decide.
        break;
    }
}

void NetCmdCityAction(City* city, int32_t x, int32_t y) {
    const int32_t index = CityIndexOf(city);
    // A city without an index is neither applied nor sent.
    if (index < 0) return;
    const WirePayload payload = kCityAction.Pack({U(index), U(x), U(y)});
    Enter(kCityActionCommand, payload, true, [&] { ApplyCityAction(city, x, y); });
}

bool ApplyCityAction(City* city, int32_t x, int32_t y) {
    Kingdom* k = city ? KingdomOfSide(U(city->ownerSide)) : nullptr;
    if (!k) return false;
    // The wall takes the reserve's first archer, the one the city's action and its POST button name.
    const int16_t index = city->FindSpecialTroopIndex();
    Troop* unit = index >= 0 ? reinterpret_cast<Troop*>(city->reserve.GetAt(index)) : nullptr;
    if (!unit || !unit->order) return false;
    // The search starts eight cells left of the city and two below its unit row. It keeps the
    // start when no better cell on the map is found.
    int16_t cx = static_cast<int16_t>(city->CellX() - 8), cy = static_cast<int16_t>(city->UnitCellY() + 2);
    int16_t fx = cx, fy = cy;
    if (unit->FindBestCellAround(cx, cy, cx, cy, fx, fy, 0, 10, false) && UnitCellOnMap(fx, fy)) {
        cx = fx;
        cy = fy;
    }
    // Without a cell on the map the unit stays inside.
    if (!UnitCellOnMap(cx, cy)) return false;
    city->reserve.RemoveValue(reinterpret_cast<uintptr_t>(unit));
    unit->homeCity = static_cast<int16_t>(city->id);
    unit->outgoingMark = 1;
    // Out on the wall it is a field troop: no longer kept inside, so its decisions and steps run.
    unit->garrison = 0;
    unit->hidden = 0;
    unit->inCity = 0;
    // The check keeps the unit from being added twice to the kingdom's field list.
    if (!k->fieldUnits.ContainsPtr(reinterpret_cast<uintptr_t>(unit))) k->AddFieldUnit(unit);
    unit->SetCell(cx, cy, 0);
    unit->worldX = TileToWorldX(cx);
    unit->worldY = TileToWorldY(cy);
    unit->SyncPixelPosition();
    const bool seen = KingdomRelation(PlayerKingdom(), unit->owner) != 3;
    // Order state and wait counter are set before ApplyCmd02 aims the unit at (x, y).
    unit->order->orderState = 22;
    unit->waitCounter = 10;
    unit->ApplyCmd02(x, y);
    if (seen) unit->UpdateSight();
    // The counter stops at INT16_MAX instead of wrapping.
    if (city->actionWords[0] < INT16_MAX) ++city->actionWords[0];
    // A stock window open on the city lets the archer's icon go and tests POST again.
    RefreshCityLists(city);
    return true;
}

void NetCmdSwitchTroopForce(Troop* troop, int32_t kingdom) {
    if (!troop || !DecidesHere()) return;
    const WirePayload payload = kSwitchForce.Pack({troop->UnitId(), U(kingdom)});
    Enter(kSwitchForceCommand, payload, false, [&] { ApplyForceSwitch(troop, kingdom); });
}

void ApplyForceSwitch(Troop* troop, int32_t kingdom) {
    if (troop) troop->ApplySwitchKingdom(kingdom);
}

bool NetCmd27(Troop* troop, uint8_t action) {
    // A client returns false at once, so a true result always comes from a local apply of action
    // 2.
    if (!troop || !DecidesHere()) return false;
    bool result = false;
    const WirePayload payload = kStandMove.Pack(
        {troop->UnitId(), U(troop->worldX), U(troop->worldY), action, U(troop->goalX), U(troop->goalY)});
    Enter(kStandMoveCommand, payload, false, [&] { result = ApplyStandMove(troop, action); });
    return result;
}

bool ApplyStandMove(Troop* t, uint8_t action) {
    // Actions above 2 are rejected and change nothing.
    if (!t || action > 2) return false;
    // Only the route's end answers; standing and walking report nothing.
    const bool taken = t->ApplyRouteControl(action);
    return action == 2 && taken;
}

int32_t StateCommandCityOwner(uint8_t code, std::span<const uint8_t> payload) {
    // Only city actions name a city. Other codes and an unreadable payload or unknown index give
    // -1.
    if (code != kCityActionCommand) return -1;
    const auto fields = kCityAction.Read(payload);
    const City* city = fields ? CityAtIndex((*fields)[0]) : nullptr;
    return city ? city->ownerSide : -1;
}

CommandOutcome ReceiveStateCommand(uint8_t code, std::span<const uint8_t> payload) {
    using O = CommandOutcome;
    const WireLayout* layout = LayoutOf(code);
    // Unknown codes and payloads the layout cannot read are dropped before any field is used.
    if (!layout) return O::Drop;
    const auto fields = layout->Read(payload);
    if (!fields) return O::Drop;
    const std::vector<uint32_t>& v = *fields;
    switch (code) {
    case kTroopDefeatedCommand: {
        // troop, killer side, side, home city, scope, drop kind, seeds
        if (v[4] > 2 || v[5] > 2 || v[1] >= static_cast<uint32_t>(BattleMap::kSides)) return O::Drop;
        Troop* t = FindTroopInScope(v[0], v[2], v[3], v[4]);
        if (!t || t->deadFlag != 0) return O::Drop;
        // A drop kind is honoured only for scope 0, as on the sender.
        ApplyTroopDefeat(t, I(v[1]), v[4] == 0 ? v[5] : 0, v[6], v[7]);
        return O::Applied;
    }
    case kSkillEffectCommand: {
        Troop* t = FindTroopById(v[0]);
        const int32_t value = I(v[1]);
        if (!t || v[2] > 6) return O::Drop;
        // Kind 0 and forward form changes must name an existing skill. A negative kind 3 value
        // means turning back and needs no skill.
        if ((v[2] == 0 || (v[2] == 3 && value >= 0)) && !SkillExists(value)) return O::Drop;
        if (v[2] == 3 && value >= 0 && !HasSoldierType(value + 3)) return O::Drop;
        if (v[2] == 4 && !KingdomOfSide(v[1])) return O::Drop;
        if (v[2] == 6 && (value < 0 || !GeneralTemplate(value >= 102 && value <= 104 ? 455 : 456)))
            return O::Drop;
        ApplySkillEffectCommand(t, value, static_cast<uint8_t>(v[2]));
        // Every station runs the timed effects itself; the host passes none of them on.
        return O::Applied;
    }
    case kCityActionCommand: {
        City* city = CityAtIndex(v[0]);
        if (!city || !UnitCellOnMap(v[1], v[2])) return O::Drop;
        ApplyCityAction(city, I(v[1]), I(v[2]));
        // Unlike the other codes here, city actions return Relay.
        return O::Relay;
    }
    case kSwitchForceCommand: {
        Troop* t = FindTroopById(v[0]);
        if (!t || !KingdomOfSide(v[1])) return O::Drop;
        ApplyForceSwitch(t, I(v[1]));
        return O::Applied;
    }
    case kStandMoveCommand: {
        // troop, world x, world y, action, x, y
        Troop* t = FindTroopById(v[0]);
        if (!t || v[3] > 2 || !UnitCellOnMap(v[4], v[5])) return O::Drop;
        const int32_t wx = I(v[1]), wy = I(v[2]);
        // World coordinates divide by 40000 and 20000 into cells, so 120000 gives cell x 3.
        // Division truncates toward zero, so -1 would pass as cell 0; the separate negative checks
        // catch that.
        if (!UnitCellOnMap(wx / 40000, wy / 20000) || wx < 0 || wy < 0) return O::Drop;
        // Only scope 0 troops take the sender's position.
        if (TroopScope(t) == 0) {
            t->worldX = wx;
            t->worldY = wy;
            t->SyncPixelPosition();
        }
        // Only a walk (action 1) takes the carried destination as its goal.
        if (v[3] == 1) {
            t->goalX = static_cast<int16_t>(v[4]);
            t->goalY = static_cast<int16_t>(v[5]);
        }
        ApplyStandMove(t, static_cast<uint8_t>(v[3]));
        return O::Applied;
    }
    default:
        return O::Drop;
    }
}
