#include "stagefiles/SlotStaging.h"

#include "engine/Tools.h"
#include "platform/AtomicTemps.h"
#include "platform/Files.h"
#include "platform/ReplaceJournal.h"
#include "platform/ReplaceSet.h"
#include "platform/ReplaceSteps.h"
#include "stagefiles/SaveSetSums.h"
#include "stagefiles/SaveSlots.h"
#include "stagefiles/StageFileSet.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int kSlots = 16;
const char kSaveFolder[] = ".\\Save\\";

std::array<std::optional<std::vector<uint8_t>>, kSlots>& NextLabels() {
    static std::array<std::optional<std::vector<uint8_t>>, kSlots> labels;
    return labels;
}

// "dynasty1" for slot 0: the slot's files and its set are named by it.
std::string SlotLeafBase(int slot) {
    const char* path = SaveSlotFileName(slot);
    if (!path) return {};
    std::string leaf = std::string(path).substr(sizeof kSaveFolder - 1);
    return leaf.substr(0, leaf.rfind('.'));
}

std::string SlotLeaf(int slot, const char* ending) {
    const std::string base = SlotLeafBase(slot);
    return base.empty() ? base : base + ending;
}

std::string SlotFile(const std::string& leaf) {
    return kSaveFolder + leaf;
}

// The save folder as this machine names it.
fs::path SaveFolder() {
    return platform::ResolvePath(".\\Save").value_or("Save");
}

// A path of the save folder by the game's name for it.
std::string GameName(const fs::path& path) {
    const fs::path relative = path.lexically_normal().lexically_relative(SaveFolder().lexically_normal());
    if (relative.empty() || relative == "." || *relative.begin() == "..") return ".\\Save";
    std::string name = relative.string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return kSaveFolder + name;
}

void Note(const std::string& file, const char* what, int line) {
    Zu_Tools::WriteErrorLog(file.c_str(), what, line, 0, 0, 0, 1);
}

// Something at one of the set's names that no save made (a link, a pipe, a folder): the set never
// moves it, so it waits until the player removes it.
bool Stray(const fs::path& path) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    return !ec && fs::exists(st) && !fs::is_regular_file(st);
}

std::string StrayName(const platform::replacing::Journal& journal) {
    for (const platform::replacing::Entry& e : journal.entries)
        for (const fs::path& name : {e.target, e.kept, e.staged})
            if (Stray(name)) return GameName(name);
    return {};
}

// What keeps the slot's set waiting for its old files: a name of the set that holds no file of a
// save, then the first slot file still to be put back or taken out, else the journal itself
// (damaged when it cannot be read).
StagedFault WaitingFile(int slot) {
    namespace r = platform::replacing;
    const fs::path save = SaveFolder();
    r::Journal journal;
    if (r::ReadJournal(save, SlotLeafBase(slot), journal) != r::Found::Whole)
        return {GameName(r::JournalPath(save, SlotLeafBase(slot))), true};
    if (const std::string stray = StrayName(journal); !stray.empty()) return {stray, false};
    // A put-back that can never end is named by its journal, the one thing the player can remove.
    if (!platform::ReplaceSetStuckAt(save, SlotLeafBase(slot)).empty())
        return {GameName(r::JournalPath(save, SlotLeafBase(slot))), false};
    for (const r::Entry& e : journal.entries)
        if (e.hadOld ? r::Exists(e.kept) && !r::SameFile(e.kept, e.target)
                     : r::Exists(e.target) && !r::Exists(e.staged))
            return {GameName(e.target), false};
    return {GameName(r::JournalPath(save, SlotLeafBase(slot))), false};
}

bool Matches(const std::optional<std::vector<uint8_t>>& bytes, const SaveSum& sum) {
    return bytes && bytes->size() == sum.size && SaveSumHash(*bytes) == sum.hash;
}

} // namespace

std::string SaveSumsFileName(int slot) {
    const std::string leaf = SlotLeaf(slot, ".sum");
    return leaf.empty() ? leaf : kSaveFolder + leaf;
}

std::string SaveLabelFileName(int slot) {
    const std::string leaf = SlotLeaf(slot, ".lbl");
    return leaf.empty() ? leaf : kSaveFolder + leaf;
}

std::string SlotLeftoverAdvice(const std::string& file) {
    const std::string list = "\\~absent";
    if (file.size() > list.size() && file.compare(file.size() - list.size(), list.size(), list) == 0)
        return "It is the list of files of an earlier version's save that was cut off, and it is damaged: "
               "remove it, and the files kept beside it decide which game the slot holds.";
    const auto path = platform::ResolvePath(file.c_str());
    if (path && Stray(*path))
        return "It is not a file a save wrote (a link, a pipe or a folder) and it stops the slot's saves: "
               "remove it, and the slot is saved and loaded again.";
    namespace r = platform::replacing;
    const auto set = path ? r::SetOfJournal(fs::path(*path).filename().string()) : std::nullopt;
    if (!set) return {};
    const fs::path folder = fs::path(*path).parent_path();
    r::Journal journal;
    if (r::ReadJournal(folder, *set, journal) == r::Found::Damaged)
        return "It is the record of a save that was cut off, and it is damaged, so no slot is saved while it "
               "lies there (the files it names are left as they are): remove it, and the slots are saved "
               "again.";
    if (const fs::path stuck = platform::ReplaceSetStuckAt(folder, *set); !stuck.empty())
        return "It is the record of a save that was cut off, but nothing shows that what stands at " +
               GameName(stuck) +
               " is what that save kept or wrote, so the slot's old game can never be put back: remove it, "
               "and the slot is saved and loaded again with its files as they are.";
    return {};
}

