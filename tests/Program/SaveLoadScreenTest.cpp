#include "Program/SaveLoadScreen.h"

#include "Program/StageSet.h"
#include "ScreenTestSupport.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "gui/Button.h"
#include "platform/MessageBox.h"
#include "records/TemplateTables.h"
#include "stagefiles/SaveSlots.h"
#include "stagefiles/SlotStaging.h"
#include "tests/support/seams/MessageBoxSeams.h"
#include "windows/WindowHosts.h"
#include "world/BattleMap.h"

#include <cstring>
#include <map>

namespace {

using screentest::ControlById;
using screentest::ScreenFixture;
using screentest::WriteLayout;

// "東方戰記第一幕的很長很長的關卡" (30 bytes) and a short ruler name, "呂王".
const char StageName[] = "\xaa\x46\xa4\xe8\xbe\xd4\xb0\x4f\xb2\xc4\xa4\x40\xb9\xf5\xaa\xba\xab\xdc\xaa"
                         "\xf8\xab\xdc\xaa\xf8\xaa\xba\xc3\xf6\xa5\x64";
const char RulerName[] = "\xa7\x64\xa4\xfd";

bool SlotFileExists(const char* leaf) {
    return std::filesystem::exists(std::string("Save/") + leaf);
}

// The window that opened the screen: it closes the screen when told, as the menus do.
class OwnerWindow : public Window {
public:
    void OnNotify(Window* sender, int code) override {
        codes.push_back(code);
        sender->Close(1);
    }
    std::vector<int> codes;
};

class SaveLoadScreenTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        WriteLayout("Win27.gui", 18, 64);
        WriteLayout("Win28.gui", 18, 64);
        // A small map under a stage of one kingdom: enough for a whole save set.
        TheBattleMap->SetCells(std::make_unique<MapCell[]>(20 * 40), 20, 40);
        stage->SetText(StageBlockLayout::kName, 20, StageName);
        auto* ruler = new Kingdom;
        ruler->nationIndex = 1;
        ruler->SetText(KingdomLayout::kName, 20, RulerName);
        stage->AddKingdom(ruler);
        stage->playerKingdom = ruler;
        TheScreenSettings->year = 190;
        TheScreenSettings->month = 3;
        TheScreenSettings->day = 0;
        // An event that can end the stage: a loaded game that could not end would be told.
        auto* ending = new events::EventRecord;
        ending->NewStep();
        reinterpret_cast<EventStep*>(ending->steps.Last())->SetInt(EventStepLayout::kCode, 7);
        stage->events->Add(uintptr_t(ending));
        platform::TakeShownMessageBoxes();
    }
    void TearDown() override {
        delete TheWin98;
        delete TheWin01Host;
        delete TheWin99;
        TheWin98 = nullptr;
        TheWin01Host = nullptr;
        TheWin99 = nullptr;
        ScreenFixture::TearDown();
    }
    Widget* Slot(SaveLoadScreen* s, int n) { return ControlById(s->controls, 0x100 + n); }
    Widget* Confirm(SaveLoadScreen* s) { return ControlById(s->controls, SaveLoadScreen::kConfirm); }
};

