#include "platform/ReplaceSet.h"

#include "platform/AtomicTemps.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/ReplaceKinds.h"
#include "support/FileFaults.h"
#include "support/ForgedLeftovers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace ff = testsupport::filefaults;
using testsupport::Hex;
using testsupport::TempFolder;

namespace {

// The installer's set writes only the game's version.
const char kKey[] = "Software\\VelmoraII";
const char kValue[] = "GameVersion";

// Every file and folder of the set's folder (scratch ones too) with its bytes, and the record.
using State = std::map<std::string, std::string>;

// The two ways a set is written: bytes staged beside each target and a version record (the update
// tools), or files the caller writes into the set's scratch folder, one set of several in the
// folder (the save slot, the editor's stage set).
enum class Style { Staged, Scratch };

std::string StyleName(const ::testing::TestParamInfo<Style>& info) {
    return info.param == Style::Staged ? "StagedBesideTheTargets" : "WrittenIntoTheScratchFolder";
}

class ReplaceSetTest : public ::testing::Test {
protected:
    ReplaceSetTest() : root_(TempFolder::Stay) {
        if (const char* old = std::getenv("KARDOL_REGISTRY")) registry_ = old;
        setenv("KARDOL_REGISTRY", (root_.path() / "registry.ini").c_str(), 1);
        ff::SkipDiskWaits(true);
        // The set's folder is the game folder: the installer's set lives only there.
        platform::replacing::SetGameFolder(folder());
    }
    ~ReplaceSetTest() override {
        platform::replacing::SetGameFolder(".");
        ff::Disarm();
        ff::SkipDiskWaits(false);
        if (registry_)
            setenv("KARDOL_REGISTRY", registry_->c_str(), 1);
        else
            unsetenv("KARDOL_REGISTRY");
    }

    fs::path folder() const { return root_.path() / "set"; }

    static std::optional<std::string> Record() {
        platform::HKEY key = nullptr;
        if (platform::RegOpenKeyA(platform::HKEY_CLASSES_ROOT, kKey, &key) != platform::ERROR_SUCCESS)
            return std::nullopt;
        char buffer[64] = {};
        uint32_t size = sizeof buffer, type = 0;
        const long r = platform::RegQueryValueExA(key, kValue, nullptr, &type,
                                                  reinterpret_cast<uint8_t*>(buffer), &size);
        platform::RegCloseKey(key);
        if (r != platform::ERROR_SUCCESS) return std::nullopt;
        return std::string(buffer, size);
    }

    static void SetRecord(const std::string& value) {
        platform::HKEY key = nullptr;
        platform::RegCreateKeyA(platform::HKEY_CLASSES_ROOT, kKey, &key);
        platform::RegSetValueExA(key, kValue, 0, platform::REG_SZ,
                                 reinterpret_cast<const uint8_t*>(value.data()), uint32_t(value.size()));
        platform::RegCloseKey(key);
    }

