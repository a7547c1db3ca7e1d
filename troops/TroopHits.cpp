/*
 * Resolves blows on troops and what follows from them: damage, death, rout and capture.
 * ReceiveAttack builds an attack value from the attacker and passes it to TakeHit. TakeHit
 * subtracts defence, scales and clamps the result, and at zero HP calls OnDefeated for kind-1
 * officers or Kill for other kinds. Outcomes are decided only where DecidesHere holds. Kill and
 * Capture each pair a network command with a local ApplyKill or ApplyCapture. Both unlink the
 * troop from leaders, followers, city and sub-castle lists, the selection and hotkey groups.
 * ResetByKind and MarkRemoved repeat their work down a troop's followers.
 */
#include "Program/BannerWindow.h"
#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/GameRules.h"
#include "Program/SoundEffects.h"
#include "engine/KeptValues.h"
#include "engine/LinkList.h"
#include "engine/Tools.h"
#include "net/StateCommands.h"
#include "net/TroopFateCommands.h"
#include "net/TroopValueCommand.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/StatusTexts.h"
#include "records/SubCastle.h"
#include "troops/CastleGate.h"
#include "troops/SoldierTypeColumns.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopWorld.h"
#include "windows/main/Win01Window.h"
#include "windows/main/Win11Window.h"
#include "windows/main/Win37Window.h"
#include "windows/unit/Win05Window.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"
#include "world/Zu_SkillEffect.h"

#include <algorithm>
#include <cstring>

namespace {
using L = OfficerLayout;
// In single-play campaigns a routed troop with value 0 shows a rout line and value 1 routs
// silently; 2 or more sends it to capture instead.
constexpr uint32_t kRetreatStory = 376; // "敘述撤退"

GameController* Controller() {
    return TheGameController;
}

// While the protection switch is on, the player's own troops (nonzero kingdom) are ignored by
// ReceiveAttack and TakeHit.
bool PlayerProtected(const Troop& t) {
    return Controller() && Controller()->playerProtection && t.owner == PlayerKingdom() && t.owner != 0;
}

bool InViewInclusive(const Troop& t) {
    const GameController* c = Controller();
    if (!c) return false;
    // The view's vertical bounds are in map rows, which are twice cellY (as in CellAt(cellX, 2 *
    // cellY) below), so they are halved. The right and bottom edges count as inside here.
    return t.cellX >= c->viewLeft && t.cellX <= c->viewRight && t.cellY >= c->viewTop / 2 &&
           t.cellY <= c->viewBottom / 2;
}

bool InView(const Troop& t) {
    const GameController* c = Controller();
    if (!c) return false;
    // Same as InViewInclusive but excludes the right and bottom edges.
    return t.cellX >= c->viewLeft && t.cellX < c->viewRight && t.cellY >= c->viewTop / 2 &&
           t.cellY < c->viewBottom / 2;
}

void PlayDeathSound(const Troop& t) {
    const int32_t sound = SoldierTypeValue(t.currentType, SoldierColumn::kDeathSound);
    if (sound > 0 && InViewInclusive(t)) PlaySoundEffect(sound);
}

bool ComputerRun(int32_t side) {
    // True only for a valid side that the battle map marks active.
    return BattleMap::ValidSide(side) && TheBattleMap && TheBattleMap->sideActive[side] != 0;
}

bool SinglePlay() {
    return !GameNetworked();
}

int32_t GameKind() {
    return Controller() ? Controller()->gameKind : 0;
}

void LowerOutgoingCount(const Troop& t) {
    City* city = t.HomeCity();
    // Only kind-7 home cities track this, only for troops with outgoingMark set, and the count
    // never drops below zero.
    if (city && city->Int(CityLayout::kKind) == 7 && t.outgoingMark != 0 && city->spawnedOut > 0)
        --city->spawnedOut;
}

void RemoveFromList(LinkList* list, const Troop* t) {
    if (!list) return;
    // Repeats until RemoveValue fails, so every duplicate entry goes, not just the first.
    while (list->RemoveValue(reinterpret_cast<uintptr_t>(t))) {
    }
}

// Takes t out of the bands of the units a list holds; the list's own walk goes on where it was.
void LeaveBands(LinkList& units, const Troop* t) {
    const uintptr_t cursor = units.Current();
    for (uintptr_t v = units.First(); v != 0; v = units.Next())
        RemoveFromList(reinterpret_cast<Troop*>(v)->followers, t);
    // A cursor of 0 means the walk had not started, so nothing is restored. Each unit's followers
    // list may be null, which RemoveFromList allows.
    if (cursor) units.Find(cursor);
}
} // namespace