TEST_F(SaveLoadScreenTest, SavingFillsTheLabelAfterTheSetIsWrittenAndCountsTheSave) {
    c->slotLabelCount = 3;
    OwnerWindow owner;
    auto* screen = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kSave);
    EXPECT_EQ(TheScreenSettings->busyState, 1);
    // Every slot can be chosen in save mode; confirm waits for the first slot click.
    EXPECT_EQ(Slot(screen, 5)->visible, 1);
    EXPECT_EQ(Confirm(screen)->enabled, 0);
    screen->OnControlClick(Slot(screen, 5), nullptr);
    EXPECT_EQ(Confirm(screen)->enabled, 1);
    // The pending label shows in red on the slot's labels.
    const LabelText* number = screen->labels.TextOf(ControlById(screen->controls, 0x200 + 4 * 5));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text, "3");
    EXPECT_EQ(number->record.r, 255);
    EXPECT_EQ(number->record.g, 0);
    screen->OnControlClick(Confirm(screen), nullptr);
    EXPECT_TRUE(SlotFileExists("dynasty6.age"));
    EXPECT_TRUE(SlotFileExists("dynasty6.gat"));
    EXPECT_EQ(owner.codes, std::vector<int>{1});
    EXPECT_EQ(TheScreenSettings->busyState, 0);
    EXPECT_EQ(c->slotLabelCount, 4u);
    const SaveSlotLabel& label = c->slotLabels[5];
    EXPECT_EQ(label.inUse, 1);
    EXPECT_EQ(label.number, 3);
    // The stage name (20 bytes in its record) stops on a character boundary, ended by a NUL.
    EXPECT_EQ(std::string(label.text1), std::string(StageName, 18));
    EXPECT_EQ(std::string(label.text2), RulerName);
    EXPECT_EQ(label.value1, 190u);
    EXPECT_EQ(label.value2, 3u);
    EXPECT_EQ(label.value3, 1u); // day 0 is kept as 1
    // The label went in with the set: a save finished at the next start brings it along.
    EXPECT_EQ(SavedSlotLabel(5), SlotLabelBytes(label));
    const std::string file = testsupport::TempFolder::Read("RecordLabel.sav");
    ASSERT_EQ(file.size(), 900u);
    EXPECT_EQ(file[0], 4);
    EXPECT_EQ(file[4 + 5 * 56], 1);
    EXPECT_EQ(file[4 + 5 * 56 + 2], 3);
}

TEST_F(SaveLoadScreenTest, AFailedSaveShowsAnErrorAndChangesNothing) {
    // The save folder cannot be made: a file has its name.
    testsupport::TempFolder::Write("Save", "not a folder");
    c->slotLabelCount = 7;
    OwnerWindow owner;
    auto* screen = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kSave);
    screen->OnControlClick(Slot(screen, 2), nullptr);
    screen->OnControlClick(Confirm(screen), nullptr);
    EXPECT_EQ(owner.codes, std::vector<int>{0});
    EXPECT_EQ(c->slotLabelCount, 7u);
    EXPECT_EQ(c->slotLabels[2].inUse, 0);
    EXPECT_FALSE(std::filesystem::exists("RecordLabel.sav"));
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The message names what could not be written: the save folder itself.
    EXPECT_EQ(boxes[0].text, "Could not write file .\\Save!");
}

TEST_F(SaveLoadScreenTest, ADoubleClickSavesAtOnceInSaveModeAndOnlySelectsInLoadMode) {
    c->slotLabels[9].inUse = 1;
    for (int mode : {SaveLoadScreen::kSave, SaveLoadScreen::kLoad}) {
        SCOPED_TRACE(mode);
        OwnerWindow owner;
        auto* screen = new SaveLoadScreen(TheRootWidget, &owner, mode);
        c->clickCount = 2;
        screen->OnControlClick(Slot(screen, 9), nullptr);
        if (mode == SaveLoadScreen::kSave) {
            EXPECT_TRUE(SlotFileExists("dynastyA.age"));
            EXPECT_EQ(c->clickCount, 0);
            std::filesystem::remove_all("Save");
        } else {
            EXPECT_FALSE(SlotFileExists("dynastyA.age"));
            EXPECT_EQ(screen->selected, 9);
            screen->Close(1);
        }
        FlushDeferredDeletes();
    }
}