    State StateNow() const {
        State state;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder(), ec); !ec && it != fs::end(it);
             it.increment(ec)) {
            const std::string name = it->path().lexically_relative(folder()).string();
            if (it->is_symlink())
                state[name] = "(link)";
            else if (it->is_directory())
                state[name + "/"] = "(folder)";
            else if (it->is_regular_file())
                state[name] = TempFolder::Read(it->path());
            else
                state[name] = "(other)"; // a pipe is never opened
        }
        state["(record)"] = Record().value_or("(none)");
        return state;
    }

    // What a program reading the set's files sees: no scratch name (they all begin with a dot).
    static State Visible(const State& state) {
        State out;
        for (const auto& [name, bytes] : state)
            if (name[0] != '.' && name.find("/.") == std::string::npos) out[name] = bytes;
        return out;
    }

    // The old set: one file to replace, one whose new bytes are the same, a folder where the set adds
    // a file, and files of the folder outside the set.
    void OldSet(Style style) {
        fs::remove_all(folder());
        fs::create_directories(folder() / "sub");
        TempFolder::Write(folder() / "keep.txt", "not in the set");
        SetRecord("1");
        if (style == Style::Staged) {
            TempFolder::Write(folder() / "a", "old a");
            TempFolder::Write(folder() / "c", "same c");
            TempFolder::Write(folder() / "sub" / "other", "other");
        } else {
            TempFolder::Write(folder() / "s1.stg", "old game");
            TempFolder::Write(folder() / "s1.evt", "old sums");
            TempFolder::Write(folder() / "s2.stg", "another slot's game");
        }
    }

    // Writes the new set; true when its commit says it is in place. `failed`: where it stopped.
    bool Replace(Style style, fs::path* failed = nullptr) {
        if (style == Style::Staged) {
            platform::ReplaceSet set(folder());
            const std::pair<const char*, std::string> files[] = {
                {"a", "new a"}, {"sub/b", "new b"}, {"c", "same c"}};
            const platform::VersionRecord record{platform::HKEY_CLASSES_ROOT, kKey, kValue, "2"};
            bool made = true;
            for (const auto& [name, bytes] : files)
                made = made && set.Stage(folder() / name, reinterpret_cast<const uint8_t*>(bytes.data()),
                                         bytes.size(), false);
            made = made && set.Commit(&record);
            if (failed) *failed = set.Failed();
            return made;
        }
        const std::pair<const char*, std::string> files[] = {
            {"s1.stg", "new game"}, {"s1.m", "new label"}, {"s1.evt", "new sums"}};
        return ReplaceInScratch("s1", files, failed);
    }

    // A set of the folder written by its caller into the set's scratch folder, its sums file last.
    template <size_t N>
    bool ReplaceInScratch(const std::string& name, const std::pair<const char*, std::string> (&files)[N],
                          fs::path* failed = nullptr) {
        platform::ReplaceSet set(folder(), name);
        const auto scratch = set.OpenScratch();
        bool made = scratch.has_value();
        for (const auto& [leaf, bytes] : files)
            made =
                made && platform::WriteFileAtomicAt((*scratch / leaf).string(), bytes.data(), bytes.size());
        made = made && set.TakeScratch(name + ".evt") && set.Commit(nullptr);
        if (failed) *failed = set.Failed();
        return made;
    }

    static std::string SetName(Style style) { return style == Style::Staged ? "replace" : "s1"; }
    static std::string JournalName(Style style) { return "." + SetName(style) + ".journal"; }

    // The number among the renames of the reference run of the one that puts this file in place.
    int RenameOnto(const fs::path& to) const {
        int renames = 0;
        for (const auto& s : steps_)
            if (s.call == ff::Call::Rename && ++renames > 0 && fs::path(s.to) == to) return renames;
        return 0;
    }

    // The old and new sets, and the steps of a replacement no fault meets.
    void Reference(Style style) {
        OldSet(style);
        old_ = StateNow();
        {
            ff::Scoped count(ff::Fault::Count, 0);
            ASSERT_TRUE(Replace(style));
            steps_ = ff::Log();
        }
        new_ = StateNow();
        ASSERT_NE(old_, new_);
        ASSERT_EQ(Visible(new_), new_) << "a scratch name left by a replacement no fault met";
        // The commit point: the done journal put in place.
        for (size_t i = 0; i < steps_.size(); ++i)
            if (steps_[i].call == ff::Call::Rename && fs::path(steps_[i].to).filename() == JournalName(style))
                commitStep_ = int(i) + 1;
        ASSERT_GT(commitStep_, 0);
    }

    // A replacement under the plan: true when its commit said the new set is in place.
    bool ReplaceUnder(Style style, const ff::Plan& plan, int* steps = nullptr) {
        OldSet(style);
        ff::Scoped faults(plan);
        const bool made = Replace(style);
        if (steps) *steps = ff::Steps();
        return made;
    }

    // The same in a child killed where the plan says; true when the child was killed.
    bool KilledUnder(Style style, const ff::Plan& plan) {
        OldSet(style);
        const pid_t child = fork();
        if (child == 0) {
            ff::Arm(plan);
            _exit(Replace(style) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // The folder and the record as a kill left them, the files' second names kept as they are.
    void Snapshot() const {
        const std::string r = root_.str();
        ASSERT_EQ(std::system(("rm -rf '" + r + "/cut' && cp -a '" + r + "/set' '" + r + "/cut' && cp -a '" +
                               r + "/registry.ini' '" + r + "/cut.ini'")
                                  .c_str()),
                  0);
    }
    void Restore() const {
        const std::string r = root_.str();
        ASSERT_EQ(std::system(("rm -rf '" + r + "/set' && cp -a '" + r + "/cut' '" + r + "/set' && cp -a '" +
                               r + "/cut.ini' '" + r + "/registry.ini'")
                                  .c_str()),
                  0);
    }

    TempFolder root_;
    std::optional<std::string> registry_;
    State old_, new_;
    std::vector<ff::Step> steps_;
    int commitStep_ = 0;
};

class EachStyle : public ReplaceSetTest, public ::testing::WithParamInterface<Style> {};

ff::Plan PlanOf(ff::Fault fault, int step, int second = 0) {
    ff::Plan plan;
    plan.fault = fault;
    plan.step = step;
    plan.second = second;
    return plan;
}

// Every step failing alone, lasting, done and then reported failed, or failing as across file
// systems; then every pair of failing steps (each once, or the second lasting), the second often in
// the putting back. The set is the old one or the new one by the next recovery, the new one exactly
// when the commit said so; a single fault puts the old one back at once; nothing stays at a
// scratch name.
TEST_P(EachStyle, EveryFaultAndEveryPairOfFaultsLeavesTheOldSetOrTheNewOne) {
    const Style style = GetParam();
    Reference(style);
    int failed = 0, made = 0, mixedUntilTheRecovery = 0;
    auto run = [&](const std::string& label, const ff::Plan& plan, bool single) {
        SCOPED_TRACE(label);
        int steps = 0;
        const bool committed = ReplaceUnder(style, plan, &steps);
        const State cut = StateNow();
        if (committed) {
            ++made;
            EXPECT_EQ(Visible(cut), Visible(new_));
        } else {
            ++failed;
            if (single) EXPECT_EQ(Visible(cut), Visible(old_)) << "not put back at once";
        }
        mixedUntilTheRecovery += Visible(cut) != Visible(old_) && Visible(cut) != Visible(new_);
        platform::RecoverReplaceSet(folder());
        EXPECT_EQ(StateNow(), committed ? new_ : old_);
        EXPECT_FALSE(platform::ReplaceSetWaiting(folder(), SetName(style)));
        return steps;
    };
    const int n = int(steps_.size());
    int renames = 0;
    for (const auto& s : steps_)
        renames += s.call == ff::Call::Rename;
    for (int k = 1; k <= n; ++k) {
        const std::string at = " at step " + std::to_string(k) + " (" + ff::CallName(steps_[k - 1].call) +
                               " " + steps_[k - 1].path + ")";
        run("failing" + at, PlanOf(ff::Fault::FailOne, k), true);
        run("failing from then on" + at, PlanOf(ff::Fault::FailFrom, k), false);
        run("done and reported failed" + at, PlanOf(ff::Fault::Lie, k), true);
    }
    for (int k = 1; k <= renames; ++k) {
        ff::Plan plan = PlanOf(ff::Fault::FailOne, k);
        plan.call = ff::Call::Rename;
        plan.error = EXDEV;
        run("rename " + std::to_string(k) + " across file systems", plan, true);
        plan.fault = ff::Fault::FailFrom;
        run("renames from " + std::to_string(k) + " across file systems", plan, false);
    }
    for (int first = 1; first <= n; ++first) {
        int steps = 0;
        ReplaceUnder(style, PlanOf(ff::Fault::FailOne, first), &steps);
        for (int second = first + 1; second <= steps; ++second) {
            const std::string at = std::to_string(first) + " and " + std::to_string(second);
            run("failing at steps " + at, PlanOf(ff::Fault::FailTwo, first, second), false);
            run("failing at step " + at + " on", PlanOf(ff::Fault::FailTwoLasting, first, second), false);
        }
    }
    EXPECT_GT(made, 0);
    EXPECT_GT(failed, 4 * n);
    EXPECT_GT(mixedUntilTheRecovery, 0) << "no second fault met the putting back";
}

// Killed before each step: the next recovery finds the old set until the done journal is in place,
// the new one after; a recovery that is itself cut off by a failing step, a lasting failure or a
// kill at any of its steps leaves it to the next one, which still finds the same.
TEST_P(EachStyle, AKillAtEveryStepThenARecoveryCutOffThenAWholeOne) {
    const Style style = GetParam();
    Reference(style);
    const int n = int(steps_.size());
    for (int k = 1; k <= n + 1; ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k));
        const bool killed = KilledUnder(style, PlanOf(ff::Fault::Kill, k));
        ASSERT_EQ(killed, k <= n);
        const State& expected = k > commitStep_ ? new_ : old_;
        platform::RecoverReplaceSet(folder());
        EXPECT_EQ(StateNow(), expected);
    }
    // The recovery cut off, in sets killed while staging, while replacing and after the commit point.
    int firstMove = 0;
    for (int i = n; i >= 1; --i) {
        const ff::Step& s = steps_[size_t(i - 1)];
        if (s.call == ff::Call::Rename && fs::path(s.to).filename().string()[0] != '.' &&
            !platform::IsAtomicTempName(fs::path(s.path).filename().string()))
            firstMove = i;
    }
    ASSERT_GT(firstMove, 3);
    for (const int k : {3, firstMove + 1, firstMove + 2, commitStep_ + 2}) {
        KilledUnder(style, PlanOf(ff::Fault::Kill, k));
        Snapshot();
        int recoverySteps = 0;
        {
            ff::Scoped count(ff::Fault::Count, 0);
            platform::RecoverReplaceSet(folder());
            recoverySteps = ff::Steps();
        }
        ASSERT_GT(recoverySteps, 0);
        const State& expected = k > commitStep_ ? new_ : old_;
        for (int m = 1; m <= recoverySteps; ++m) {
            for (const ff::Fault fault :
                 {ff::Fault::FailOne, ff::Fault::FailFrom, ff::Fault::Lie, ff::Fault::Kill}) {
                SCOPED_TRACE("killed before step " + std::to_string(k) + ", its recovery under " +
                             ff::FormatPlan(PlanOf(fault, m)));
                Restore();
                if (fault == ff::Fault::Kill) {
                    const pid_t child = fork();
                    if (child == 0) {
                        ff::Arm(PlanOf(fault, m));
                        platform::RecoverReplaceSet(folder());
                        _exit(0);
                    }
                    int status = 0;
                    waitpid(child, &status, 0);
                    EXPECT_TRUE(WIFSIGNALED(status));
                } else {
                    ff::Scoped faults(PlanOf(fault, m));
                    platform::RecoverReplaceSet(folder());
                }
                platform::RecoverReplaceSet(folder());
                EXPECT_EQ(StateNow(), expected);
            }
        }
    }
}

