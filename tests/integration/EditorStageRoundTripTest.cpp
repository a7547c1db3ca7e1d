// The editor on the demo folder, driven through its window's menu as a person
// would: the editor stage start, opening the demo stage, editing a city's gold
// in the city table, saving, and the saved stage loaded again as the game loads
// a stage.
#include "DemoBattleGame.h"
#include "DemoEditorStage.h"

#include "support/FileFaults.h"
#include "support/TempFolder.h"

#include "Program/EditorCommands.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "platform/CommonDialogs.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/ReplaceSet.h"
#include "platform/Window.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/ScenarioData.h"
#include "records/StageEditor.h"
#include "records/TableDialog.h"
#include "records/TemplateTables.h"
#include "stagefiles/StageSetRecovery.h"
#include "tests/support/seams/DialogSeams.h"
#include "tests/support/seams/FileDialogSeams.h"
#include "tests/support/seams/MessageBoxSeams.h"
#include "tests/support/seams/WindowSeams.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/MapFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;
namespace ff = testsupport::filefaults;

namespace {

class EditorStageRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoEditorStage(folder.path().string(), error)) << error;
        ASSERT_TRUE(StartDemoBattleGame(folder.path(), error)) << error;
        // Boxes and dialogs of tests run before in this process are not this editor's.
        TakeShownMessageBoxes();
        ResetDialogsForTest();
        // The editor as KARDOL_EDITOR=1 makes it: start-up's game mode turned to
        // editor mode.
        GameModeFlag = 0;
        TheScreenSettings->windowed = 1;
        TheGameController->developerKeys = 1;
        WindowList = new LinkList;
        TheEditorDocument = EditorDocument{};
        ASSERT_EQ(CreateMainWindow(nullptr, 0), 1);
        RegisterTableDialogTemplate(); // as start-up does before its message loop
        window = AppWindow.window;
        // The main menu's editor item, as the scene machine takes it.
        TheGameController->scene = 0;
        TheGameController->menuChoice = 3;
        TheGameController->RunFrontEnd();
        // The editor's own stage is up and being edited.
        EXPECT_TRUE(TakeShownMessageBoxes().empty());
        EXPECT_NE(TheBattleMap->stageSet, nullptr);
        EXPECT_EQ(TheScreenSettings->stageEditMode, 1);
        EXPECT_EQ(TheScreenSettings->editorKeys, 1);
        // Its calendar starts at the stage's year, the player's first city chosen.
        if (Zu_StageSet* stage = TheBattleMap->stageSet) {
            EXPECT_EQ(TheScreenSettings->year, stage->Int(StageBlockLayout::kStartYear));
            EXPECT_NE(TheScreenSettings->year, 0);
            Kingdom* own = stage->playerKingdom;
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(TheGameController->selectedCity, reinterpret_cast<City*>(own->cities.First()));
        }
    }
    void TearDown() override {
        ResetDialogsForTest();
        TearDownProgram();
        delete WindowList;
        WindowList = nullptr;
        ResetWindowsForTest();
        GameModeFlag = 1;
    }

    // The menu item chosen, and the messages it posted handled as the message
    // loop would.
    void Choose(uint32_t id) {
        ASSERT_TRUE(ChooseMenuItem(window, id));
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }

    static City* FirstStageCity() {
        ScenarioData* s = TheBattleMap ? TheBattleMap->scenario : nullptr;
        return s ? reinterpret_cast<City*>(s->stageCities.First()) : nullptr;
    }

    testsupport::TempFolder folder;
    HWND window = nullptr;
};

