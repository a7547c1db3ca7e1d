/*
 * Prints a network test battle's start and end state to standard output when KARDOL_NET_AUTOPLAY
 * is "1", so the lines of several stations can be compared. NetworkAutoplayStarted clears the
 * shared reported flag and the peak-level map, then prints every city and every general's figures.
 * NetworkAutoplayFrame notes peak levels each frame until a report is printed and, on the host,
 * can pull the stage's end month forward. NetworkAutoplayEnded or NetworkAutoplayClosing then
 * prints the end report once, guarded by reported, and only Ended waits for the link to flush and
 * posts WM_CLOSE.
 */
#include "Program/NetworkAutoplay.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/HeldOfficers.h"
#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "Program/WorldDigest.h"
#include "net/RoomSessionLink.h"
#include "platform/Messages.h"
#include "platform/Time.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {
// Set once an end report has printed, so Ended and Closing together print at most one per battle;
// Started clears it for the next battle.
bool reported = false;
// Each general's highest level seen in the battle, by serial: one who rose and then fell (or rode
// home) still shows his rise at the end.
std::map<uint32_t, int32_t> peakLevels;

// The host's last records (the winner) reach the other stations before this one closes: a close
// at once would leave them watching a battle nobody ends. Bounded, as a room's close is.
void DeliverLastRecords() {
    RoomSessionLink* link = GetRoomSessionLink();
    // At most 600 passes with a 5 ms sleep each, about 3 seconds, stopping as soon as Flush
    // returns true; with no link nothing waits.
    for (int pass = 0; link && pass < 600 && !link->Flush(); ++pass)
        platform::Sleep(5);
}
} // namespace

// Only the exact string "1" arms the hooks; an unset variable or any other value leaves every hook
// doing nothing.
bool NetworkAutoplayArmed() {
    const char* v = std::getenv("KARDOL_NET_AUTOPLAY");
    return v && std::strcmp(v, "1") == 0;
}

namespace {
// Declared ahead because Started prints the figures before the definition further down.
std::string GeneralFigures();
} // namespace

void NetworkAutoplayStarted(GameController& c) {
    if (!NetworkAutoplayArmed() || !c.networked || !TheBattleMap) return;
    reported = false;
    peakLevels.clear();
    // Every entry of the map's sideActive array is set to 1 for the run.
    std::fill(std::begin(TheBattleMap->sideActive), std::end(TheBattleMap->sideActive), uint8_t(1));
    // What each station starts with: every city's owner, generals, units and strength.
    std::string cities;
    // Each non-null city adds " id:owner:generals:units:strength"; for example, city 3 of side 1
    // with 2 generals, 5 units and strength 900 adds " 3:1:2:5:900".
    for (City* city : TheBattleMap->cities)
        if (city)
            cities += ' ' + std::to_string(city->id) + ':' + std::to_string(city->ownerSide) + ':' +
                      std::to_string(city->generals.GetCount()) + ':' +
                      std::to_string(city->units.GetCount()) + ':' + std::to_string(city->totalStrength);
    std::printf("battle start:%s\n", cities.c_str());
    std::printf("start figures:%s\n", GeneralFigures().c_str());
    std::fflush(stdout);
}

namespace {
// Each kingdom's living generals out on the map: "side:count".
std::string FieldGenerals() {
    std::string out;
    // Sides 0 through kSides inclusive; a side with no kingdom or no cities adds nothing, while a
    // side with cities but no counted troop adds "side:0".
    for (int32_t side = 0; TheBattleMap && side <= BattleMap::kSides; ++side) {
        Kingdom* k = TheBattleMap->FindKingdom(side);
        if (!k || k->cities.GetCount() == 0) continue;
        int n = 0;
        for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next()) {
            const Troop* t = reinterpret_cast<Troop*>(v);
            // A troop counts only when its officer has attribute 1, positive HP, and the troop is
            // neither hidden nor in state 13.
            if (t->officer && t->officer->Get(OfficerLayout::kAttribute) == 1 &&
                t->officer->Get(OfficerLayout::kHp) > 0 && !t->hidden && t->state != 13)
                ++n;
        }
        out += ' ' + std::to_string(side) + ':' + std::to_string(n);
    }
    return out;
}

// Every general in the field by his serial: his level and the figures a level-up grows, so that the
// stations can be seen to raise a general alike.
std::string GeneralFigures() {
    using L = OfficerLayout;
    std::vector<std::pair<uint32_t, std::string>> rows;
    for (int32_t side = 0; TheBattleMap && side <= BattleMap::kSides; ++side) {
        Kingdom* k = TheBattleMap->FindKingdom(side);
        if (!k) continue;
        for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next()) {
            const OfficerRecord* o = reinterpret_cast<Troop*>(v)->officer;
            if (!o || o->Get(L::kAttribute) != 1) continue;
            // For example, serial 42 at level 3 starts "42:3", then the eight columns follow, each
            // after a comma.
            std::string row = std::to_string(o->serial) + ':' + std::to_string(o->Get(L::kLevel));
            for (uint32_t column : {L::kStrength, L::kIntelligence, L::kPhysique, L::kCharm, L::kAgility,
                                    L::kLoyalty, L::kMaxHp, L::kMaxMp})
                row += ',' + std::to_string(o->Get(column));
            rows.emplace_back(o->serial, row);
        }
    }
    // The pairs sort by serial first, so the order of kingdoms and field lists does not change the
    // printed line.
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const auto& [serial, row] : rows)
        out += ' ' + row;
    return out;
}