// Every rename of the set refused as across file systems from its first move on (a set in a folder
// that another disk is mounted on, as the editor's sets in a subfolder were, when its scratch stood
// outside it): nothing moved, so nothing needs putting back; the old set stays whole at once, nothing
// waits, and the next replacement is made. With the scratch beside the targets nothing crosses: a set
// whose folder, or a folder of its targets, is another disk is replaced whole.
TEST_P(EachStyle, ASetOnAnotherDiskIsReplacedWholeAndARefusedOneLocksNothing) {
    const Style style = GetParam();
    Reference(style);
    const int firstMove = RenameOnto(folder() / (style == Style::Staged ? "a" : "s1.stg"));
    ASSERT_GT(firstMove, 0);
    ff::Plan across = PlanOf(ff::Fault::FailFrom, firstMove);
    across.call = ff::Call::Rename;
    across.error = EXDEV;
    EXPECT_FALSE(ReplaceUnder(style, across));
    EXPECT_EQ(StateNow(), old_) << "put back whole at once, nothing left";
    EXPECT_FALSE(platform::ReplaceSetWaiting(folder(), SetName(style)));
    EXPECT_TRUE(Replace(style));
    EXPECT_EQ(StateNow(), new_);

    for (const fs::path& mount : {folder(), folder() / "sub"}) {
        SCOPED_TRACE("another disk at " + mount.string());
        ff::Plan plan = PlanOf(ff::Fault::Count, 0);
        plan.mount = mount.string();
        EXPECT_TRUE(ReplaceUnder(style, plan));
        EXPECT_EQ(StateNow(), new_);
    }
}