TEST_F(SaveLoadScreenTest, LoadingASavedSlotNotifiesThenBuildsTheHostsAndAFailedLoadReturnsToTheMenu) {
    struct Case {
        int result;
        int code;
        bool hosts;
        size_t boxes;
    };
    for (const Case k : {Case{1, 1, true, 0}, Case{0, 0, false, 1}}) {
        SCOPED_TRACE(k.result);
        c->slotLabels[4] = SaveSlotLabel{};
        c->slotLabels[4].inUse = 1;
        c->slotLabels[4].number = 12;
        std::memcpy(c->slotLabels[4].text1, "ABCDEFGHIJKLMNOPQRST", 20); // no NUL in the file
        // The slot holds the running game, or nothing.
        std::filesystem::remove_all("Save");
        if (k.result) {
            ASSERT_EQ(c->templateTables->SaveGame(4), 1);
            // Its label is only in the label file, as a save of an earlier version has it: the
            // sums do not name that row, so the slot shows its stage's name.
            std::filesystem::remove("Save/dynasty5.lbl");
        }
        delete TheWin98;
        delete TheWin99;
        TheWin98 = nullptr;
        TheWin99 = nullptr;
        OwnerWindow owner;
        auto* screen = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kLoad);
        // Empty slots have no button in load mode.
        EXPECT_EQ(Slot(screen, 0)->visible, 0);
        EXPECT_EQ(Slot(screen, 4)->visible, 1);
        const LabelText* stageText = screen->labels.TextOf(ControlById(screen->controls, 0x201 + 4 * 4));
        ASSERT_NE(stageText, nullptr);
        // A labelled slot whose set is gone keeps a row that says it is damaged; no file vouches
        // for its label, which is not shown.
        EXPECT_EQ(stageText->text, k.result ? std::string(StageName, 18) : std::string(DamagedSlotWord));
        EXPECT_EQ(stageText->record.r, 213);
        // A click on an empty slot selects nothing and leaves OK off, also after a saved slot.
        screen->OnControlClick(Slot(screen, 0), nullptr);
        EXPECT_EQ(screen->selected, -1);
        EXPECT_EQ(Confirm(screen)->enabled, 0);
        screen->OnControlClick(Slot(screen, 4), nullptr);
        EXPECT_EQ(Confirm(screen)->enabled, 1);
        screen->OnControlClick(Slot(screen, 1), nullptr);
        EXPECT_EQ(screen->selected, -1);
        EXPECT_EQ(Confirm(screen)->enabled, 0);
        screen->OnControlClick(Confirm(screen), nullptr);
        EXPECT_TRUE(owner.codes.empty());
        screen->OnControlClick(Slot(screen, 4), nullptr);
        EXPECT_EQ(screen->selected, 4);
        c->pauseScreen = 0;
        screen->OnControlClick(Confirm(screen), nullptr);
        EXPECT_EQ(owner.codes, std::vector<int>{k.code});
        // A loaded game starts paused; a failed load leaves the running one as it was.
        EXPECT_EQ(c->pauseScreen.load(), k.result);
        ASSERT_NE(CurrentStageSet(), nullptr);
        EXPECT_EQ(CurrentStageSet()->Name(), std::string_view(StageName, 18));
        EXPECT_EQ(TheWin98 != nullptr, k.hosts);
        EXPECT_EQ(TheWin99 != nullptr, k.hosts);
        EXPECT_EQ(platform::TakeShownMessageBoxes().size(), k.boxes);
        FlushDeferredDeletes();
    }
}

// A slot damaged after it was saved, loaded from inside a battle: the screen names the damaged file
// and the battle goes on as it was, neither ended nor replaced.
TEST_F(SaveLoadScreenTest, ADamagedSlotLoadedInABattleNamesTheFileAndTheBattleGoesOn) {
    ASSERT_EQ(c->templateTables->SaveGame(2), 1);
    c->slotLabels[2].inUse = 1;
    const std::string spr = testsupport::TempFolder::Read("Save/dynasty3.spr");
    testsupport::TempFolder::Write("Save/dynasty3.spr", spr.substr(0, spr.size() / 2));
    c->mode = 1;
    c->pauseScreen = 0;
    TheScreenSettings->battleEnded = 0;
    Zu_StageSet* const running = CurrentStageSet();
    OwnerWindow owner;
    auto* screen = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kLoad);
    screen->OnControlClick(Slot(screen, 2), nullptr);
    screen->OnControlClick(Confirm(screen), nullptr);
    EXPECT_EQ(owner.codes, std::vector<int>{0});
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not read file .\\Save\\dynasty3.spr!");
    EXPECT_EQ(CurrentStageSet(), running);
    EXPECT_EQ(c->mode, 1);
    EXPECT_EQ(c->pauseScreen.load(), 0);
    EXPECT_EQ(TheScreenSettings->battleEnded, 0);
    EXPECT_EQ(TheWin98, nullptr);
    FlushDeferredDeletes();
}

