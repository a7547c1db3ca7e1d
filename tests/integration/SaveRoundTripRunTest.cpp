// A game saved in the middle of a demo battle and loaded by a fresh run of the game: the world
// comes back whole and plays on to the stage's end.
#include "engine/LinkList.h"
#include "events/EventFile.h"
#include "events/EventRecord.h"
#include "records/Kingdom.h"
#include "stagefiles/MainStageLayout.h"
#include "support/DemoCopy.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Game = std::string(KARDOL_BINARY_DIR) + "/Kardol";

std::string ReadAll(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A troop saved while falling falls again from its first frame when loaded, as a corpse: the
// picture, frame and action bytes of its unit record are left out of the comparison. Every other
// byte of that record, and every byte of the others, must match.
void LeaveOutFallingTroops(std::string& first, const std::string& second) {
    constexpr size_t kRecord = 372, kState = 108, kFrames = 132, kFrameBytes = 10, kAction = 176,
                     kTypes = 256;
    auto byte = [](const std::string& s, size_t at) { return uint8_t(s[at]); };
    for (size_t d = 0; d < first.size() && d < second.size(); ++d) {
        if (first[d] == second[d]) continue;
        for (size_t b = d >= kRecord ? d - kRecord + 1 : 0; b <= d; ++b) {
            if (b + kRecord > first.size() || b + kRecord > second.size()) break;
            if (byte(first, b + kState) != 13 || byte(second, b + kState) != 13) continue;
            const uint32_t corpse =
                uint32_t(byte(second, b + kTypes + 4)) | uint32_t(byte(second, b + kTypes + 5)) << 8 |
                uint32_t(byte(second, b + kTypes + 6)) << 16 | uint32_t(byte(second, b + kTypes + 7)) << 24;
            if (corpse < 115 || corpse > 118) continue;
            const size_t at = d - b;
            if ((at >= kFrames && at < kFrames + kFrameBytes) || at == kAction ||
                (at >= kTypes && at < kTypes + 8)) {
                first[d] = second[d];
                break;
            }
        }
    }
}

// A loaded troop starts with no skill of its own under way. A caster whose skill was spent holds
// -2 there, which reads back as -1: both are "no skill" to every rule that looks at it. That word
// of the unit record is left out when it is -2 in the first file and -1 in the second.
void LeaveOutSpentSkills(std::string& first, const std::string& second) {
    constexpr size_t kSkill = 148;
    const std::string spent("\xfe\xff\xff\xff", 4), none("\xff\xff\xff\xff", 4);
    for (size_t d = kSkill; d + 4 <= first.size() && d + 4 <= second.size(); ++d)
        if (first.compare(d, 4, spent) == 0 && second.compare(d, 4, none) == 0) first.replace(d, 4, none);
}

// A dead troop lies in the dying list, not on its cell, so a loaded troop that aimed at one finds
// no troop there and keeps none: the frame after the save would have let go of it all the same.
// Such a reference, zero in the second file, is left out when its cell in the first file is the
// cell of a troop saved dead.
void LeaveOutReferencesToDeadTroops(std::string& first, const std::string& second) {
    constexpr size_t kRecord = 372, kCell = 2, kState = 108, kDead = 13;
    constexpr size_t kCells[2] = {28, 32}, kSerials[2] = {340, 344};
    auto u16 = [](const std::string& s, size_t at) {
        return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
    };
    auto zero = [](const std::string& s, size_t at, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (s[at + i] != '\0') return false;
        return true;
    };
    auto deadTroopAt = [&](uint16_t x, uint16_t y) {
        for (size_t c = 0; c + kRecord <= first.size(); ++c)
            if (uint8_t(first[c + kState]) == kDead && u16(first, c + kCell) == x &&
                u16(first, c + kCell + 2) == y)
                return true;
        return false;
    };
    for (size_t d = 0; d < first.size() && d < second.size(); ++d) {
        if (first[d] == second[d]) continue;
        for (int ref = 0; ref < 2; ++ref) {
            const size_t offsets[2] = {kCells[ref], kSerials[ref]};
            for (size_t off : offsets) {
                for (size_t k = 0; k < 4; ++k) {
                    if (d < off + k) continue;
                    const size_t b = d - off - k;
                    if (b + kRecord > first.size() || b + kRecord > second.size()) continue;
                    if (!zero(second, b + kCells[ref], 4) || !zero(second, b + kSerials[ref], 4)) continue;
                    if (!deadTroopAt(u16(first, b + kCells[ref]), u16(first, b + kCells[ref] + 2))) continue;
                    first.replace(b + kCells[ref], 4, 4, '\0');
                    first.replace(b + kSerials[ref], 4, 4, '\0');
                }
            }
        }
    }
}

// A load gives every city of the stage's kingdoms its kingdom's five garrison settings anew, where
// the kingdom's day and the city's status timer had changed its copy in play: those five bytes of a
// city's state are left out where the second file holds its kingdom's settings and the first only
// what play puts there. Each kingdom record is followed by its cities; a file whose records do not
// line up so leaves nothing out.
void LeaveOutMusters(std::string& first, const std::string& second) {
    using M = MainStageLayout;
    constexpr size_t kKingdomCount = 4 + 4 + M::kStageBlock + 4 + M::kGameBlock;
    constexpr size_t kKingdomState = 4 + M::kKingdomBlock + 4,
                     kKingdomRecord = kKingdomState + M::kKingdomState + 4;
    constexpr size_t kCityState = 4 + M::kCityBlock + 4, kCityRecord = kCityState + M::kCityState;
    if (first.size() != second.size()) return;
    auto word = [](const std::string& s, size_t at) {
        uint32_t u = 0;
        for (size_t i = 0; i < 4 && at + i < s.size(); ++i)
            u |= uint32_t(uint8_t(s[at + i])) << (8 * i);
        return u;
    };
    auto both = [&](size_t at, uint32_t length, size_t then, uint32_t stateLength) {
        return word(first, at) == length && word(second, at) == length &&
               word(first, at + then) == stateLength && word(second, at + then) == stateLength;
    };
    // Every kingdom and city record of the file, in file order.
    struct Record {
        size_t at;
        bool kingdom;
    };
    std::vector<Record> records;
    for (size_t at = kKingdomCount + 4; at + kKingdomRecord <= second.size(); ++at)
        if (both(at, M::kKingdomBlock, 4 + M::kKingdomBlock, M::kKingdomState))
            records.push_back({at, true});
        else if (at + kCityRecord <= second.size() &&
                 both(at, M::kCityBlock, 4 + M::kCityBlock, M::kCityState))
            records.push_back({at, false});
    // The stage's own kingdoms: their cities, not those of the map's extra kingdoms, take the settings.
    const uint32_t kingdoms = word(second, kKingdomCount);
    size_t next = 0;
    std::vector<std::pair<size_t, size_t>> cities; // city record, its kingdom's record
    for (uint32_t k = 0; k < kingdoms; ++k) {
        if (next >= records.size() || !records[next].kingdom ||
            (k == 0 && records[next].at != kKingdomCount + 4))
            return;
        const size_t kingdom = records[next++].at;
        const uint32_t count = word(second, kingdom + kKingdomState + 4 * KingdomStateWords::kCities);
        if (word(second, kingdom + kKingdomRecord - 4) != count) return;
        for (uint32_t c = 0; c < count; ++c, ++next) {
            if (next >= records.size() || records[next].kingdom ||
                (c == 0 && records[next].at != kingdom + kKingdomRecord))
                return;
            cities.emplace_back(records[next].at, kingdom);
        }
    }
    if (next < records.size() && !records[next].kingdom) return;
    // What play puts in each: the kingdom's day no patrol and one kept back, the status timer a
    // starting strength of 1; the spread and guard settings only ever come from the kingdom.
    constexpr int kInPlay[5] = {0, -1, -1, 1, 1};
    for (const auto& [city, kingdom] : cities) {
        const size_t muster = city + kCityState + CityStateOffsets::kMuster;
        bool explained = true;
        for (size_t i = 0; i < 5; ++i) {
            const char loaded = second[kingdom + 4 + KingdomLayout::kPatrol + 4 * i];
            explained = explained && second[muster + i] == loaded &&
                        (first[muster + i] == loaded || uint8_t(first[muster + i]) == kInPlay[i]);
        }
        if (explained) first.replace(muster, 5, second, muster, 5);
    }
}

// Where parts of the main file's city records lie, as both files lay them out: each stationed
// unit's record. A city record is
// found by its two block lengths and walked from its state block through its officers, sub-castles,
// sites, value links and items to its units; where the files part, its walk ends.
struct CityParts {
    std::vector<size_t> stationedUnits;
};

CityParts WalkCities(const std::string& first, const std::string& second) {
    using M = MainStageLayout;
    using S = CityStateOffsets;
    constexpr uint32_t kSubCastleBlock = 56;
    constexpr size_t kPathCount = 332, kSearchCount = 336, kPathNode = 16, kSearchNode = 12;
    CityParts parts;
    if (first.size() != second.size()) return parts;
    auto word = [](const std::string& s, size_t at) {
        uint32_t u = 0;
        for (size_t i = 0; i < 4; ++i)
            u |= uint32_t(uint8_t(s[at + i])) << (8 * i);
        return u;
    };
    // The word at `at` of both files; false when it runs past them or they differ.
    auto same = [&](size_t at, uint32_t& value) {
        if (at + 4 > second.size()) return false;
        value = word(second, at);
        return word(first, at) == value;
    };
    // Steps over n pieces of a length word and that many bytes.
    auto skipSized = [&](size_t& p, uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
            uint32_t length = 0;
            if (!same(p, length)) return false;
            p += 4 + size_t(length);
        }
        return true;
    };
    for (size_t at = 0; at + 8 + M::kCityBlock + M::kCityState <= second.size(); ++at) {
        uint32_t length = 0, stateLength = 0;
        if (!same(at, length) || length != M::kCityBlock || !same(at + 4 + M::kCityBlock, stateLength) ||
            stateLength != M::kCityState)
            continue;
        const size_t state = at + 8 + M::kCityBlock;
        uint32_t subs = 0, sites = 0, links = 0, items = 0, units = 0, officers = 0;
        size_t p = state + M::kCityState;
        if (!same(state + S::kSubCastles, subs) || !same(state + S::kSites, sites) ||
            !same(state + S::kValueLinks, links) || !same(state + S::kItems, items) ||
            !same(state + S::kUnits, units) || !same(p, officers) ||
            !skipSized(p += 4, 2 * uint64_t(officers)))
            continue;
        bool whole = true;
        for (uint32_t i = 0; whole && i < subs; ++i) {
            uint32_t n = 0, generals = 0;
            whole = same(p, n) && n == kSubCastleBlock && same(p + 4, generals);
            p += 8 + size_t(n);
            whole = whole && skipSized(p, generals);
        }
        if (!whole || !skipSized(p, sites)) continue;
        for (uint32_t count : {links, items}) {
            uint32_t size = 0;
            if (int32_t(count) <= 0) continue;
            if (!(whole = same(p, size))) break;
            p += 4 + size_t(size) * count;
        }
        uint32_t unitSize = 0, orderSize = 0;
        if (!whole || int32_t(units) <= 0 || !same(p, unitSize) || !same(p + 4, orderSize)) continue;
        p += 8;
        for (uint32_t u = 0; u < units; ++u) {
            uint32_t paths = 0, searches = 0;
            if (!same(p + kPathCount, paths) || !same(p + kSearchCount, searches)) break;
            parts.stationedUnits.push_back(p);
            p += size_t(unitSize) + orderSize + kPathNode * paths + kSearchNode * searches;
            if (!skipSized(p, 2)) break;
        }
    }
    return parts;
}