TEST_F(EditorStageRoundTripTest, AGoldEditedInTheEditorIsWhatTheGameLoadsFromTheSavedStage) {
    ASSERT_EQ(TheScreenSettings->stageEditMode, 1);
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    EXPECT_EQ(FindWindowA("VelmoraII", "Tools - stage01.stg"), window);
    City* city = FirstStageCity();
    ASSERT_NE(city, nullptr);
    const int32_t before = city->Int(CityLayout::kGold);
    const int32_t edited = before + 4321;

    // The city table: scrolled right a page at a time until a column is headed "金", then the
    // first city's cell there typed over and the table closed with OK.
    Choose(kCmdCityTable);
    ASSERT_NE(WindowList->First(), 0u);
    auto* table = reinterpret_cast<TableDialog*>(WindowList->First());
    ASSERT_EQ(table->Kind(), 100);
    const HWND grid = table->dialog;
    int goldColumn = -1;
    for (int page = 0; page < 20 && goldColumn < 0; ++page) {
        for (int column = 1; column < TableDialog::kGridColumns && goldColumn < 0; ++column) {
            char heading[64] = {};
            GetDlgItemTextA(grid, TableDialog::kGridIds[0][column], heading, sizeof heading);
            if (std::string(heading) == "\xaa\xf7") goldColumn = column; // 金
        }
        if (goldColumn < 0) ScrollDialog(grid, SB_HORZ, SB_PAGEDOWN, 0);
    }
    ASSERT_GE(goldColumn, 0);
    char shown[64] = {};
    GetDlgItemTextA(grid, TableDialog::kGridIds[1][goldColumn], shown, sizeof shown);
    EXPECT_EQ(std::string(shown), std::to_string(before));
    TypeDlgItemText(grid, TableDialog::kGridIds[1][goldColumn], std::to_string(edited));
    ClickDlgItem(grid, IDOK);
    EXPECT_EQ(WindowList->First(), 0u);
    ASSERT_EQ(city->Int(CityLayout::kGold), edited);

    Choose(kCmdSave);
    const auto boxes = TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save OK!");
    EXPECT_EQ(boxes[0].caption, "Tools");

    // Loaded again as a stage is loaded: nothing of the edited world stays in
    // memory.
    TheBattleMap->scenario->Clear();
    ASSERT_EQ(FirstStageCity(), nullptr);
    TemplateTables tables;
    ASSERT_EQ(tables.LoadStage("stage01.stg", 0), 1) << tables.unreadFile;
    city = FirstStageCity();
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->Int(CityLayout::kGold), edited);
}

TEST_F(EditorStageRoundTripTest, FailedReadsAndWritesNameTheFileInAToolsBox) {
    struct Case {
        int command;
        const char* answer;
        const char* message;
        const char* title;
    };
    // A file that cannot be read leaves the stage that was open under its own name.
    const Case cases[] = {
        {kCmdOpen, "missing.stg", "Could not read file missing.stg!", "Tools - stage01.stg"},
        {kCmdReadData, "missing.stg", "Could not read file missing.stg!", "Tools - stage01.stg"},
        {kCmdSaveAs, "no-such-folder/out.stg", "Could not write file out.stg", "Tools - out.stg"},
    };
    // A stage in memory, so that the save has something to write.
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    ASSERT_TRUE(TakeShownMessageBoxes().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.command != kCmdOpen && !FirstStageCity()) {
            QueueFileDialogAnswer("stage01.stg");
            Choose(kCmdOpen);
            TakeShownMessageBoxes();
        }
        QueueFileDialogAnswer(c.answer);
        Choose(c.command);
        const auto boxes = TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, "Tools");
        EXPECT_EQ(boxes[0].type, MB_ICONEXCLAMATION);
        EXPECT_EQ(FindWindowA("VelmoraII", c.title), window);
    }
}

TEST_F(EditorStageRoundTripTest, EveryTableCommandOpensItsTableOverItsList) {
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    ASSERT_TRUE(TakeShownMessageBoxes().empty());
    ScenarioData* s = TheBattleMap->scenario;
    Zu_StageSet* stage = TheBattleMap->stageSet;
    ASSERT_NE(stage, nullptr);
    struct Case {
        int command;
        int kind;
        LinkList* records;
    };
    const Case cases[] = {
        {kCmdSoldierTypes, 104, &s->soldierTypes},
        {kCmdCityTable, 100, &s->stageCities},
        {kCmdOfficerTable, 102, &s->stageGenerals},
        {kCmdStageSettings, 0, &s->stageRecords},
        {kCmdOfficerTemplates, 102, &s->generalTemplates},
        {kCmdCityTemplates, 103, &s->cityTemplates},
        {kCmdSkills, 105, &s->skills},
        {kCmdEvents, 106, stage->events},
        {kCmdItems, 107, &s->items},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Choose(c.command);
        ASSERT_EQ(WindowList->GetCount(), 1);
        auto* table = reinterpret_cast<TableDialog*>(WindowList->First());
        EXPECT_EQ(table->Kind(), c.kind);
        EXPECT_EQ(table->Records(), c.records);
        // An edit-mode command closes every open table first.
        ASSERT_TRUE(TheStageEditor->RunIfEditMode());
        EXPECT_EQ(WindowList->GetCount(), 0);
    }

    // The troops on the map of the chosen kingdom, by their officers; none selected: no table.
    Choose(kCmdSelectedSoldiers);
    EXPECT_EQ(WindowList->GetCount(), s->selectedGenerals.First() ? 1 : 0);
    TheStageEditor->CloseAllDialogs();
    // A kingdom with troops: the standing and marching ones are listed, the others not.
    int side = 1;
    while (side <= BattleMap::kSides && !(TheBattleMap->kingdomTable[side] &&
                                          TheBattleMap->kingdomTable[side]->fieldUnits.GetCount() >= 2))
        ++side;
    ASSERT_LE(side, BattleMap::kSides);
    Kingdom* k = TheBattleMap->kingdomTable[side];
    const uint8_t states[] = {3, 5, 18, 0, 14, 13};
    int listed = 0, i = 0;
    for (uintptr_t v = k->fieldUnits.First(); v != 0; v = k->fieldUnits.Next(), ++i) {
        Troop* t = reinterpret_cast<Troop*>(v);
        t->state = states[i % 6];
        listed += (i % 6 == 0 || i % 6 == 2 || i % 6 == 4) && t->officer;
    }
    TheStageEditor->selectedKingdom = static_cast<int16_t>(side);
    Choose(kCmdTroopsOnMap);
    ASSERT_EQ(WindowList->GetCount(), 1);
    auto* troops = reinterpret_cast<TableDialog*>(WindowList->First());
    EXPECT_EQ(troops->Kind(), 102);
    EXPECT_EQ(troops->Records()->GetCount(), listed);
    const uintptr_t firstOfficer =
        reinterpret_cast<uintptr_t>(reinterpret_cast<Troop*>(k->fieldUnits.First())->officer);
    EXPECT_EQ(troops->Records()->First(), firstOfficer);
}