// The label file lost: a slot whose set is whole is still offered, under its stage's name; a slot
// with a damaged set has its row too, which says it is damaged, and is refused by its file's name.
TEST_F(SaveLoadScreenTest, ASlotWhoseLabelWasLostIsStillListedAndADamagedOneSaysSo) {
    ASSERT_EQ(c->templateTables->SaveGame(6), 1);
    ASSERT_EQ(c->templateTables->SaveGame(8), 1);
    std::filesystem::remove("Save/dynasty9.evt");
    for (SaveSlotLabel& label : c->slotLabels)
        label = SaveSlotLabel{};
    auto stageTextOf = [](SaveLoadScreen* screen, int n) {
        const LabelText* text = screen->labels.TextOf(ControlById(screen->controls, 0x201 + 4 * n));
        return text ? text->text : std::string("(none)");
    };
    auto dateTextOf = [](SaveLoadScreen* screen, int n) {
        const LabelText* text = screen->labels.TextOf(ControlById(screen->controls, 0x203 + 4 * n));
        return text ? text->text : std::string("(none)");
    };
    for (const bool damagedFirst : {true, false}) {
        SCOPED_TRACE(damagedFirst);
        OwnerWindow owner;
        auto* screen = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kLoad);
        EXPECT_EQ(Slot(screen, 6)->visible, 1);
        EXPECT_EQ(Slot(screen, 8)->visible, 1);
        EXPECT_EQ(Slot(screen, 0)->visible, 0);
        EXPECT_EQ(stageTextOf(screen, 6), std::string(StageName, 18));
        EXPECT_EQ(stageTextOf(screen, 8), std::string(StageName, 18) + " " + DamagedSlotWord);
        // A label made for a slot that lost its own has no date to show.
        EXPECT_EQ(dateTextOf(screen, 8), "");
        const int n = damagedFirst ? 8 : 6;
        screen->OnControlClick(Slot(screen, n), nullptr);
        EXPECT_EQ(screen->selected, n);
        screen->OnControlClick(Confirm(screen), nullptr);
        EXPECT_EQ(owner.codes, std::vector<int>{damagedFirst ? 0 : 1});
        const auto boxes = platform::TakeShownMessageBoxes();
        if (damagedFirst) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Could not read file .\\Save\\dynasty9.evt!");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        FlushDeferredDeletes();
    }
}

