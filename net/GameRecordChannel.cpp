/*
 * Builds, sends and applies game records, the payloads of game command 32. Each record is an id
 * word, a word holding the whole record's size, then fields laid out by a per-id table. The Send
 * methods pack their fields through PackGameRecord and pass the bytes to the current command
 * sender, but only in a networked game. The constructor also routes each city's own reports
 * through the static senders. On receipt, ReceiveGameRecord picks the controller's channel, and
 * ApplyRecord checks the layout and size, finds the city that most records begin with, and
 * dispatches by id to the helpers above, answering Drop or Relay.
 */
#include "net/GameRecordChannel.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/StageSet.h"
#include "net/CommandLookups.h"
#include "net/TroopCommands.h"
#include "net/WireLayout.h"
#include "records/City.h"
#include "records/CityRecordSenders.h"
#include "records/CityWorks.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/Persons.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "stagefiles/SavedRecord.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cstring>

namespace {

using O = CommandOutcome;

// Gives one layout per record id, and every layout begins with the id and size words, so k12 for
// the battle tick is those two plus the city. For an id without a layout, packing returns nothing
// and unpacking fails.
const WireLayout* LayoutOf(uint32_t id) {
    static const WireLayout k12{4, 4, 4};
    static const WireLayout k16{4, 4, 4, 4};
    static const WireLayout k16Byte{4, 4, 4, 1, -3};
    static const WireLayout k20{4, 4, 4, 4, 4};
    static const WireLayout k20Byte{4, 4, 4, 4, 1, -3};
    static const WireLayout k24{4, 4, 4, 4, 4, 4};
    static const WireLayout k201{4, 4, 4, 4, 1, -3};
    static const WireLayout k301{4, 4, 4, 4, 1, -3, 4, 4};
    static const WireLayout k600{4, 4, 2, -2, 4, 1, -3, 4, 4, 4, 4, 4};
    static const WireLayout k700{4, 4, 4, 1, -3, 4};
    static const WireLayout k801{4, 4, 4, 4, 4, 1, -3};
    switch (id) {
    case kRecordDeployUnit:
        return &k201;
    case kRecordCreatePerson:
        return &k301;
    case kRecordRandomGearGrant:
    case kRecordConstruction:
    case kRecordCityDestroy:
    case kRecordSpawnPerson:
        return &k24;
    case kRecordAdmitUnit:
    case kRecordSpawnTroop:
    case kRecordAddSoldier:
    case kRecordCityEntry:
        return &k16;
    case kRecordDeployFollow:
        return &k20;
    case kRecordCityBattleTick:
        return &k12;
    case kRecordDeployWithOrder:
        return &k600;
    case kRecordTroopEntry:
        return &k700;
    case kRecordGateStrength:
        return &k801;
    case kRecordCityStatusOp:
        return &k20Byte;
    case kRecordCityToggle:
    case kRecordWinner:
    case kRecordTeamWinnerId:
        return &k16Byte;
    default:
        return nullptr;
    }
}

// Returns the city's index in the city table, which is how a peer looks the city up. A city
// outside the table has a negative index, so the channel's own senders check InTable before they
// call this.
uint32_t Key(const City* city) {
    return static_cast<uint32_t>(CityIndexOf(city));
}

// A missing troop is sent as unit id 0.
uint32_t UnitOf(const Troop* t) {
    return t ? t->UnitId() : 0;
}

// Building kinds run from 0 to 25; ApplyConstruction drops any kind at or above this and uses the
// kind to index the cost table.
constexpr int32_t kBuildingKinds = 26;

// A construction site is known by its cell.
uint32_t SiteKey(const SavedRecord& site) {
    // Puts y in the high half and x in the low one: x 5, y 3 gives 0x00030005, and
    // ApplyConstruction splits it back the same way.
    return (static_cast<uint32_t>(site.y) & 0xFFFF) << 16 | (static_cast<uint32_t>(site.x) & 0xFFFF);
}

// The city's own records; a city outside the city table names nothing a peer could find.
bool InTable(const City& city) {
    return CityIndexOf(&city) >= 0;
}

// These are the report hooks a city calls; each one sends only for a city found in the table and
// otherwise does nothing.
CityRecordSenders ChannelSenders() {
    CityRecordSenders s;
    using C = GameRecordChannel;
    s.constructionProgress = [](const City& city, const SavedRecord& site) {
        if (InTable(city))
            C::SendConstructionProgress(&city, static_cast<uint32_t>(site.kind), SiteKey(site),
                                        static_cast<uint32_t>(site.work));
    };
    s.spawnTroop = [](const City& city, uint32_t serial) {
        if (InTable(city)) C::SendSpawnTroop(&city, serial);
    };
    s.addSoldier = [](const City& city, uint32_t serial) {
        if (InTable(city)) C::SendAddSoldier(&city, serial);
    };
    s.upgrade = [](const City& city) {
        if (InTable(city)) C::SendCityBattleTick(&city);
    };
    s.statusFlags = [](const City& city, int32_t word, int32_t operation) {
        if (InTable(city))
            C::SendCityStatusOp(&city, static_cast<uint32_t>(word), static_cast<uint8_t>(operation));
    };
    return s;
}

CommandOutcome ApplyConstruction(City* city, const std::vector<uint32_t>& v) {
    // city, site kind, site key, progress
    if (v[1] >= static_cast<uint32_t>(kBuildingKinds)) return O::Drop;
    // Unpacks the cell that SiteKey packed.
    const auto x = static_cast<int32_t>(v[2] & 0xFFFF), y = static_cast<int32_t>(v[2] >> 16);
    SavedRecord* site = city->FindSiteAt(x, y);
    // A site missing here, or of another kind, leaves this station as it is, but the host still
    // relays the record.
    if (!site || site->kind != static_cast<int32_t>(v[1])) return O::Relay;
    // A finished building counts once, whatever copies arrive.
    const int32_t price = GameParams().buildingCost[site->kind];
    if (site->work >= price) return O::Relay;
    // Progress is clamped into 0..price: with a price of 100, a value of 150 sets work to 100, and
    // every later copy then stops at the check above.
    site->work = std::clamp(static_cast<int32_t>(v[3]), 0, price);
    city->ApplyConstructionProgress(site);
    return O::Relay;
}

// True when the unit is among the field units of the kingdom on that side; false without a battle
// map or kingdom.
bool OnFieldOfSide(int32_t side, uint32_t unit) {
    Kingdom* k = TheBattleMap ? TheBattleMap->FindKingdom(side) : nullptr;
    return k && FindUnitInList(k->fieldUnits, unit) != nullptr;
}

// The unit's target as the order kind names it; false when what it names is not here.
bool TakeOrderTarget(Troop* unit, const std::vector<uint32_t>& v) {
    // Order kind is v[0], target v[4], target 2 v[5], cell v[6] and v[7]. The target is checked
    // even when unit is null, so a record naming an unknown target is dropped whether or not the
    // unit is here.
    switch (v[0]) {
    case 1: {
        Troop* target = FindTroopById(v[4]);
        if (!target) return false;
        if (unit) unit->targetTroop = target;
        return true;
    }
    case 2: {
        // Only the low 16 bits of the target word index the city; the whole word is kept as
        // targetWord, and the sub-castle kind may not exceed 16.
        City* targetCity = CityAtIndex(v[4] & 0xFFFF);
        SubCastle* sub =
            targetCity && v[5] <= 16 ? targetCity->FindSubCastleOfKind(static_cast<int32_t>(v[5])) : nullptr;
        if (!sub) return false;
        if (unit) {
            unit->targetCity = targetCity;
            unit->targetObject = sub;
            unit->targetWord = v[4];
        }
        return true;
    }
    case 3: {
        City* targetCity = CityAtIndex(v[4]);
        if (!targetCity) return false;
        if (unit) unit->targetCity = targetCity;
        return true;
    }
    // Order kind 4 carries no target.
    case 4:
        return true;
    default:
        // Every other kind moves the unit to the cell (v[6], v[7]), which must lie on the map.
        if (!UnitCellOnMap(v[6], v[7])) return false;
        if (unit) {
            unit->goalX = static_cast<int16_t>(v[6]);
            unit->goalY = static_cast<int16_t>(v[7]);
        }
        return true;
    }
}

CommandOutcome ApplyDeployWithOrder(City* city, const std::vector<uint32_t>& v) {
    // order kind, city, place kind, unit, target, target 2, x, y
    if (!city) return O::Drop;
    // Place kind v[2] picks a sub-castle, and the unit v[3] is looked up in it.
    SubCastle* sub = PlaceSubCastle(city, v[2]);
    Troop* unit = sub ? FindUnitInSubCastle(sub, v[3]) : nullptr;
    // A city of kind 4 or 5 sends its own units with its kind: they are the city's.
    if (!unit) {
        // Clearing sub makes the city, not the sub-castle, apply the order below.
        sub = nullptr;
        unit = city->FindUnitBySerial(v[3]);
    }
    // A missing target drops the record; a missing unit with a known target only relays it.
    if (!TakeOrderTarget(unit, v)) return O::Drop;
    if (unit && sub)
        sub->ApplyDeployUnitWithOrder(unit, static_cast<int32_t>(v[0]));
    else if (unit)
        city->ApplyDeployUnitWithOrder(unit, static_cast<int32_t>(v[0]));
    return O::Relay;
}

CommandOutcome ApplyTroopEntry(City* city, const std::vector<uint32_t>& v) {
    // city, place kind, troop
    if (v[1] > 10) return O::Drop;
    Troop* troop = FindTroopById(v[2]);
    // Kind 4 or 5 names the sub-castle of that kind, when the city has one; a city of that kind
    // sends its own entries with it too.
    if (SubCastle* sub = PlaceSubCastle(city, v[1])) {
        // A troop already in the sub-castle does not enter again, so repeated copies change
        // nothing.
        if (troop && !FindUnitInSubCastle(sub, v[2])) sub->ApplyTroopEntry(troop);
        return O::Relay;
    }
    // Kind 4 or 5 without such a sub-castle applies to the city only when the city itself is of
    // that kind.
    if ((v[1] == 4 || v[1] == 5) && static_cast<uint32_t>(city->Kind()) != v[1]) return O::Relay;
    // The same duplicate check, made against the city's own units.
    if (troop && !city->FindUnitBySerial(v[2])) city->ApplyTroopEntry(troop);
    return O::Relay;
}

CommandOutcome ApplyCityDestroy(City* city, const std::vector<uint32_t>& v) {
    // city, destroyer side, seed, multiplier. A copy of a destruction that happened already
    // changes nothing.
    if (v[1] >= static_cast<uint32_t>(BattleMap::kSides)) return O::Drop;
    if (city->dead) return O::Relay;
    const auto side = static_cast<int32_t>(v[1]);
    city->ApplyDestroy(v[2], v[3], side);
    // Nothing was left in it on the host, whatever this station's sums say.
    city->emptyFlag = 1;
    // Both fields are set after ApplyDestroy, so they override whatever it left, and the
    // destroyer's side becomes the owner.
    city->ownerSide = side;
    return O::Relay;
}

// The unit the city admits from its kind-4 or kind-5 sub-castle.
CommandOutcome ApplyAdmitUnit(City* city, uint32_t unit) {
    // Kind 4 is searched before kind 5, and only the first sub-castle holding the unit admits it;
    // a unit found in neither changes nothing.
    for (int32_t kind : {4, 5}) {
        SubCastle* sub = city->FindSubCastleOfKind(kind);
        if (Troop* t = FindUnitInSubCastle(sub, unit)) {
            city->ApplyAdmitUnit(t, sub);
            break;
        }
    }
    return O::Relay;
}

// The gate is named by its kingdom and the unit id of its first piece.
// A spawned person is named by the day it came and its template: a record that comes again (an
// echo, a resend after a hand-over) finds it and makes nobody twice.
bool HoldsSpawnedPerson(SubCastle* sub, int32_t stamp, const uint8_t* tmpl) {
    // The person number is read from the template at the officer layout's offset; a match needs
    // both that number and the day stamp.
    int32_t number = 0;
    std::memcpy(&number, tmpl + OfficerLayout::kPersonNumber, sizeof number);
    auto same = [&](const Troop* t) {
        return t && t->officer && t->officer->dateStamp == stamp &&
               t->officer->Get(OfficerLayout::kPersonNumber) == number;
    };
    // The leader and keeper are checked first, then the second-units list and the units list.
    if (same(sub->leader) || same(sub->keeper)) return true;
    for (LinkList* list : {&sub->secondUnits, &sub->units})
        for (const Troop* t : ListValues<Troop>(*list))
            if (same(t)) return true;
    return false;
}

CommandOutcome ApplyGateStrength(const std::vector<uint32_t>& v) {
    // kingdom, unit, value, mode
    if (v[3] > 1) return O::Drop;
    Kingdom* k = KingdomOfSide(v[0]);
    if (!k) return O::Relay;
    // Walks the kingdom's gates to the first one whose first piece has unit id v[1]; only that
    // gate changes.
    for (uintptr_t e = k->gates.First(); e != 0; e = k->gates.Next()) {
        auto* gate = reinterpret_cast<CastleGate*>(e);
        if (!gate->pieces[0] || gate->pieces[0]->UnitId() != v[1]) continue;
        if (v[3] == 0)
            gate->SetStrength(static_cast<int32_t>(v[2]));
        else
            gate->Restore();
        break;
    }
    return O::Relay;
}

} // namespace

