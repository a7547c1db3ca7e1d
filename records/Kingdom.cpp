/*
 * Implements one nation of a stage, which owns lists of its cities, field units and castle gates
 * and deletes whatever is left in them when it is destroyed. BindToStage prepares those lists at
 * stage start. TickFieldUnits runs the daily step: it first calls DailyUpdate for the totals, the
 * skill regain and the quota, then, only in single play or on the host, advances each field unit.
 * QuotaFor sets troopQuota whenever AddCity or RemoveCity changes the city count, and DailyUpdate
 * sets it with the daily cap. Save and Load move the 100-byte block followed by each city, and the
 * editor slots create, remove, refresh and resync cities.
 */
#include "records/Kingdom.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/StageSet.h"
#include "engine/ByteReader.h"
#include "net/CityValueCommand.h"
#include "net/TroopValueCommand.h"
#include "records/City.h"
#include "records/OfficerRecord.h"
#include "records/ScenarioData.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "windows/city/CityPanelRelease.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {
using L = KingdomLayout;

// 20 columns over 24 dwords cover 96 bytes, so the final dword of the 100-byte block lies outside
// the schema.
constexpr auto kKingdomSchemaWords = MakeSchemaWords<20>(24, std::array<TextColumn, 1>{{{0, 5}}});
static_assert(SchemaFieldDwords(kKingdomSchemaWords) == 24);
const FieldSchema kKingdomSchema{kKingdomSchemaWords};

const char kNewCity[] = "\xab\xb0\xb9\xeb"; // 城寨
// Officer attribute value whose field troops BindToStage deletes at stage start.
constexpr int32_t kSpecialUnitKind = 13;
// Byte offset into the officer block. TickFieldUnits counts the value there down by one a day and
// stops at zero.
constexpr uint32_t kStartingDays = 188; // the officer block's "初始天條件"

// Every list in this file stores pointers as uintptr_t values, and At turns a value back into its
// pointer. A zero value becomes null.
template <class T>
T* At(uintptr_t v) {
    return reinterpret_cast<T*>(v);
}

// Null whenever no battle map exists, and callers then skip the scenario tables.
ScenarioData* Scenario() {
    return TheBattleMap ? TheBattleMap->scenario : nullptr;
}
} // namespace

// Names in the schema's column order. Entry 9 keeps its slot so that the ten names after it stay
// at their column indices.
const char* const KingdomColumnNames[20] = {
    "\xa7\x67\xa5\x44\xa6\x57",                 // 君主名
    "\xb0\xea\xae\x61\xaf\xc1\xa4\xde",         // 國家索引
    "\xa4\x48\xaa\xab\xbd\x73\xb8\xb9",         // 人物編號
    "\xb0\xea\xae\x61\xc4\xdd\xa9\xca",         // 國家屬性
    "\xa6\x50\xb7\xf9\xb8\x73\xb2\xd5",         // 同盟群組
    "\xa4\xba\xac\x46\xab\xac\xba\x41",         // 內政型態
    "\xa5\x7e\xa5\xe6\xab\xac\xba\x41",         // 外交型態
    "\xa8\xbe\xa6\x75\xbc\xd2\xa6\xa1",         // 防守模式
    "\xbc\xc4\x41\x49\xb5\xa5\xaf\xc5",         // 敵AI等級
    "XXXXX",                                    // XXXXX
    "\xaa\x5a\xb1\x4e\xc4\xb5\xa7\xd9",         // 武將警戒
    "\xaa\x5a\xb1\x4e\xb0\x6c\xae\xb7",         // 武將追捕
    "\xaa\x5a\xb1\x4e\xba\x4d\xb0\x68",         // 武將撤退
    "\xa6\xe6\xb0\xca\xa4\xe8\xb0\x77",         // 行動方針
    "\xbe\xd4\xb3\x4e\xab\xac\xba\x41",         // 戰術型態
    "\xa8\xb5\xc5\xde\xab\xb0\xa6\xc0",         // 巡邏城池
    "\xb4\xb2\xa5\xac\xbe\x6e\xb2\xcf",         // 散布駐紮
    "\xbe\x6e\xa6\x75\xb3\x71\xb9\x44",         // 駐守通道
    "\xb6\x7d\xa9\x6c\xa7\x4c\xa4\x4f",         // 開始兵力
    "\xab\xb0\xab\x4f\xaf\x64\xa4\x68\xa7\x4c", // 城保留士兵
};