// A New stage or New map left with Cancel keeps the stage and its edits; a New stage given a size
// drops the old stage whole, so that opening a stage again doubles nothing.
TEST_F(EditorStageRoundTripTest, ANewStageCancelledKeepsTheStageAndOneGivenASizeDropsItWhole) {
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    Zu_StageSet* stage = TheBattleMap->stageSet;
    ASSERT_NE(stage, nullptr);
    const int cities = TheBattleMap->scenario->stageCities.GetCount();
    const int records = TheBattleMap->scenario->stageRecords.GetCount();
    ASSERT_GT(cities, 0);
    City* city = FirstStageCity();
    ASSERT_NE(city, nullptr);
    const int32_t edited = city->Int(CityLayout::kGold) + 77;
    city->SetInt(CityLayout::kGold, edited);

    struct Case {
        int command, button;
    };
    // OK on New stage with nothing typed gives no size either; New map answered is a new map.
    for (const Case c :
         {Case{kCmdNewStage, IDCANCEL}, Case{kCmdNewStage, IDOK}, Case{kCmdNewMap, IDCANCEL}}) {
        SCOPED_TRACE(c.command);
        SCOPED_TRACE(c.button);
        QueueModalDialogScript([c](HWND dialog) { ClickDlgItem(dialog, c.button); });
        Choose(c.command);
        EXPECT_EQ(TheBattleMap->stageSet, stage);
        EXPECT_EQ(TheBattleMap->scenario->stageCities.GetCount(), cities);
        EXPECT_EQ(TheBattleMap->scenario->stageRecords.GetCount(), records);
        ASSERT_EQ(FirstStageCity(), city);
        EXPECT_EQ(city->Int(CityLayout::kGold), edited);
    }

    ASSERT_NE(TheStageEditor->toolView, nullptr);
    QueueModalDialogScript([](HWND dialog) {
        TypeDlgItemText(dialog, 1093, "1");
        TypeDlgItemText(dialog, 1094, "1");
        ClickDlgItem(dialog, IDOK);
    });
    const auto minimapLit = [] {
        size_t lit = 0;
        for (const uint8_t* image : TheGameController->minimapImages)
            if (image)
                for (size_t i = 0; i < kMinimapBytes; ++i)
                    lit += image[i] != 0;
        return lit;
    };
    ASSERT_GT(minimapLit(), 0u) << "the opened stage's minimap shows its map";
    Choose(kCmdNewStage);
    EXPECT_EQ(minimapLit(), 0u) << "the blank map's minimap still shows the old map";
    EXPECT_EQ(TheBattleMap->stageSet, nullptr);
    EXPECT_EQ(TheBattleMap->scenario->stageCities.GetCount(), 0);
    EXPECT_EQ(TheBattleMap->scenario->stageRecords.GetCount(), 0);
    EXPECT_EQ(TheBattleMap->width, 20);
    EXPECT_EQ(TheBattleMap->rows, 60);

    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    EXPECT_EQ(TheBattleMap->scenario->stageCities.GetCount(), cities);
    EXPECT_EQ(TheBattleMap->scenario->stageRecords.GetCount(), records);
}