GameRecordChannel::GameRecordChannel() {
    // The spare channel in ReceiveGameRecord installs the same senders again when it is first
    // built.
    SetCityRecordSenders(ChannelSenders());
}

std::vector<uint8_t> PackGameRecord(uint32_t id, std::initializer_list<uint32_t> fields) {
    const WireLayout* layout = LayoutOf(id);
    // An id without a layout gives an empty record, which SendGameRecord skips.
    if (!layout) return {};
    // The size word is the layout's whole size and is written ahead of the caller's fields.
    std::vector<uint32_t> values{id, static_cast<uint32_t>(layout->Size())};
    values.insert(values.end(), fields.begin(), fields.end());
    return layout->Write(values);
}

std::optional<std::vector<uint32_t>> UnpackGameRecord(std::span<const uint8_t> record) {
    // A record shorter than the id and size words has no readable id.
    if (record.size() < 8) return std::nullopt;
    const uint32_t id = RecordId(record);
    const WireLayout* layout = LayoutOf(id);
    if (!layout) return std::nullopt;
    auto fields = layout->Read(record);
    // The size word must equal the received length, so a 12-byte battle tick that claims 16 fails
    // here.
    if (!fields || (*fields)[1] != record.size()) return std::nullopt;
    // Removing id and size leaves v[0] as the first field; for the battle tick, v is {city}.
    fields->erase(fields->begin(), fields->begin() + 2);
    return fields;
}

