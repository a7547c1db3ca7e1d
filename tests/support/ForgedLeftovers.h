#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Journals of sets replaced as one that no set of the game wrote: forged, damaged, or naming what
// another set owns, in a small game folder with links out of it, beside the player's files and an
// outside folder. The same table is run through the recovery itself and through the real programs.
namespace testsupport {

struct ForgedLeftover {
    enum class Kind { Text, LinkToZero, Fifo };
    // Refused: damaged, told by name, everything left as it is. Left: the set's own names, but
    // something there is not shown to be the set's: nothing moves, the set waits, told by name with
    // the way on. PutBack: a set's own journal, finished as it says.
    enum class Outcome { Refused, Left, PutBack };

    std::string label;
    std::string folder; // the set's folder inside the game folder: "", "Save", "maps"
    std::string set;
    Kind kind = Kind::Text;
    std::string text;
    // Files added with the journal: "game/NAME" or "outside/NAME" = bytes, "(folder)",
    // "(link)TARGET" or "(same)TARGET" (a symbolic or a hard link to TARGET, inside the root the
    // fixture is in), or "(sparse)" (a gigabyte of zeros that takes no room on the disk).
    std::vector<std::pair<std::string, std::string>> plant;
    Outcome outcome = Outcome::Refused;
    // PutBack: what the set's names hold after it ("(gone)": none).
    std::vector<std::pair<std::string, std::string>> after;
};

std::vector<ForgedLeftover> ForgedLeftovers();

// A journal's way of writing a name: "x" and the bytes in hex.
std::string Hex(const std::string& text);
// The size and sum a journal keeps of a file of that many zero bytes (a sparse file), without
// reading one.
std::string ZeroSums(uint64_t size);

// The player's files, the links out and the outside folder under root ("game/", "outside/"); with
// gameData, stand-ins for the game's data files too (a real game folder has its own).
void PlantFixture(const std::filesystem::path& root, bool gameData);
void PlantLeftover(const ForgedLeftover& leftover, const std::filesystem::path& root);
std::filesystem::path FolderOf(const ForgedLeftover& leftover, const std::filesystem::path& root);
std::filesystem::path JournalOf(const ForgedLeftover& leftover, const std::filesystem::path& root);

// Every name under root with what it is: a file's bytes (a long file's size and digest),
// "(folder)", "(link)TARGET" or "(other)"; no link followed, no pipe opened.
using Tree = std::map<std::string, std::string>;
Tree TreeOf(const std::filesystem::path& root);
// The tree a leftover leaves when it is finished as expected.
Tree Expected(const Tree& before, const ForgedLeftover& leftover);
// The names whose entries differ, one line each; empty when none does.
std::string Differences(const Tree& now, const Tree& expected);

// The leftovers in rounds whose sets are all different, so that one run of a program meets each
// of a round's leftovers.
std::vector<std::vector<ForgedLeftover>> InRounds(const std::vector<ForgedLeftover>& leftovers);

} // namespace testsupport