// A city's gold typed over in the city table (its "金" column), the table left with OK.
void EditFirstCityGold(int32_t gold) {
    auto* table = reinterpret_cast<TableDialog*>(WindowList->First());
    ASSERT_NE(table, nullptr);
    const HWND grid = table->dialog;
    int goldColumn = -1;
    for (int page = 0; page < 20 && goldColumn < 0; ++page) {
        for (int column = 1; column < TableDialog::kGridColumns && goldColumn < 0; ++column) {
            char heading[64] = {};
            GetDlgItemTextA(grid, TableDialog::kGridIds[0][column], heading, sizeof heading);
            if (std::string(heading) == "\xaa\xf7") goldColumn = column;
        }
        if (goldColumn < 0) ScrollDialog(grid, SB_HORZ, SB_PAGEDOWN, 0);
    }
    ASSERT_GE(goldColumn, 0);
    TypeDlgItemText(grid, TableDialog::kGridIds[1][goldColumn], std::to_string(gold));
    ClickDlgItem(grid, IDOK);
}

// A damaged stage file picked by Open or Read data is refused before the stage in hand is touched:
// that stage, its name, its edit and its tables stay, and the edit is still offered for saving. The
// damaged main file has a whole set of the stage's other files beside it, so that it is the main
// file that is refused. Read data reads only the main file (and the talk texts): a sound main file
// alone is read, where Open, which reads the whole set, refuses it.
TEST_F(EditorStageRoundTripTest, ADamagedFileRefusedByOpenLeavesTheStageInHandWithItsEdits) {
    std::string whole;
    {
        std::ifstream in("stage01.stg", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 3000u);
    std::string huge = whole;
    for (size_t i = 4; i < 16 && i < huge.size(); ++i)
        huge[i] = i % 4 == 3 ? '\x7f' : '\xff';
    std::string noise(5000, 0);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    const struct {
        const char* name;
        std::string bytes;
    } kFiles[] = {{"cut", whole.substr(0, 3000)}, {"empty", ""}, {"noise", noise}, {"huge", huge}};

    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    ASSERT_TRUE(TakeShownMessageBoxes().empty());
    Zu_StageSet* stage = TheBattleMap->stageSet;
    City* city = FirstStageCity();
    ASSERT_NE(city, nullptr);
    const int32_t edited = city->Int(CityLayout::kGold) + 55;
    Choose(kCmdCityTable);
    EditFirstCityGold(edited);
    ASSERT_EQ(city->Int(CityLayout::kGold), edited);

    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::string file = std::string("dmg_") + f.name + ".stg";
        std::ofstream(file, std::ios::binary) << f.bytes;
        for (const auto& e : std::filesystem::directory_iterator("."))
            if (e.path().stem() == "stage01" && e.path().extension() != ".stg")
                std::filesystem::copy_file(e.path(),
                                           std::string("dmg_") + f.name + e.path().extension().string(),
                                           std::filesystem::copy_options::overwrite_existing);
        for (const int command : {kCmdOpen, kCmdReadData}) {
            SCOPED_TRACE(command);
            // The edit is offered for saving first; No goes on to the picker.
            QueueMessageBoxAnswer(IDNO);
            QueueFileDialogAnswer(file);
            Choose(command);
            const auto boxes = TakeShownMessageBoxes();
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].text, "Save current changes in stage01.stg?");
            EXPECT_EQ(boxes[1].text, "Could not read file " + file + "!");
            EXPECT_EQ(TheBattleMap->stageSet, stage);
            ASSERT_EQ(FirstStageCity(), city);
            EXPECT_EQ(city->Int(CityLayout::kGold), edited);
            EXPECT_EQ(FindWindowA("VelmoraII", "Tools - stage01.stg"), window);
            Choose(kCmdCityTable);
            EXPECT_EQ(WindowList->GetCount(), 1) << "the city table opens over the stage kept";
            TheStageEditor->CloseAllDialogs();
        }
    }

    // Saved, the stage is no longer offered: the next Open asks nothing and reads the stage back
    // with the edit.
    Choose(kCmdSave);
    const auto saved = TakeShownMessageBoxes();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text, "Save OK!");
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    ASSERT_NE(FirstStageCity(), nullptr);
    EXPECT_EQ(FirstStageCity()->Int(CityLayout::kGold), edited);

    // The stage's main file alone, without its map or companions beside it; the stage in hand
    // edited again, so that the records read show.
    std::filesystem::copy_file("stage01.stg", "lone01.stg");
    Choose(kCmdCityTable);
    EditFirstCityGold(edited + 1);
    QueueMessageBoxAnswer(IDNO);
    QueueFileDialogAnswer("lone01.stg");
    Choose(kCmdOpen);
    const auto refused = TakeShownMessageBoxes();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[1].text, "Could not read file lone01.stg!");
    ASSERT_NE(FirstStageCity(), nullptr);
    EXPECT_EQ(FirstStageCity()->Int(CityLayout::kGold), edited + 1);
    QueueMessageBoxAnswer(IDNO);
    QueueFileDialogAnswer("lone01.stg");
    Choose(kCmdReadData);
    const auto read = TakeShownMessageBoxes();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].text, "Save current changes in stage01.stg?");
    EXPECT_EQ(FindWindowA("VelmoraII", "Tools - lone01.stg"), window);
    ASSERT_NE(FirstStageCity(), nullptr);
    EXPECT_EQ(FirstStageCity()->Int(CityLayout::kGold), edited) << "the records were read again";
}

