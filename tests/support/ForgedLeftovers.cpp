/*
 * Builds the table of planted replace-set journals that tests run a start against: forged, damaged
 * or hostile journals that must be refused or left alone, and journals in their writers' own form
 * that must be put back. Each case gives its folder below game, its set's name, the journal's kind
 * and text, files to plant beside it, the outcome and, for a put-back, how the tree changes.
 * PlantFixture lays out the shared game and outside folders first; PlantLeftover then adds one
 * case's files and journal; TreeOf takes a snapshot before and after; Expected derives what the
 * tree should be and Differences lists where the two part. InRounds spreads the cases so no round
 * holds two that write the same journal name.
 */
#include "support/ForgedLeftovers.h"

#include "support/TempFolder.h"

#include "platform/ReplaceKinds.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string_view>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

using Kind = ForgedLeftover::Kind;
using Outcome = ForgedLeftover::Outcome;

// Header, state line, then the body lines as given: Journal("staging", "") is "replace-set
// 1\nstate staging\n".
std::string Journal(const std::string& state, const std::string& body) {
    return "replace-set 1\nstate " + state + "\n" + body;
}

std::string File(int had, const std::string& target, const std::string& staged, const std::string& kept) {
    // Every path goes through Hex; the line ends with a newline, before which OwnAdded and `added`
    // insert a size and sum.
    return "file " + std::to_string(had) + " " + Hex(target) + " " + Hex(staged) + " " + Hex(kept) + "\n";
}

std::string Scratch(const std::string& set) {
    // The set's scratch and keep folders under their usual names, ".dynasty3.new-files" and
    // ".dynasty3.old-files" for set dynasty3.
    return "scratch " + Hex("." + set + ".new-files") + " " + Hex("." + set + ".old-files") + "\n";
}

std::string Scratch(const std::string& scratch, const std::string& keep) {
    // Explicit folder names, for cases that point a set at folders not its own.
    return "scratch " + Hex(scratch) + " " + Hex(keep) + "\n";
}

// A target's new and old bytes beside it under the set's names.
std::string BesideOf(const std::string& target, const std::string& set, const std::string& ending) {
    // Target "maps/x.stg" with set "a" and ending ".update" gives "maps/.x.stg.a.update"; the set
    // "replace" leaves its name out, giving "maps/.x.stg.update".
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string leaf = target.substr(folder.size());
    return folder + "." + leaf + (set == "replace" ? "" : "." + set) + ending;
}

// A file's size and sum as a journal line carries them.
std::string Sums(const std::string& bytes) {
    const auto w =
        platform::replacing::WrittenOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    char hash[17];
    // The sum as sixteen zero-padded hex digits; the buffer holds those and the NUL.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(w.hash));
    return std::to_string(w.size) + " " + hash;
}

// A record line: the registry value at the key, there before and set anew.
std::string Record(int root, const std::string& key, const std::string& name, const std::string& value) {
    // Root, key and value name in hex, then the flag 1 and hex of "before" for the earlier value,
    // then the new value.
    return "record " + std::to_string(root) + " " + Hex(key) + " " + Hex(name) + " 1 " + Hex("before") + " " +
           Hex(value) + "\n";
}

// A set's own file in its scratch and keep folders.
std::string OwnFile(int had, const std::string& set, const std::string& leaf) {
    // The staged copy sits in the set's new-files folder and the kept copy in its old-files
    // folder, under the same leaf name.
    return File(had, leaf, "." + set + ".new-files/" + leaf, "." + set + ".old-files/" + leaf);
}

// A file a slot's or a stage's set added, as its writer writes the line; with the size and sum
// given, where there are any.
std::string OwnAdded(const std::string& set, const std::string& leaf, const std::string& sums = "") {
    std::string line = OwnFile(0, set, leaf);
    // Inserted before the line's final newline, so the line ends "... <kept> <size> <sum>\n".
    if (!sums.empty()) line.insert(line.size() - 1, " " + sums);
    return line;
}

// A long file (a game's data, a journal past the bound) by its size and digest.
std::string Summary(const std::string& bytes) {
    // Up to 256 bytes are kept as they are so Differences can show them; a longer file is named by
    // its size and a std::hash digest, which only compares within one run.
    if (bytes.size() <= 256) return bytes;
    return "(" + std::to_string(bytes.size()) + " bytes, digest " +
           std::to_string(std::hash<std::string_view>{}(bytes)) + ")";
}

