/*
 * Makes person troops, each an OfficerRecord wrapped in a Troop, and places them in a city's units
 * or a sub-castle's second units. Random persons come from five fixed templates picked by
 * RandomPersonTemplate. SpawnScheduledOfficers brings in template officers whose birth year and
 * month match the calendar on days 5 and 15, and CreateSubCastleKeeper installs a sub-castle's
 * keeper. A creation decided on one station is sent to the others: RequestCreatePerson sends the
 * officer's serial, and SpawnScheduled sends the city it picked after calling
 * SpawnPersonFromCommand itself. PersonArrivalText builds the status line shown when a person
 * arrives.
 */
#include "records/Persons.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/GameRules.h"
#include "Program/ProgramRulesEnv.h"
#include "Program/ScreenSettings.h"
#include "engine/LinkList.h"
#include "engine/Random.h"
#include "net/GameRecordChannel.h"
#include "platform/CRand.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopWorld.h"
#include "windows/main/Win01Window.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The two sub-castle spawners in this file check PersonCap and raise PersonCount once for each
// person they try to make.
int32_t PersonCount = 0;
int32_t PersonCap = kDefaultPersonCap;

namespace {
using L = OfficerLayout;

// Kingdom column offsets; each new person copies their values into its order and its retreat
// setting.
constexpr uint32_t kKingdomAlert = 56;   // "武將警戒"
constexpr uint32_t kKingdomPursue = 60;  // "武將追捕"
constexpr uint32_t kKingdomRetreat = 64; // "武將撤退"
constexpr int32_t kKeeperTemplate = 444;
constexpr int32_t kCityPersons = 4;
// Template columns of the officers who come of age.
constexpr uint32_t kBirthYear = L::kBirthYear;
constexpr uint32_t kFirstCity = L::kStageCity;
constexpr uint32_t kFirstRuler = L::kStageRuler;
constexpr uint32_t kBirthMonth = L::kBirthMonth;
constexpr uint32_t kStrengthRest = L::kStrengthRest;
// Day 5 handles templates 1..249, and day 15 handles those from 250 to the end of the table.
constexpr int32_t kFirstLateTemplate = 250;
constexpr size_t kStatusBytes = 63; // a 64-byte buffer with its terminator

int32_t TemplateValue(const uint8_t* tmpl, uint32_t offset) {
    int32_t v;
    // memcpy reads the 4 bytes at any offset without an aligned load.
    std::memcpy(&v, tmpl + offset, 4);
    return v;
}

bool StageLoaded() {
    return TheBattleMap && TheBattleMap->stageSet;
}

GameRecordChannel* Channel() {
    return TheGameController ? TheGameController->recordChannel : nullptr;
}

std::vector<City*> KindZeroCities(Kingdom& k) {
    std::vector<City*> out;
    for (City* c : ListValues<City>(k.cities))
        if (c->Kind() == 0) out.push_back(c);
    return out;
}

// The ordinary person troop: off the map at (0, 0), waiting.
Troop* MakePerson(OfficerRecord* officer, Kingdom* kingdom, int32_t homeCity) {
    auto* t = new Troop(officer->Get(L::kSoldierType), 10, 0, 0, static_cast<int8_t>(kingdom->nationIndex),
                        static_cast<int16_t>(homeCity), 100, officer);
    t->flagWord = 1;
    return t;
}

int32_t CityIdOf(City* city, SubCastle* subCastle) {
    // The city wins when both are given; with no city, the sub-castle must be non-null.
    return city ? city->id : subCastle->cityId;
}

// A kingdom's kind-0 city picked with the local generator, or null.
City* PickKindZeroCity(std::vector<City*>& cities) {
    if (cities.empty()) return nullptr;
    return cities[static_cast<size_t>(platform::rand()) % cities.size()];
}

void SpawnScheduled(int32_t t, int32_t stamp) {
    GameController* c = TheGameController;
    const uint8_t* tmpl = GeneralTemplate(t);
    const int32_t campaign = c->campaignStage;
    // A campaign byte outside 1..6 names no column of the template.
    if (campaign < 1 || campaign > 6) return;
    // A template that names a city for this battle is not spawned here.
    if (TemplateValue(tmpl, kFirstCity + 4 * uint32_t(campaign - 1)) != 0) return;
    const int32_t ruler = TemplateValue(tmpl, kFirstRuler + 4 * uint32_t(campaign - 1));
    // Needs a kind-4 sub-castle in the city. A null city, or one without such a sub-castle,
    // returns false so the caller can try elsewhere.
    auto spawnIn = [&](City* city) {
        SubCastle* sub = city ? city->FindSubCastleOfKind(4) : nullptr;
        if (!sub) return false;
        SpawnPersonFromCommand(sub, stamp, t);
        // The city was picked with the local generator, so the message carries it, with the stamp,
        // kind 4 and the template, to the other stations.
        if (c->networked)
            if (GameRecordChannel* ch = Channel()) ch->SendSpawnPerson(city, uint32_t(stamp), 4, uint32_t(t));
        return true;
    };
    LinkList* kingdoms = StageKingdoms();
    // With a ruler set, the kingdom whose person number matches gets the officer in a random
    // kind-0 city. A kingdom with no such city ends the search; a city without a kind-4 sub-castle
    // lets the next matching kingdom try.
    if (ruler != 0 && kingdoms) {
        for (Kingdom* k : ListValues<Kingdom>(*kingdoms)) {
            if (k->PersonNumber() != ruler) continue;
            std::vector<City*> cities = KindZeroCities(*k);
            if (cities.empty()) break;
            if (spawnIn(PickKindZeroCity(cities))) return;
        }
    }
    // Any kingdom's free city then takes the newcomer.
    spawnIn(reinterpret_cast<City*>(PickRandomFreeEntry(TheProgramRulesEnv())));
}

} // namespace