// Read data brings a stage's records without its map, so its set cannot be written whole: Save,
// Save as and the Yes of the question at Exit each say they could not write it, and no file of the
// folder changes, none is added under the new name. The window stays, the edit still unsaved.
TEST_F(EditorStageRoundTripTest, ASaveAfterReadDataWritesNoFileOfTheSetAndSaysSo) {
    const auto folderBytes = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path()))
            if (e.is_regular_file() && e.path().filename() != "Error.lst") {
                std::ifstream in(e.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                files[e.path().string()] = bytes.str();
            }
        return files;
    };
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdReadData);
    ASSERT_TRUE(TakeShownMessageBoxes().empty());
    ASSERT_NE(FirstStageCity(), nullptr);
    ASSERT_FALSE(TheBattleMap->HasCells()) << "Read data leaves the map without ground";
    const auto before = folderBytes();

    const struct {
        const char* name;
        std::function<void()> steps;
        std::vector<std::string> boxes;
    } kCases[] = {
        {"save", [&] { Choose(kCmdSave); }, {"Could not write file stage01.stg"}},
        {"save as",
         [&] {
             QueueFileDialogAnswer("partial.stg");
             Choose(kCmdSaveAs);
         },
         {"Could not write file partial.stg"}},
        {"exit, yes",
         [&] {
             Choose(kCmdCityTable);
             EditFirstCityGold(FirstStageCity()->Int(CityLayout::kGold) + 9);
             QueueMessageBoxAnswer(IDYES);
             Choose(kCmdExit);
         },
         {"Save current changes in partial.stg?", "Could not write file partial.stg"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.steps();
        std::vector<std::string> shown;
        for (const auto& box : TakeShownMessageBoxes())
            shown.push_back(box.text);
        EXPECT_EQ(shown, c.boxes);
        EXPECT_TRUE(folderBytes() == before) << "a file of the folder was written";
        EXPECT_FALSE(std::filesystem::exists("partial.stg"));
    }
    EXPECT_TRUE(IsWindow(window)) << "the close went on without the save";
    EXPECT_NE(FindWindowA("VelmoraII", "Tools - partial.stg"), nullptr);
}

// Every file and folder of the game folder but the error list, with its bytes.
std::map<std::string, std::string> GameFolderNow() {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator("."))
        if (e.path().filename() != "Error.lst") {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().lexically_relative(".").generic_string() + (e.is_directory() ? "/" : "")] =
                e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
        }
    return files;
}

// The files of one stage set in a folder.
std::map<std::string, std::string> SetOf(const std::map<std::string, std::string>& folder,
                                         const std::string& base) {
    std::map<std::string, std::string> set;
    for (const auto& [name, bytes] : folder)
        if (name.rfind(base + ".", 0) == 0) set[name] = bytes;
    return set;
}

// The renames of a save's logged steps that move a file of the set in (from the set's scratch
// folder into its own), numbered among the renames.
std::vector<int> MovesIn(const std::vector<ff::Step>& steps) {
    std::vector<int> moves;
    int renames = 0;
    for (const auto& s : steps)
        if (s.call == ff::Call::Rename && ++renames > 0 &&
            std::filesystem::path(s.path).parent_path().filename().string().ends_with(".new-files") &&
            !std::filesystem::path(s.to).parent_path().filename().string().ends_with(".new-files"))
            moves.push_back(renames);
    return moves;
}