// Officers with attribute 1 are noted both in the field and in the cities, so a general who went
// back to a city keeps his peak; try_emplace starts a new serial at 0, and max keeps the highest
// level.
void NotePeakLevels() {
    auto note = [](const OfficerRecord* o) {
        if (!o || o->Get(OfficerLayout::kAttribute) != 1) return;
        int32_t& peak = peakLevels.try_emplace(o->serial, 0).first->second;
        peak = std::max(peak, int32_t(o->Get(OfficerLayout::kLevel)));
    };
    for (int32_t side = 0; TheBattleMap && side <= BattleMap::kSides; ++side)
        if (Kingdom* k = TheBattleMap->FindKingdom(side))
            for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next())
                note(reinterpret_cast<Troop*>(v)->officer);
    if (TheBattleMap)
        for (City* city : TheBattleMap->cities)
            if (city)
                for (uintptr_t v = city->generals.First(); v != 0; v = city->generals.Next())
                    note(reinterpret_cast<OfficerRecord*>(v));
}

void PrintCities() {
    Zu_StageSet* stage = CurrentStageSet();
    std::string cities, generals, stock;
    if (TheBattleMap)
        for (City* city : TheBattleMap->cities) {
            if (!city) continue;
            cities += ' ' + std::to_string(city->id) + ':' + std::to_string(city->ownerSide);
            stock += ' ' + std::to_string(city->id) + ':' + std::to_string(city->Int(CityLayout::kGold)) +
                     ':' + std::to_string(city->Int(CityLayout::kFood));
            for (uintptr_t v = city->generals.First(); v != 0; v = city->generals.Next())
                generals += ' ' + std::to_string(reinterpret_cast<OfficerRecord*>(v)->serial);
        }
    // With no stage set the result name is taken for 0, and the side and result below print as 0.
    std::printf("stage result: %s\n", AutoplayResultName(stage ? stage->result : 0));
    // Whose result it is: the station's own kingdom, and every kingdom's team and end.
    std::string teams;
    if (stage && stage->kingdoms)
        for (uintptr_t v = stage->kingdoms->First(); v != 0; v = stage->kingdoms->Next()) {
            const Kingdom* k = reinterpret_cast<Kingdom*>(v);
            teams += ' ' + std::to_string(k->nationIndex) + ':' + std::to_string(k->AllianceGroup()) + ':' +
                     std::to_string(k->teamResult);
        }
    std::printf("own side: %d result %d teams:%s\n", stage ? stage->playerSide : 0, stage ? stage->result : 0,
                teams.c_str());
    std::printf("city owners:%s\n", cities.c_str());
    // The day the battle stands at: the stations of one game keep one calendar.
    if (TheScreenSettings)
        std::printf("date: %d-%d-%d\n", TheScreenSettings->year, TheScreenSettings->month,
                    TheScreenSettings->day);
    std::printf("city generals:%s\n", generals.c_str());
    std::printf("city stock:%s\n", stock.c_str());
    std::printf("field generals:%s\n", FieldGenerals().c_str());
    std::printf("general figures:%s\n", GeneralFigures().c_str());
    std::string peaks;
    for (const auto& [serial, level] : peakLevels)
        peaks += ' ' + std::to_string(serial) + ':' + std::to_string(level);
    std::printf("highest levels:%s\n", peaks.c_str());
    // The record's officer units held, as its screen counts them: "side:count" for each kingdom.
    std::string held;
    if (stage && stage->kingdoms) {
        // The kingdom list is built once and handed to each OfficerUnitsHeld call.
        const std::vector<Kingdom*> kingdoms = ListValues<Kingdom>(*stage->kingdoms);
        for (Kingdom* k : kingdoms)
            held += ' ' + std::to_string(k->nationIndex) + ':' +
                    std::to_string(
                        OfficerUnitsHeld(*k, kingdoms, TheGameController ? TheGameController->gameKind : 0));
    }
    std::printf("officers held:%s\n", held.c_str());
    // The digest prints as 16 hex digits and is the last line before the flush.
    std::printf("world digest: %016" PRIx64 "\n", WorldDigest());
    std::fflush(stdout);
}
} // namespace

void NetworkAutoplayFrame(GameController& c) {
    // Read once on the first call; an unset or non-numeric value gives 0, which turns the
    // time-limit step off.
    static const long days = [] {
        const char* v = std::getenv("KARDOL_NET_AUTOPLAY_DAYS");
        return v ? std::strtol(v, nullptr, 10) : 0L;
    }();
    // Every armed networked station notes peaks in mode 1 until its report is out, whatever the
    // days setting.
    if (NetworkAutoplayArmed() && c.networked && c.mode == 1 && !reported) NotePeakLevels();
    // Only the host in mode 1 with a positive day count goes on.
    if (days <= 0 || !NetworkAutoplayArmed() || !c.networked || !c.isHost || c.mode != 1) return;
    Zu_StageSet* stage = CurrentStageSet();
    // With days=30, kEndMonth becomes 0 on the first frame where daysElapsed is 30 or more; the
    // nonzero check keeps it from being written again.
    if (stage && stage->daysElapsed >= days && stage->Column(StageBlockLayout::kEndMonth) != 0)
        stage->SetColumn(StageBlockLayout::kEndMonth, 0);
}

void NetworkAutoplayEnded(GameController& c) {
    // No battle map is needed here, unlike Closing.
    if (!NetworkAutoplayArmed() || !c.networked || reported) return;
    reported = true;
    PrintCities();
    // The records are flushed before the close is posted, so the close cannot cut them off.
    DeliverLastRecords();
    platform::PostMessage(AppWindow.window, platform::WM_CLOSE, 0, 0);
}

void NetworkAutoplayClosing(GameController& c) {
    // Only a station still in mode 1 with a map reports here; it neither flushes nor posts a
    // close, since the station is already closing.
    if (!NetworkAutoplayArmed() || !c.networked || reported || c.mode != 1 || !TheBattleMap) return;
    reported = true;
    PrintCities();
}