int32_t CalendarStamp() {
    const ScreenSettings* s = TheScreenSettings;
    // Days counted at 30 a month: year 3, month 2, day 5 gives (36 + 2) * 30 + 5 = 1145; the
    // result is 0 without screen settings.
    return s ? (s->year * 12 + s->month) * 30 + s->day : 0;
}

int32_t RandomPersonTemplate(int32_t randomValue) {
    // Remainder 0..10 picks 405 (11 in 100), 11..25 picks 404 (15), 26..50 picks 403 (25), 51..75
    // picks 402 (25) and 76..99 picks 401 (24). A negative value gives a negative remainder and so
    // 405.
    const int32_t r = randomValue % 100;
    if (r < 11) return 405;
    if (r < 26) return 404;
    if (r < 51) return 403;
    if (r < 76) return 402;
    return 401;
}

Troop* CreatePerson(Kingdom* kingdom, City* city, SubCastle* subCastle, int32_t templateNo, int32_t stamp,
                    uint32_t serial) {
    // Nothing is made without a kingdom, a place, or a template for the number.
    if (!kingdom || (!city && !subCastle) || !GeneralTemplate(templateNo)) return nullptr;
    auto* officer = new OfficerRecord(kingdom->nationIndex, templateNo);
    // A serial of 0 keeps the constructor's new serial; a non-zero one replaces it.
    if (serial != 0) officer->serial = serial;
    // Experience is zeroed before GrowStats(0) rebuilds the stats from the template for the
    // template's level.
    officer->Set(L::kExperience, 0);
    officer->bonusExperience = 0;
    officer->GrowStats(0);
    Troop* t = MakePerson(officer, kingdom, CityIdOf(city, subCastle));
    officer->dateStamp = stamp;
    t->RecomputeEquipment();
    t->order->alert = static_cast<int8_t>(kingdom->Int(kKingdomAlert));
    t->order->pursue = static_cast<uint8_t>(kingdom->Int(kKingdomPursue));
    officer->Set(L::kRetreat, kingdom->Int(kKingdomRetreat));
    t->flags = 6;
    // A city takes precedence, with garrison 1 in its units; otherwise the person gets garrison 2
    // in the sub-castle's second units.
    if (city) {
        t->garrison = 1;
        city->units.Add(reinterpret_cast<uintptr_t>(t));
    } else {
        t->garrison = 2;
        subCastle->secondUnits.Add(reinterpret_cast<uintptr_t>(t));
    }
    return t;
}