std::vector<std::string> Said() {
    std::vector<std::string> texts;
    for (const auto& box : TakeShownMessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// A stage set in a folder of the game folder that is another disk (every rename between it and the
// rest fails as across file systems) is saved whole by the menu's Save, nothing left beside it. One
// whose old files that disk will not let be put back holds only its own stage: Open and Read data
// refuse that stage, and open the stage of the same name in the game folder and another stage of
// its folder; once the disk lets it, Open puts the old set back and reads it.
TEST_F(EditorStageRoundTripTest, AStageInAFolderOnAnotherDiskIsSavedWholeAndLocksNoOtherStage) {
    std::filesystem::create_directory("sub");
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().stem() == "stage01") {
            std::filesystem::copy_file(e.path(), "sub" / e.path().filename());
            std::filesystem::copy_file(e.path(), "sub/stage02" + e.path().extension().string());
        }
    ff::SkipDiskWaits(true);
    ff::Plan mounted;
    mounted.fault = ff::Fault::Count;
    mounted.under = std::filesystem::current_path().string();
    mounted.mount = (std::filesystem::current_path() / "sub").string();
    QueueFileDialogAnswer("sub/stage01.stg");
    Choose(kCmdOpen);
    ASSERT_TRUE(TakeShownMessageBoxes().empty());
    Choose(kCmdCityTable);
    const int32_t saved = FirstStageCity()->Int(CityLayout::kGold) + 11;
    EditFirstCityGold(saved);
    const auto before = GameFolderNow();
    {
        ff::Scoped faults(mounted);
        Choose(kCmdSave);
    }
    EXPECT_EQ(Said(), std::vector<std::string>{"Save OK!"});
    const auto steps = ff::Log();
    const auto after = GameFolderNow();
    EXPECT_NE(SetOf(after, "sub/stage01"), SetOf(before, "sub/stage01"));
    const auto besideTheSet = [](std::map<std::string, std::string> files) {
        std::erase_if(files, [](const auto& file) { return file.first.rfind("sub/stage01.", 0) == 0; });
        return files;
    };
    EXPECT_TRUE(besideTheSet(after) == besideTheSet(before))
        << "a file outside the set was written, or something was left beside it";
    const auto savedSet = SetOf(GameFolderNow(), "sub/stage01");

    // The second move fails, then every rename from there on; then the file moved first cannot be
    // put back.
    const std::vector<int> moves = MovesIn(steps);
    ASSERT_GE(moves.size(), 2u);
    std::string first;
    for (int n = 0, i = 0; i < int(steps.size()) && first.empty(); ++i)
        if (steps[size_t(i)].call == ff::Call::Rename && ++n == moves[0])
            first = std::filesystem::path(steps[size_t(i)].to).filename().string();
    ff::Plan failing = mounted;
    failing.fault = ff::Fault::FailTwoLasting;
    failing.call = ff::Call::Rename;
    failing.step = moves[1];
    failing.second = moves[1] + 1;
    Choose(kCmdCityTable);
    EditFirstCityGold(saved + 1);
    {
        ff::Scoped faults(failing);
        Choose(kCmdSave);
    }
    EXPECT_EQ(Said(), std::vector<std::string>{"Could not write file stage01.stg"});
    ASSERT_NE(SetOf(GameFolderNow(), "sub/stage01"), savedSet) << "the put-back was not refused";
    // The refusal names the set's journal, what holds the stage back, and what comes of it.
    const std::string kWaits =
        "Could not read file stage01.stg!\nThe hidden file sub/.stage01.journal holds the "
        "old files of a save that was cut off: they are put back at the next start once "
        "the disk lets them be written.";
    ff::Plan stuck = mounted;
    stuck.fault = ff::Fault::FailFrom;
    stuck.step = 1;
    stuck.call = ff::Call::Rename;
    stuck.under = (std::filesystem::current_path() / "sub" / first).string();
    {
        ff::Scoped faults(stuck);
        const struct {
            int command;
            const char* file;
            std::vector<std::string> said;
            const char* title;
        } kReads[] = {
            {kCmdOpen, "sub/stage01.stg", {kWaits}, "Tools - stage01.stg"},
            {kCmdReadData, "sub/stage01.stg", {kWaits}, "Tools - stage01.stg"},
            {kCmdOpen, "sub/stage02.stg", {}, "Tools - stage02.stg"},
            {kCmdOpen, "stage01.stg", {}, "Tools - stage01.stg"},
        };
        for (const auto& read : kReads) {
            SCOPED_TRACE(read.file);
            QueueMessageBoxAnswer(IDNO); // the unsaved edit is not saved
            QueueFileDialogAnswer(read.file);
            Choose(read.command);
            std::vector<std::string> said = Said();
            if (!said.empty() && said.front().rfind("Save current changes", 0) == 0) said.erase(said.begin());
            EXPECT_EQ(said, read.said);
            EXPECT_EQ(FindWindowA("VelmoraII", read.title), window);
        }
        EXPECT_EQ(TheEditorDocument.path, std::string("stage01.stg"));
    }
    QueueFileDialogAnswer("sub/stage01.stg");
    Choose(kCmdOpen);
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(SetOf(GameFolderNow(), "sub/stage01"), savedSet) << "the old set was not put back";
    ASSERT_NE(FirstStageCity(), nullptr);
    EXPECT_EQ(FirstStageCity()->Int(CityLayout::kGold), saved);
    ff::SkipDiskWaits(false);
}

// An update of the game folder whose put-back the disk refused holds a file of a stage in a folder
// below: the stage's Save is refused, as its Open is, and its files stay as they were, since the
// update's put-back would otherwise bring its old file back beside the saved set. A stage the
// update holds nothing of saves.
TEST_F(EditorStageRoundTripTest, ASaveIsRefusedWhileAWaitingUpdateOfAFolderAboveHoldsTheStage) {
    namespace fs = std::filesystem;
    fs::create_directory("sub");
    for (const auto& e : fs::directory_iterator("."))
        if (e.path().stem() == "stage01") fs::copy_file(e.path(), "sub" / e.path().filename());
    ASSERT_TRUE(fs::exists("sub/stage01.evt"));
    ff::SkipDiskWaits(true);
    QueueFileDialogAnswer("sub/stage01.stg");
    Choose(kCmdOpen);
    ASSERT_TRUE(Said().empty());
    Choose(kCmdCityTable);
    EditFirstCityGold(FirstStageCity()->Int(CityLayout::kGold) + 13);
    {
        // The update's new event file moved in, its next file refused, and the old event file's
        // rename back refused too.
        ff::Plan refused;
        refused.fault = ff::Fault::FailTwoLasting;
        refused.call = ff::Call::Rename;
        refused.step = 2;
        refused.second = 3;
        refused.under = (fs::current_path() / "sub").string();
        ff::Scoped faults(refused);
        platform::ReplaceSet update(".");
        const std::string bytes = "the update's event file";
        ASSERT_TRUE(update.IsOpen());
        ASSERT_TRUE(update.Stage("sub/stage01.evt", reinterpret_cast<const uint8_t*>(bytes.data()),
                                 bytes.size(), false));
        ASSERT_TRUE(
            update.Stage("sub/zz.dat", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false));
        EXPECT_FALSE(update.Commit(nullptr));
    }
    ASSERT_TRUE(platform::ReplaceSetWaiting(".", "replace"));
    const auto before = SetOf(GameFolderNow(), "sub/stage01");
    Choose(kCmdSave);
    EXPECT_EQ(Said(), std::vector<std::string>{"Could not write file stage01.stg"});
    EXPECT_TRUE(SetOf(GameFolderNow(), "sub/stage01") == before) << "the stage's files changed";
    std::ifstream errors("Error.lst");
    EXPECT_NE(
        std::string(std::istreambuf_iterator<char>(errors), {}).find(".replace.journal,cannot be written"),
        std::string::npos);
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdSaveAs);
    EXPECT_TRUE(Said().empty());
    ff::SkipDiskWaits(false);
}