// The caption points straight into the block, so it reads the name column at offset 0. nationIndex
// is copied from the block once, here. A block that is written later does not update it.
Kingdom::Kingdom() {
    InitRecord(kKingdomSchema, KingdomColumnNames, L::kSize);
    childList = &cities;
    caption = reinterpret_cast<const char*>(block);
    recordKind = 2;
    nationIndex = Int(L::kNation);
}

Kingdom::~Kingdom() {
    // Takes First() again on each pass because the head is removed before its object is deleted.
    // mapGenerals is not owned, so it is only emptied.
    for (uintptr_t v = cities.First(); v != 0; v = cities.First()) {
        cities.RemoveCurrent();
        delete At<City>(v);
    }
    for (uintptr_t v = fieldUnits.First(); v != 0; v = fieldUnits.First()) {
        fieldUnits.RemoveCurrent();
        delete At<Troop>(v);
    }
    for (uintptr_t v = gates.First(); v != 0; v = gates.First()) {
        gates.RemoveCurrent();
        delete At<CastleGate>(v);
    }
    mapGenerals.RemoveAll();
}

// Example: with a start of 10 and 3 cities, not daily, the factor is 1 + 0.3 × 2 = 1.6, giving 16
// and returning 17. With n ≤ 0 the result is start + 1.
int32_t Kingdom::QuotaFor(int32_t n, bool daily) const {
    const int32_t start = Int(L::kStartingStrength);
    int32_t quota = start;
    if (n > 0) {
        // Daily quotas count at most three cities, so 5 cities daily give the same factor as 3.
        const int32_t factorCities = daily ? std::min(n, 3) : n;
        // "開始兵力" comes from the stage file: the scaled value saturates instead of overflowing.
        const double scaled = start * (1.0 + 0.3 * (factorCities - 1));
        // The upper clamp stops at INT32_MAX − 1, so the +1 below cannot overflow a scaled value.
        quota = static_cast<int32_t>(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX - 1)));
    }
    // Example: a start of 20 with 3 cities scales to 32, is capped to 24, and the function returns
    // 25.
    if (daily) quota = std::min(quota, 24);
    // Only an unscaled start already at INT32_MAX reaches this check. It stays there instead of
    // wrapping.
    return quota == INT32_MAX ? quota : quota + 1;
}

// There is no duplicate check: each call counts, and the list takes ownership of the city.
void Kingdom::AddCity(City* city) {
    ++cityCount;
    cities.Add(reinterpret_cast<uintptr_t>(city));
    troopQuota = QuotaFor(cityCount, false);
}

void Kingdom::RemoveCity(City* city) {
    // A city that is not ours leaves the count as it is.
    if (!cities.RemoveValue(reinterpret_cast<uintptr_t>(city))) return;
    --cityCount;
    troopQuota = QuotaFor(cityCount, false);
    // Whoever took it, or if nobody did, the panels that showed it as this kingdom's let go.
    ReleaseCityPanels(city);
    // What a player here sent for it meanwhile the host refuses: his next value starts afresh.
    ForgetCityValuesInFlight(city);
}

// Ownership passes to the kingdom. The destructor deletes any troop still listed.
void Kingdom::AddFieldUnit(Troop* troop) {
    fieldUnits.Add(reinterpret_cast<uintptr_t>(troop));
}

