/*
 * Reads the autoplay's save, load, kill and census settings from the environment, writes a text
 * census of the running world, and saves or loads a slot around that census. The census walks the
 * current stage's kingdoms with their field troops, gates and cities, then each city's troops,
 * towers, guards and sub-castles, then the waypoint graph. It builds one line per item with
 * TroopLine, GateLine and TowerLine, and sorts the lines so the text depends only on what the
 * world holds. AutoplaySave writes the census before the slot, while AutoplayLoad loads first,
 * then writes the census and an optional re-save; both create the controller's template tables
 * when they are absent. A save can be set to kill the process at a chosen file rename through the
 * replace-set hook, which is installed only for the length of one save.
 */
#include "Program/AutoplaySlots.h"

#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "engine/Tools.h"
#include "platform/Files.h"
#include "platform/ReplaceSet.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "records/TemplateTables.h"
#include "stagefiles/SaveSlots.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/RouteGraph.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Accepts only a whole decimal string from 0 to 15 with nothing after it: "7" gives 7, while "",
// "7x", "-1" and "16" fail and leave out untouched.
bool SlotNumber(const char* text, int& out) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || n < 0 || n > 15) return false;
    out = int(n);
    return true;
}

// FNV-1a of the officer's block up to the station's own last column.
uint64_t BlockHash(const OfficerRecord* o) {
    // Starts from the FNV offset basis and folds in each element of block by xor, then by
    // multiplying by the FNV prime. A null officer hashes to the basis alone, so every troop
    // without an officer prints the same value.
    uint64_t h = 14695981039346656037ull;
    if (o)
        for (uint32_t i = 0; i < OfficerLayout::kPhysiqueRest; ++i) {
            h ^= o->block[i];
            h *= 1099511628211ull;
        }
    return h;
}

// Builds one census line for a troop in three parts: the fixed fields, then the route when there
// is one, then the played-only fields. A null follower list prints 0 followers, and a null officer
// prints the hash of nothing.
std::string TroopLine(const char* where, int32_t place, const Troop* t, bool played) {
    char line[320];
    const OfficerRecord* o = t->officer;
    std::snprintf(line, sizeof line,
                  "%s %d troop %u person %d owner %d home %d cell %d,%d state %d hp %d followers %d "
                  "hidden %d led %d officer %016llx level %d exp %d",
                  where, place, t->UnitId(), t->OfficerValue(OfficerLayout::kPersonNumber), t->owner,
                  t->homeCity, t->cellX, t->cellY, t->state, t->OfficerValue(OfficerLayout::kHp),
                  t->followers ? t->followers->GetCount() : 0, t->hidden, t->ledUnit,
                  static_cast<unsigned long long>(BlockHash(o)), t->OfficerValue(OfficerLayout::kLevel),
                  t->OfficerValue(OfficerLayout::kExperience));
    std::string out = line;
    // The rest of a route through the waypoint graph, when the troop follows one.
    if (t->route || t->routeMode != 0) {
        out += " route";
        // Appended piece by piece: g++ 12's release build misreads a prepended literal as an overlap.
        for (const RouteStep* s = t->route; s; s = s->next) {
            out += ' ';
            out += std::to_string(s->x);
            out += ',';
            out += std::to_string(s->y);
        }
        out += " mode ";
        out += std::to_string(t->routeMode);
    }
    if (played) {
        std::snprintf(line, sizeof line,
                      " mp %d status %#x formation %d retreat %d action %d policy %d target %d captured %d",
                      t->OfficerValue(OfficerLayout::kMp), t->statusBits,
                      t->OfficerValue(OfficerLayout::kFormation), t->OfficerValue(OfficerLayout::kRetreat),
                      t->actionCode, t->OfficerValue(OfficerLayout::kPolicy),
                      t->targetCity ? int(t->targetCity->id) : 0, o ? int(o->StatusWord()) : 0);
        out += line;
        // Off the map though still listed, hidden in ambush, and the ten slots from the weapon to the
        // last belt slot.
        std::snprintf(line, sizeof line, " out %d ambush %d items", t->outOfPlay,
                      t->OfficerValue(OfficerLayout::kAmbush));
        out += line;
        // The ten item values sit four apart from kWeapon, so slot n is read at kWeapon + 4n. The
        // first value is led by a space and the rest by commas, giving for example " items
        // 12,0,5,...".
        for (uint32_t slot = 0; slot < 10; ++slot) {
            std::snprintf(line, sizeof line, "%c%d", slot == 0 ? ' ' : ',',
                          t->OfficerValue(OfficerLayout::kWeapon + 4 * slot));
            out += line;
        }
    }
    return out;
}