uint32_t RecordId(std::span<const uint8_t> record) {
    // Reads little-endian; the top byte is widened to 32 bits before its shift.
    return record[0] | record[1] << 8 | record[2] << 16 | uint32_t(record[3]) << 24;
}

void SendGameRecord(const std::vector<uint8_t>& record) {
    // Outside a networked game, or for an empty record, nothing is sent.
    if (!GameNetworked() || record.empty()) return;
    if (GameCommandSender send = CurrentGameCommandSender())
        send(kGameRecordCode, record.data(), record.size());
}

void GameRecordChannel::Send(uint32_t id, std::initializer_list<uint32_t> fields) {
    SendGameRecord(PackGameRecord(id, fields));
}

void GameRecordChannel::SendDeployUnit(City* city, uint32_t unit, uint8_t value) {
    Send(kRecordDeployUnit, {Key(city), unit, value});
}
void GameRecordChannel::SendCreatePerson(uint32_t kingdom, City* city, uint8_t placeKind,
                                         uint32_t templateValue, uint32_t person) {
    Send(kRecordCreatePerson, {kingdom, Key(city), placeKind, templateValue, person});
}
void GameRecordChannel::SendRandomGear(City* city, uint32_t a, uint32_t b, uint32_t c) {
    Send(kRecordRandomGearGrant, {Key(city), a, b, c});
}
void GameRecordChannel::SendAdmitUnit(City* city, uint32_t unit) {
    Send(kRecordAdmitUnit, {Key(city), unit});
}
void GameRecordChannel::SendConstructionProgress(const City* city, uint32_t siteKind, uint32_t siteKey,
                                                 uint32_t progress) {
    Send(kRecordConstruction, {Key(city), siteKind, siteKey, progress});
}
void GameRecordChannel::SendCityDestroy(City* city, uint32_t a, uint32_t b, uint32_t c) {
    Send(kRecordCityDestroy, {Key(city), a, b, c});
}
void GameRecordChannel::SendSpawnPerson(City* city, uint32_t person, uint32_t a, uint32_t b) {
    Send(kRecordSpawnPerson, {Key(city), person, a, b});
}
void GameRecordChannel::SendDeployUnitFollow(City* city, uint32_t unit, City* target) {
    Send(kRecordDeployFollow, {Key(city), unit, Key(target)});
}
void GameRecordChannel::SendSpawnTroop(const City* city, uint32_t troop) {
    Send(kRecordSpawnTroop, {Key(city), troop});
}
void GameRecordChannel::SendAddSoldier(const City* city, uint32_t unit) {
    Send(kRecordAddSoldier, {Key(city), unit});
}
void GameRecordChannel::SendCityBattleTick(const City* city) {
    Send(kRecordCityBattleTick, {Key(city)});
}
void GameRecordChannel::SendCityEntry(City* city, Troop* troop) {
    Send(kRecordCityEntry, {Key(city), UnitOf(troop)});
}
void GameRecordChannel::SendDeployUnitWithOrder(uint16_t orderKind, City* city, uint8_t placeKind,
                                                uint32_t unit, uint32_t target, uint32_t target2, uint32_t x,
                                                uint32_t y) {
    // A troop order without its troop names nothing.
    if (orderKind == 1 && target == 0) return;
    Send(kRecordDeployWithOrder, {orderKind, Key(city), placeKind, unit, target, target2, x, y});
}
void GameRecordChannel::SendTroopEntry(City* city, uint8_t placeKind, Troop* troop) {
    Send(kRecordTroopEntry, {Key(city), placeKind, UnitOf(troop)});
}
void GameRecordChannel::SendGateStrength(uint32_t kingdom, uint32_t unit, uint32_t value, uint8_t mode) {
    Send(kRecordGateStrength, {kingdom, unit, value, mode});
}
void GameRecordChannel::SendCityStatusOp(const City* city, uint32_t value, uint8_t operation) {
    Send(kRecordCityStatusOp, {Key(city), value, operation});
}
void GameRecordChannel::SendCityToggleFlag(City* city, uint8_t value) {
    Send(kRecordCityToggle, {Key(city), value});
}
void GameRecordChannel::SendStageWinner(Kingdom* winner) {
    // A null winner is sent as 0, which ApplyRecord accepts as an end with no winning kingdom; the
    // trailing 0 fills the record's last field.
    Send(kRecordWinner, {winner ? static_cast<uint32_t>(winner->nationIndex) : 0u, 0});
}
void GameRecordChannel::SendTeamWinner(uint32_t team) {
    Send(kRecordTeamWinnerId, {team, 0});
}