int Troop::CanAttack(int power, int side, Troop* attacker) {
    // The attacking power is narrowed to 16 bits, and the damage TakeHit dealt is returned.
    return TakeHit(static_cast<int16_t>(power), side, attacker);
}

// The second argument is unused.
void Troop::ConsiderTarget(Troop* attacker, int) {
    ReceiveAttack(attacker);
}

uint32_t Troop::Scope() const {
    // Maps garrison 0 to 0, 2 to 2 and any other nonzero value to 1. OnDefeated treats 1 as the
    // case that deletes the troop.
    if (garrison == 0) return 0;
    return garrison == 2 ? 2u : 1u;
}

void Troop::ReceiveAttack(Troop* attacker) {
    // Blows are decided on the host; their results reach the clients as commands.
    if (!DecidesHere()) return;
    if (!attacker || outOfPlay || PlayerProtected(*this) || IsGone()) return;
    const int32_t kind = OfficerKind();
    if (kind == 13 || kind == 5) return;
    Kingdom* attackerKingdom = TroopKingdom(attacker->owner);
    // A kind-17 troop struck by a kingdom whose NationKind is below 3 marks its home city as
    // attacked and records the attacker's cell. On the first such hit, a city of another side gets
    // a raid trigger, while the player's city shows a status line and plays sound 10.
    if (kind == 17 && attackerKingdom && attackerKingdom->NationKind() < 3) {
        if (City* city = HomeCity()) {
            city->attackedToday = 1;
            city->lastAttackerX = attacker->cellX;
            city->lastAttackerY = attacker->cellY;
            if (city->underAttack == 0) {
                city->underAttack = 1;
                if (city->ownerSide != PlayerKingdom()) {
                    city->raidTrigger = 1;
                } else {
                    ShowStatusText(UnderAttackText(*city).c_str());
                    PlaySoundEffect(10);
                }
            }
            city->underAttackTimer = 1;
        }
    }
    // Taken wide: the blow lands as the 16-bit attack the hit takes.
    int64_t attack = attacker->OfficerValue(L::kAttack);
    const int32_t type = attacker->currentType;
    // Soldier types 108 to 110 multiply their attack by the catapult bonus against kinds 17 and
    // 14.
    if ((kind == 17 || kind == 14) && type >= 108 && type <= 110) attack *= GameParams().catapultBonus;
    // An attacker with rangeEnd above 2 standing on a wall cell hits 1.5 times as hard; for
    // example, 40 becomes 60.
    if (attacker->rangeEnd > 2 && IsCellWall(attacker->cellX, 2 * attacker->cellY)) attack = attack * 3 / 2;
    const int16_t damage = TakeHit(static_cast<int16_t>(attack), attacker->owner, attacker);
    // The attacker's counter 0 is credited with the damage. Kind 17 returns 0 from TakeHit, so
    // structure pieces credit nothing.
    attacker->AddUnitCounters(damage, 0);
    if (owner != 0 && attackerKingdom) attackerKingdom->damageDealt += damage;
}