// The sums and the files, not a leftover alone, say whether a slot is whole. A save cut off while
// it moved its files in, whose journal and sums were then lost, leaves its keep: that slot is marked
// damaged and refused by its sums, never loaded as the mixed game it holds. A journal the disk
// damaged beside a slot whose sums vouch for every file leaves that slot listed, and it loads;
// beside a slot with a file its sums do not vouch for, the slot is damaged.
TEST_F(SaveLoadScreenTest, TheSumsAndTheFilesNotALeftoverAloneSayWhetherASlotIsWhole) {
    namespace fs = std::filesystem;
    using testsupport::TempFolder;
    for (int n : {2, 4, 5})
        ASSERT_EQ(c->templateTables->SaveGame(n), 1);
    std::map<std::string, std::string> old;
    for (const auto& e : fs::directory_iterator("Save"))
        if (e.path().stem() == "dynasty3") old[e.path().filename().string()] = TempFolder::Read(e.path());
    TheScreenSettings->year = 191;
    ASSERT_EQ(c->templateTables->SaveGame(2), 1);
    TheScreenSettings->year = 195;
    // Four files moved in, their old ones in the keep; the rest still staged.
    int moved = 0;
    for (const auto& [leaf, bytes] : old) {
        if (leaf == "dynasty3.sum") continue;
        if (moved++ < 4) {
            TempFolder::Write("Save/.dynasty3.old-files/" + leaf, bytes);
        } else {
            fs::create_directories("Save/.dynasty3.new-files");
            fs::rename("Save/" + leaf, "Save/.dynasty3.new-files/" + leaf);
            TempFolder::Write("Save/" + leaf, bytes);
        }
    }
    fs::remove("Save/dynasty3.sum");
    TempFolder::Write("Save/.dynasty5.journal", "not a journal");
    TempFolder::Write("Save/.dynasty6.journal", "not a journal");
    std::string main = TempFolder::Read("Save/dynasty6.age");
    main[main.size() / 2] = char(main[main.size() / 2] ^ 0x5a);
    TempFolder::Write("Save/dynasty6.age", main);
    for (SaveSlotLabel& label : c->slotLabels)
        label = SaveSlotLabel{};

    const std::string stage(StageName, 18), damaged = stage + " " + DamagedSlotWord;
    const struct {
        int slot;
        const char* what;
        std::string row, box;
        int code;
    } kSlots[] = {
        {2, "cut off, journal and sums lost", damaged, "Could not read file .\\Save\\dynasty3.sum!", 0},
        {4, "a damaged journal beside a whole slot", stage, "", 1},
        {5, "a damaged journal beside a changed file", damaged, "Could not read file .\\Save\\dynasty6.age!",
         0},
    };
    for (const auto& slot : kSlots) {
        SCOPED_TRACE(slot.what);
        OwnerWindow owner;
        auto* screen = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kLoad);
        const LabelText* text = screen->labels.TextOf(ControlById(screen->controls, 0x201 + 4 * slot.slot));
        EXPECT_EQ(text ? text->text : std::string("(none)"), slot.row);
        screen->OnControlClick(Slot(screen, slot.slot), nullptr);
        screen->OnControlClick(Confirm(screen), nullptr);
        EXPECT_EQ(owner.codes, std::vector<int>{slot.code});
        const auto boxes = platform::TakeShownMessageBoxes();
        EXPECT_EQ(boxes.empty() ? std::string() : boxes[0].text, slot.box);
        if (slot.code == 1) EXPECT_EQ(TheScreenSettings->year, 190);
        TheScreenSettings->year = 195;
        FlushDeferredDeletes();
    }
}

// A save whose files cannot all be moved over the slot (a folder stands where one goes) is told
// like any failed save, names that file, and leaves the slot's label and its old game as they were.
TEST_F(SaveLoadScreenTest, ASaveThatCannotMoveAllItsFilesInIsToldAndTheOldGameStays) {
    OwnerWindow owner;
    auto* first = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kSave);
    first->OnControlClick(Slot(first, 1), nullptr);
    first->OnControlClick(Confirm(first), nullptr);
    FlushDeferredDeletes();
    const std::string oldMain = testsupport::TempFolder::Read("Save/dynasty2.age");
    const std::string labels = testsupport::TempFolder::Read("RecordLabel.sav");
    std::filesystem::remove("Save/dynasty2.castle");
    std::filesystem::create_directories("Save/dynasty2.castle/in-the-way");
    TheScreenSettings->year = 191;
    auto* second = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kSave);
    second->OnControlClick(Slot(second, 1), nullptr);
    second->OnControlClick(Confirm(second), nullptr);
    EXPECT_EQ(owner.codes, (std::vector<int>{1, 0}));
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The folder is no file of a save: the box says to remove it.
    EXPECT_EQ(boxes[0].text.rfind("Could not write file .\\Save\\dynasty2.castle! ", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("remove it"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(testsupport::TempFolder::Read("Save/dynasty2.age"), oldMain);
    EXPECT_EQ(testsupport::TempFolder::Read("RecordLabel.sav"), labels);
    EXPECT_EQ(c->slotLabels[1].value1, 190u);
    EXPECT_TRUE(SaveSlotHoldsGame(1));
}

// A label file the disk changed (its size kept) is not what the slot's sums name: its bytes are
// neither shown nor written to the label file of all slots. The row keeps the label that file
// holds when the sums name that one, else it shows the stage's name only.
TEST_F(SaveLoadScreenTest, ALabelFileThatIsNotTheSavedOneIsNotShown) {
    OwnerWindow owner;
    auto* saving = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kSave);
    saving->OnControlClick(Slot(saving, 0), nullptr);
    saving->OnControlClick(Confirm(saving), nullptr);
    FlushDeferredDeletes();
    const SaveSlotLabel saved = c->slotLabels[0];
    std::string label = testsupport::TempFolder::Read("Save/dynasty1.lbl");
    ASSERT_EQ(label.size(), 56u);
    for (size_t i = 2; i < 56; i += 3)
        label[i] = char(label[i] ^ 0x5a);
    testsupport::TempFolder::Write("Save/dynasty1.lbl", label);
    auto textOf = [](SaveLoadScreen* screen, int k) {
        const LabelText* text = screen->labels.TextOf(ControlById(screen->controls, 0x200 + k));
        return text ? text->text : std::string("(none)");
    };
    for (const bool labelsKept : {true, false}) {
        SCOPED_TRACE(labelsKept ? "the slots' label file holds the saved label" : "it lost it");
        if (!labelsKept) {
            std::filesystem::remove("RecordLabel.sav");
            c->slotLabels[0] = SaveSlotLabel{};
        }
        const std::string labelsBefore = testsupport::TempFolder::Read("RecordLabel.sav");
        auto* screen = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kLoad);
        EXPECT_EQ(Slot(screen, 0)->visible, 1);
        EXPECT_EQ(textOf(screen, 1), std::string(StageName, 18));
        EXPECT_EQ(textOf(screen, 3), labelsKept ? "190\xa6\x7e"
                                                  "3\xa4\xeb"
                                                  "1\xa4\xe9"
                                                : "");
        EXPECT_EQ(textOf(screen, 2), labelsKept ? std::string(RulerName) : "");
        EXPECT_EQ(testsupport::TempFolder::Read("RecordLabel.sav"), labelsBefore);
        if (labelsKept) EXPECT_EQ(SlotLabelBytes(c->slotLabels[0]), SlotLabelBytes(saved));
        // The game itself is whole and loads.
        screen->OnControlClick(Slot(screen, 0), nullptr);
        screen->OnControlClick(Confirm(screen), nullptr);
        EXPECT_EQ(owner.codes.back(), 1);
        EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
        FlushDeferredDeletes();
    }
}