// The reader of a city's stationed units marks each as inside the city, where a recruit a post sent
// to the city's reserve stood nowhere: that unit record's garrison byte is left out where it went
// from 0 to 1.
void LeaveOutStationedGarrisons(std::string& first, const std::string& second, const CityParts& parts) {
    constexpr size_t kGarrison = 188;
    for (size_t unit : parts.stationedUnits)
        if (first[unit + kGarrison] == 0 && second[unit + kGarrison] == 1) first[unit + kGarrison] = 1;
}

// The census lines that begin with the pattern.
int Lines(const std::string& census, const std::string& pattern) {
    const std::regex line("(^|\n)" + pattern);
    return int(
        std::distance(std::sregex_iterator(census.begin(), census.end(), line), std::sregex_iterator()));
}

struct GameRun {
    int exitCode = -1;
    std::string out, err;
};

// One run of the game in the shared game folder, with its own runtime folder and registry.
GameRun Play(const fs::path& root, const std::string& name, const std::string& env) {
    fs::create_directories(root / name);
    const std::string command =
        "cd " + (root / "game").string() + " && XDG_RUNTIME_DIR=" + (root / name).string() +
        " KARDOL_REGISTRY=" + (root / name / "registry.ini").string() +
        " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " timeout 600 " + Game +
        " > " + (root / name / "out.txt").string() + " 2> " + (root / name / "err.txt").string();
    const int status = std::system(command.c_str());
    GameRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(root / name / "out.txt");
    run.err = ReadAll(root / name / "err.txt");
    return run;
}