// Goodwill counts as 0 without a stage, without a player kingdom, or with nationIndex outside
// 0..kMaxNations. The diplomacy type is clamped to 0..4 for the table lookup, so -1 uses entry 0
// and 7 uses entry 4. Example: type 2 with goodwill 80 accepts kind 1 (threshold 80) and kind 2
// (threshold 70). Kind 4 always refuses, and any kind other than 1, 2 and 4 accepts.
int Kingdom::AcceptsProposal(int kind) const {
    const Zu_StageSet* stage = CurrentStageSet();
    const Kingdom* player = stage ? stage->playerKingdom : nullptr;
    const bool inRange = nationIndex >= 0 && nationIndex <= kMaxNations;
    const int32_t g = player && inRange ? player->goodwill[nationIndex] : 0;
    const int32_t t = std::clamp(DiplomacyType(), 0, 4);
    const uint8_t* options = TheGameController ? TheGameController->optionBytes : nullptr;
    switch (kind) {
    case 1: {
        static constexpr int32_t kThresholds[5] = {60, 70, 80, 90, 101};
        // An unclamped type of exactly 4 refuses kind 1 before the option byte can lower the
        // threshold to 90.
        if (DiplomacyType() == 4) return 0;
        const int32_t threshold = options && options[1] == 'c' ? 90 : kThresholds[t];
        return g >= threshold ? 1 : 0;
    }
    case 2: {
        static constexpr int32_t kThresholds[5] = {50, 60, 70, 80, 101};
        const int32_t threshold = options && options[0] == 'c' ? 80 : kThresholds[t];
        return g >= threshold ? 1 : 0;
    }
    case 4:
        return 0;
    default:
        return 1;
    }
}

void Kingdom::BindToStage() {
    // Special units are gathered first and removed afterwards, so the fieldUnits iteration never
    // runs over entries that are being deleted.
    std::vector<Troop*> special;
    for (uintptr_t v = fieldUnits.First(); v != 0; v = fieldUnits.Next()) {
        Troop* t = At<Troop>(v);
        if (t->officer && t->officer->Get(OfficerLayout::kAttribute) == kSpecialUnitKind)
            special.push_back(t);
    }
    for (Troop* t : special) {
        fieldUnits.RemoveValue(reinterpret_cast<uintptr_t>(t));
        if (TheBattleMap) TheBattleMap->RemoveObjectAt(t->cellX, t->cellY, reinterpret_cast<uintptr_t>(t));
        delete t;
    }

    goldTotal = 0;
    // Every city's capital becomes the first listed city, itself included. With no cities, At(0)
    // gives null and the loop never runs.
    City* first = At<City>(cities.First());
    for (uintptr_t v = cities.First(); v != 0; v = cities.Next()) {
        City* city = At<City>(v);
        std::fill(std::begin(city->garrison), std::end(city->garrison), nullptr);
        city->gates.RemoveAll();
        city->StartStage();
        goldTotal += city->Int(CityLayout::kGold);
        city->capital = first;
    }

    // Without a cell grid every gate counts as on the map and no gate is passed to SetOpen.
    const bool haveGrid = TheBattleMap && TheBattleMap->HasCells();
    // The gates are copied out first because the loop below removes and deletes entries of gates.
    std::vector<CastleGate*> list;
    for (uintptr_t v = gates.First(); v != 0; v = gates.Next())
        list.push_back(At<CastleGate>(v));
    for (CastleGate* gate : list) {
        const bool onMap =
            !haveGrid || (gate->cellX >= 0 && gate->cellY >= 0 && gate->cellX < TheBattleMap->width &&
                          gate->cellY < TheBattleMap->rows);
        City* home = onMap ? GateCity(*gate) : nullptr;
        if (!home) {
            // A gate with no home city is passed to SetOpen(3) only when it lies on a real grid,
            // and is then dropped from the list and deleted.
            if (onMap && haveGrid) gate->SetOpen(3);
            gates.RemoveValue(reinterpret_cast<uintptr_t>(gate));
            delete gate;
            continue;
        }
        // A scale of 0 is written back as 1. The clamp turns scales 1..4 into rows 0..3, so a
        // scale of 6 uses row 3.
        if (home->Scale() == 0) home->SetInt(CityLayout::kScale, 1);
        const int32_t row = std::clamp(home->Scale(), 1, 4) - 1;
        const int32_t strength = GameParams().siteRows[row][1];
        // Example: three non-null pieces with a row strength of 500 give a strengthTotal of 1500.
        // Null pieces add nothing.
        gate->strengthTotal = 0;
        for (Troop* piece : gate->pieces) {
            if (!piece) continue;
            if (piece->officer) {
                piece->officer->Set(OfficerLayout::kHp, strength);
                piece->officer->Set(OfficerLayout::kMaxHp, strength);
            }
            piece->homeCity = home->id;
            gate->strengthTotal += strength;
        }
        home->gates.Add(reinterpret_cast<uintptr_t>(gate));
        // Off its cells until the first frame's update closes it or opens it: that change puts the
        // pieces on their cells and stamps the gate's picture, which a gate still in the state it
        // was built in would never do.
        if (haveGrid) gate->SetOpen(3);
    }
}