// A slot without its label file (lost, or a save of an earlier version) shows the row of the slots'
// label file only when the slot's sums name those bytes; any other row shows its stage's name alone,
// as read from the files at start-up. A slot whose label file is there keeps its label.
TEST_F(SaveLoadScreenTest, ARowWithoutItsLabelFileIsShownOnlyAsTheSumsNameIt) {
    OwnerWindow owner;
    for (int n : {0, 1, 2, 3}) {
        auto* saving = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kSave);
        saving->OnControlClick(Slot(saving, n), nullptr);
        saving->OnControlClick(Confirm(saving), nullptr);
        FlushDeferredDeletes();
    }
    ASSERT_EQ(owner.codes, (std::vector<int>{1, 1, 1, 1}));
    // Slot 0: label file lost and its row changed on disk; slot 1: label file lost, row as saved;
    // slot 2: neither label file nor sums, row as saved; slot 3: untouched.
    std::filesystem::remove("Save/dynasty1.lbl");
    std::filesystem::remove("Save/dynasty2.lbl");
    std::filesystem::remove("Save/dynasty3.lbl");
    std::filesystem::remove("Save/dynasty3.sum");
    std::string labels = testsupport::TempFolder::Read("RecordLabel.sav");
    ASSERT_GE(labels.size(), 4u + 4 * 56);
    for (size_t i = 4; i < 4 + 56; i += 4)
        labels[i] = char(labels[i] ^ 0x5a);
    testsupport::TempFolder::Write("RecordLabel.sav", labels);
    for (SaveSlotLabel& label : c->slotLabels)
        label = SaveSlotLabel{};
    c->ReadRecords();
    ASSERT_NE(c->slotLabels[0].inUse, 0);

    auto* screen = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kLoad);
    auto textOf = [&](int n, int k) {
        const LabelText* text = screen->labels.TextOf(ControlById(screen->controls, 0x200 + 4 * n + k));
        return text ? text->text : std::string("(none)");
    };
    const std::string date = "190\xa6\x7e"
                             "3\xa4\xeb"
                             "1\xa4\xe9";
    struct Row {
        int slot;
        const char* what;
        std::string number, ruler, date;
    } const rows[] = {
        {0, "label file lost, row changed", "0", "", ""},
        {1, "label file lost, row as the sums name it", "1", RulerName, date},
        {2, "no label file, no sums", "0", "", ""},
        {3, "label file there", "3", RulerName, date},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Slot(screen, row.slot)->visible, 1);
        EXPECT_EQ(textOf(row.slot, 0), row.number);
        EXPECT_EQ(textOf(row.slot, 1), std::string(StageName, 18));
        EXPECT_EQ(textOf(row.slot, 2), row.ruler);
        EXPECT_EQ(textOf(row.slot, 3), row.date);
    }
    // The changed row is not kept in the slots' label file either.
    const std::string rewritten = testsupport::TempFolder::Read("RecordLabel.sav");
    ASSERT_EQ(rewritten.size(), labels.size());
    const std::vector<uint8_t> named = SlotLabelBytes(c->slotLabels[0]);
    EXPECT_EQ(rewritten.substr(4, 56), std::string(named.begin(), named.end()));
    for (int n : {1, 3})
        EXPECT_EQ(rewritten.substr(4 + 56 * size_t(n), 56), labels.substr(4 + 56 * size_t(n), 56)) << n;
    // The slot whose row was changed still loads.
    screen->OnControlClick(Slot(screen, 0), nullptr);
    screen->OnControlClick(Confirm(screen), nullptr);
    EXPECT_EQ(owner.codes.back(), 1);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    FlushDeferredDeletes();
}