void RequestCreatePerson(Kingdom* kingdom, City* city, SubCastle* subCastle, int32_t templateNo) {
    // Only the deciding station creates; when the game is not networked, nothing is sent.
    if (!DecidesHere()) return;
    Troop* t = CreatePerson(kingdom, city, subCastle, templateNo, CalendarStamp());
    if (!t || !GameNetworked()) return;
    // The officer's serial is the person's key on every station: two persons made on one day
    // must not look alike to the clients.
    City* place = city ? city : (TheBattleMap ? TheBattleMap->CityById(subCastle->cityId) : nullptr);
    if (GameRecordChannel* ch = Channel())
        ch->SendCreatePerson(uint32_t(kingdom->nationIndex), place,
                             subCastle ? uint8_t(subCastle->Kind()) : 0, uint32_t(templateNo),
                             t->officer->serial);
}

void SpawnRandomPersons(SubCastle* subCastle, Kingdom* kingdom, int32_t n) {
    if (!StageLoaded() || !subCastle || PersonCount >= PersonCap) return;
    for (int32_t i = 0; i < n; ++i) {
        // Templates come from the local generator and go through RequestCreatePerson, so only the
        // deciding station makes these persons and the others get a message.
        RequestCreatePerson(kingdom, nullptr, subCastle, RandomPersonTemplate(platform::rand()));
        const bool full = PersonCount >= PersonCap;
        ++PersonCount;
        if (full) return;
    }
}

void SpawnSyncedPersons(SubCastle* subCastle, Kingdom* kingdom, int32_t n) {
    if (!StageLoaded() || !subCastle || PersonCount >= PersonCap) return;
    for (int32_t i = 0; i < n; ++i) {
        // Unlike SpawnRandomPersons, this draws from GameRandom and creates directly on this
        // station, with no message.
        CreatePerson(kingdom, nullptr, subCastle, RandomPersonTemplate(GameRandom()), CalendarStamp());
        const bool full = PersonCount >= PersonCap;
        ++PersonCount;
        if (full) return;
    }
}

void SpawnCityPersons(City* city, Kingdom* kingdom) {
    if (!StageLoaded() || !city) return;
    // Four persons, with no cap check and no count.
    for (int32_t i = 0; i < kCityPersons; ++i)
        CreatePerson(kingdom, city, nullptr, RandomPersonTemplate(GameRandom()), CalendarStamp());
}

Troop* CreateSubCastleKeeper(SubCastle* subCastle, Kingdom* kingdom) {
    if (!StageLoaded() || !subCastle || !kingdom || !GeneralTemplate(kKeeperTemplate)) return nullptr;
    auto* officer = new OfficerRecord(kingdom->nationIndex, kKeeperTemplate);
    // A keeper gets no growth pass, no equipment pass and no place in the sub-castle's unit lists;
    // it is held only in keeper.
    Troop* t = MakePerson(officer, kingdom, subCastle->cityId);
    t->garrison = 2;
    // A keeper already there gives way to the new one.
    delete subCastle->keeper;
    subCastle->keeper = t;
    subCastle->occupied = 1;
    return t;
}

void SpawnScheduledOfficers() {
    GameController* c = TheGameController;
    const ScreenSettings* s = TheScreenSettings;
    if (!c || !s || !StageLoaded() || !DecidesHere()) return;
    // Game kinds 0 and 2, and kind 3 in team mode, have no scheduled officers.
    if (c->gameKind == 0 || c->gameKind == 2) return;
    if (c->gameKind == 3 && c->teamMode != 0) return;
    int32_t first, end;
    if (s->day == 5) {
        first = 1;
        end = kFirstLateTemplate;
    } else if (s->day == 15) {
        first = kFirstLateTemplate;
        // The end is bounded by both the template count and the table size.
        end = std::min<int32_t>(GeneralTemplateCount, kGeneralTemplateTableSize);
    } else {
        return;
    }
    const int32_t stamp = CalendarStamp();
    for (int32_t t = first; t < end; ++t) {
        const uint8_t* tmpl = GeneralTemplate(t);
        // Templates with a non-zero strength rest column, or whose birth year and month differ
        // from the current ones, are skipped.
        if (!tmpl || TemplateValue(tmpl, kStrengthRest) != 0) continue;
        if (TemplateValue(tmpl, kBirthYear) != s->year || TemplateValue(tmpl, kBirthMonth) != s->month)
            continue;
        SpawnScheduled(t, stamp);
    }
}