// In both lookups the first city in list order at the matching cell wins.
City* Kingdom::GateCity(const CastleGate& gate) {
    // Every builder puts a gate's centre in its gateway, off the city's own cell, and gives the gate
    // the city's cell; a gate standing on its city's cell still finds it.
    auto on = [&](int32_t x, int32_t y) -> City* {
        for (City* c : ListValues<City>(cities))
            if (c->Int(CityLayout::kX) == x && c->Int(CityLayout::kY) == y) return c;
        return nullptr;
    };
    if (City* c = on(gate.cityX, gate.cityY)) return c;
    return on(gate.cellX, gate.cellY);
}

void Kingdom::TickFieldUnits() {
    DailyUpdate();
    // DailyUpdate has already run on every machine. A networked client stops here, so only the
    // host or single play ages officers and routes.
    if (TheGameController && TheGameController->networked && !TheGameController->isHost) return;
    for (uintptr_t v = fieldUnits.First(); v != 0; v = fieldUnits.Next()) {
        Troop* t = At<Troop>(v);
        if (t->officer) {
            const int32_t days = t->officer->Get(kStartingDays);
            if (days > 0) t->officer->Set(kStartingDays, days - 1);
        }
        // A route's stay at a point counts in days; the negative markers wait for the order step.
        if (t->routeWait >= 0 && t->routeWait < INT16_MAX) ++t->routeWait;
        t->TickStatus();
    }
}