int16_t Troop::TakeHit(int16_t attack, int32_t attackerKingdom, Troop* attacker) {
    if (outOfPlay || !officer || (flags & 0x40) || IsGone() || PlayerProtected(*this)) return 0;
    const int32_t kind = OfficerKind();
    if (kind == 13 || kind == 5) return 0;
    const int32_t hp = officer->Get(L::kHp);
    int32_t damage = attack - officer->Get(L::kDefence);
    const GameController* c = Controller();
    // Only the player's hits in a local game away from difficulty 1 are scaled, by a percentage
    // weight indexed by difficulty clamped to 0 to 2.
    if (c && attackerKingdom == PlayerKingdom() && attackerKingdom != 0 && !c->networked &&
        c->difficulty != 1)
        damage = damage * GameParams().Game_Level_Weight[std::clamp<int>(c->difficulty, 0, 2)] / 100;
    // Every hit does at least 1 and at most the remaining HP. For example, attack 30 against
    // defence 45 with 100 HP does 1, and attack 200 against defence 20 with 50 HP does 50.
    damage = std::clamp(damage, 1, std::max(1, hp));
    if (hp <= 0) damage = 0;
    // With oneBlow set, any troop not the player's loses all its HP at once.
    if (c && c->oneBlow && owner != PlayerKingdom()) damage = hp;
    const bool host = DecidesHere();
    const bool playerTroop = owner == PlayerKingdom() && owner != 0;

    if (kind == 1) {
        if (host) NetCmdAddTroopValue(this, -damage, 1);
        // HP is read again after the command; only the host goes on to OnDefeated.
        if (officer->Get(L::kHp) == 0) {
            if (host) OnDefeated(attackerKingdom, attacker);
        } else if (playerTroop && hitNotice == 0) {
            hitNotice = 1;
        }
        return static_cast<int16_t>(damage);
    }
    if (host) {
        if (kind == 17) {
            // Kind-17 pieces change HP directly rather than by command, and the gate holding the
            // piece is told.
            officer->Set(L::kHp, hp - damage);
            if (CastleGate* gate = CastleGate::HoldingPiece(this)) gate->OnPieceDamaged();
        } else {
            NetCmdAddTroopValue(this, -damage, 1);
        }
        if (officer->Get(L::kHp) == 0 && !IsGone()) {
            LowerOutgoingCount(*this);
            Kill(attackerKingdom);
            // In a campaign a kind-3 troop the player strikes down leaves its carried items for him.
            const int32_t player = PlayerKingdom();
            if (kind == 3 && c && c->gameKind == 0 &&
                (attackerKingdom == player || (attacker && attacker->owner == player)))
                PlaceCarriedItems();
        }
    }
    // hitNotice is only ever set here, never cleared.
    if (playerTroop && hitNotice == 0) hitNotice = 1;
    return kind == 17 ? 0 : static_cast<int16_t>(damage);
}

void Troop::AddUnitCounters(int32_t value, int32_t which) {
    // Only the host changes counters, and only counters 0 to 2 exist.
    if (!DecidesHere() || !officer || which < 0 || which > 2) return;
    const int32_t before = officer->Get(L::kLevel);
    // Adding saturates at the int32 limits instead of wrapping.
    officer->activity[which] = Zu_Tools::AddClamped(officer->activity[which], value, INT32_MAX, INT32_MIN);
    NetSendUnitCounters(this);
    officer->UpdateExperience(0, 0, 0, 0);
    if (selected) RefreshUnitPanel(this, 5);
    // A level change seen on screen plays sound 59. It attaches a level-up effect in slot 1,
    // unless one is already there, offset from the troop's pixel position.
    if (officer->Get(L::kLevel) != before && InView(*this)) {
        PlaySoundEffect(59);
        if (!attachedEffects[1]) attachedEffects[1] = new Zu_SkillEffect(3, 9, pixelX + 64, pixelY + 52);
    }
}