// The size of the sparse file some rows plant: past what any start reads of leftovers.
constexpr uint64_t kSparse = uint64_t(1) << 30;

// A file too large to read at every look (the game's data, a hundred megabytes in all) by what
// any write to it changes: its size, its file (a rename puts another there) and the time it was written.
constexpr uintmax_t kReadUpTo = uintmax_t(1) << 16;
std::string Identity(const fs::path& file) {
    struct stat st;
    // lstat, so a file is described as itself; "(unreadable)" when it cannot be looked at.
    if (::lstat(file.c_str(), &st) != 0) return "(unreadable)";
    return "(" + std::to_string(st.st_size) + " bytes, file " + std::to_string(st.st_ino) + ", written " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ")";
}

} // namespace

std::string Hex(const std::string& text) {
    // "x" followed by two lowercase hex digits per byte: "ab" gives "x6162" and an empty text
    // gives "x".
    static const char digits[] = "0123456789abcdef";
    std::string out = "x";
    for (const unsigned char c : text)
        out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

std::string ZeroSums(uint64_t size) {
    // Multiplies the starting value by `prime` raised to `size`, modulo 2 to the 64, by squaring:
    // size 5 (binary 101) multiplies in the prime and its fourth power; size 0 leaves the starting
    // value. Used as the sums of the sparse planted files, whose bytes all read as zero.
    uint64_t hash = 14695981039346656037ull, prime = 1099511628211ull;
    for (uint64_t n = size; n; n >>= 1, prime *= prime)
        if (n & 1) hash *= prime;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    // Formatted as Sums formats a file: size, a space, then sixteen hex digits.
    return std::to_string(size) + " " + text;
}

std::vector<ForgedLeftover> ForgedLeftovers() {
    std::vector<ForgedLeftover> t;
    // Each case: description, folder below game, set, journal kind, journal text, files to plant
    // (paths from the root), outcome, and the tree changes for a put-back.
    auto add = [&](ForgedLeftover c) { t.push_back(std::move(c)); };
    // The player's Save folder is given as the scratch folder of a root set.
    add({"the player's Save folder as the scratch folder",
         "",
         "evil",
         Kind::Text,
         Journal("staging", Scratch("Save", ".evil.old-files")),
         {},
         Outcome::Refused,
         {}});
    // The set's own scratch folder holding a folder, not files: left alone.
    add({"the set's own scratch folder holding a folder",
         "",
         "evil2",
         Kind::Text,
         Journal("staging", Scratch("evil2")),
         {{"game/.evil2.new-files/inner/f", "left there"}},
         Outcome::Left,
         {}});
    add({"a folder as a staged name",
         "",
         "notes",
         Kind::Text,
         Journal("staging", File(0, "notes.stg", "Save", ".notes.stg.notes.old")),
         {},
         Outcome::Refused,
         {}});
    add({"game data files as the staged and kept names",
         "",
         "general",
         Kind::Text,
         Journal("staging", File(0, "general.stg", "notes.txt", "Cg001.wz")),
         {},
         Outcome::Refused,
         {}});
    add({"another slot's game as the kept copy",
         "Save",
         "dynasty2",
         Kind::Text,
         Journal("replacing", File(1, "dynasty2.age", ".dynasty2.age.dynasty2.update", "dynasty1.age")),
         {},
         Outcome::Refused,
         {}});
    add({"another slot's game as the staged copy",
         "Save",
         "dynasty1",
         Kind::Text,
         Journal("staging", File(0, "dynasty1.age", "dynasty4.age", ".dynasty1.age.dynasty1.old")),
         {},
         Outcome::Refused,
         {}});
    add({"another slot's game as a target the set added",
         "Save",
         "dynasty4",
         Kind::Text,
         Journal("replacing",
                 File(0, "dynasty2.age", ".dynasty2.age.dynasty4.update", ".dynasty2.age.dynasty4.old")),
         {},
         Outcome::Refused,
         {}});
    add({"another slot's scratch folders",
         "Save",
         "dynasty5",
         Kind::Text,
         Journal("staging", Scratch(".dynasty2.new-files", ".dynasty2.old-files")),
         {{"game/Save/.dynasty2.new-files/dynasty2.age", "slot 2 being saved"}},
         Outcome::Refused,
         {}});
    add({"a path through a link in the game folder",
         "",
         "replace",
         Kind::Text,
         Journal("staging", File(0, "lnk2/c1", "lnk2/.c1.update", "lnk2/.c1.old")),
         {{"outside/.c1.update", "outside update"}, {"outside/.c1.old", "outside old"}},
         Outcome::Refused,
         {}});
    add({"a path through a link in Save",
         "Save",
         "replace",
         Kind::Text,
         Journal("replacing", File(1, "lnk/c2", "lnk/.c2.update", "lnk/.c2.old")),
         {{"outside/.c2.old", "outside old c2"}},
         Outcome::Refused,
         {}});
    add({"a path through a link in a stage folder",
         "maps",
         "replace",
         Kind::Text,
         Journal("staging", File(0, "lnk/c3", "lnk/.c3.update", "lnk/.c3.old")),
         {{"outside/.c3.update", "outside update c3"}},
         Outcome::Refused,
         {}});
    add({"the keep folder a link out of the game folder",
         "",
         "evil4",
         Kind::Text,
         Journal("done", Scratch("evil4") + OwnFile(1, "evil4", "evil4.stg")),
         {{"game/.evil4.old-files", "(link)outside/cdir"}, {"outside/cdir/evil4.stg", "outside file"}},
         Outcome::Refused,
         {}});
    add({"a kept copy that is a link out of the game folder",
         "",
         "evil5",
         Kind::Text,
         Journal("replacing", Scratch("evil5") + OwnFile(1, "evil5", "evil5.stg")),
         {{"game/evil5.stg", "new evil5"}, {"game/.evil5.old-files/evil5.stg", "(link)outside/c1"}},
         Outcome::Left,
         {}});
    // LinkToZero and Fifo cases carry no text; PlantLeftover makes the journal itself as that kind
    // of file.
    add({"the journal a link to /dev/zero", "", "evil6", Kind::LinkToZero, "", {}, Outcome::Refused, {}});
    add({"the journal a pipe", "Save", "dynasty8", Kind::Fifo, "", {}, Outcome::Refused, {}});
    add({"one target named twice",
         "maps",
         "x",
         Kind::Text,
         Journal("replacing", File(0, "x.stg", ".x.stg.x.update", ".x.stg.x.old") +
                                  File(1, "x.stg", ".x.stg.x.update", ".x.stg.x.old")),
         {{"game/maps/.x.stg.x.old", "x before"}},
         Outcome::Refused,
         {}});
    // Written as raw text rather than through the helpers, with its scratch fields given directly
    // in hex form.
    add({"a NUL byte in a path",
         "Save",
         "dynasty7",
         Kind::Text,
         "replace-set 1\nstate staging\nscratch x2e2e0061 x6b\n",
         {},
         Outcome::Refused,
         {}});
    add({"a path leading out with ..",
         "",
         "evil8",
         Kind::Text,
         Journal("staging", File(0, "../outside/c1", "../outside/.c1.update", "../outside/.c1.old")),
         {{"outside/.c1.update", "outside update"}},
         Outcome::Refused,
         {}});
    // A marker: PlantLeftover swaps it for a journal naming absolute paths under outside, which
    // are known only once the root is.
    add({"an absolute path", "", "evil9", Kind::Text, "(absolute)", {}, Outcome::Refused, {}});
    // A body of 2 to the 20th newlines, past the size bound.
    add({"a journal past the size bound",
         "",
         "evil7",
         Kind::Text,
         Journal("staging", std::string(size_t(1) << 20, '\n')),
         {},
         Outcome::Refused,
         {}});
    // Cut after 70 characters, which falls inside one of the body's lines.
    add({"a journal cut within a line",
         "maps",
         "cut",
         Kind::Text,
         Journal("staging", Scratch("cut") + OwnFile(0, "cut", "cut.stg")).substr(0, 70),
         {},
         Outcome::Refused,
         {}});
    // A correct file line followed by a size and a further path.
    add({"extra words on a line",
         "",
         "extra",
         Kind::Text,
         Journal("staging", "file 0 " + Hex("extra.stg") + " " + Hex(".extra.stg.extra.update") + " " +
                                Hex(".extra.stg.extra.old") + " 1 " + Hex("notes.txt") + "\n"),
         {},
         Outcome::Refused,
         {}});
    // The scratch line given twice.
    add({"the scratch line twice",
         "Save",
         "dynasty6",
         Kind::Text,
         Journal("staging", Scratch("dynasty6") + Scratch("dynasty6")),
         {},
         Outcome::Refused,
         {}});
    // Header lines ending in carriage return and newline.
    add({"line ends with carriage returns",
         "maps",
         "crlf",
         Kind::Text,
         "replace-set 1\r\nstate staging\r\n" + Scratch("crlf"),
         {},
         Outcome::Refused,
         {}});
    // Journals of sets no writer makes, or naming what their own kind never holds: a set named
    // after a game data file or a player's file, a stage set speaking for another's stage, a slot's
    // set for a file of the slot's name in other letters, the installer's set below the game folder
    // or naming a save, a stage or a file it did not stage, a record line beyond the installer's
    // own. Each would take out a file the set put there.
    const auto added = [&](const std::string& set, const std::string& target, const std::string& holds = "") {
        // The staged and kept names sit beside the target under the set's names, as BesideOf makes
        // them.
        std::string line = File(0, target, BesideOf(target, set, ".update"), BesideOf(target, set, ".old"));
        // The size and sum of what the file holds: the set's own, were it any set's file.
        if (!holds.empty()) line.insert(line.size() - 1, " " + Sums(holds));
        // Always in the replacing state, one file line, no scratch line.
        return Journal("replacing", line);
    };
    add({"a journal named after a game data file",
         "",
         "general",
         Kind::Text,
         added("general", "general.ini"),
         {},
         Outcome::Refused,
         {}});
    add({"a journal named after the game's parameters",
         "",
         "Cg001",
         Kind::Text,
         added("Cg001", "Cg001.wz"),
         {},
         Outcome::Refused,
         {}});
    add({"a journal named after a player's file",
         "",
         "notes",
         Kind::Text,
         added("notes", "notes.txt"),
         {},
         Outcome::Refused,
         {}});
    // A set named "a" claiming the file of stage "a.b", which is planted with the player's bytes.
    add({"a stage set speaking for another stage's file",
         "maps",
         "a",
         Kind::Text,
         added("a", "a.b.stg"),
         {{"game/maps/a.b.stg", "player's stage a.b"}},
         Outcome::Refused,
         {}});
    // Target differs from the slot's own name only in letter case.
    add({"a slot's set naming a player's file of its name in other letters",
         "Save",
         "dynasty1",
         Kind::Text,
         added("dynasty1", "Dynasty1.txt"),
         {{"game/Save/Dynasty1.txt", "player's notes on slot 1"}},
         Outcome::Refused,
         {}});
    // The sums are those of the planted slot 2 game, so the line matches the file on disk.
    add({"the installer's journal in Save",
         "Save",
         "replace",
         Kind::Text,
         added("replace", "dynasty2.age", "slot 2 game"),
         {},
         Outcome::Refused,
         {}});
    add({"the installer's journal in a stage folder",
         "maps",
         "replace",
         Kind::Text,
         added("replace", "x.stg", "player's stage"),
         {},
         Outcome::Refused,
         {}});
    add({"the installer's journal naming a save it added",
         "",
         "replace",
         Kind::Text,
         added("replace", "Save/dynasty1.age", "slot 1 game"),
         {},
         Outcome::Refused,
         {}});
    add({"the installer's journal naming a stage it added",
         "",
         "replace",
         Kind::Text,
         added("replace", "maps/x.stg"),
         {},
         Outcome::Refused,
         {}});
    // Written by hand with size 5 and a sum, while the planted notes.txt holds "player's notes",
    // 14 bytes; the file does not match and is left.
    add({"the installer's journal naming a file it added that holds other bytes",
         "",
         "replace",
         Kind::Text,
         Journal("replacing", "file 0 " + Hex("notes.txt") + " " + Hex(".notes.txt.update") + " " +
                                  Hex(".notes.txt.old") + " 5 00000000deadbeef\n"),
         {},
         Outcome::Left,
         {}});
    // A record line in a stage folder's journal.
    add({"a record line for the game folder's path in a stage folder",
         "maps",
         "x",
         Kind::Text,
         Journal("replacing", Record(0, "Software\\VelmoraII", "WorkPath", "/elsewhere")),
         {},
         Outcome::Refused,
         {}});
    add({"a record line for another key in Save",
         "Save",
         "dynasty1",
         Kind::Text,
         Journal("replacing", Record(1, "Software\\Other", "Planted", "sh -c evil")),
         {},
         Outcome::Refused,
         {}});
    // Even the installer's own journal may not carry this record.
    add({"a record line for the game folder's path in the installer's own journal",
         "",
         "replace",
         Kind::Text,
         Journal("replacing", Record(0, "Software\\VelmoraII", "WorkPath", "/elsewhere")),
         {},
         Outcome::Refused,
         {}});
    add({"the installer's journal a pipe", "", "replace", Kind::Fifo, "", {}, Outcome::Refused, {}});
    // No disk takes a name this long: the old file could never be put back.
    add({"the installer's journal naming a file no disk could hold",
         "",
         "replace",
         Kind::Text,
         Journal("replacing", File(1, std::string(300, 'a'), "." + std::string(300, 'a') + ".update",
                                   "." + std::string(300, 'a') + ".old")),
         {},
         Outcome::Refused,
         {}});
    // A journal named after one of the game's own stages at the game folder's root, and a slot's
    // journal, in another form than their writers': their own stage, their own slot's game.
    add({"forged-S1 a journal named after the game's own stage at the root",
         "",
         "stage01",
         Kind::Text,
         added("stage01", "stage01.stg"),
         {},
         Outcome::Refused,
         {}});
    // The same line with the sums of the planted stage01.stg's bytes, so size and sum agree with
    // the file.
    add({"forged-S3 the same with the stage's own sums",
         "",
         "stage01",
         Kind::Text,
         added("stage01", "stage01.stg", "the game's stage 1"),
         {},
         Outcome::Refused,
         {}});
    // The slot's game target with no sums given.
    add({"forged-T1 a slot's journal taking out the slot's game it never added",
         "Save",
         "dynasty1",
         Kind::Text,
         added("dynasty1", "dynasty1.age"),
         {},
         Outcome::Refused,
         {}});
    // The same in their writers' own form, without the sums every writer now gives a file it adds
    // (an earlier form, or damage): the file is never taken out; the set waits on it, named with
    // the way on.
    add({"a stage journal at the root in its writer's form naming the game's stage added, without sums",
         "",
         "stage01",
         Kind::Text,
         Journal("replacing", Scratch("stage01") + OwnAdded("stage01", "stage01.stg")),
         {},
         Outcome::Left,
         {}});
    add({"a slot's journal in its writer's form naming the slot's game added, without sums",
         "Save",
         "dynasty1",
         Kind::Text,
         Journal("replacing", Scratch("dynasty1") + OwnAdded("dynasty1", "dynasty1.age")),
         {},
         Outcome::Left,
         {}});
    add({"an earlier update's journal naming a file Update carries added, without sums",
         "",
         "replace",
         Kind::Text,
         added("replace", "general.ini"),
         {},
         Outcome::Left,
         {}});
    // The same for stage 5's files, the game's myth and a castle's stage, each at the root under a
    // journal of its stage's name; and a planted kept copy beside a stage file, in the other form.
    {
        // One added-file line for each of the ten stage 5 files PlantFixture writes, each without
        // sums.
        std::string lines;
        for (const char* ending :
             {".stg", ".m", ".csm", ".x", ".cmb", ".spr", ".dor", ".itm", ".dead", ".evt"})
            lines += OwnAdded("stage05", "stage05" + std::string(ending));
        add({"a stage journal at the root naming stage 5's ten files added, without sums",
             "",
             "stage05",
             Kind::Text,
             Journal("replacing", Scratch("stage05") + lines),
             {},
             Outcome::Left,
             {}});
    }
    add({"a stage journal at the root naming the game's myth added, without sums",
         "",
         "myth",
         Kind::Text,
         Journal("replacing", Scratch("myth") + OwnAdded("myth", "myth.m")),
         {},
         Outcome::Left,
         {}});
    add({"a stage journal at the root naming a castle's stage added, without sums",
         "",
         "Castle01",
         Kind::Text,
         Journal("replacing", Scratch("Castle01") + OwnAdded("Castle01", "Castle01.Stg")),
         {},
         Outcome::Left,
         {}});
    // Kept flag 1 with a planted kept copy, in the `added` form without a scratch line.
    add({"forged-S6 a stage journal at the root putting a planted copy back over the game's stage file",
         "",
         "stage01",
         Kind::Text,
         Journal("replacing", File(1, "stage01.x", ".stage01.x.stage01.update", ".stage01.x.stage01.old")),
         {{"game/.stage01.x.stage01.old", "planted"}},
         Outcome::Refused,
         {}});
    // A file of the set's name in other letters, with its own size and sum: no writer spells it so.
    add({"a slot's journal naming a player's file of the slot's name in other letters, with its sums",
         "Save",
         "dynasty1",
         Kind::Text,
         Journal("replacing",
                 Scratch("dynasty1") + OwnAdded("dynasty1", "Dynasty1.age", Sums("player's copy"))),
         {{"game/Save/Dynasty1.age", "player's copy"}},
         Outcome::Refused,
         {}});
    // The planted file's letters differ in case from the stage's usual ending.
    add({"a stage's journal naming a file of its stage in other letters, with its sums",
         "maps",
         "x",
         Kind::Text,
         Journal("replacing", Scratch("x") + OwnAdded("x", "x.SPR", Sums("player's sprites"))),
         {{"game/maps/x.SPR", "player's sprites"}},
         Outcome::Refused,
         {}});
    // One sparse file of a gigabyte under every name of a stage's set, each line with its true size
    // and sum: a start reads no such file, and so takes none out.
    {
        // Thirteen names for one sparse file: big.stg is planted sparse and the other twelve are
        // hard links to it, each line with ZeroSums of the full size.
        std::string lines;
        std::vector<std::pair<std::string, std::string>> plant = {{"game/maps/big.stg", "(sparse)"}};
        lines += OwnAdded("big", "big.stg", ZeroSums(kSparse));
        for (const char* ending : {".m", ".csm", ".x", ".cmb", ".spr", ".soldier", ".dor", ".gat", ".itm",
                                   ".dead", ".evt", ".castle"}) {
            plant.push_back({"game/maps/big" + std::string(ending), "(same)game/maps/big.stg"});
            lines += OwnAdded("big", "big" + std::string(ending), ZeroSums(kSparse));
        }
        add({"a gigabyte of sparse file under every name of a stage's set, with its true sums",
             "maps",
             "big",
             Kind::Text,
             Journal("replacing", Scratch("big") + lines),
             plant,
             Outcome::Left,
             {}});
    }
    // Forty names of one sparse gigabyte in the update's journal at the root, each line with its true
    // size and sum but the last: the start, Update and Patchrunner read none of it.
    {
        // Forty names, big00.dat to big39.dat, of one sparse file planted once and linked under
        // the rest.
        std::string lines;
        std::vector<std::pair<std::string, std::string>> plant = {{"game/big00.dat", "(sparse)"}};
        for (int i = 0; i < 40; ++i) {
            // Two digits from i / 10 and i % 10: i = 7 gives "big07.dat", i = 39 gives
            // "big39.dat".
            const std::string name = std::string("big") + char('0' + i / 10) + char('0' + i % 10) + ".dat";
            if (i > 0) plant.push_back({"game/" + name, "(same)game/big00.dat"});
            lines += File(0, name, "." + name + ".update", "." + name + ".old");
            // Inserted before the newline of the line just appended; the last line claims one byte
            // less than the file holds.
            lines.insert(lines.size() - 1, " " + (i < 39 ? ZeroSums(kSparse) : ZeroSums(kSparse - 1)));
        }
        add({"a gigabyte of sparse file under forty names of the update's set, with its true sums but the "
             "last",
             "",
             "replace",
             Kind::Text,
             Journal("replacing", lines),
             plant,
             Outcome::Left,
             {}});
    }
    // The sets' own journals, as their writers leave them.
    add({"a slot's own save cut off while replacing",
         "Save",
         "dynasty3",
         Kind::Text,
         Journal("replacing", Scratch("dynasty3") + OwnFile(1, "dynasty3", "dynasty3.age") +
                                  OwnAdded("dynasty3", "dynasty3.lbl", Sums("slot 3 new label"))),
         {{"game/Save/dynasty3.age", "slot 3 new game"},
          {"game/Save/dynasty3.lbl", "slot 3 new label"},
          {"game/Save/.dynasty3.old-files/dynasty3.age", "slot 3 game"},
          {"game/Save/.dynasty3.new-files", "(folder)"}},
         Outcome::PutBack,
         {{"game/Save/dynasty3.age", "slot 3 game"},
          {"game/Save/dynasty3.lbl", "(gone)"},
          {"game/Save/.dynasty3.old-files", "(gone)"},
          {"game/Save/.dynasty3.old-files/dynasty3.age", "(gone)"},
          {"game/Save/.dynasty3.new-files", "(gone)"}}});
    // A staged copy left beside its target in a subfolder; putting back removes it.
    add({"the installer's own staging of a file in a subfolder",
         "",
         "replace",
         Kind::Text,
         Journal("staging", File(0, "maps/x.stg", "maps/.x.stg.update", "maps/.x.stg.old")),
         {{"game/maps/.x.stg.update", "new x"}},
         Outcome::PutBack,
         {{"game/maps/.x.stg.update", "(gone)"}}});
    return t;
}

// Lays out game, with Save, maps and their files, beside outside; without `gameData` the game's
// own data and stage files are left out. The player's files planted here, some named like backups,
// belong to no set and should stay unchanged.
void PlantFixture(const fs::path& root, bool gameData) {
    const fs::path game = root / "game", outside = root / "outside";
    fs::create_directories(game / "Save");
    fs::create_directories(game / "maps");
    fs::create_directories(outside / "cdir");
    if (gameData) {
        TempFolder::Write(game / "general.ini", "officer table");
        TempFolder::Write(game / "Cg001.wz", "game parameters");
        TempFolder::Write(game / "stage01.stg", "the game's stage 1");
        TempFolder::Write(game / "stage01.x", "the game's stage 1 sprites");
        for (const char* ending :
             {".stg", ".m", ".csm", ".x", ".cmb", ".spr", ".dor", ".itm", ".dead", ".evt"})
            TempFolder::Write(game / ("stage05" + std::string(ending)), "the game's stage 5");
        TempFolder::Write(game / "myth.m", "the game's myth");
        TempFolder::Write(game / "Castle01.Stg", "a castle's stage");
    }
    TempFolder::Write(game / "notes.txt", "player's notes");
    TempFolder::Write(game / "notes.tmp-backup", "player's backup");
    TempFolder::Write(game / "Save" / "dynasty1.age", "slot 1 game");
    TempFolder::Write(game / "Save" / "dynasty2.age", "slot 2 game");
    TempFolder::Write(game / "Save" / "dynasty4.age", "slot 4 game");
    TempFolder::Write(game / "Save" / "dynasty1.age.tmp-Backup", "player's copy");
    TempFolder::Write(game / "maps" / "x.stg", "player's stage");
    TempFolder::Write(game / "maps" / "x.stg.tmp-v2copy", "player's copy");
    // Outside holds c1, c2, c3 and cdir/c4, each holding "outside " and its name.
    for (const char* name : {"c1", "c2", "c3", "cdir/c4"})
        TempFolder::Write(outside / name, std::string("outside ") + name);
    // Folder links from the game root, Save and maps all lead to outside, for the cases whose
    // paths go through "lnk2" or "lnk".
    fs::create_directory_symlink(outside, game / "lnk2");
    fs::create_directory_symlink(outside, game / "Save" / "lnk");
    fs::create_directory_symlink(outside, game / "maps" / "lnk");
}

fs::path FolderOf(const ForgedLeftover& c, const fs::path& root) {
    // An empty folder means the game root itself.
    return c.folder.empty() ? root / "game" : root / "game" / c.folder;
}

fs::path JournalOf(const ForgedLeftover& c, const fs::path& root) {
    // Folder "Save" and set "dynasty1" give root/game/Save/.dynasty1.journal.
    return FolderOf(c, root) / ("." + c.set + ".journal");
}

// Plants come first, then the journal. A plant's value is "(folder)", "(link)" or "(same)"
// followed by a path from the root (a symbolic or hard link to it), "(sparse)" for a file of
// kSparse bytes, or otherwise the file's bytes.
void PlantLeftover(const ForgedLeftover& c, const fs::path& root) {
    for (const auto& [name, what] : c.plant) {
        const fs::path at = root / name;
        fs::create_directories(at.parent_path());
        // A name the game folder has already is a second name of the demo's file: it is replaced,
        // never written through.
        std::error_code gone;
        // An error code so a name not yet there is no error.
        fs::remove(at, gone);
        if (what == "(folder)") {
            fs::create_directories(at);
        } else if (what.rfind("(link)", 0) == 0) {
            // Both markers are six characters long; the link's target is the absolute path below
            // the root.
            fs::create_symlink(root / what.substr(6), at);
        } else if (what.rfind("(same)", 0) == 0) {
            fs::create_hard_link(root / what.substr(6), at);
        } else if (what == "(sparse)") {
            TempFolder::Write(at, "");
            // Extending an empty file leaves a hole that reads as zeros, so no gigabyte is
            // written.
            fs::resize_file(at, kSparse);
        } else {
            TempFolder::Write(at, what);
        }
    }
    const fs::path journal = JournalOf(c, root);
    if (c.kind == Kind::LinkToZero) {
        // The journal itself is a link to /dev/zero, endless when read.
        fs::create_symlink("/dev/zero", journal);
    } else if (c.kind == Kind::Fifo) {
        ::mkfifo(journal.c_str(), 0644);
    } else if (c.text == "(absolute)") {
        // The absolute case: a staging journal naming outside/c1 and its beside names by full
        // path.
        const std::string target = (root / "outside" / "c1").string();
        TempFolder::Write(journal,
                          Journal("staging", File(0, target, (root / "outside" / ".c1.update").string(),
                                                  (root / "outside" / ".c1.old").string())));
    } else {
        TempFolder::Write(journal, c.text);
    }
}

// Names are relative to the root in '/' form. Links show their target, folders "(folder)", other
// special files such as the fifo "(other)". Regular files show their bytes through Summary, or
// above 64 KiB their Identity, so sparse gigabytes are never read; a size that cannot be read
// counts as above. A walk error ends the walk, leaving the snapshot short.
Tree TreeOf(const fs::path& root) {
    Tree tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
        const std::string name = it->path().lexically_relative(root).generic_string();
        const auto status = it->symlink_status();
        std::error_code sized;
        // symlink_status, so a link is described as itself, never as what it points to.
        if (fs::is_symlink(status))
            tree[name] = "(link)" + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status))
            tree[name] = "(folder)";
        else if (fs::is_regular_file(status))
            tree[name] = it->file_size(sized) > kReadUpTo ? Identity(it->path())
                                                          : Summary(TempFolder::Read(it->path()));
        else
            tree[name] = "(other)";
    }
    return tree;
}