// A rename back that fails keeps its old copy: the deletes of the putting back that follow it work,
// and the copy is still there for the next recovery, which puts the old set back whole.
TEST_F(ReplaceSetTest, ARenameBackThatFailsKeepsItsOldCopyForTheNextRecovery) {
    Reference(Style::Staged);
    // The move of the second file fails, then the first rename back (of the first file, moved in).
    const int moveOfB = RenameOnto(folder() / "sub" / "b");
    ASSERT_GT(moveOfB, 0);
    ff::Plan plan = PlanOf(ff::Fault::FailTwo, moveOfB, moveOfB + 1);
    plan.call = ff::Call::Rename;
    EXPECT_FALSE(ReplaceUnder(Style::Staged, plan));
    EXPECT_EQ(TempFolder::Read(folder() / "a"), "new a") << "the rename back did not fail";
    EXPECT_FALSE(fs::exists(folder() / ".c.update")) << "the deletes of the putting back did not run";
    EXPECT_EQ(TempFolder::Read(folder() / ".a.old"), "old a");
    EXPECT_TRUE(platform::ReplaceSetWaiting(folder(), "replace"));
    platform::RecoverReplaceSet(folder());
    EXPECT_EQ(StateNow(), old_);
    EXPECT_FALSE(platform::ReplaceSetWaiting(folder(), "replace"));
}

// A target of the set lost after its old file was kept, before the next recovery (a person, a sync
// tool): its kept copy is its last, and goes back over it whether the set had begun to replace
// files (every step failing from its first move on) or not (killed while it was journalled to).
TEST_F(ReplaceSetTest, ATargetLostBeforeTheRecoveryComesBackFromItsKeptCopy) {
    Reference(Style::Scratch);
    // The first move, and the journal written just before it, which says the set is replacing.
    int moveStep = 0, replacing = 0;
    for (int i = 0; i < int(steps_.size()) && !moveStep; ++i) {
        const ff::Step& s = steps_[size_t(i)];
        if (s.call != ff::Call::Rename) continue;
        if (fs::path(s.to) == folder() / "s1.stg") moveStep = i + 1;
        if (fs::path(s.to).filename() == ".s1.journal") replacing = i + 1;
    }
    ASSERT_GT(moveStep, replacing);
    ASSERT_GT(replacing, 0);
    EXPECT_FALSE(ReplaceUnder(Style::Scratch, PlanOf(ff::Fault::FailFrom, moveStep)));
    fs::remove(folder() / "s1.evt");
    platform::RecoverReplaceSet(folder());
    EXPECT_EQ(StateNow(), old_);

    EXPECT_TRUE(KilledUnder(Style::Scratch, PlanOf(ff::Fault::Kill, replacing)));
    fs::remove(folder() / "s1.stg");
    platform::RecoverReplaceSet(folder());
    EXPECT_EQ(StateNow(), old_);
}