void Troop::Kill(int32_t killerKingdom) {
    // Kind-8 troops are never killed through this path.
    if (OfficerKind() == 8) return;
    if (!DecidesHere()) return;
    // Command 17 goes out before the change is applied locally.
    NetSendCmd17(this, killerKingdom);
    ApplyKill(killerKingdom);
}

void Troop::ApplyKill(int32_t killerKingdom) {
    PlayDeathSound(*this);
    if (officer) officer->Set(L::kHp, 0);
    hitFlash = 0;
    state = 13;
    // Order states 22 and 23 hold one of the home city's first action word, which is given back
    // here if positive.
    if (order && (order->orderState == 22 || order->orderState == 23))
        if (City* city = HomeCity(); city && city->actionWords[0] > 0) --city->actionWords[0];
    Troop* const formerLeader = leader;
    // The troop leaves its leader's band before either branch, so the leader's panel refresh sees
    // the follower gone.
    if (leader) {
        RemoveFromList(leader->followers, this);
        leader = nullptr;
    }
    // The selected leader's panel shows one follower fewer.
    auto refreshLeader = [formerLeader] {
        if (formerLeader && formerLeader->selected) RefreshUnitPanel(formerLeader, 2);
    };
    Kingdom* own = TroopKingdom(owner);
    Kingdom* killer = TroopKingdom(killerKingdom);
    GameController* c = Controller();
    if (garrison == 0) {
        StartActionAnimation();
        if (officer) officer->StatusWord() = 2;
        const int32_t kind = OfficerKind();
        // Gate pieces tally 7 for the killer, structures tally 8, and other field troops tally 6
        // for the owner and 3 for the killer.
        if (kind == 17) {
            if (CastleGate* gate = CastleGate::HoldingPiece(this)) gate->OnPieceDamaged();
            if (killer) killer->CountTally(7);
        } else if (kind == 14) {
            if (TheBattleMap) {
                // The structure's own cell loses its obstacle and its three neighbouring cells
                // lose their overlay tile. Obstacles are cleared only when structureWord is 0.
                if (MapCell* cell = TheBattleMap->CellAt(cellX, 2 * cellY); cell && structureWord == 0)
                    cell->obstacle = 0;
                const int32_t cells[3][2] = {
                    {cellX, 2 * cellY + 2}, {cellX, 2 * cellY + 1}, {cellX - 1, 2 * cellY + 1}};
                for (const auto& xy : cells)
                    if (MapCell* cell = TheBattleMap->CellAt(xy[0], xy[1])) {
                        cell->overlayTile = MapCell::kNoTile;
                        if (structureWord == 0) cell->obstacle = 0;
                    }
            }
            if (InView(*this)) PlaySoundEffect(21);
            if (killer) killer->CountTally(8);
            // With structureWord 0 the structure stays in place out of play; otherwise it leaves
            // its kingdom's list and the map and structureWord becomes 2.
            if (structureWord == 0) {
                outOfPlay = 1;
                visibleMark = 0;
            } else {
                if (own) RemoveFromList(&own->fieldUnits, this);
                if (TheBattleMap) TheBattleMap->RemoveObjectAt(cellX, cellY, uintptr_t(this));
                structureWord = 2;
            }
        } else {
            if (own) own->CountTally(6);
            if (killer) killer->CountTally(3);
            if (c) c->DeselectTroop(this);
            if (TheBattleMap) {
                // A fallen troop stays in its kingdom's list for its corpse; the fallen list holds it once.
                if (!TheBattleMap->dyingTroops) TheBattleMap->dyingTroops = new LinkList;
                if (!TheBattleMap->dyingTroops->Find(uintptr_t(this)))
                    TheBattleMap->dyingTroops->Add(uintptr_t(this));
                TheBattleMap->RemoveObjectAt(cellX, cellY, uintptr_t(this));
            }
            refreshLeader();
        }
    } else {
        // A garrisoned troop leaves its city's lists; it stays once in its kingdom's list, whose
        // world step deletes it on its next turn, so it is neither lost nor deleted twice. An
        // escort dealt into a unit inside has no leader to let him go: the city owns him through
        // that unit's band, so he leaves the band here.
        if (City* city = HomeCity()) {
            RemoveFromList(&city->units, this);
            RemoveFromList(&city->reserve, this);
            LeaveBands(city->units, this);
            for (Troop*& slot : city->garrison)
                if (slot == this) slot = nullptr;
            for (Troop*& slot : city->towers)
                if (slot == this) slot = nullptr;
            if (city->currentUnit == this) city->currentUnit = nullptr;
            for (uintptr_t v = city->subCastles.First(); v != 0; v = city->subCastles.Next()) {
                auto* sc = reinterpret_cast<SubCastle*>(v);
                RemoveFromList(&sc->units, this);
                RemoveFromList(&sc->secondUnits, this);
                if (sc->leader) RemoveFromList(sc->leader->followers, this);
                LeaveBands(sc->units, this);
            }
        }
        if (own) {
            RemoveFromList(&own->fieldUnits, this);
            // Removing before adding leaves exactly one entry however many there were.
            own->fieldUnits.Add(uintptr_t(this));
        }
        if (c) c->DeselectTroop(this);
        kept = 0;
        kindWord = 999;
        refreshLeader();
    }
    // The overview never lists a fallen troop.
    OverviewTroopFell();
}