// A row that no checked file vouches for shows the stage's name alone: a label file without its
// game's sums (changed, swapped with another slot's, or whole), one beside sums that cannot be read,
// and the slots' own row of a slot with no file left. A label the sums name, and the slots' row
// the sums name beside a changed label file, are shown whole. The swapped slots load their own games.
TEST_F(SaveLoadScreenTest, ARowThatNoCheckedFileVouchesForShowsTheStageNameAlone) {
    OwnerWindow owner;
    for (int n = 0; n < 8; ++n) {
        TheScreenSettings->year = 190 + n;
        auto* saving = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kSave);
        saving->OnControlClick(Slot(saving, n), nullptr);
        saving->OnControlClick(Confirm(saving), nullptr);
        FlushDeferredDeletes();
    }
    ASSERT_EQ(owner.codes, std::vector<int>(8, 1));
    namespace fs = std::filesystem;
    auto flip = [](const char* name) {
        std::string bytes = testsupport::TempFolder::Read(name);
        for (size_t i = 2; i < bytes.size(); i += 3)
            bytes[i] = char(bytes[i] ^ 0x5a);
        testsupport::TempFolder::Write(name, bytes);
    };
    // 0: untouched. 1: sums gone, label file changed. 2 and 3: sums gone, label files swapped. 4: sums
    // gone, label file whole. 5: no file left, its row changed. 6: a folder where the sums go.
    // 7: label file changed beside its sums.
    for (const char* sums :
         {"Save/dynasty2.sum", "Save/dynasty3.sum", "Save/dynasty4.sum", "Save/dynasty5.sum"})
        fs::remove(sums);
    flip("Save/dynasty2.lbl");
    fs::rename("Save/dynasty3.lbl", "Save/swap.lbl");
    fs::rename("Save/dynasty4.lbl", "Save/dynasty3.lbl");
    fs::rename("Save/swap.lbl", "Save/dynasty4.lbl");
    for (const auto& e : fs::directory_iterator("Save"))
        if (e.path().stem() == "dynasty6") fs::remove(e.path());
    fs::remove("Save/dynasty7.sum");
    fs::create_directories("Save/dynasty7.sum");
    flip("Save/dynasty8.lbl");
    std::string labels = testsupport::TempFolder::Read("RecordLabel.sav");
    ASSERT_EQ(labels.size(), 4u + 16 * 56);
    for (size_t i = 4 + 5 * 56; i < 4 + 6 * 56; i += 3)
        labels[i] = char(labels[i] ^ 0x5a);
    testsupport::TempFolder::Write("RecordLabel.sav", labels);
    for (SaveSlotLabel& label : c->slotLabels)
        label = SaveSlotLabel{};
    c->ReadRecords();

    auto* screen = new SaveLoadScreen(TheRootWidget, &owner, SaveLoadScreen::kLoad);
    auto textOf = [&](int n, int k) {
        const LabelText* text = screen->labels.TextOf(ControlById(screen->controls, 0x200 + 4 * n + k));
        return text ? text->text : std::string("(none)");
    };
    auto date = [](int year) {
        return std::to_string(year) + "\xa6\x7e"
                                      "3\xa4\xeb"
                                      "1\xa4\xe9";
    };
    const std::string stage(StageName, 18), damaged = stage + " " + DamagedSlotWord;
    struct Row {
        int slot;
        const char* what;
        std::string number, stage, ruler, date;
    } const rows[] = {
        {0, "untouched", "0", stage, RulerName, date(190)},
        {1, "sums gone, label file changed", "0", stage, "", ""},
        {2, "sums gone, another slot's label file", "0", stage, "", ""},
        {3, "sums gone, the other slot's label file", "0", stage, "", ""},
        {4, "sums gone, label file whole", "0", stage, "", ""},
        {5, "no file left, row changed", "0", DamagedSlotWord, "", ""},
        {6, "a folder where the sums go", "0", damaged, "", ""},
        {7, "label file changed beside its sums, row whole", "7", stage, RulerName, date(197)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Slot(screen, row.slot)->visible, 1);
        EXPECT_EQ(textOf(row.slot, 0), row.number);
        EXPECT_EQ(textOf(row.slot, 1), row.stage);
        EXPECT_EQ(textOf(row.slot, 2), row.ruler);
        EXPECT_EQ(textOf(row.slot, 3), row.date);
    }
    // Nothing unvouched is kept in the slots' label file: the changed row is gone from it.
    const std::string rewritten = testsupport::TempFolder::Read("RecordLabel.sav");
    ASSERT_EQ(rewritten.size(), labels.size());
    const std::vector<uint8_t> bare = SlotLabelBytes(c->slotLabels[5]);
    EXPECT_EQ(rewritten.substr(4 + 5 * 56, 56), std::string(bare.begin(), bare.end()));
    for (int n : {0, 7})
        EXPECT_EQ(rewritten.substr(4 + 56 * size_t(n), 56), labels.substr(4 + 56 * size_t(n), 56)) << n;
    // The row of a slot whose label file came from slot 4 loads its own game, of the year 193.
    screen->OnControlClick(Slot(screen, 3), nullptr);
    screen->OnControlClick(Confirm(screen), nullptr);
    EXPECT_EQ(owner.codes.back(), 1);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    EXPECT_EQ(TheScreenSettings->year, 193);
    FlushDeferredDeletes();
}