// A target lost after its old file was kept, while the set was still staging, whose kept copy cannot
// be renamed back by the recovery: the copy stays, with the journal, the set waits, and the next
// recovery puts the old file back.
TEST_F(ReplaceSetTest, AKeptCopyTheStagingPutBackCannotRenameBackStaysForTheNextRecovery) {
    Reference(Style::Staged);
    // Killed as the journal saying the set replaces files is renamed in: every old file is kept.
    const int firstMove = RenameOnto(folder() / "a");
    int replacing = 0;
    for (int i = 0, renames = 0; i < int(steps_.size()); ++i)
        if (steps_[size_t(i)].call == ff::Call::Rename && ++renames < firstMove &&
            fs::path(steps_[size_t(i)].to).filename() == ".replace.journal")
            replacing = i + 1;
    ASSERT_GT(replacing, 0);
    ASSERT_TRUE(KilledUnder(Style::Staged, PlanOf(ff::Fault::Kill, replacing)));
    ASSERT_EQ(TempFolder::Read(folder() / ".a.old"), "old a");
    fs::remove(folder() / "a");
    {
        ff::Plan refused = PlanOf(ff::Fault::FailFrom, 1);
        refused.call = ff::Call::Rename;
        refused.under = (folder() / ".a.old").string();
        ff::Scoped faults(refused);
        platform::RecoverReplaceSet(folder());
    }
    EXPECT_EQ(TempFolder::Read(folder() / ".a.old"), "old a") << "the only copy of the old file was dropped";
    EXPECT_TRUE(fs::exists(folder() / ".replace.journal"));
    EXPECT_TRUE(platform::ReplaceSetWaiting(folder(), "replace"));
    platform::RecoverReplaceSet(folder());
    EXPECT_EQ(StateNow(), old_);
    EXPECT_FALSE(platform::ReplaceSetWaiting(folder(), "replace"));
}

// The commit mark counts only once its folder is flushed: where that flush fails and the flush
// tried again fails too, the old set is put back and the commit told failed. A whole-file write
// whose folder flush fails is not told written either.
TEST_F(ReplaceSetTest, ACommitMarkWhoseFolderFlushFailsIsNotToldMade) {
    {
        fs::create_directories(folder());
        ff::Plan flush = PlanOf(ff::Fault::FailOne, 2);
        flush.call = ff::Call::Fsync;
        ff::Scoped faults(flush);
        EXPECT_FALSE(platform::WriteFileAtomicAt((folder() / "f").string(), "bytes", 5));
        EXPECT_EQ(ff::Steps(), 2) << "the file, then its folder";
    }
    for (const Style style : {Style::Staged, Style::Scratch}) {
        SCOPED_TRACE(StyleName(::testing::TestParamInfo<Style>(style, 0)));
        Reference(style);
        const int syncOfTheMark = commitStep_ + 1;
        ASSERT_EQ(steps_[size_t(syncOfTheMark - 1)].call, ff::Call::Fsync);
        EXPECT_FALSE(ReplaceUnder(style, PlanOf(ff::Fault::FailTwo, syncOfTheMark, syncOfTheMark + 1)));
        EXPECT_EQ(Visible(StateNow()), Visible(old_));
        platform::RecoverReplaceSet(folder());
        EXPECT_EQ(StateNow(), old_);
    }
}

// Something standing at a scratch name of the set (left by a sync tool, a person or a crash tool)
// is the set's own by its name: it goes and the set is replaced, and nothing outside the folder is
// written through it. Where it cannot go, the set fails naming it and the old set stays.
TEST_F(ReplaceSetTest, SomethingAtAScratchNameGoesOrTheFailureNamesIt) {
    enum Kind { File, Folder, Link };
    struct Case {
        const char* label;
        Style style;
        const char* at;
        Kind kind;
        const char* named; // the set's own name that holds it
    };
    const Case cases[] = {
        {"a folder where a kept copy goes", Style::Staged, ".a.old", Folder, ".a.old"},
        {"a link to a file outside where a kept copy goes", Style::Staged, ".a.old", Link, ".a.old"},
        {"a folder where a new copy goes", Style::Staged, ".a.update", Folder, ".a.update"},
        {"a file where the scratch folder goes", Style::Scratch, ".s1.new-files", File, ".s1.new-files"},
        {"a folder of old files where the scratch folder goes", Style::Scratch, ".s1.new-files", Folder,
         ".s1.new-files"},
        {"a file where the keep folder goes", Style::Scratch, ".s1.old-files", File, ".s1.old-files"},
        {"a folder where a kept copy goes", Style::Scratch, ".s1.old-files/s1.stg", Folder, ".s1.old-files"},
    };
    const fs::path outside = root_.path() / "outside.txt";
    auto plant = [&](const Case& c) {
        const fs::path at = folder() / c.at;
        if (c.kind == File) TempFolder::Write(at, "left there");
        if (c.kind == Folder) TempFolder::Write(at / "inner" / "file", "left there");
        if (c.kind == Link) fs::create_symlink(outside, at);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reference(c.style);
        TempFolder::Write(outside, "outside");
        OldSet(c.style);
        plant(c);
        EXPECT_TRUE(Replace(c.style));
        EXPECT_EQ(StateNow(), new_);
        EXPECT_EQ(TempFolder::Read(outside), "outside");

        OldSet(c.style);
        plant(c);
        ff::Plan stuck = PlanOf(ff::Fault::FailFrom, 1);
        stuck.call = ff::Call::Unlink;
        stuck.under = (folder() / c.at).string();
        fs::path failed;
        {
            ff::Scoped faults(stuck);
            EXPECT_FALSE(Replace(c.style, &failed));
        }
        EXPECT_EQ(failed, folder() / c.named);
        fs::remove_all(folder() / c.at);
        platform::RecoverReplaceSet(folder());
        EXPECT_EQ(StateNow(), old_);
    }
}

