// Feeds arbitrary bytes to the reader of a set's journal: what it takes names only files the set's
// own kind holds, where that kind lives, under the names and in the form that kind's writer gives
// them, and is written back the same; and a put-back takes out only a file the set added that holds
// what its line says the set wrote. The first byte picks the set (the installer's, a slot's, two
// stages') and the folder it is read in (the game folder, its save folder, a folder of stages). With
// its top bit set, the journal is one line the target makes itself: the next byte says how the line
// is written (see OneLine), the rest is the target's name, so that a name the set's kind does not
// hold is met at once rather than only where three names of a line are changed together.
#include "platform/ReplaceJournal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace fs = std::filesystem;
namespace r = platform::replacing;

namespace {

const fs::path kGame = "/game";

bool Plain(const std::string& part) {
    if (part.empty() || part == "." || part == ".." || part[0] == '.') return false;
    for (const char c : part)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

std::string Lower(std::string a) {
    std::transform(a.begin(), a.end(), a.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return a;
}

bool Lowered(const std::string& a, std::string_view b) {
    return Lower(a) == Lower(std::string(b));
}

const std::array<std::string_view, 12> kStageEndings = {".m",   ".csm", ".x",   ".cmb",  ".spr", ".soldier",
                                                        ".dor", ".gat", ".itm", ".dead", ".evt", ".castle"};

// What each kind's writer names, told afresh: a slot's files by its endings, letter for letter; a
// stage's by the stage writer's endings, its main file "*.stg" or without one; the installer's any
// plain path of the game folder but the saves.
bool KindHolds(std::string_view set, r::Place place, const fs::path& folder, const fs::path& target) {
    static const std::array<std::string_view, 15> slot = {".age",  ".m",       ".csm",    ".x",   ".cmb",
                                                          ".spr",  ".soldier", ".dor",    ".gat", ".itm",
                                                          ".dead", ".evt",     ".castle", ".lbl", ".sum"};
    const fs::path relative = target.lexically_relative(folder);
    for (const auto& part : relative)
        if (!Plain(part.string())) return false;
    if (set == "replace")
        return place == r::Place::GameFolder && !Lowered(relative.begin()->string(), "save");
    if (target.parent_path() != folder) return false;
    const std::string leaf = target.filename().string();
    if (leaf.size() < set.size()) return false;
    const std::string stem = leaf.substr(0, set.size()), ending = leaf.substr(set.size());
    if (place == r::Place::SaveFolder && set == "dynasty1")
        return stem == set && std::find(slot.begin(), slot.end(), ending) != slot.end();
    if (!Lowered(stem, set)) return false;
    if (ending.empty()) return set.find('.') == std::string_view::npos;
    return Lowered(ending, ".stg") || std::any_of(kStageEndings.begin(), kStageEndings.end(),
                                                  [&](std::string_view e) { return Lowered(ending, e); });
}

// A file a stage adds is spelt as its writer spells it: the stage's name letter for letter, a
// companion's ending too (the main file's ending is the one the stage maker typed).
bool SpeltAsWritten(std::string_view set, const fs::path& target) {
    const std::string leaf = target.filename().string();
    if (leaf.compare(0, set.size(), set) != 0) return false;
    const std::string ending = leaf.substr(set.size());
    return ending.empty() || Lowered(ending, ".stg") ||
           std::find(kStageEndings.begin(), kStageEndings.end(), ending) != kStageEndings.end();
}

// The files Update carries: the only ones an update's line without sums may name as added.
bool UpdateCarries(const fs::path& relative) {
    static const std::array<std::string_view, 12> carried = {
        "Kardol.exe",  "stage21.evt", "stage16.evt", "stage30.spr",     "stage14.spr", "stage25.spr",
        "stage19.evt", "general.ini", "Win12.gui",   "Patchrunner.exe", "Update.Ini",  "Cg001.wz"};
    return std::find(carried.begin(), carried.end(), relative.string()) != carried.end();
}

std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "x";
    for (const unsigned char c : text)
        out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

// The journal of one line for the target named by the bytes. The way byte: bit 0 the old file
// there, bits 1-2 the phase (staging, replacing, done), bit 3 the line's size and sum, bit 4 the form
// the installer's writer gives its files (beside the target) rather than a slot's and a stage's
// (in the set's folders).
std::string OneLine(std::string_view set, uint8_t way, const std::string& target) {
    static const char* const phases[] = {"staging", "replacing", "done", "replacing"};
    std::string text = std::string("replace-set 1\nstate ") + phases[(way >> 1) & 3] + "\n";
    const std::string own = "." + std::string(set);
    std::string staged, kept;
    if (way & 16) {
        const size_t slash = target.rfind('/');
        const std::string in = slash == std::string::npos ? "" : target.substr(0, slash + 1);
        const std::string hidden = in + "." + target.substr(in.size()) + (set == "replace" ? "" : own);
        staged = hidden + ".update";
        kept = hidden + ".old";
    } else {
        text += "scratch " + Hex(own + ".new-files") + " " + Hex(own + ".old-files") + "\n";
        staged = own + ".new-files/" + target;
        kept = own + ".old-files/" + target;
    }
    text += "file " + std::to_string(way & 1) + " " + Hex(target) + " " + Hex(staged) + " " + Hex(kept);
    if (way & 8) text += " 12 00000000deadbeef";
    return text + "\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const sets[] = {"replace", "dynasty1", "Stage05", "a"};
    const std::string set = sets[data[0] & 3];
    const uint8_t pick = data[0] & 0x7f;
    const r::Place place = (pick >> 2) % 3 == 0   ? r::Place::GameFolder
                           : (pick >> 2) % 3 == 1 ? r::Place::SaveFolder
                                                  : r::Place::Other;
    const fs::path folder = place == r::Place::GameFolder   ? kGame
                            : place == r::Place::SaveFolder ? kGame / "Save"
                                                            : kGame / "maps";
    const r::Kind kind = r::KindOf(place, set);
    std::string made;
    if (data[0] & 0x80) {
        if (size < 2) return 0;
        made = OneLine(set, data[1], std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    }
    const std::string_view text = data[0] & 0x80
                                      ? std::string_view(made)
                                      : std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto journal = r::ParseJournal(folder, kind, set, text);
    if (!journal) return 0;
    // The installer's set lives only in the game folder.
    if (set == "replace" && place != r::Place::GameFolder) std::abort();
    // Written back byte for byte, and read again the same.
    const std::string back = r::FormatJournal(folder, *journal);
    if (back != text) std::abort();
    const auto again = r::ParseJournal(folder, kind, set, back);
    if (!again || r::FormatJournal(folder, *again) != back) std::abort();
    // A record only in the installer's set, and only the game's version.
    if (journal->hasRecord && (set != "replace" || journal->root != 0 ||
                               journal->key != "Software\\VelmoraII" || journal->name != "GameVersion"))
        std::abort();
    // Only the set's own names: its folders, targets its kind holds, one line each, and their new
    // and old bytes under exactly the names the set gives them, in its own writer's form: the
    // installer's beside them, a slot's and a stage's in its folders.
    const fs::path scratch = folder / ("." + set + ".new-files"), keep = folder / ("." + set + ".old-files");
    if (!journal->scratch.empty() &&
        (set == "replace" || journal->scratch != scratch || journal->keep != keep))
        std::abort();
    const std::string own = set == "replace" ? "" : "." + set;
    std::set<fs::path> targets;
    for (const r::Entry& e : journal->entries) {
        if (!KindHolds(set, place, folder, e.target) || !targets.insert(e.target).second) std::abort();
        const bool added = journal->phase == r::Phase::Replacing && !e.hadOld;
        const bool slot = place == r::Place::SaveFolder && set == "dynasty1";
        if (added && set != "replace" && !slot && !SpeltAsWritten(set, e.target)) std::abort();
        // An earlier installer wrote no sums: its line may name as added only a file Update carries.
        if (added && set == "replace" && !e.written && !UpdateCarries(e.target.lexically_relative(folder)))
            std::abort();
        const fs::path hidden = e.target.parent_path() / ("." + e.target.filename().string() + own);
        const bool beside = e.staged == hidden.string() + ".update" && e.kept == hidden.string() + ".old";
        const bool inFolders = !journal->scratch.empty() && e.target.parent_path() == folder &&
                               e.staged == scratch / e.target.filename() &&
                               e.kept == keep / e.target.filename();
        if (set == "replace" ? !beside : !inFolders) std::abort();
        // The put-back takes a file out only while it holds what the line says the set wrote: never
        // by a line without sums, nor one of a file that was there before.
        const bool takesAny = r::TakesOut(e, [](const r::Written&) { return true; });
        if (takesAny != (!e.hadOld && e.written.has_value())) std::abort();
        if (r::TakesOut(e, [](const r::Written&) { return false; })) std::abort();
    }
    return 0;
}