// A journal of the stage's set that cannot be read (cut off by a damaged disk) refuses the stage,
// and the box says which hidden file stops it and what the stage maker can do; "Error.lst" names it
// too. Once that file is gone the stage opens.
TEST_F(EditorStageRoundTripTest, ADamagedStageJournalIsNamedWithWhatTheStageMakerCanDo) {
    testsupport::TempFolder::Write(".stage01.journal", "replace-set 1\nstate repl");
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    EXPECT_EQ(Said(),
              std::vector<std::string>{
                  "Could not read file stage01.stg!\nThe hidden file .stage01.journal left by a save that "
                  "was cut off is damaged: remove it to open the stage as its files are."});
    std::ifstream errors("Error.lst");
    EXPECT_NE(
        std::string(std::istreambuf_iterator<char>(errors), {}).find("\n.stage01.journal,cannot be read,"),
        std::string::npos);
    std::filesystem::remove(".stage01.journal");
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(FindWindowA("VelmoraII", "Tools - stage01.stg"), window);
}

// A save whose commit the disk does, then reports failed (the set's journal saying it is made),
// is told as made: "Save OK!", the new set in place, and the stage no longer offered for saving.
// Where every step after it fails too, what it left beside the set goes at the next start.
TEST_F(EditorStageRoundTripTest, ASaveMadeThoughItsCommitWasReportedFailedIsToldSaved) {
    ff::SkipDiskWaits(true);
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    ASSERT_TRUE(TakeShownMessageBoxes().empty());
    ff::Plan plan;
    plan.under = std::filesystem::current_path().string();
    plan.fault = ff::Fault::Count;
    Choose(kCmdSave);
    {
        ff::Scoped count(plan);
        Choose(kCmdSave);
    }
    ASSERT_EQ(Said(), (std::vector<std::string>{"Save OK!", "Save OK!"}));
    int commit = 0;
    const auto steps = ff::Log();
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].call == ff::Call::Rename &&
            std::filesystem::path(steps[i].to).filename() == ".stage01.journal")
            commit = int(i) + 1;
    ASSERT_GT(commit, 0);
    for (const int second : {0, commit + 1}) {
        SCOPED_TRACE(second);
        Choose(kCmdCityTable);
        const int32_t gold = FirstStageCity()->Int(CityLayout::kGold) + 5;
        EditFirstCityGold(gold);
        plan.fault = ff::Fault::Lie;
        plan.step = commit;
        plan.second = second;
        {
            ff::Scoped faults(plan);
            Choose(kCmdSave);
        }
        EXPECT_EQ(Said(), std::vector<std::string>{"Save OK!"});
        FinishInterruptedStageSaves(); // the next start
        for (const auto& [name, bytes] : GameFolderNow())
            EXPECT_NE(name[0], '.') << name << " left";
        // Nothing to save: Open asks nothing, and reads the edit back.
        QueueFileDialogAnswer("stage01.stg");
        Choose(kCmdOpen);
        EXPECT_TRUE(Said().empty());
        ASSERT_NE(FirstStageCity(), nullptr);
        EXPECT_EQ(FirstStageCity()->Int(CityLayout::kGold), gold);
    }
    ff::SkipDiskWaits(false);
}