CommandOutcome GameRecordChannel::ApplyRecord(std::span<const uint8_t> record) {
    // A record this station does not know may mean something to another one: the host passes it on.
    if (record.size() >= 8 && !LayoutOf(RecordId(record))) return O::Relay;
    const auto parsed = UnpackGameRecord(record);
    if (!parsed) return O::Drop;
    const std::vector<uint32_t>& v = *parsed;
    const uint32_t id = RecordId(record);
    // Without a battle map there is no stage set, so the gear and end records change nothing.
    Zu_StageSet* stage = TheBattleMap ? TheBattleMap->stageSet : nullptr;

    // Every record but the stage ends and gate records begins with a city index of this map.
    City* city = nullptr;
    switch (id) {
    case kRecordCreatePerson:
        // These two records carry the city second, after the kingdom or the order kind; a missing
        // city is handled in their own cases below.
        city = CityAtIndex(v[1]);
        break;
    case kRecordDeployWithOrder:
        city = CityAtIndex(v[1]);
        break;
    case kRecordGateStrength:
    case kRecordWinner:
    case kRecordTeamWinnerId:
        break;
    default:
        // Each station decides alone about a city it does not hold.
        city = CityAtIndex(v[0]);
        if (!city) return O::Relay;
    }

    switch (id) {
    case kRecordCreatePerson: {
        // kingdom, city, place kind, template, person
        Kingdom* k = KingdomOfSide(v[0]);
        // A bad template, or a person id of 0 or of 0x7FFFFFFF and above, drops the record; a
        // missing kingdom or city only relays it.
        if (!GeneralTemplate(static_cast<int32_t>(v[3])) || v[4] == 0 || v[4] >= 0x7FFFFFFF) return O::Drop;
        if (!k || !city) return O::Relay;
        SubCastle* sub = PlaceSubCastle(city, v[2]);
        // Place kind 4 or 5 needs its sub-castle to exist here.
        if ((v[2] == 4 || v[2] == 5) && !sub) return O::Relay;
        // The id is noted before the presence check, so it is noted for repeated copies too.
        NoteCarriedUnitId(v[4]);
        // The person's key is its officer's serial, unique even for two persons of one day.
        const bool present =
            sub ? FindUnitInSubCastle(sub, v[4]) != nullptr || FindUnitInList(sub->secondUnits, v[4])
                : CityHoldsGeneral(city, v[4]);
        if (present) return O::Relay;
        // With a sub-castle the city argument is null, and the person gets this station's current
        // calendar stamp.
        CreatePerson(k, sub ? nullptr : city, sub, static_cast<int32_t>(v[3]), CalendarStamp(), v[4]);
        return O::Relay;
    }
    case kRecordRandomGearGrant: {
        // The gear goes to the keeper of the city's kind-4 sub-castle, when there is one.
        SubCastle* sub = city->FindSubCastleOfKind(4);
        if (stage && sub && sub->keeper)
            stage->ApplyRandomGear(sub->keeper, static_cast<int32_t>(v[1]), v[2], v[3]);
        return O::Relay;
    }
    case kRecordCityEntry: {
        Troop* troop = FindTroopById(v[1]);
        // Only a troop from a side other than the city's owner enters.
        if (troop && troop->owner != city->ownerSide && TheBattleMap)
            TheBattleMap->ApplyCityEntry(troop, city);
        return O::Relay;
    }
    case kRecordDeployWithOrder:
        return ApplyDeployWithOrder(city, v);
    case kRecordGateStrength:
        return ApplyGateStrength(v);
    case kRecordCityStatusOp:
        // city, value, operation
        if (v[2] > 6) return O::Drop;
        city->ApplyStatusOperation(static_cast<int32_t>(v[2]), static_cast<int32_t>(v[1]));
        return O::Relay;
    case kRecordConstruction:
        return ApplyConstruction(city, v);
    case kRecordSpawnTroop:
        // city, troop id
        if (v[1] == 0 || v[1] >= 0x7FFFFFFF) return O::Drop;
        // A troop already on the field of the city owner's side is not spawned twice.
        if (OnFieldOfSide(city->ownerSide, v[1])) return O::Relay;
        NoteCarriedUnitId(v[1]);
        city->ApplySpawnTroop(v[1]);
        return O::Relay;
    case kRecordAddSoldier:
        // city, unit id
        if (v[1] == 0 || v[1] >= 0x7FFFFFFF) return O::Drop;
        // A unit the recruit city already holds as a general is not added again.
        if (city->recruitCity && CityHoldsGeneral(city->recruitCity, v[1])) return O::Relay;
        NoteCarriedUnitId(v[1]);
        city->ApplyAddSoldier(v[1]);
        return O::Relay;
    case kRecordCityBattleTick:
        city->ApplyUpgrade();
        return O::Relay;
    case kRecordCityToggle:
        city->ApplyToggleFlag(static_cast<uint8_t>(v[1]));
        return O::Relay;
    case kRecordWinner: {
        Kingdom* winner = KingdomOfSide(v[0]);
        // Winner 0 with no kingdom means no winner; any other unknown side is dropped.
        if (v[0] != 0 && !winner) return O::Drop;
        if (stage) stage->EndWithWinner(winner);
        return O::Relay;
    }
    case kRecordTeamWinnerId:
        if (stage) stage->EndWithTeamWinner(static_cast<int32_t>(v[0]));
        return O::Relay;
    case kRecordDeployFollow: {
        // city, unit, target city
        City* target = CityAtIndex(v[2]);
        // An unknown target city drops the record; an unknown unit only relays it.
        if (!target) return O::Drop;
        if (Troop* unit = city->FindUnitBySerial(v[1])) city->ApplyDeployUnitFollow(unit, target);
        return O::Relay;
    }
    case kRecordDeployUnit:
        // city, unit, raid flag
        if (Troop* unit = city->FindUnitBySerial(v[1]))
            city->ApplyDeployUnit(unit, static_cast<uint8_t>(v[2]));
        return O::Relay;
    case kRecordAdmitUnit:
        return ApplyAdmitUnit(city, v[1]);
    case kRecordCityDestroy:
        return ApplyCityDestroy(city, v);
    case kRecordSpawnPerson: {
        // city, the person's day stamp, two values of which the second is the template
        const uint8_t* tmpl = GeneralTemplate(static_cast<int32_t>(v[3]));
        // v[2] is not used here, and an unknown template drops the record.
        if (!tmpl) return O::Drop;
        SubCastle* sub = city->FindSubCastleOfKind(4);
        // Needs the kind-4 sub-castle, and a person already in it with this day stamp and template
        // number is not made again.
        if (!sub || HoldsSpawnedPerson(sub, static_cast<int32_t>(v[1]), tmpl)) return O::Relay;
        SpawnPersonFromCommand(sub, static_cast<int32_t>(v[1]), static_cast<int32_t>(v[3]));
        return O::Relay;
    }
    case kRecordTroopEntry:
        return ApplyTroopEntry(city, v);
    default:
        return O::Drop;
    }
}

CommandOutcome ReceiveGameRecord(std::span<const uint8_t> record) {
    // Used when there is no controller, or it has no channel, so records still get applied.
    static GameRecordChannel spare;
    GameRecordChannel* channel =
        TheGameController && TheGameController->recordChannel ? TheGameController->recordChannel : &spare;
    return channel->ApplyRecord(record);
}