// A game saved at a frame of a stage and loaded by a fresh run. The demo stage is saved shortly
// before its battle ends, once its clock events have fired; the clock stage, which cannot be won before its
// month-long timer has rung, is saved after 3,000 frames with the timer still running, so only the loaded
// game can win it.
struct RoundTrip {
    const char* stage;
    int saveFrame;
    int saveSlot, resaveSlot;
    bool mustWin;
    // Castles stand guarded at their gates by at least this many guards.
    int guards = 12;
    // Blue's generals who had gone home into the ferry are shut in it when red takes it: units of
    // another side wait inside a red castle at the save, and come back on their own side.
    bool foreignUnitsInside = false;
    // A general held in a city that changed hands keeps his old side until a load gives him the
    // city's owner, as the city reader does: the main file is then written with the new side.
    bool generalChangesSide = false;
    // The run's random seed: the battle it plays out.
    int seed = 7;
    // The loaded game's frames: enough for the stage to end.
    int loadFrames = 30000;
    // Saved after the month's turn: the stage timer's event has fired too.
    bool timerRung = false;
    // Travellers stay at the inns: sub-castles' persons are saved and come back.
    bool personsAtInns = false;
};

void PrintTo(const RoundTrip& r, std::ostream* out) {
    *out << r.stage << " saved at " << r.saveFrame;
}