void Kingdom::DailyUpdate() {
    // The counters are rebuilt from the lists each day, so cityCount here replaces whatever
    // AddCity, RemoveCity and Load left in it.
    cityStrengthTotal = cityTroopTotal = cityCount = fieldGeneralCount = 0;
    // PickTargetCity runs before the cities are re-summed, so it sees the previous day's city
    // totals.
    PickTargetCity();
    // A city whose first areaBounds entry is -1 adds nothing to cityTroopTotal and gets no
    // sorties.
    auto boundsSet = [](const City* c) { return c->areaBounds[0] != -1; };
    for (uintptr_t v = cities.First(); v != 0; v = cities.Next()) {
        City* city = At<City>(v);
        // Units leave and come back all day: the quota and sorties work from today's numbers.
        city->SumTroops();
        ++cityCount;
        city->attackedToday = 0;
        if (boundsSet(city)) cityTroopTotal += city->unitCount;
    }
    const bool authority = !TheGameController || !TheGameController->networked || TheGameController->isHost;
    // A networked client keeps only the totals above. Regain, the quota and sorties are the host's
    // to decide.
    if (!authority) return;
    const int32_t gameKind = TheGameController ? TheGameController->gameKind : 0;
    // gameKind 0 reads entry 0 and any other kind reads entry 1.
    const int32_t regainDays = GameParams().skillRegainDays[gameKind == 0 ? 0 : 1];
    for (uintptr_t v = fieldUnits.First(); v != 0; v = fieldUnits.Next()) {
        Troop* t = At<Troop>(v);
        OfficerRecord* o = t->officer;
        if (!o || o->Get(OfficerLayout::kAttribute) != 1) continue;
        ++fieldGeneralCount;
        // A general in the field slowly regains its skill power.
        if (o->Get(OfficerLayout::kMp) >= o->Get(OfficerLayout::kMaxMp)) continue;
        // With regainDays at 3, the command is sent on the fourth counted day and the counter
        // restarts. A general at full skill power leaves the counter where it is.
        if (++o->workCounters[1] > regainDays) {
            NetCmdAddTroopValue(t, 1, 2);
            o->workCounters[1] = 0;
        }
    }
    const bool active = TheBattleMap && nationIndex >= 0 && nationIndex < BattleMap::kSides &&
                        TheBattleMap->sideActive[nationIndex] != 0;
    // The quota runs only when gameKind is non-zero, the side is active on the battle map and
    // NationKind is below 2.
    if (gameKind == 0 || !active || NationKind() >= 2) return;
    for (uintptr_t v = cities.First(); v != 0; v = cities.Next()) {
        City* city = At<City>(v);
        // settings[4] becomes 1 in every city and is taken off the troop total of bounded cities.
        // Three bounded cities of 5 units give 15 − 3 = 12.
        city->settings[4] = 1;
        city->settings[0] = 0;
        if (boundsSet(city)) cityTroopTotal -= city->settings[4];
        cityStrengthTotal += city->totalStrength;
    }
    troopQuota = QuotaFor(cityCount, true);
    // Example: a start of 10 over 3 cities gives a daily quota of 17, which is at least 12, so no
    // sorties go out. A start of 5 gives 9, which is below 12, so each bounded city sends out 5 −
    // 1 = 4.
    if (troopQuota >= cityTroopTotal) return;
    for (uintptr_t v = cities.First(); v != 0; v = cities.Next()) {
        City* city = At<City>(v);
        // With 30 or more field generals, every city's sortieCount is cleared instead.
        if (fieldGeneralCount < 30) {
            city->sortieCount = boundsSet(city) ? std::max(0, city->unitCount - city->settings[4]) : 0;
            city->statusTimer = 1;
        } else {
            city->sortieCount = 0;
        }
    }
}

int Kingdom::Save(ByteWriter& out) const {
    out.u32(L::kSize);
    out.u32(static_cast<uint32_t>(cities.GetCount()));
    out.bytes(block, L::kSize);
    // The cast is needed because walking the list with First/Next moves its cursor, which a const
    // list does not allow. Save always returns 1.
    auto& list = const_cast<LinkList&>(cities);
    for (uintptr_t v = list.First(); v != 0; v = list.Next())
        At<City>(v)->Save(out);
    return 1;
}