TEST_F(SaveLoadScreenTest, WithoutAnOwnerTheScreenClosesItselfAndForgetsItself) {
    auto* screen = new SaveLoadScreen(TheRootWidget, nullptr, SaveLoadScreen::kLoad);
    c->saveLoadScreen = screen;
    screen->OnControlClick(ControlById(screen->controls, SaveLoadScreen::kCancel), nullptr);
    EXPECT_EQ(c->saveLoadScreen, nullptr);
    EXPECT_EQ(TheResourceStore->drawList->GetCount(), 0);
}

TEST(CopyBig5BoundedTest, StopsOnACharacterBoundaryAndEndsWithNul) {
    struct Case {
        const char* in;
        size_t size;
        std::string out;
    };
    const Case cases[] = {
        {"abc", 20, "abc"},
        {"abcdefghijklmnopqrstuvwxyz", 20, "abcdefghijklmnopqrs"},
        {"a\xa7\x64\xa4\xfd", 4, "a\xa7\x64"},
        {"\xa7\x64\xa7\x64", 4, "\xa7\x64"},
        {nullptr, 4, ""},
    };
    for (const Case& k : cases) {
        char out[20];
        std::memset(out, 'x', sizeof out);
        CopyBig5Bounded(out, k.size, k.in);
        EXPECT_EQ(std::string(out), k.out);
        for (size_t i = k.out.size(); i < k.size; ++i)
            EXPECT_EQ(out[i], 0);
    }
}

} // namespace