// Several sets in one folder: one left waiting for its old files (a disk that refused its putting
// back) keeps only itself from being read or replaced. Another set of the folder is replaced as
// ever; one that would replace a file of the waiting set is refused, naming its journal.
TEST_F(ReplaceSetTest, ASetWaitingToBePutBackHoldsOnlyItsOwnFiles) {
    Reference(Style::Scratch);
    ff::Plan refused = PlanOf(ff::Fault::FailFrom, RenameOnto(folder() / "s1.evt"));
    refused.call = ff::Call::Rename;
    EXPECT_FALSE(ReplaceUnder(Style::Scratch, refused));
    EXPECT_EQ(TempFolder::Read(folder() / "s1.stg"), "new game") << "the put-back was not refused";
    EXPECT_TRUE(platform::ReplaceSetWaiting(folder(), "s1"));
    EXPECT_FALSE(platform::ReplaceSetWaiting(folder(), "s2"));

    {
        // The disk goes on refusing to put that file back.
        ff::Plan stuck = PlanOf(ff::Fault::FailFrom, 1);
        stuck.call = ff::Call::Rename;
        stuck.under = (folder() / "s1.stg").string();
        ff::Scoped faults(stuck);
        const std::pair<const char*, std::string> other[] = {{"s2.stg", "s2's new game"},
                                                             {"s2.evt", "s2's sums"}};
        EXPECT_TRUE(ReplaceInScratch("s2", other));
        EXPECT_EQ(TempFolder::Read(folder() / "s2.stg"), "s2's new game");
        EXPECT_TRUE(platform::ReplaceSetWaiting(folder(), "s1"));
        const std::pair<const char*, std::string> crossing[] = {{"s1.stg", "a third game"}};
        fs::path failed;
        {
            // The installer's set may name any file of the folder: the waiting set's is refused.
            platform::ReplaceSet installer(folder());
            const std::string bytes = "a third game";
            EXPECT_TRUE(installer.Stage(folder() / "s1.stg", reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size(), false));
            EXPECT_FALSE(installer.Commit(nullptr));
            EXPECT_EQ(installer.Failed(), folder() / ".s1.journal");
        }
        // Another set names only files named after it.
        EXPECT_FALSE(ReplaceInScratch("s3", crossing, &failed));
        EXPECT_EQ(failed, folder() / "s1.stg");
        EXPECT_FALSE(ReplaceInScratch("s1", crossing, &failed));
        EXPECT_EQ(failed, folder() / "s1.stg") << "the waiting set itself";
        EXPECT_EQ(TempFolder::Read(folder() / "s1.stg"), "new game");
    }
    platform::RecoverReplaceSet(folder());
    EXPECT_FALSE(platform::ReplaceSetWaiting(folder(), "s1"));
    State expected = old_;
    expected["s2.stg"] = "s2's new game";
    expected["s2.evt"] = "s2's sums";
    EXPECT_EQ(StateNow(), expected);
}