struct Runs {
    GameRun saved, loaded;
};

// Both runs of a stage are shared by the cases: the first plays to the save frame and saves; the
// second loads the slot, writes what it got, saves it again to another slot before any frame runs,
// and plays on.
class SaveRoundTripRunTest : public ::testing::TestWithParam<RoundTrip> {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<testsupport::TempFolder>(testsupport::TempFolder::Stay);
        const fs::path root = folder->path();
        ASSERT_TRUE(testsupport::CopyDemoFolder(root / "game"));
    }
    static void TearDownTestSuite() {
        runs.clear();
        folder.reset();
    }

    static fs::path Root() { return folder->path(); }
    // The runs of a stage saved at a frame.
    static std::string Key(const RoundTrip& r) {
        return std::string(r.stage) + "-" + std::to_string(r.saveFrame);
    }
    std::string Census(const char* run) const {
        return ReadAll(Root() / (Key(GetParam()) + "-" + run + ".txt"));
    }
    static std::string SlotFile(int slot, const char* ending) {
        return ReadAll(Root() / "game" / "Save" / ("dynasty" + std::to_string(slot + 1) + ending));
    }
    const Runs& Played() const {
        const RoundTrip& r = GetParam();
        auto found = runs.find(Key(r));
        if (found != runs.end()) return found->second;
        const fs::path root = Root();
        const std::string stage = r.stage;
        const std::string common =
            "KARDOL_AUTOPLAY=" + stage + " KARDOL_SEED=" + std::to_string(r.seed) + " ";
        Runs played;
        played.saved =
            Play(root, Key(r) + "-save",
                 common + "KARDOL_SAVE_AT=" + std::to_string(r.saveFrame) + ":" + std::to_string(r.saveSlot) +
                     " KARDOL_CENSUS=" + (root / (Key(r) + "-saved.txt")).string());
        played.loaded = Play(root, Key(r) + "-load",
                             common + "KARDOL_LOAD=" + std::to_string(r.saveSlot) +
                                 " KARDOL_LOAD_RESAVE=" + std::to_string(r.resaveSlot) +
                                 " KARDOL_FRAMES=" + std::to_string(r.loadFrames) +
                                 " KARDOL_CENSUS=" + (root / (Key(r) + "-loaded.txt")).string());
        return runs.emplace(Key(r), played).first->second;
    }

    static inline std::unique_ptr<testsupport::TempFolder> folder;
    static inline std::map<std::string, Runs> runs;
};