// '_' builds the stage's cities anew from the castle templates: the city the editor's stage start
// chose goes with the others, and nothing holds on to it. Saved afterwards, the set is written whole
// with the new cities.
TEST_F(EditorStageRoundTripTest, CitiesBuiltAnewFromTheTemplatesLeaveNoCityChosenThatWent) {
    Kingdom* own = TheBattleMap->stageSet ? TheBattleMap->stageSet->playerKingdom : nullptr;
    ASSERT_NE(own, nullptr);
    const City* chosen = TheGameController->selectedCity;
    ASSERT_NE(chosen, nullptr);
    // The key as the window gets it, once the stage's first frame has run.
    TheGameController->mode = 1;
    SendMessageA(window, WM_ACTIVATE, 1, 0);
    SendMessageA(window, WM_CHAR, '_', 0);
    ASSERT_NE(reinterpret_cast<City*>(own->cities.First()), chosen) << "the cities were built anew";
    EXPECT_EQ(TheGameController->selectedCity, nullptr);
    QueueFileDialogAnswer("stamped.stg");
    Choose(kCmdSaveAs);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
    EXPECT_TRUE(std::filesystem::exists("stamped.castle"));
}

// Resize throws the stage away though it is no edit-mode command: the tables over the stage's
// records close with it, and its edits are offered for saving first.
TEST_F(EditorStageRoundTripTest, AResizeClosesTheTablesOfTheStageItThrowsAway) {
    QueueFileDialogAnswer("stage01.stg");
    Choose(kCmdOpen);
    ASSERT_NE(FirstStageCity(), nullptr);
    Choose(kCmdCityTable);
    EditFirstCityGold(FirstStageCity()->Int(CityLayout::kGold) + 1);
    Choose(kCmdCityTable);
    ASSERT_EQ(WindowList->GetCount(), 1);

    // Cancel at the question: nothing happens.
    QueueMessageBoxAnswer(IDCANCEL);
    Choose(kCmdResize);
    ASSERT_EQ(TakeShownMessageBoxes().size(), 1u);
    EXPECT_EQ(WindowList->GetCount(), 1);
    EXPECT_NE(FirstStageCity(), nullptr);

    QueueMessageBoxAnswer(IDNO);
    QueueModalDialogScript([](HWND dialog) {
        const char* typed[] = {"2", "2", "0", "0", "40", "60", "0", "0"};
        for (int i = 0; i < 8; ++i)
            TypeDlgItemText(dialog, 1007 + i, typed[i]);
        ClickDlgItem(dialog, IDOK);
    });
    Choose(kCmdResize);
    EXPECT_EQ(WindowList->GetCount(), 0);
    EXPECT_EQ(FirstStageCity(), nullptr);
}

} // namespace
