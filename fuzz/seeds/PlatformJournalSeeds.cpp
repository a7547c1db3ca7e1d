// The journal reader's seeds: journals as the sets write them, a slot's (its scratch and keep
// folders) and the installer's (files beside their targets, one in a subfolder, and a record).
#include "SeedCorpus.h"

#include "platform/ReplaceJournal.h"

namespace r = platform::replacing;
namespace fs = std::filesystem;

void WriteJournalSeeds(SeedCorpus& corpus) {
    const fs::path folder = "/game/Save";
    r::Journal slot;
    slot.scratch = r::ScratchFolder(folder, "dynasty1");
    slot.keep = r::KeepFolder(folder, "dynasty1");
    for (const char* leaf : {"dynasty1.age", "dynasty1.lbl", "dynasty1.sum"})
        slot.entries.push_back({folder / leaf, slot.scratch / leaf, slot.keep / leaf, leaf[9] == 'a', false});
    r::Journal installer;
    installer.hasRecord = true;
    installer.key = "Software\\VelmoraII";
    installer.name = "GameVersion";
    installer.hadValue = true;
    installer.oldValue = "1.01";
    installer.newValue = "2.02T";
    for (const char* name : {"general.ini", "maps/stage21.evt"}) {
        const fs::path target = folder / name;
        installer.entries.push_back({target, r::BesideName(target, "replace", ".update"),
                                     r::BesideName(target, "replace", ".old"), true, false});
    }
    struct Seed {
        const char* name;
        char set; // 0: the slot's, 1: the installer's
        r::Journal journal;
        r::Phase phase;
    };
    const Seed seeds[] = {{"slot-staging", 0, slot, r::Phase::Staging},
                          {"slot-replacing", 0, slot, r::Phase::Replacing},
                          {"slot-done", 0, slot, r::Phase::Done},
                          {"installer-replacing", 1, installer, r::Phase::Replacing}};
    for (const Seed& s : seeds) {
        r::Journal j = s.journal;
        j.phase = s.phase;
        const std::string text = r::FormatJournal(folder, j);
        // The set's byte, then the journal (sized first: g++ 12 misjudges an insert after one byte).
        std::vector<uint8_t> bytes(text.size() + 1, uint8_t(s.set));
        std::copy(text.begin(), text.end(), bytes.begin() + 1);
        corpus.Write("replacejournal", s.name, bytes);
        const auto read = r::ParseJournal(folder, s.set ? "replace" : "dynasty1", text);
        corpus.Check(read && r::FormatJournal(folder, *read) == text &&
                         read->entries.size() == j.entries.size(),
                     "replacejournal", s.name, "the journal is not read back as written");
    }
}