// Appends one line per troop of the list, in list order; WorldCensus sorts them afterwards, so
// that order never reaches the output.
void Troops(std::vector<std::string>& out, const char* where, int32_t place, LinkList& list, bool played) {
    for (Troop* t : ListValues<Troop>(list))
        out.push_back(TroopLine(where, place, t, played));
}

// A castle gate: its centre and direction, the city its pieces serve, open state, the pieces'
// strength summed and their least, and its repair mark with the days counted toward the next mend.
std::string GateLine(int32_t kingdom, const CastleGate& g) {
    // A null piece counts as 0 hp, so a single missing piece pulls least down to 0 while adding
    // nothing to sum.
    int32_t sum = 0, least = INT32_MAX;
    for (const Troop* p : g.pieces) {
        const int32_t hp = p ? p->OfficerValue(OfficerLayout::kHp) : 0;
        sum += hp;
        least = std::min(least, hp);
    }
    char line[200];
    // The city printed is the home city of the first piece, or 0 when that piece is missing.
    std::snprintf(line, sizeof line,
                  "gate of %d at %d,%d direction %d city %d state %d strength %d least %d repair %d/%d",
                  kingdom, g.cellX, g.cellY, g.direction, g.pieces[0] ? int(g.pieces[0]->homeCity) : 0,
                  g.openState, sum, least, g.repairFlag, g.counter);
    return line;
}

// A city's tower: its slot, the troop standing on it, and while played what it is doing and at whom.
std::string TowerLine(int32_t city, int slot, const Troop& t, bool played) {
    char line[160];
    std::snprintf(line, sizeof line, "tower of %d slot %d troop %u owner %d cell %d,%d hp %d max %d", city,
                  slot, t.UnitId(), t.owner, t.cellX, t.cellY, t.OfficerValue(OfficerLayout::kHp),
                  t.OfficerValue(OfficerLayout::kMaxHp));
    std::string out = line;
    if (played) {
        // The tower's wall: the cell it stands on and the three below it, and how many of them block.
        int blocks = 0;
        // Map rows are addressed at twice the tower's cellY. For example, a tower at 5,3 checks
        // the cells 5,6, 5,7, 4,7 and 5,8, and blocks counts those that have an obstacle; with no
        // map, none of them count.
        const int32_t x = t.cellX, y = 2 * t.cellY;
        for (auto [cx, cy] : {std::pair{x, y}, {x, y + 1}, {x - 1, y + 1}, {x, y + 2}})
            if (const MapCell* cell = TheBattleMap ? TheBattleMap->CellAt(cx, cy) : nullptr;
                cell && cell->obstacle)
                ++blocks;
        std::snprintf(line, sizeof line, " state %d aim %u blocks %d type %d reach %d-%d", t.state,
                      t.targetTroop ? t.targetTroop->UnitId() : 0u, blocks, t.currentType, t.rangeStart,
                      t.rangeEnd);
        out += line;
    }
    return out;
}

} // namespace