// An update an earlier version left part-way, its journal and hidden files as that version wrote
// them (one file moved in over an old one, one of the files Update carries added, one not moved yet,
// and a journal write cut off): the recovery puts the old files and version value back. That
// version wrote no sums of the files it added, so nothing shows the added one is still its own: it
// stays, and the journal waits on it by name until the player removes it. A journal of that form
// naming as added a file Update does not carry is refused whole and nothing of it is touched.
TEST_F(ReplaceSetTest, AnUpdateAnEarlierVersionLeftPartWayIsPutBack) {
    for (const std::string added : {"stage30.spr", "added.spr"}) {
        SCOPED_TRACE(added);
        fs::remove_all(folder());
        fs::create_directories(folder());
        TempFolder::Write(folder() / "keep.txt", "not in the set");
        TempFolder::Write(folder() / "stage21.evt", "old events");
        SetRecord("1.01");
        const State old = StateNow();
        TempFolder::Write(folder() / ".Kardol.exe.old", "old program");
        TempFolder::Write(folder() / "Kardol.exe", "new program");
        TempFolder::Write(folder() / added, "new sprites");
        fs::create_hard_link(folder() / "stage21.evt", folder() / ".stage21.evt.old");
        TempFolder::Write(folder() / ".stage21.evt.update", "new events");
        TempFolder::Write(folder() / ".replace.journal.tmp-Ab12Cd", "replace-set 1\nstate done\n");
        SetRecord("2.02T");
        auto file = [](int had, const std::string& name) {
            return "file " + std::to_string(had) + " " + Hex(name) + " " + Hex("." + name + ".update") + " " +
                   Hex("." + name + ".old") + "\n";
        };
        TempFolder::Write(folder() / ".replace.journal",
                          "replace-set 1\nstate replacing\nrecord 0 " + Hex(kKey) + " " + Hex(kValue) +
                              " 1 " + Hex("1.01") + " " + Hex("2.02T") + "\n" + file(1, "Kardol.exe") +
                              file(0, added) + file(1, "stage21.evt"));
        const State left = StateNow();
        platform::RecoverReplaceSet(folder());
        if (added == "stage30.spr") {
            State expected = old;
            expected["Kardol.exe"] = "old program";
            expected["stage30.spr"] = "new sprites";
            expected[".replace.journal"] = left.at(".replace.journal");
            EXPECT_EQ(StateNow(), expected);
            EXPECT_EQ(platform::ReplaceSetStuckAt(folder(), "replace"), folder() / "stage30.spr");
            fs::remove(folder() / ".replace.journal");
            platform::RecoverReplaceSet(folder());
            expected.erase(".replace.journal");
            EXPECT_EQ(StateNow(), expected);
            EXPECT_FALSE(platform::ReplaceSetWaiting(folder(), "replace"));
        } else {
            State expected = left;
            expected.erase(".replace.journal.tmp-Ab12Cd"); // a killed writer's temp goes all the same
            EXPECT_EQ(StateNow(), expected);
            EXPECT_TRUE(platform::ReplaceSetWaiting(folder(), "replace"));
        }
    }
}

// What stands at the journal's own name and is no journal the set wrote (a folder with files, a
// link, a pipe) is a damaged journal: told as waiting, never removed, and a new set of that name
// fails naming it, with nothing of the folder changed.
TEST_F(ReplaceSetTest, SomethingButAFileAtTheJournalsNameIsDamagedAndStays) {
    enum Kind { Folder, LinkToZero, Pipe };
    for (const Style style : {Style::Staged, Style::Scratch})
        for (const Kind kind : {Folder, LinkToZero, Pipe}) {
            SCOPED_TRACE(JournalName(style) + " " + std::to_string(int(kind)));
            OldSet(style);
            const fs::path journal = folder() / JournalName(style);
            if (kind == Folder) TempFolder::Write(journal / "inner" / "file", "left there");
            if (kind == LinkToZero) fs::create_symlink("/dev/zero", journal);
            if (kind == Pipe) ASSERT_EQ(::mkfifo(journal.c_str(), 0644), 0);
            const State before = StateNow();
            EXPECT_TRUE(platform::ReplaceSetWaiting(folder(), SetName(style)));
            fs::path failed;
            EXPECT_FALSE(Replace(style, &failed) && kind == Folder);
            if (kind == Folder) {
                EXPECT_EQ(failed, journal);
                EXPECT_EQ(StateNow(), before);
            }
            platform::RecoverReplaceSet(folder());
            if (kind == Folder) EXPECT_EQ(TempFolder::Read(journal / "inner" / "file"), "left there");
        }
}