Troop* SpawnPersonFromCommand(SubCastle* subCastle, int32_t stamp, int32_t templateNo) {
    const uint8_t* tmpl = GeneralTemplate(templateNo);
    Kingdom* kingdom = subCastle ? TroopKingdom(subCastle->ownerSide) : nullptr;
    if (!subCastle || !tmpl || !kingdom) return nullptr;
    const GameParameters& p = GameParams();
    auto* officer = new OfficerRecord(kingdom->nationIndex, templateNo);
    // The level comes from innOfficerGrowth at the age index clamped to 0..9, and GrowStats(0)
    // then grows the stats to that level.
    officer->Set(L::kLevel, p.innOfficerGrowth[std::clamp(AgeIndex(), 0, 9)]);
    officer->dateStamp = stamp;
    officer->GrowStats(0);
    Troop* t = MakePerson(officer, kingdom, subCastle->cityId);
    t->flags = 6;
    // Capacity is zeroed so that UpdateRank sets it from the new level; class 5 keeps 0.
    officer->Set(L::kTroopCapacity, 0);
    officer->UpdateRank(0);
    // Experience starts at the threshold of the level, clamped to 1..30, and bonusExperience holds
    // the same value. A later UpdateExperience with empty activity counters therefore gives back
    // this value, and the level stays.
    const int32_t experience = p.unifiedLevelExp[std::clamp(officer->Get(L::kLevel), 1, 30) - 1];
    officer->bonusExperience = experience;
    officer->Set(L::kExperience, experience);
    t->RecomputeEquipment();
    // HP and MP are refilled after the equipment pass.
    officer->Set(L::kHp, officer->Get(L::kMaxHp));
    officer->Set(L::kMp, officer->Get(L::kMaxMp));
    officer->Set(L::kLoyalty, TemplateValue(tmpl, L::kLoyalty));
    t->garrison = 2;
    subCastle->secondUnits.Add(reinterpret_cast<uintptr_t>(t));
    ShowStatusText(PersonArrivalText(*t, *subCastle).c_str());
    return t;
}

std::string PersonArrivalText(const Troop& person, const SubCastle& subCastle) {
    std::string text;
    if (person.officer) text.append(person.officer->Name());
    text.append("\xA5\x58\xB2\x7B\xA6\x62"); // "出現在"
    City* city = TheBattleMap ? TheBattleMap->CityById(subCastle.cityId) : nullptr;
    if (city) {
        const Kingdom* owner = TroopKingdom(city->ownerSide);
        // No ruler name for an owner of nation kind 2; otherwise up to the first 20 bytes of the
        // ruler's template, its name column, are used.
        const uint8_t* ruler =
            owner && owner->NationKind() != 2 ? GeneralTemplate(owner->PersonNumber()) : nullptr;
        if (ruler) {
            text.append(reinterpret_cast<const char*>(ruler),
                        strnlen(reinterpret_cast<const char*>(ruler), 20));
            text.append("\xAA\xBA"); // "的"
        }
        text.append(city->Text(CityLayout::kName, 20));
    }
    // Cut to the buffer on a character boundary: a lead byte never stays without its trail byte.
    size_t keep = 0;
    while (keep < text.size()) {
        // Bytes from 0x81 up lead a two-byte character. Example: with 62 bytes kept and a lead
        // byte next, 64 exceeds 63 and the cut falls at 62. A lead byte that ends the text is
        // dropped as well.
        const size_t step = static_cast<uint8_t>(text[keep]) >= 0x81 ? 2 : 1;
        if (keep + step > kStatusBytes || keep + step > text.size()) break;
        keep += step;
    }
    text.resize(keep);
    return text;
}
