#pragma once

// The editor as the game starts it, in this process: the demo folder written by the demo's own
// writers, the start-up objects, editor mode and the editor's stage start (which opens
// "stage07" and makes the tool view over its map). Dialogs are the headless backend's.

#include "DemoBattlePictures.h"
#include "DemoEditorStage.h"

#include "support/DemoGameStart.h"
#include "support/TempFolder.h"

#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "engine/ByteReader.h"
#include "engine/LinkList.h"
#include "gui/DeferredDelete.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/ScenarioData.h"
#include "records/StageEditor.h"
#include "records/TableDialog.h"
#include "tests/support/seams/DialogSeams.h"
#include "tests/support/seams/MessageBoxSeams.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class TableDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        startupState = StartupState;
        ASSERT_EQ(testsupport::StartGameInDemoFolder(folder.path(),
                                                     {WriteDemoEditorStage, WriteDemoBattlePictures},
                                                     [this] { WriteCityTemplates(); }),
                  "");
        // Editor mode, as the start-up's editor switch leaves it.
        GameModeFlag = 0;
        TheScreenSettings->windowed = 1;
        TheGameController->developerKeys = 1;
        platform::ResetDialogsForTest();
        WindowList = new LinkList;
        RegisterTableDialogTemplate();
        TheGameController->StartEditorStage();
        platform::TakeShownMessageBoxes();
        ASSERT_NE(TheBattleMap->stageSet, nullptr);
    }
    void TearDown() override {
        StageEditor::CloseAllDialogs();
        delete WindowList;
        WindowList = nullptr;
        platform::ResetDialogsForTest();
        TearDownProgram();
        FlushDeferredDeletes();
        GameModeFlag = 1;
        StartupState = startupState;
    }

    // The demo keeps no city templates: the editor's reference table gets some, one per city
    // index of the stage, in the game's own table file.
    void WriteCityTemplates() {
        ByteWriter out;
        out.u32(kCityTemplates);
        out.u32(CityLayout::kSize);
        for (int i = 0; i < kCityTemplates; ++i) {
            City row;
            row.ClearBlock();
            row.SetText(CityLayout::kName, 20, "Model" + std::to_string(i + 1));
            row.SetInt(CityLayout::kIndex, i + 1);
            row.SetInt(CityLayout::kGold, 1000 + i);
            const uint8_t* b = row.block;
            out.bytes(b, CityLayout::kSize);
        }
        testsupport::TempFolder::Write(folder.path() / "castle.ini", out.buffer());
    }
    static constexpr int kCityTemplates = 24;

    static ScenarioData& Scenario() { return *TheBattleMap->scenario; }

    // A table dialog as the editor's commands open it.
    static TableDialog* Open(int kind, LinkList& records, DataSet* owner) {
        auto* d = new TableDialog(AppWindow.window, TableDialog::kResourceId, kind, &records, owner);
        WindowList->Add(reinterpret_cast<uintptr_t>(d));
        return d;
    }
    static std::string Cell(const TableDialog* d, int row, int column) {
        char text[300] = {};
        platform::GetDlgItemTextA(d->dialog, TableDialog::kGridIds[row][column], text, sizeof text);
        return text;
    }
    static void Type(const TableDialog* d, int row, int column, const std::string& text) {
        platform::TypeDlgItemText(d->dialog, TableDialog::kGridIds[row][column], text);
    }
    static const platform::DialogView* View(platform::HWND dialog, std::vector<platform::DialogView>& views) {
        views = platform::DescribeDialogs();
        for (const auto& v : views)
            if (v.handle == dialog) return &v;
        return nullptr;
    }
    static bool Listed(const TableDialog* d) {
        return WindowList->ContainsPtr(reinterpret_cast<uintptr_t>(d)) != 0;
    }

    static City* StageCity(int i) { return reinterpret_cast<City*>(Scenario().stageCities.GetAt(i)); }

    testsupport::TempFolder folder;
    int32_t startupState = 0;
};