// What the first run saw at its save is what the second run has after loading the slot: every
// troop on the field, in the cities, at their gates and in the sub-castles, with its officer, and
// every city and kingdom.
TEST_P(SaveRoundTripRunTest, TheLoadedSlotGivesBackEveryTroopCityKingdomAndOfficer) {
    const Runs& r = Played();
    ASSERT_EQ(r.saved.exitCode, 0) << r.saved.err;
    ASSERT_EQ(r.loaded.exitCode, 0) << r.loaded.err;
    const std::string before = Census("saved");
    const std::string after = Census("loaded");
    // The battle had moved on: troops were out on the field, a leader with his followers among
    // them, and others inside, when it was saved.
    EXPECT_NE(before.find("field of"), std::string::npos) << before;
    EXPECT_NE(before.find("inside"), std::string::npos) << before;
    EXPECT_TRUE(std::regex_search(before, std::regex("field of [^\n]* followers [1-9]"))) << before;
    EXPECT_NE(before.find("state 13"), std::string::npos) << "a fallen troop was on the field";
    // The castles stood guarded at their gates, every guard a field troop once (a castle whose
    // strength the raids have spent has lost its guards).
    const int guards = Lines(before, "guard of ");
    EXPECT_GE(guards, GetParam().guards) << before;
    EXPECT_EQ(Lines(before, "field of [0-9]+ troop [0-9]+ person 452 "), guards) << before;
    // Every castle's gate stood, serving its castle; the census and the gate file carry them over.
    EXPECT_EQ(Lines(before, "gate of [0-9]+ at [0-9]+,[0-9]+ direction [01] city [1-9]"), 4) << before;
    if (GetParam().foreignUnitsInside)
        EXPECT_GE(Lines(before, "inside 4 troop [0-9]+ person [0-9]+ owner 2 "), 1) << before;
    if (GetParam().personsAtInns) EXPECT_GE(Lines(before, "person of [0-9]+ troop "), 2) << before;
    EXPECT_EQ(after, before);

    // Saved again straight after the load, the files of troops, cities, kingdoms, officers, gates,
    // items and events hold the same bytes: every value they store came back as it was, but for
    // what a troop saved dead changes on loading and the garrison settings a city takes from its
    // kingdom. The main file's trailer names the cities the player had selected and the view had
    // marked, which a load lets go of. The map files are left out: a loaded game's map starts
    // covered again.
    constexpr size_t kTrailerBytes = 22 * 4, kSelectedCityWord = 5;
    for (const char* ending : {".age", ".spr", ".soldier", ".dead", ".gat", ".itm", ".evt", ".castle"}) {
        SCOPED_TRACE(ending);
        std::string first = SlotFile(GetParam().saveSlot, ending);
        std::string second = SlotFile(GetParam().resaveSlot, ending);
        ASSERT_FALSE(first.empty());
        if (std::string(ending) == ".age" && GetParam().generalChangesSide) continue;
        if (std::string(ending) == ".age") {
            LeaveOutMusters(first, second);
            const CityParts parts = WalkCities(first, second);
            LeaveOutStationedGarrisons(first, second, parts);
        }
        if (std::string(ending) == ".age" && first.size() == second.size() && first.size() > kTrailerBytes) {
            const size_t words = first.size() - kTrailerBytes + kSelectedCityWord * 4;
            first.replace(words, 8, 8, '\0');
            second.replace(words, 8, 8, '\0');
        }
        if (std::string(ending) == ".spr") {
            LeaveOutFallingTroops(first, second);
            LeaveOutReferencesToDeadTroops(first, second);
            LeaveOutSpentSkills(first, second);
        }
        EXPECT_TRUE(first == second);
    }
}

