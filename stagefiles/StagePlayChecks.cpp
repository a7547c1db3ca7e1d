/*
 * Checks what a loaded stage needs to be played to its end and reports what is missing.
 * ReportUnplayableStage runs three checks in turn: an event that ends the stage (skipped in a
 * networked battle), the ".anm" and ".act" file of every troop kind StageTroopKinds gathers from
 * each kingdom's field units, cities, garrisons and sub-castles, and the talk file when some step
 * shows dialogue. Each fault goes through one FaultReport, which logs it and keeps the first
 * message for a single message box. The count is kept in lastFaults for UnplayableStageFaults to
 * return later.
 */
#include "stagefiles/StagePlayChecks.h"

#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/StageSet.h"
#include "engine/ByteReader.h"
#include "engine/ResourceStoreFiles.h"
#include "engine/Tools.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "platform/MessageBox.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/SubCastle.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/TalkTexts.h"
#include "troops/Troop.h"

#include <algorithm>
#include <cstdio>

namespace {

// Kinds 0 to 136 have animation files; others are skipped.
constexpr int32_t kUnitKinds = 137;
// The count of the latest report, 0 until one runs.
int lastFaults = 0;
// The step codes that end a stage: a defeat, a victory and a plain end.
constexpr int32_t kEndingCodes[] = {4, 7, 25};
// The step codes that show a talk text by its number.
constexpr int32_t kDialogue = 2, kDialogueUntilEnded = 12;

// Every fault goes to "Error.lst"; the player is shown the first, with the count of the others.
class FaultReport {
public:
    // Every fault is logged, but only the first is formatted, with the file as the format's one
    // "%s".
    void Add(const char* format, const std::string& file, const char* logText) {
        Zu_Tools::WriteErrorLog(file.c_str(), logText, 0, 0, 0, 0, 1);
        if (faults_++ == 0) std::snprintf(first_, sizeof first_, format, file.c_str());
    }
    // With no fault nothing is shown; with 3 the box shows the first message and "(2 more in
    // Error.lst)".
    int Show() const {
        if (faults_ == 0) return 0;
        char text[320];
        if (faults_ == 1)
            std::snprintf(text, sizeof text, "%s", first_);
        else
            std::snprintf(text, sizeof text, "%s\n(%d more in Error.lst)", first_, faults_ - 1);
        platform::MessageBoxA(AppWindow.window, text, "Tools", 0x30);
        return faults_;
    }

private:
    int faults_ = 0;
    // snprintf cuts a first message longer than 255 characters.
    char first_[256] = {};
};

void AddKind(std::vector<int32_t>& kinds, int32_t kind) {
    // Kind 0 is checked as kind 1.
    if (kind == 0) kind = 1;
    // Kinds 122 and 123 have no animation of their own.
    if (kind < 0 || kind >= kUnitKinds || kind == 122 || kind == 123) return;
    kinds.push_back(kind);
}

// Types 115 to 118 count as corpses.
bool Corpse(int32_t type) {
    return type >= 115 && type <= 118;
}

// A fallen troop only lies there: it no longer acts, and its corpse needs no actions.
void AddLiving(std::vector<int32_t>& kinds, const Troop* t) {
    // A troop in state 13, or whose base or current type is a corpse, adds nothing.
    if (t && t->state != 13 && !Corpse(t->baseType) && !Corpse(t->currentType))
        AddKind(kinds, t->currentType);
}

// A troop adds its own kind and that of each living follower.
void AddTroop(std::vector<int32_t>& kinds, const Troop* t) {
    if (!t) return;
    AddLiving(kinds, t);
    if (t->followers)
        for (Troop* f : ListValues<Troop>(*t->followers))
            AddLiving(kinds, f);
}

void AddList(std::vector<int32_t>& kinds, LinkList& list) {
    for (Troop* t : ListValues<Troop>(list))
        AddTroop(kinds, t);
}

std::string AnimationName(int32_t kind, const char* ending) {
    char name[16];
    // Kind 7 with "act" gives "ani\007.act"; kinds below 1000 fit the 16 bytes.
    std::snprintf(name, sizeof name, "ani\\%03d.%s", kind, ending);
    return name;
}

} // namespace