StagedFault FinishInterruptedSave(int slot) {
    if (slot < 0 || slot >= kSlots) return {};
    const StagedFault legacy = FinishLegacySave(slot);
    platform::RecoverReplaceSet(SaveFolder());
    if (!legacy.file.empty()) return legacy;
    if (!platform::ReplaceSetWaiting(SaveFolder(), SlotLeafBase(slot))) return {};
    StagedFault waiting = WaitingFile(slot);
    waiting.onlyTheLeftover = waiting.damaged;
    if (waiting.damaged)
        NoteUnreadStageFile(waiting.file, __LINE__, false);
    else
        Note(waiting.file, "cannot be written", __LINE__);
    return waiting;
}

bool SaveKeepStands(int slot) {
    const std::string base = SlotLeafBase(slot);
    return !base.empty() && platform::DirectoryExists((kSaveFolder + ("." + base + ".old-files")).c_str());
}

void FinishInterruptedSaves() {
    for (int slot = 0; slot < kSlots; ++slot)
        FinishLegacySave(slot);
    platform::RecoverReplaceSet(SaveFolder());
}

void SetNextSaveLabel(int slot, std::vector<uint8_t> label) {
    if (slot >= 0 && slot < kSlots) NextLabels()[size_t(slot)] = std::move(label);
}

std::optional<std::vector<uint8_t>> SavedSlotLabel(int slot) {
    const std::string name = SaveLabelFileName(slot);
    if (name.empty()) return std::nullopt;
    return platform::ReadFileBytes(name.c_str(), 4096);
}

SlotSaveSet::SlotSaveSet(int slot) : slot_(slot) {
    const char* path = SaveSlotFileName(slot);
    if (!path) return;
    set_ = std::make_unique<platform::ReplaceSet>(SaveFolder(), SlotLeafBase(slot));
    const auto scratch = set_->IsOpen() ? set_->OpenScratch() : std::nullopt;
    if (!scratch) {
        failed_ = GameName(set_->Failed());
        // A set kept waiting by a stray name is named by it, as its start and loads name it; one
        // whose put-back can never end, by its journal.
        namespace r = platform::replacing;
        r::Journal journal;
        if (r::ReadJournal(SaveFolder(), SlotLeafBase(slot), journal) == r::Found::Whole) {
            if (const std::string stray = StrayName(journal); !stray.empty())
                failed_ = stray;
            else if (!platform::ReplaceSetStuckAt(SaveFolder(), SlotLeafBase(slot)).empty())
                failed_ = GameName(r::JournalPath(SaveFolder(), SlotLeafBase(slot)));
        }
        return;
    }
    scratch_ = kSaveFolder + scratch->filename().string();
    staged_ = scratch_ + "\\" + SlotLeaf(slot, ".age");
}

SlotSaveSet::~SlotSaveSet() = default;

bool SlotSaveSet::TakeFiles() {
    if (staged_.empty()) return false;
    const std::string sumsLeaf = SlotLeaf(slot_, ".sum");
    // The label goes with its game: written beside it and covered by the same sums.
    const std::vector<uint8_t> label = NextLabels()[size_t(slot_)].value_or(std::vector<uint8_t>{});
    NextLabels()[size_t(slot_)].reset();
    const std::string labelLeaf = SlotLeaf(slot_, ".lbl");
    if (!platform::WriteFileAtomic((scratch_ + "\\" + labelLeaf).c_str(), label.data(), label.size()))
        return Fail(SlotFile(labelLeaf));
    sums_.clear();
    for (const std::string& leaf : Written()) {
        // The sums are taken from the disk, so that they hold what a load will read.
        const auto bytes = platform::ReadFileBytes((scratch_ + "\\" + leaf).c_str());
        if (!bytes) return Fail(SlotFile(leaf));
        sums_.push_back({leaf, bytes->size(), SaveSumHash(*bytes)});
    }
    const std::string text = FormatSaveSums(sums_);
    if (!platform::WriteFileAtomic((scratch_ + "\\" + sumsLeaf).c_str(), text.data(), text.size()))
        return Fail(SlotFile(sumsLeaf));
    return set_->TakeScratch(sumsLeaf) || Fail(GameName(set_->Failed()));
}

bool SlotSaveSet::Commit() {
    if (staged_.empty() || sums_.empty()) return false;
    // What the set took is what the sums name, each file as they name it: a file the disk damaged
    // since is never put in place.
    for (const std::string& leaf : Written())
        if (std::none_of(sums_.begin(), sums_.end(), [&](const SaveSum& s) { return s.leaf == leaf; }))
            return Fail(SlotFile(leaf));
    for (const SaveSum& sum : sums_)
        if (!Matches(platform::ReadFileBytes((scratch_ + "\\" + sum.leaf).c_str()), sum))
            return Fail(SlotFile(sum.leaf));
    return set_->Commit(nullptr) || Fail(GameName(set_->Failed()));
}

bool SlotSaveSet::Fail(const std::string& file) {
    failed_ = file;
    return false;
}

std::vector<std::string> SlotSaveSet::Written() const {
    std::vector<std::string> leaves;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(scratch_.c_str()))
        if (!e.isDirectory && e.name != SlotLeaf(slot_, ".sum") && !platform::IsAtomicTempName(e.name))
            leaves.push_back(e.name);
    return leaves;
}
