// The journal reader's seeds: journals as the sets write them, a slot's (its scratch and keep
// folders) and the installer's (files beside their targets, one in a subfolder, and a record), an
// earlier installer's without sums, and lines of one target that the fuzz target writes itself.
#include "SeedCorpus.h"

#include "platform/ReplaceJournal.h"

#include <string>

namespace r = platform::replacing;
namespace fs = std::filesystem;

void WriteJournalSeeds(SeedCorpus& corpus) {
    const fs::path game = "/game", save = game / "Save", maps = game / "maps";
    r::Journal slot;
    slot.scratch = r::ScratchFolder(save, "dynasty1");
    slot.keep = r::KeepFolder(save, "dynasty1");
    for (const char* leaf : {"dynasty1.age", "dynasty1.lbl", "dynasty1.sum"})
        slot.entries.push_back({save / leaf, slot.scratch / leaf, slot.keep / leaf, leaf[9] == 'a', false,
                                r::Written{12, 0x1234}});
    r::Journal stage;
    stage.scratch = r::ScratchFolder(maps, "Stage05");
    stage.keep = r::KeepFolder(maps, "Stage05");
    for (const char* leaf : {"Stage05.stg", "Stage05.m", "Stage05.castle"})
        stage.entries.push_back(
            {maps / leaf, stage.scratch / leaf, stage.keep / leaf, leaf[8] == 's', false, {}});
    r::Journal installer;
    installer.hasRecord = true;
    installer.key = "Software\\VelmoraII";
    installer.name = "GameVersion";
    installer.hadValue = true;
    installer.oldValue = "1.01";
    installer.newValue = "2.02T";
    for (const char* name : {"general.ini", "maps/stage21.evt", "stage30.spr"}) {
        const fs::path target = game / name;
        const bool added = name[0] == 's';
        installer.entries.push_back(
            {target, r::BesideName(target, "replace", ".update"), r::BesideName(target, "replace", ".old"),
             !added, false,
             added ? std::optional<r::Written>(r::Written{40, 0xfeedULL << 40}) : std::nullopt});
    }
    // An earlier installer's journal: no sums, one file Update carries added.
    r::Journal earlier = installer;
    for (r::Entry& e : earlier.entries)
        e.written.reset();
    // The first byte: the set (0 the installer's, 1 a slot's, 2 and 3 stages') and, above it, the
    // folder (0 the game folder, 1 the save folder, 2 a folder of stages).
    struct Seed {
        const char* name;
        uint8_t pick;
        r::Journal journal;
        r::Phase phase;
        fs::path folder;
        r::Place place;
        const char* set;
    };
    const Seed seeds[] = {
        {"slot-staging", 1 | 1 << 2, slot, r::Phase::Staging, save, r::Place::SaveFolder, "dynasty1"},
        {"slot-replacing", 1 | 1 << 2, slot, r::Phase::Replacing, save, r::Place::SaveFolder, "dynasty1"},
        {"slot-done", 1 | 1 << 2, slot, r::Phase::Done, save, r::Place::SaveFolder, "dynasty1"},
        {"stage-replacing", 2 | 2 << 2, stage, r::Phase::Replacing, maps, r::Place::Other, "Stage05"},
        {"installer-replacing", 0, installer, r::Phase::Replacing, game, r::Place::GameFolder, "replace"},
        {"installer-earlier", 0, earlier, r::Phase::Replacing, game, r::Place::GameFolder, "replace"}};
    // One line the target makes itself (the pick's top bit): the way it is written, then the target.
    // The way: bit 0 the old file there, bits 1-2 the phase, bit 3 sums, bit 4 the installer's form.
    const struct {
        const char* name;
        uint8_t pick, way;
        const char* target;
    } lines[] = {
        {"line-installer-earlier", 0x80, 2 | 16, "stage30.spr"},
        {"line-installer-added", 0x80, 2 | 8 | 16, "maps/x.stg"},
        {"line-slot-added", 0x80 | 1 | 1 << 2, 2 | 8, "dynasty1.age"},
        {"line-stage-added", 0x80 | 2 | 2 << 2, 2 | 8, "Stage05.m"},
        {"line-stage-earlier", 0x80 | 3, 2, "a.stg"},
        // Just past what each writer makes: a stage's companion or its name in other letters, a
        // stage's file in the installer's form, an earlier installer's line without sums naming a file
        // Update does not carry.
        {"line-stage-other-letters", 0x80 | 2 | 2 << 2, 2 | 8, "Stage05.SPR"},
        {"line-stage-name-other-letters", 0x80 | 2 | 2 << 2, 2 | 8, "stage05.m"},
        {"line-stage-beside", 0x80 | 2 | 2 << 2, 2 | 8 | 16, "Stage05.m"},
        {"line-installer-earlier-other", 0x80, 2 | 16, "notes.txt"},
        // A slot's game at the game folder's root, where a set of that name is a stage's; a slot's
        // file of its name or ending in other letters.
        {"line-slot-at-root", 0x80 | 1, 2 | 8, "dynasty1.age"},
        {"line-slot-name-other-letters", 0x80 | 1 | 1 << 2, 2 | 8, "Dynasty1.age"},
        {"line-slot-ending-other-letters", 0x80 | 1 | 1 << 2, 2 | 8, "dynasty1.Lbl"},
    };
    for (const auto& l : lines) {
        // Sized first, as below: g++ 12 misjudges an insert after a two-byte start.
        const size_t length = std::char_traits<char>::length(l.target);
        std::vector<uint8_t> bytes(length + 2, l.pick);
        bytes[1] = l.way;
        std::copy(l.target, l.target + length, bytes.begin() + 2);
        corpus.Write("replacejournal", l.name, bytes);
    }
    // The pick's byte, then the journal (sized first: g++ 12 misjudges an insert after one byte).
    auto writeSeed = [&corpus](const Seed& s, const r::Journal& j) {
        const std::string text = r::FormatJournal(s.folder, j);
        std::vector<uint8_t> bytes(text.size() + 1, s.pick);
        std::copy(text.begin(), text.end(), bytes.begin() + 1);
        corpus.Write("replacejournal", s.name, bytes);
        return text;
    };
    for (const Seed& s : seeds) {
        r::Journal j = s.journal;
        j.phase = s.phase;
        const std::string text = writeSeed(s, j);
        const auto read = r::ParseJournal(s.folder, r::KindOf(s.place, s.set), s.set, text);
        corpus.Check(read && r::FormatJournal(s.folder, *read) == text &&
                         read->entries.size() == j.entries.size(),
                     "replacejournal", s.name, "the journal is not read back as written");
    }
    // Just past the one record the installer writes: another value of its key, and its version
    // written by a slot's set.
    r::Journal otherValue = installer;
    otherValue.name = "WorkPath";
    r::Journal slotRecord = slot;
    slotRecord.hasRecord = true;
    slotRecord.key = installer.key;
    slotRecord.name = installer.name;
    slotRecord.hadValue = true;
    slotRecord.oldValue = installer.oldValue;
    slotRecord.newValue = installer.newValue;
    const Seed refused[] = {
        {"record-other-value", 0, otherValue, r::Phase::Replacing, game, r::Place::GameFolder, "replace"},
        {"record-in-a-slot", 1 | 1 << 2, slotRecord, r::Phase::Replacing, save, r::Place::SaveFolder,
         "dynasty1"}};
    for (const Seed& s : refused) {
        r::Journal j = s.journal;
        j.phase = s.phase;
        const std::string text = writeSeed(s, j);
        corpus.Check(!r::ParseJournal(s.folder, r::KindOf(s.place, s.set), s.set, text), "replacejournal",
                     s.name, "the journal is read, though no writer makes it");
    }
}