void Troop::OnDefeated(int32_t killerKingdom, Troop* attacker) {
    if (officer) officer->workCounters[0] = 0;
    LowerOutgoingCount(*this);
    const int32_t player = PlayerKingdom();
    const bool famous = OfficerValue(L::kFamous) != 0;
    const bool controllable = OfficerValue(L::kControllable) != 0;
    // A unit beaten inside a city leaves its lists and is deleted by the defeat it is handed to:
    // nothing of it may be touched after that.
    bool gone = false;
    auto defeat = [&] {
        gone = Scope() == 1 && DecidesHere();
        NetCmdTroopDefeated(this, killerKingdom, attacker);
    };
    auto captureOrDefeat = [&] {
        const int32_t tmpl = OfficerValue(L::kPersonNumber);
        // Famous officers and person numbers 406 to 408 are never captured on this path; they are
        // defeated instead.
        if (!famous && tmpl != 406 && tmpl != 407 && tmpl != 408)
            Capture(killerKingdom, attacker);
        else
            defeat();
    };
    // A single-play campaign routs any troop that is not the player's controllable one, unless its
    // retreat value is 2 or more. The player's controllable troops are always captured. Other
    // single-play games, and network games whose type is not 1, capture or defeat; network type 1
    // always defeats.
    if (SinglePlay() && GameKind() == 0) {
        const bool routed = !(owner == player && controllable);
        if (routed && OfficerValue(kRetreatStory) < 2) {
            PlayDeathSound(*this);
            // A record that asks for a quiet rout (1) shows no line.
            if (officer && OfficerValue(kRetreatStory) == 0)
                ShowStatusText(RoutedLine(officer->Name()).c_str());
            // Without an owner kingdom a routed troop is left as it was.
            if (TroopKingdom(owner)) {
                if (garrison == 0) {
                    if (Controller()) Controller()->DeselectTroop(this);
                    hitFlash = 1;
                    flashColour = 1;
                    outOfPlay = 1;
                    visibleMark = 0;
                    // The player's victory leaves the carried items and a reward roll behind.
                    const bool byPlayer = (killerKingdom == player && controllable) ||
                                          (attacker && attacker->owner == player &&
                                           attacker->OfficerValue(L::kControllable) != 0);
                    if (byPlayer) {
                        DropCarriedItems(0);
                        DropLoot(cellX, cellY, 2);
                    }
                    ReleaseFollowers();
                } else {
                    defeat();
                }
            }
        } else {
            Capture(killerKingdom, attacker);
        }
    } else if (SinglePlay() || !(Controller() && Controller()->netGameType == 1)) {
        captureOrDefeat();
    } else {
        defeat();
    }
    // After a deleting defeat the object must not be written to, so the final resets are skipped.
    if (gone) return;
    hotKeyGroup = -1;
    formationBonus = 0;
    selected = 0;
}