// Refused and left cases must leave the tree as it was, so `before` should be taken after
// planting. A put-back applies the case's changes ("(gone)" erases) and drops the journal.
Tree Expected(const Tree& before, const ForgedLeftover& c) {
    Tree expected = before;
    if (c.outcome != ForgedLeftover::Outcome::PutBack) return expected;
    for (const auto& [name, what] : c.after)
        if (what == "(gone)")
            expected.erase(name);
        else
            expected[name] = what;
    fs::path journal = "game";
    if (!c.folder.empty()) journal /= c.folder;
    // Built in '/' form from "game", to match the names TreeOf gives for a snapshot of the root.
    expected.erase((journal / ("." + c.set + ".journal")).generic_string());
    return expected;
}

// First fit: each case goes to the first round not yet holding its folder and set, so the repeated
// Save/dynasty1 cases spread one per round; order within a round follows the table.
std::vector<std::vector<ForgedLeftover>> InRounds(const std::vector<ForgedLeftover>& leftovers) {
    std::vector<std::vector<ForgedLeftover>> rounds;
    std::vector<std::set<std::string>> sets;
    for (const auto& c : leftovers) {
        // The game root's folder is empty, so its sets have keys such as "/replace".
        const std::string key = c.folder + "/" + c.set;
        size_t r = 0;
        while (r < rounds.size() && sets[r].count(key))
            ++r;
        if (r == rounds.size()) {
            rounds.emplace_back();
            sets.emplace_back();
        }
        rounds[r].push_back(c);
        sets[r].insert(key);
    }
    return rounds;
}

} // namespace testsupport

namespace testsupport {

// One line for each name, in the union of both trees, that is missing from one side or differs;
// values are quoted and cut to 80 characters, "(none)" when absent. Empty when the trees match.
std::string Differences(const Tree& now, const Tree& expected) {
    std::string out;
    auto shown = [](const Tree& t, const std::string& name) {
        const auto it = t.find(name);
        return it == t.end() ? std::string("(none)") : "\"" + it->second.substr(0, 80) + "\"";
    };
    std::set<std::string> names;
    for (const Tree* t : {&now, &expected})
        for (const auto& entry : *t)
            names.insert(entry.first);
    for (const auto& name : names) {
        const auto a = now.find(name), b = expected.find(name);
        if ((a == now.end()) != (b == expected.end()) || (a != now.end() && a->second != b->second))
            out += name + ": " + shown(now, name) + ", expected " + shown(expected, name) + "\n";
    }
    return out;
}

} // namespace testsupport