// The clock stage's win proves its timer, set before the save, rang in the loaded game.
TEST_P(SaveRoundTripRunTest, TheLoadedGamePlaysOnToTheStagesEnd) {
    const Runs& r = Played();
    ASSERT_EQ(r.loaded.exitCode, 0) << r.loaded.err;
    const std::string& out = r.loaded.out;
    const bool won = out.find("stage result: victory") != std::string::npos;
    EXPECT_TRUE(won || (!GetParam().mustWin && out.find("stage result: defeat") != std::string::npos))
        << out << r.loaded.err;
}

// The demo's clock events: once the opening has fired, one sets the stage timer to a month and the
// tally to five days; by the save the tally has been reached and the events waiting on the clocks
// and the tally have fired, while the timer's event still waits unless the month was over. The
// stage file has them all waiting.
TEST_P(SaveRoundTripRunTest, TheStagesClockAndTallyEventsHaveFiredByTheSave) {
    const Runs& r = Played();
    ASSERT_EQ(r.saved.exitCode, 0) << r.saved.err;
    constexpr int32_t kFired = 100, kClocks = 7, kTimer = 8;
    const std::string stageEvents = std::string(GetParam().stage).replace(7, 4, ".evt");
    const std::string savedEvents = "Save\\dynasty" + std::to_string(GetParam().saveSlot + 1) + ".evt";
    // Game file names resolve inside the working folder.
    const fs::path back = fs::current_path();
    fs::current_path(Root() / "game");
    for (const auto& [file, saved] : {std::pair{stageEvents, false}, {savedEvents, true}}) {
        SCOPED_TRACE(file);
        LinkList events;
        EXPECT_EQ(LoadEventFile(file.c_str(), events), 1);
        int found = 0;
        for (auto* e : ListValues<events::EventRecord>(events)) {
            if (e->Id() < kClocks || e->Id() > kClocks + 2) continue;
            ++found;
            EXPECT_EQ(e->EndState() >= kFired, saved && (e->Id() != kTimer || GetParam().timerRung))
                << e->Id();
        }
        EXPECT_EQ(found, 3);
        DeleteEvents(events);
    }
    fs::current_path(back);
}

// The demo stage is saved once its tally's fifth day is reached and before blue takes River Fort
// with red's general in it: in seed 3's battle after frame 2400 (seed 7's battle is over before the
// fifth day).
INSTANTIATE_TEST_SUITE_P(DemoStages, SaveRoundTripRunTest,
                         ::testing::Values(RoundTrip{"stage01.stg", 2260, 2, 3, false, 12, false, false, 3},
                                           // Red's vanguard has taken blue's fort, its general
                                           // held inside.
                                           RoundTrip{"stage02.stg", 3000, 5, 6, true, 12, false, true},
                                           // Later in the month, in the battle of another seed, raids
                                           // and storms have spent castles' guards, and blue's generals
                                           // wait shut in red's ferry.
                                           RoundTrip{"stage02.stg", 4500, 7, 8, true, 4, true, true, 223},
                                           // The frontier in its second month: travellers stay at
                                           // the inns, the hideout has its people and the cave its
                                           // beasts, the post's recruits wait in Cliff Fort, and the
                                           // den's chief is out with his escorts. It is held for a
                                           // year. Saved while the guards of the worn fort in the
                                           // north still stand (they fall near frame 10400).
                                           RoundTrip{.stage = "stage06.stg",
                                                     .saveFrame = 10000,
                                                     .saveSlot = 0,
                                                     .resaveSlot = 1,
                                                     .mustWin = false,
                                                     .guards = 20,
                                                     .loadFrames = 150000,
                                                     .timerRung = true,
                                                     .personsAtInns = true}),
                         [](const auto& info) {
                             return std::string(info.param.stage).substr(0, 7) + "at" +
                                    std::to_string(info.param.saveFrame);
                         });

} // namespace