// A set's journal is gone only once its folder is on the disk without it: where the folder cannot be
// flushed the recovery says it could not finish (a power cut could bring the journal back).
TEST_F(ReplaceSetTest, ARecoveryIsFinishedOnlyOnceTheJournalsRemovalIsOnTheDisk) {
    Reference(Style::Staged);
    ASSERT_TRUE(KilledUnder(Style::Staged, PlanOf(ff::Fault::Kill, commitStep_ + 1)));
    ASSERT_TRUE(fs::exists(folder() / ".replace.journal"));
    ff::Plan flush = PlanOf(ff::Fault::FailFrom, 1);
    flush.call = ff::Call::Fsync;
    flush.under = folder().string();
    ::testing::internal::CaptureStderr();
    {
        ff::Scoped faults(flush);
        platform::RecoverReplaceSet(folder());
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be finished"), std::string::npos) << said;
    EXPECT_EQ(StateNow(), new_);
}

// A damaged journal of another set of the folder may name any of its files: no set of the folder
// is committed while it lies there, and the failure names it.
TEST_F(ReplaceSetTest, ADamagedJournalOfTheFolderHoldsEverySetThere) {
    for (const Style style : {Style::Staged, Style::Scratch}) {
        SCOPED_TRACE(SetName(style));
        OldSet(style);
        TempFolder::Write(folder() / ".s9.journal", "replace-set 1\nstate replacing\nfile 0 x7339\n");
        const State before = StateNow();
        fs::path failed;
        EXPECT_FALSE(Replace(style, &failed));
        EXPECT_EQ(failed, folder() / ".s9.journal");
        EXPECT_EQ(StateNow(), before);
    }
}

// A file the installer's set added is taken out by its put-back only while it holds the bytes the
// set wrote: the journal carries their size and sum. One that holds others since is not shown to be
// the set's: it stays, every other file and the record come back, and the set waits on it by name
// until its journal is removed, after which an update goes in again.
TEST_F(ReplaceSetTest, APutBackTakesOutAnAddedFileOnlyWhileItHoldsWhatTheSetWrote) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "the added file changed since" : "the added file as the set wrote it");
        Reference(Style::Staged);
        int moveOfC = 0;
        for (size_t i = 0; i < steps_.size(); ++i)
            if (steps_[i].call == ff::Call::Rename && fs::path(steps_[i].to) == folder() / "c")
                moveOfC = int(i) + 1;
        ASSERT_GT(moveOfC, 0);
        ASSERT_TRUE(KilledUnder(Style::Staged, PlanOf(ff::Fault::Kill, moveOfC)));
        ASSERT_EQ(TempFolder::Read(folder() / "sub" / "b"), "new b");
        const fs::path journal = folder() / ".replace.journal";
        const std::string text = TempFolder::Read(journal);
        ASSERT_NE(text.find("\nfile 0 " + Hex("sub/b")), std::string::npos) << text;
        if (changed) TempFolder::Write(folder() / "sub" / "b", "the player's own b");
        platform::RecoverReplaceSet(folder());
        if (!changed) {
            EXPECT_EQ(StateNow(), old_);
            continue;
        }
        State expected = old_;
        expected["sub/b"] = "the player's own b";
        expected[".replace.journal"] = text;
        EXPECT_EQ(StateNow(), expected);
        EXPECT_EQ(platform::ReplaceSetStuckAt(folder(), "replace"), folder() / "sub" / "b");
        EXPECT_FALSE(Replace(Style::Staged));
        // The way on: the journal removed by hand, the update goes in whole.
        fs::remove(journal);
        platform::RecoverReplaceSet(folder());
        EXPECT_TRUE(Replace(Style::Staged));
        EXPECT_EQ(StateNow(), new_);
    }
}

// The files a leftover journal would take out are read within a bound a start can afford: each
// file once, whatever names it has, and no more bytes in all than the bound. Twelve names of one
// file just within it, each line with its true size and sum, are all taken out; a sparse gigabyte
// under four names, true sums too, is read not at all: nothing is taken out, and the set waits by
// name; nor is a small file once the bound is spent. (In a child: the bound is the program's.)
TEST_F(ReplaceSetTest, ALeftoversFilesAreReadOnceEachAndWithinABound) {
    const auto zeros = testsupport::ZeroSums;
    const auto plant = [&](uint64_t size, int names) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        TempFolder::Write(folder() / "keep.txt", "not in the set");
        TempFolder::Write(folder() / "n0", "");
        fs::resize_file(folder() / "n0", size);
        std::string text = "replace-set 1\nstate replacing\n";
        for (int i = 0; i < names; ++i) {
            const std::string name = "n" + std::to_string(i);
            if (i > 0) fs::create_hard_link(folder() / "n0", folder() / name);
            text += "file 0 " + Hex(name) + " " + Hex("." + name + ".update") + " " +
                    Hex("." + name + ".old") + " " + zeros(size) + "\n";
        }
        TempFolder::Write(folder() / ".replace.journal", text);
    };
    // The folder's names with their sizes: the files are too large to be read to be compared.
    const auto names = [&] {
        std::map<std::string, uintmax_t> sizes;
        for (const auto& e : fs::directory_iterator(folder()))
            sizes[e.path().filename().string()] = e.is_regular_file() ? e.file_size() : 0;
        return sizes;
    };
    const pid_t child = fork();
    if (child == 0) {
        const uint64_t within = platform::replacing::LeftoverLook::kLeftoverBytes - 4096;
        plant(within, 12);
        platform::RecoverReplaceSet(folder());
        bool ok = names() == std::map<std::string, uintmax_t>{{"keep.txt", 14}};
        plant(uint64_t(1) << 30, 4);
        const auto left = names();
        platform::RecoverReplaceSet(folder());
        ok = ok && names() == left && platform::ReplaceSetStuckAt(folder(), "replace") == folder() / "n0";
        // The bound is the program's in all: a small file past what is left of it is not read either.
        plant(8192, 1);
        const auto small = names();
        platform::RecoverReplaceSet(folder());
        ok = ok && names() == small;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

INSTANTIATE_TEST_SUITE_P(ReplaceSet, EachStyle, ::testing::Values(Style::Staged, Style::Scratch), StyleName);

} // namespace
