#pragma once

// The demo stage as the game starts it, in this process: the folder is written by the demo's own
// writers, the game's start-up objects are made and the autoplay start begins the stage, so the
// world, the map view and the main panel are the ones the stage start builds. Clicks go through the
// controller's mouse handler, keys through the panel keys.

#include "DemoBattlePictures.h"
#include "DemoCityPanels.h"

#include "support/DemoGameStart.h"
#include "support/TempFolder.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "engine/LinkList.h"
#include "gui/DeferredDelete.h"
#include "gui/TextLabel.h"
#include "platform/Messages.h"
#include "records/City.h"
#include "records/InfoText.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "windows/WindowHosts.h"
#include "windows/main/Win01Window.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class DemoBattleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        startupState = StartupState;
        ASSERT_EQ(testsupport::StartGameInDemoFolder(folder.path(),
                                                     {WriteDemoBattlePictures, WriteDemoCityPanels},
                                                     [this] { AddFiles(folder.path().string()); }),
                  "");
        AutoplaySettings autoplay;
        autoplay.stageFile = StageFile();
        autoplay.seeded = true;
        autoplay.seed = Seed();
        InstallAutoplay(autoplay);
        for (int i = 0; i < 10 && TheGameController->mode != 1; ++i)
            Frame();
        ASSERT_EQ(TheGameController->mode, 1);
        ASSERT_NE(MainPanel(), nullptr);
    }
    // What a suite adds to the demo folder before the game starts.
    virtual void AddFiles(const std::string&) {}
    // The stage of the demo folder the suite plays.
    virtual const char* StageFile() const { return "stage01.stg"; }
    // The seed of the battle's chances.
    virtual uint32_t Seed() const { return 3; }
    void TearDown() override {
        TearDownProgram();
        InstallAutoplay(AutoplaySettings{});
        // The start-up's state is the program's: the suites after this one start from the
        // front end's.
        StartupState = startupState;
    }

    static void Frame() {
        GameTimerProc(0, 0, 0, 0, 0);
        TheGameController->Frame(0);
    }

    // A point of the map view where the pointer finds what the test wants, scanned as a person looks
    // over the screen; (-1, -1) when there is none.
    static std::pair<int, int> PointWhere(const std::function<bool(MapView&, int32_t)>& wanted) {
        MapView& v = *TheGameController->gameScreen;
        for (int y = 10; y < 520; y += 5)
            for (int x = 10; x < 790; x += 5)
                if (wanted(v, v.HitTest(x, y))) return {x, y};
        return {-1, -1};
    }
    // The stage's opening speech holds the world until it is read: the player clicks it away before
    // he orders his generals about. It opens a few frames into the stage, and however long it is,
    // the clicks show the rest of its page and close it.
    static void ReadTheOpening() {
        for (int f = 0; f < 200 && !TheGameController->speechBox; ++f)
            Frame();
        ASSERT_NE(TheGameController->speechBox, nullptr) << "the stage opened with no speech";
        for (int i = 0; i < 20 && (TheGameController->speechBox || TheGameController->running != 1); ++i) {
            MapClick({400, 60}, false);
            for (int f = 0; f < 5; ++f)
                Frame();
        }
        ASSERT_EQ(TheGameController->speechBox, nullptr) << "the speech is still open";
        ASSERT_EQ(TheGameController->running, 1) << "the opening still holds the world";
    }
    // A click on the map, after the pause a person makes between clicks.
    static void MapClick(std::pair<int, int> p, bool right) {
        ASSERT_GE(p.first, 0) << "nothing to click";
        GameController* c = TheGameController;
        for (int tick = 0; tick < 100 && c->clickCount.load() != 0; ++tick)
            GameTimerProc(0, 0, 0, 0, 0);
        c->mouseX = p.first;
        c->mouseY = p.second;
        c->OnMouse(platform::WM_MOUSEMOVE);
        c->OnMouse(right ? platform::WM_RBUTTONDOWN : platform::WM_LBUTTONDOWN);
        c->OnMouse(right ? platform::WM_RBUTTONUP : platform::WM_LBUTTONUP);
        FlushDeferredDeletes();
    }
    // The screen point of the middle of a control, through its nested panels.
    static std::pair<int, int> Middle(const Widget* w) {
        int x = (w->rect.left + w->rect.right) / 2, y = (w->rect.top + w->rect.bottom) / 2;
        for (const Widget* p = w->parent; p; p = p->parent) {
            x += p->rect.left;
            y += p->rect.top;
        }
        return {x, y};
    }
    // A left click on the control as the player makes it, long after the click before.
    static void ClickControl(const Widget* w) {
        ASSERT_NE(w, nullptr);
        const auto [x, y] = Middle(w);
        GameController* c = TheGameController;
        c->clickCount = 0;
        c->mouseX = x;
        c->mouseY = y;
        c->OnMouse(platform::WM_MOUSEMOVE);
        c->OnMouse(platform::WM_LBUTTONDOWN);
        c->OnMouse(platform::WM_LBUTTONUP);
        FlushDeferredDeletes();
    }
    // Two left clicks on the control in quick succession.
    static void DoubleClickControl(const Widget* w) {
        ClickControl(w);
        ASSERT_NE(w, nullptr);
        GameController* c = TheGameController;
        c->OnMouse(platform::WM_LBUTTONDOWN);
        c->OnMouse(platform::WM_LBUTTONUP);
        FlushDeferredDeletes();
    }
    // The mouse moved onto the control, as the player rests it there.
    static void HoverControl(const Widget* w) {
        ASSERT_NE(w, nullptr);
        const auto [x, y] = Middle(w);
        HoverAt(x, y);
    }
    static void HoverAt(int x, int y) {
        GameController* c = TheGameController;
        c->mouseX = x;
        c->mouseY = y;
        // The first move lets go of the control that held the mouse, the next reaches this one.
        c->OnMouse(platform::WM_MOUSEMOVE);
        c->OnMouse(platform::WM_MOUSEMOVE);
    }
    // The lines the description tooltip shows now; none when it is closed.
    static std::vector<std::string> TooltipLines() {
        std::vector<std::string> out;
        if (!TheInfoText.currentObject) return out;
        char lines[InfoText::kMaxLines][InfoText::kLineBytes];
        const int n = TheInfoText.ComposeLines(lines);
        for (int i = 0; i < n; ++i)
            out.emplace_back(lines[i]);
        return out;
    }
    static Widget* Control(LinkList* controls, int id) {
        return controls ? reinterpret_cast<Widget*>(controls->FindById<Widget>(id)) : nullptr;
    }
    static Widget* MenuButton(int id) { return Control(MainPanel()->controls[0], id); }
    // The text a label of the list shows, or "" without one.
    static std::string LabelText(LinkList* controls, int id) {
        auto* label = dynamic_cast<TextLabel*>(Control(controls, id));
        return label && label->textRecord && label->textRecord->text ? label->textRecord->text : "";
    }

    static Kingdom* KingdomNamed(const std::string& name) {
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
            if (std::string(k->Text(KingdomLayout::kName, 20)) == name) return k;
        return nullptr;
    }
    static City* CityNamed(const std::string& name) {
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
            for (City* c : ListValues<City>(k->cities))
                if (std::string(c->Text(CityLayout::kName, 20)) == name) return c;
        return nullptr;
    }
    static Troop* TroopNamed(const std::string& name) {
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms)) {
            for (Troop* t : ListValues<Troop>(k->fieldUnits))
                if (t->officer && t->officer->Name() == name) return t;
            for (City* c : ListValues<City>(k->cities))
                for (Troop* t : ListValues<Troop>(c->units))
                    if (t->officer && t->officer->Name() == name) return t;
        }
        return nullptr;
    }

    testsupport::TempFolder folder;
    int32_t startupState = 0;
};