// Every field is reset first, so a variable that is not set keeps its default: slots of -1 and no
// census. The first bad variable stops the reading, with its message in error.
bool ReadAutoplaySlots(AutoplaySlots& out, std::string& error) {
    out = AutoplaySlots{};
    if (const char* at = std::getenv("KARDOL_SAVE_AT")) {
        char* end = nullptr;
        const long frames = std::strtol(at, &end, 10);
        // KARDOL_SAVE_AT must be a positive frame count, a colon, then a slot. For example,
        // "300:2" saves to slot 2 at frame 300, while "300", "0:2" and "300:16" all fail.
        if (end == at || *end != ':' || frames <= 0 || !SlotNumber(end + 1, out.saveSlot)) {
            error =
                std::string("KARDOL_SAVE_AT must be \"frames:slot\" with a slot 0 to 15, not \"") + at + "\"";
            return false;
        }
        out.saveAtFrame = frames;
    }
    // KARDOL_LOAD and KARDOL_LOAD_RESAVE are read the same way, each into its own slot field; a
    // value that fails leaves its field unchanged but ends the reading.
    for (auto [name, slot] :
         {std::pair{"KARDOL_LOAD", &out.loadSlot}, {"KARDOL_LOAD_RESAVE", &out.resaveSlot}})
        if (const char* text = std::getenv(name); text && !SlotNumber(text, *slot)) {
            error = std::string(name) + " must be a slot 0 to 15, not \"" + text + "\"";
            return false;
        }
    if (const char* kill = std::getenv("KARDOL_SAVE_KILL_AT")) {
        char* end = nullptr;
        const long n = std::strtol(kill, &end, 10);
        // The rename number must lie between 1 and 1000; a value of 0 would mean no kill, since
        // Save installs no hook for it.
        if (end == kill || *end != 0 || n <= 0 || n > 1000) {
            error = std::string("KARDOL_SAVE_KILL_AT must be a rename number from 1, not \"") + kill + "\"";
            return false;
        }
        out.killAtRename = int(n);
    }
    // The path is taken as given, even when empty; an empty path makes WriteCensus skip the
    // census.
    if (const char* census = std::getenv("KARDOL_CENSUS")) out.census = census;
    return true;
}

// Returns an empty string when no stage set or kingdom list is loaded; otherwise it returns one
// newline-ended line per item.
std::string WorldCensus(bool played) {
    std::vector<std::string> lines;
    Zu_StageSet* stage = CurrentStageSet();
    if (!stage || !stage->kingdoms) return {};
    char line[256];
    // Relations are listed toward the stage's own kingdoms only.
    int lastNation = 0;
    // lastNation becomes the largest nation index, never below 0 and never above kMaxNations.
    // Relation lists then run from index 1 up to it, so with kingdoms 1 and 3 each list has three
    // values, for 1, 2 and 3.
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
        lastNation = std::clamp(k->nationIndex, lastNation, int(Kingdom::kMaxNations));
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms)) {
        std::snprintf(line, sizeof line, "kingdom %d cities %d field %d gates %d", k->nationIndex,
                      k->cities.GetCount(), k->fieldUnits.GetCount(), k->gates.GetCount());
        lines.push_back(line);
        if (played) {
            lines.back() += " tally";
            // The ten tally values follow as " tally a,b,...", the first led by a space and the
            // rest by commas.
            for (int i = 0; i < 10; ++i)
                lines.back() += (i == 0 ? " " : ",") + std::to_string(k->tally[i]);
        }
        if (played)
            for (const auto& [name, values] :
                 {std::pair{" relations", k->relations}, {" goodwill", k->goodwill}}) {
                lines.back() += name;
                for (int other = 1; other <= lastNation; ++other)
                    lines.back() += (other == 1 ? " " : ",") + std::to_string(values[other]);
            }
        Troops(lines, "field of", k->nationIndex, k->fieldUnits, played);
        for (CastleGate* g : ListValues<CastleGate>(k->gates))
            lines.push_back(GateLine(k->nationIndex, *g));
        for (City* c : ListValues<City>(k->cities)) {
            std::snprintf(
                line, sizeof line,
                "city %d owner %d kind %d gold %d food %d people %d units %d generals %d dead %d empty %d",
                c->id, c->ownerSide, c->Kind(), c->Int(CityLayout::kGold), c->Int(CityLayout::kFood),
                c->Int(CityLayout::kPopulation), c->units.GetCount(), c->generals.GetCount(), c->dead,
                c->emptyFlag);
            lines.push_back(line);
            // Training, reserve, strength, led unit, scale and status are played-only, and so is
            // the listing of the reserve's troops. The city's own units, towers, guards and
            // sub-castles are listed in both forms.
            if (played) {
                lines.back() += " training " + std::to_string(c->trainingQueue.GetCount()) + " reserve " +
                                std::to_string(c->reserve.GetCount()) + " strength " +
                                std::to_string(c->totalStrength) + " led " +
                                std::to_string(c->currentUnit != nullptr) + " scale " +
                                std::to_string(c->Scale()) + " status " + std::to_string(c->pendingStatus) +
                                "/" + std::to_string(c->statusFlags);
                Troops(lines, "reserve of", c->id, c->reserve, played);
            }
            Troops(lines, "inside", c->id, c->units, played);
            // Only non-null tower and garrison slots get a line; each is tagged with the city's
            // id, and tower lines also carry the slot number.
            for (int i = 0; i < 6; ++i)
                if (c->towers[i]) lines.push_back(TowerLine(c->id, i, *c->towers[i], played));
            for (int i = 0; i < 4; ++i)
                if (c->garrison[i]) lines.push_back(TroopLine("guard of", c->id, c->garrison[i], played));
            for (SubCastle* s : ListValues<SubCastle>(c->subCastles)) {
                Troops(lines, "sub-castle of", c->id, s->units, played);
                Troops(lines, "person of", c->id, s->secondUnits, played);
                if (s->leader) lines.push_back(TroopLine("keeper of", c->id, s->leader, played));
            }
        }
    }
    // The waypoint graph: each waypoint and those it is linked to, in its link order.
    for (const RouteNode* n = RouteGraphHead(); n; n = n->next) {
        std::snprintf(line, sizeof line, "route %d,%d links", n->x, n->y);
        lines.push_back(line);
        for (const RouteNode* to : n->links) {
            if (!to) break;
            lines.back() += " " + std::to_string(to->x) + "," + std::to_string(to->y);
        }
    }
    // List order is not what a save keeps; the troops are.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