int32_t Troop::CaptureDropMode(Troop* attacker) const {
    if (garrison != 0) return 0;
    const int32_t player = PlayerKingdom();
    const bool controllable = OfficerValue(L::kControllable) != 0;
    const bool attackerControllable = attacker && attacker->OfficerValue(L::kControllable) != 0;
    // Drop mode 2 means the captured troop belonged to the player side and was controllable; mode
    // 1 means a controllable player troop captured it. In network play, the player side is any
    // side the battle map does not mark active.
    if (SinglePlay()) {
        if (owner == player) return controllable ? 2 : 0;
        return attacker && attacker->owner == player && attackerControllable ? 1 : 0;
    }
    if (!ComputerRun(owner)) return controllable ? 2 : 0;
    return attacker && !ComputerRun(attacker->owner) && attackerControllable ? 1 : 0;
}

void Troop::Capture(int32_t captorKingdom, Troop* attacker) {
    if (!DecidesHere()) return;
    const int32_t dropMode = CaptureDropMode(attacker);
    // Unlike Kill, the change is applied locally before command 18 is sent.
    ApplyCapture(captorKingdom, dropMode);
    NetSendCmd18(this, captorKingdom, dropMode);
}

void Troop::ApplyCapture(int32_t captorKingdom, int32_t dropMode) {
    if (officer) officer->moreWords[0] = officer->moreWords[1] = 0;
    delete attachedEffects[0];
    attachedEffects[0] = nullptr;
    // Ending the transformed form (command 23, mode 3) undoes what it added.
    if (statusBits & 0x40000) {
        ClearStatus(0x40000, false);
        SetUnitType(-1);
    }
    ClearStatus(0, true);
    PlayDeathSound(*this);
    ReleaseFollowers();
    if (officer) officer->workCounters[0] = 0;
    if (garrison != 0) dropMode = 0;
    // Mode 1 drops items with argument 1 and mode 2 with argument 0; garrisoned troops drop
    // nothing.
    if (dropMode != 0) DropCarriedItems(dropMode == 1 ? 1 : 0);
    if (garrison == 0) {
        // Bit 0x40 makes TakeHit ignore the troop afterwards, and bit 0x02 keeps it out of
        // Callable and RallyBand.
        flags |= 0x46;
        if (officer) officer->StatusWord() = 1;
    }
    GameController* c = Controller();
    if (selected) {
        if (c) RemoveFromList(c->selection, this);
        selected = 0;
        RefreshUnitPanel(nullptr, 0);
    }
    if (c && hotKeyGroup >= 0 && hotKeyGroup < 10 && c->groups[hotKeyGroup]) {
        const int g = hotKeyGroup;
        LinkList* group = c->groups[g];
        RemoveFromList(group, this);
        GameController::GroupHeader* header = c->groupHeaders[g];
        // The member count never goes below zero; an emptied group is freed and stops being the
        // current group.
        if (header && header->memberCount > 0) --header->memberCount;
        if (header && header->memberCount == 0) {
            header->inUse = 0;
            if (c->currentGroup == g) c->currentGroup = -1;
            if (owner == PlayerKingdom() && c->auxPanel) c->auxPanel->NoOpGroupHook(-1);
        } else if (SinglePlay() && formationBonus) {
            for (uintptr_t v = group->First(); v != 0; v = group->Next()) {
                auto* member = reinterpret_cast<Troop*>(v);
                // In single play, a captured member that gave a formation bonus takes 2 attack
                // from each member left in the group.
                if (member->officer) member->officer->Set(L::kAttack, member->officer->Get(L::kAttack) - 2);
            }
        }
        if (header) header->b1 = 5;
        hotKeyGroup = -1;
        formationBonus = 0;
        RefreshGroupRows();
    }
    const int32_t player = PlayerKingdom();
    if (garrison == 0) {
        // Sight held for the old side is withdrawn if the troop was the player's or related by 1
        // to the player. The captor's sight is added only if the captor is the player.
        if (owner == player || KingdomRelation(owner, player) == 1) WithdrawSight();
        if (officer) officer->Set(L::kPolicy, captorKingdom);
        if (captorKingdom == player && player != 0) UpdateSight();
    }
    // The order state becomes 14 if the new policy side is marked active on the battle map,
    // otherwise 0.
    if (order) order->orderState = ComputerRun(OfficerValue(L::kPolicy)) ? 14 : 0;
    ApplyHalt();
    StartActionAnimation();
}