int Kingdom::Load(ByteReader& in) {
    const uint32_t length = in.u32();
    const uint32_t count = in.u32();
    // A length above kMaxRecordBytes, or longer than the bytes that remain, is refused before
    // anything is touched.
    if (!in.ok() || length > kMaxRecordBytes || !in.has(length)) return 0;
    const int32_t owner = (TheBattleMap ? TheBattleMap->sideCount : 0) + 1;
    const int32_t firstIndex = TheBattleMap ? TheBattleMap->cityCount : 0;
    // Example: with 250 cities already on the map, a count of 7 exceeds the 6 free entries of
    // kMaxCities and is refused.
    if (owner > kMaxNations || count > static_cast<uint32_t>(kMaxCities - firstIndex)) return 0;
    uint8_t loaded[L::kSize] = {};
    // A longer block has its tail skipped. A shorter one leaves the rest of loaded zeroed, so a
    // 96-byte block has a zero final dword.
    const uint32_t keep = std::min<uint32_t>(length, L::kSize);
    in.bytes(loaded, keep);
    in.skip(length - keep);
    ByteReader nation(loaded + L::kNation, 4);
    const int32_t edited = nation.i32();
    // The stored nation must lie in 0..kMaxNations, the range the goodwill and relations tables
    // index.
    if (edited < 0 || edited > kMaxNations) return 0;

    // Every city is read before any table hears of one, so a bad section leaves no trace.
    std::vector<std::unique_ptr<City>> read;
    for (uint32_t i = 0; i < count; ++i) {
        auto city = std::make_unique<City>(100, 0);
        // Returning here frees every city read so far through its unique_ptr.
        if (!city->Load(in)) return 0;
        read.push_back(std::move(city));
    }
    std::memcpy(block, loaded, L::kSize);
    for (auto& owned : read) {
        City* city = owned.release();
        city->ownerSide = owner;
        if (TheBattleMap) {
            // Each city's id is one more than its slot in the battle map's city table.
            city->id = TheBattleMap->cityCount + 1;
            TheBattleMap->cities[TheBattleMap->cityCount++] = city;
        }
        cities.Add(reinterpret_cast<uintptr_t>(city));
        ++cityCount;
        if (ScenarioData* s = Scenario()) s->stageCities.Add(reinterpret_cast<uintptr_t>(city));
    }
    return 1;
}

// The block is zeroed before the default name is written. Unlike AddCity, this leaves cityCount
// and troopQuota unchanged.
RootObject* Kingdom::NewChild(int) {
    auto* city = new City(100, 0);
    city->ClearBlock();
    city->SetText(CityLayout::kName, 20, kNewCity);
    cities.Add(reinterpret_cast<uintptr_t>(city));
    if (ScenarioData* s = Scenario()) s->stageCities.Add(reinterpret_cast<uintptr_t>(city));
    return city;
}

void Kingdom::RemoveChild(int, RootObject* child) {
    // A null child, or one this kingdom does not list, is ignored and not deleted.
    if (!child || !cities.RemoveValue(reinterpret_cast<uintptr_t>(child))) return;
    // The city's destructor takes it off the battle map's and the scenario's tables.
    delete static_cast<City*>(child);
}

// Each city takes the block of the first record whose caption equals its own and whose block holds
// at least CityLayout::kSize bytes.
void Kingdom::SyncChildren(LinkList& list) {
    LinkList* records = &list;
    std::vector<City*> unmatched;
    for (uintptr_t v = cities.First(); v != 0; v = cities.Next()) {
        City* city = At<City>(v);
        const std::string_view name = city->Caption();
        bool found = false;
        for (uintptr_t r = records->First(); r != 0 && !found; r = records->Next()) {
            auto* record = At<DataSet>(r);
            if (record->Caption() != name || record->BlockBytes() < CityLayout::kSize) continue;
            std::memcpy(city->block, record->block, CityLayout::kSize);
            found = true;
        }
        if (!found) unmatched.push_back(city);
    }
    // Removal waits until the walk over cities has ended, because RemoveChild edits that list.
    for (City* city : unmatched)
        RemoveChild(0, city);
}

// The city's block is overwritten by the first other scenario template with the same index, and
// its governor is kept. The result is 0 without a scenario or a matching template.
int Kingdom::RefreshChild(int, RootObject* child) {
    auto* city = static_cast<City*>(child);
    ScenarioData* s = Scenario();
    if (!city || !s) return 0;
    const int32_t index = city->Int(CityLayout::kIndex);
    for (uintptr_t v = s->cityTemplates.First(); v != 0; v = s->cityTemplates.Next()) {
        City* t = At<City>(v);
        if (t == city || t->Int(CityLayout::kIndex) != index) continue;
        const int32_t governor = city->Int(CityLayout::kGovernor);
        std::memcpy(city->block, t->block, CityLayout::kSize);
        city->SetInt(CityLayout::kGovernor, governor);
        return 1;
    }
    return 0;
}

// The new city is added to no list, so it belongs to the caller.
RootObject* Kingdom::CreateChild(int) {
    return new City(100, 0);
}