namespace {

// The census goes in whole or the file stays as it was; a census that could not be written is no
// result, told as the slots' failures are.
bool WriteCensus(const AutoplaySlots& slots) {
    // When no census path is asked for, nothing is written and the save goes on.
    if (slots.census.empty()) return true;
    const std::string census = WorldCensus();
    if (platform::WriteFileAtomicAt(slots.census, census.data(), census.size())) return true;
    std::fprintf(stderr, "KARDOL_CENSUS: the census could not be written (%s)\n", slots.census.c_str());
    Zu_Tools::WriteErrorLog(slots.census.c_str(), "cannot be written", __LINE__, 0, 0, 0, 1);
    return false;
}

} // namespace

namespace {

// The rename number the hook kills at, copied from the slots at each save; 0 means no kill.
int killAtRename = 0;

void KillAtRename(int renameNumber) {
    // SIGKILL cannot be caught, so the process ends on the spot without flushing or unwinding,
    // leaving the slot's files as that rename found them.
    if (renameNumber == killAtRename) std::raise(SIGKILL);
}

bool Save(GameController& c, int slot, const AutoplaySlots& slots) {
    killAtRename = slots.killAtRename;
    // The hook is set only around SaveGame and cleared right after it, so loads and later renames
    // run without it.
    platform::SetReplaceRenameHook(killAtRename > 0 ? KillAtRename : nullptr);
    const bool saved = c.templateTables->SaveGame(slot) != 0;
    platform::SetReplaceRenameHook(nullptr);
    // SaveFailureFile names the file where the save stopped; the caller sees the failure as false.
    if (!saved)
        std::fprintf(stderr, "KARDOL_SAVE_AT: the slot %d could not be written (%s)\n", slot,
                     SaveFailureFile().c_str());
    return saved;
}

} // namespace

bool AutoplaySave(GameController& c, const AutoplaySlots& slots) {
    if (!c.templateTables) c.templateTables = new TemplateTables;
    // The census is written before the slot, and && stops at a failed census, so a census that
    // cannot be written leaves the slot untouched.
    return WriteCensus(slots) && Save(c, slots.saveSlot, slots);
}

bool AutoplayLoad(GameController& c, const AutoplaySlots& slots) {
    if (!c.templateTables) c.templateTables = new TemplateTables;
    // A load also counts as failed when LoadGame reports success but leaves no current stage set.
    // The unread file, when one was recorded, is told before the slot number.
    if (!c.templateTables->LoadGame(slots.loadSlot) || !CurrentStageSet()) {
        if (!c.templateTables->unreadFile.empty())
            std::fprintf(stderr, "KARDOL_LOAD: %s could not be read\n", c.templateTables->unreadFile.c_str());
        std::fprintf(stderr, "KARDOL_LOAD: the slot %d could not be loaded\n", slots.loadSlot);
        return false;
    }
    // The re-save runs only when a resave slot was set and the census was written; a negative
    // resaveSlot counts as success.
    return WriteCensus(slots) && (slots.resaveSlot < 0 || Save(c, slots.resaveSlot, slots));
}