void Troop::ReleaseFollowers() {
    GameController* c = Controller();
    auto release = [&](Troop* f) {
        f->leader = nullptr;
        // Garrisoned followers and gone ones only lose their leader; field followers are also
        // taken out of play and deselected.
        if (f->garrison == 0 && !f->IsGone()) {
            f->outOfPlay = 1;
            f->visibleMark = 0;
            if (c) c->DeselectTroop(f);
        }
    };
    if (followers) {
        // Walked on a kept copy: the list goes before its troops are released.
        KeptValues<Troop> list(*followers);
        // The list is emptied and deleted before any follower is touched, so followers seen
        // through it afterwards find none.
        followers->RemoveAll();
        delete followers;
        followers = nullptr;
        for (Troop* f : list)
            if (f != this) release(f);
    }
    if (pairedTroop && pairedTroop != this) release(pairedTroop);
}

void Troop::MarkRemoved() {
    // Bits 0x02 and 0x04 also keep the troop out of Callable and out of CallForHelp chases.
    flags |= 0x16;
    if (TheBattleMap) TheBattleMap->RemoveObjectAt(cellX, cellY, uintptr_t(this));
    for (Troop* f : KeptValues<Troop>(followers))
        if (f != this) f->MarkRemoved();
}

void Troop::ResetByKind() {
    const int32_t kind = OfficerKind();
    // Kind 13 is left entirely as it was.
    if (kind == 13) return;
    // Kinds 8 and 18 get flags 0x0C and kind 9 gets 0x0A, which Callable rejects. Kind 5 keeps its
    // flags and every other kind clears them.
    if (kind == 8 || kind == 18)
        flags = 0x0C;
    else if (kind == 9)
        flags = 0x0A;
    else if (kind != 5)
        flags = 0;
    worldX = TileToWorldX(cellX);
    worldY = TileToWorldY(cellY);
    const int32_t base = SoldierTypeValue(baseType, SoldierColumn::kFootprint);
    // The first two footprint entries take half the base type's footprint and the last two take
    // all of it.
    footprint[0] = footprint[1] = static_cast<int16_t>(base / 2);
    footprint[2] = footprint[3] = static_cast<int16_t>(base);
    if (officer) {
        officer->Set(L::kAmbush, 0);
        officer->ownerSide = owner;
    }
    if (TheBattleMap) TheBattleMap->AddObjectAt(cellX, cellY, uintptr_t(this));
    const int32_t policy = OfficerValue(L::kPolicy);
    // A policy of 0 falls back to the owner as the commanding side.
    const int32_t commanding = policy != 0 ? policy : owner;
    // Sight is added only when the commanding side is related by 1 to the player and the current
    // soldier type exists.
    if (KingdomRelation(commanding, PlayerKingdom()) == 1 && HasSoldierType(currentType)) UpdateSight();
    for (Troop* f : KeptValues<Troop>(followers))
        if (f != this) f->ResetByKind();
}