// True at the first step whose code is 4, 7 or 25.
bool EventsEndStage(LinkList& events) {
    for (events::EventRecord* e : ListValues<events::EventRecord>(events))
        for (EventStep* step : ListValues<EventStep>(e->steps))
            if (std::ranges::find(kEndingCodes, step->Int(EventStepLayout::kCode)) != std::end(kEndingCodes))
                return true;
    return false;
}

bool UnitAnimationWhole(std::span<const uint8_t> bytes, bool actions) {
    ByteReader in(bytes);
    const uint32_t count = in.u32();
    // Every entry takes at least one byte, so a count above the byte count can never be met and is
    // refused before the loop.
    if (!in.ok() || count > bytes.size()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (actions) {
            // An action entry is one step count, at most 127, followed by 3 bytes per step.
            const uint8_t steps = in.u8();
            if (!in.ok() || steps > 127 || !in.skip(size_t(steps) * 3)) return false;
            continue;
        }
        const uint32_t wh = in.u32();
        if (!in.ok()) return false;
        // A zero word marks an empty frame; otherwise a further word follows, then (wh & 0xFFFF) *
        // (wh >> 16) bytes, so 0x00100020 needs 32 * 16 = 512 bytes.
        if (wh == 0) continue;
        in.u32();
        if (!in.ok() || !in.skip(size_t(wh & 0xFFFF) * (wh >> 16))) return false;
    }
    // Bytes left after the last entry do not fail the check.
    return in.ok();
}

std::vector<int32_t> StageTroopKinds() {
    std::vector<int32_t> kinds;
    Zu_StageSet* stage = CurrentStageSet();
    if (!stage || !stage->kingdoms) return kinds;
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms)) {
        AddList(kinds, k->fieldUnits);
        for (City* c : ListValues<City>(k->cities)) {
            AddList(kinds, c->units);
            AddList(kinds, c->reserve);
            for (Troop* g : c->garrison)
                AddTroop(kinds, g);
            for (SubCastle* s : ListValues<SubCastle>(c->subCastles)) {
                AddList(kinds, s->units);
                AddTroop(kinds, s->leader);
            }
        }
    }
    std::sort(kinds.begin(), kinds.end());
    // Sorting first lets unique drop every repeat, so each kind is checked once.
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

int ReportUnplayableStage(const std::string& eventFile) {
    FaultReport report;
    Zu_StageSet* stage = CurrentStageSet();
    const GameController* c = TheGameController;
    // A network battle ends by its own rules, whatever its events hold.
    if (stage && c && !c->networked && (!stage->events || !EventsEndStage(*stage->events))) {
        report.Add("No event of %s ends the stage: it cannot be won or lost!", eventFile,
                   "no event ends the stage");
    }
    for (const int32_t kind : StageTroopKinds())
        for (const bool actions : {false, true}) {
            const std::string name = AnimationName(kind, actions ? "act" : "anm");
            std::vector<uint8_t> bytes;
            // A file passes only when it can be read and its structure is whole.
            if (ReadGameFile(name.c_str(), bytes) && UnitAnimationWhole(bytes, actions)) continue;
            report.Add("Could not read file %s!", name, "cannot be read");
        }
    // A stage with dialogue needs its talk file whole, with every line its steps show.
    if (c && stage && stage->events) {
        bool dialogue = false, missing = false;
        for (events::EventRecord* e : ListValues<events::EventRecord>(*stage->events))
            for (EventStep* step : ListValues<EventStep>(e->steps)) {
                const int32_t code = step->Int(EventStepLayout::kCode);
                if (code != kDialogue && code != kDialogueUntilEnded) continue;
                dialogue = true;
                // One dialogue step whose text number finds no block is enough to fail the talk
                // file.
                missing |= !c->FindBlockByKey(step->Param(1));
            }
        const std::string talk = StageTalkFileName(c->campaignStage);
        auto bytes = StageReader::ReadFile(talk.c_str());
        // If the stage's own talk file cannot be read, "Talk01.txt" is tried, and a fault names
        // whichever file was tried last.
        const std::string read = bytes ? talk : std::string("Talk01.txt");
        if (!bytes) bytes = StageReader::ReadFile(read.c_str());
        // Without any dialogue step the talk file is never reported.
        if (dialogue && (missing || !bytes || !TalkFileWhole(*bytes)))
            report.Add("Could not read file %s!", read, "cannot be read");
    }
    lastFaults = report.Show();
    return lastFaults;
}

int UnplayableStageFaults() {
    return lastFaults;
}
