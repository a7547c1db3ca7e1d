/*
 * Runs the campaign preparation screen. The constructor registers it with the host as the
 * preparation window, shows the selected city's units in the unit panel, collects candidate
 * officers and fills the briefing fields. Clicks open a choice page, the camp's stock window, its
 * market or a yes/no question; the last three disable the panel until OnNotify closes them and
 * turns it back on. RefreshCount compares the officers marked to appear against Quota and enables
 * the ready button once the quota is met. Answer 0 to the question, or the enter-now button, ends
 * in Close, after which the controller's requested mode is set to 1.
 */
#include "windows/city/Win80Window.h"

#include "windows/city/Win14Window.h"
#include "windows/city/Win22Window.h"

#include "Program/GameController.h"
#include "Program/ScreenControls.h"
#include "Program/StageSet.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiPanel.h"
#include "gui/Widget.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "windows/WindowHosts.h"
#include "windows/city/PlayerCamp.h"
#include "windows/main/FieldText.h"
#include "windows/main/YesNoWindow.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win80_1Window.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using L = OfficerLayout;

constexpr int kChoicePage = 0x100, kStock = 0x101, kItems = 0x102, kReady = 0x103, kEnterNow = 0x104;
// The profile quota value that stands for every general in the camp; Quota maps it to the camp's
// count.
constexpr int32_t kAllGenerals = 99;

int CountGenerals(City* city) {
    return city ? city->units.GetCount() : 0;
}

} // namespace

Win80Window* PreparationWindow() {
    return TheWin01Host ? dynamic_cast<Win80Window*>(TheWin01Host->preparation) : nullptr;
}

Win80Window::Win80Window(Widget* parent, GameController* owner)
    : ScreenWindow("Win80.gui", parent, nullptr), controller(owner) {
    AddToDrawList();
    if (TheWin01Host) {
        TheWin01Host->preparation = this;
        TheWin01Host->HidePanelsDuringPreparation();
    }
    // Without a controller or a selected city the unit panel is left as it is, and every count
    // below is 0.
    city = owner ? owner->selectedCity : nullptr;
    if (Win05Window* unitPanel = UnitPanel(); unitPanel && city)
        unitPanel->ShowUnits(&city->units, 0, 0, 1, 0);
    BuildCandidates();
    // Each row gives a field index, the offset and width of its text in the campaign profile, and
    // a font size; title rows are drawn in colour 255,255,255. Fields 7 and 8 are filled by
    // RefreshCount instead.
    const struct {
        int field;
        uint32_t offset, width;
        int8_t size;
        bool title;
    } texts_[] = {{0, 36, 20, 24, true},  {1, 56, 20, 24, true},   {2, 4, 32, 24, true},
                  {3, 76, 32, 16, false}, {5, 140, 20, 16, false}, {6, 108, 32, 16, false}};
    for (const auto& t : texts_) {
        campaignprofile::Text(t.offset, t.width, texts[t.field]);
        if (t.title)
            ShowFieldTextColored(texts[t.field], &fonts[t.field], controls, t.field, 2, t.size, 1, 255, 255,
                                 255);
        else
            ShowFieldText(texts[t.field], &fonts[t.field], controls, t.field, 2, t.size);
    }
    if (Widget* now = Control(kEnterNow)) {
        now->visible = 0;
        now->enabled = 0;
    }
    RefreshCount();
}

// candidates holds troops it does not own, so RemoveAll only empties the list. choicePage is
// deleted here only when Close has not already handed it to DeferDelete and cleared it.
Win80Window::~Win80Window() {
    candidates.RemoveAll();
    delete choicePage;
}

void Win80Window::BuildCandidates() {
    Zu_StageSet* stage = TheBattleMap ? TheBattleMap->stageSet : nullptr;
    Kingdom* k = nullptr;
    if (stage && stage->kingdoms)
        for (Kingdom* each : ListValues<Kingdom>(*stage->kingdoms))
            if (each && each->PersonNumber() == stage->playerKingdom->PersonNumber()) {
                k = each;
                break;
            }
    // When no kingdom of the stage has the player kingdom's person number, candidates stays empty.
    if (!k) return;
    std::vector<Troop*> found;
    auto take = [&found](LinkList& list) {
        for (Troop* t : ListValues<Troop>(list))
            if (t && t->officer && t->OfficerValue(L::kAttribute) == 1 && t->OfficerValue(L::kFamous) == 0)
                found.push_back(t);
    };
    take(k->fieldUnits);
    for (City* c : ListValues<City>(k->cities))
        if (c) take(c->units);
    // Highest level first; among equal levels the smaller person number.
    std::stable_sort(found.begin(), found.end(), [](const Troop* a, const Troop* b) {
        // Example: levels 5 (person 12), 7 (person 20) and 5 (person 3) sort to 7/20, then 5/3,
        // then 5/12.
        const int32_t la = a->OfficerValue(L::kLevel), lb = b->OfficerValue(L::kLevel);
        if (la != lb) return la > lb;
        return a->OfficerValue(L::kPersonNumber) < b->OfficerValue(L::kPersonNumber);
    });
    for (Troop* t : found)
        candidates.Add(uintptr_t(t));
}

int32_t Win80Window::Quota() const {
    const int32_t generals = CountGenerals(city);
    // Example with 4 generals: quota 99 gives 4, quota 6 gives 4 and quota -1 gives 0.
    const int32_t quota = campaignprofile::OfficerQuota();
    // A quota above what the camp holds could never be met.
    return quota == kAllGenerals ? generals : std::clamp(quota, 0, generals);
}

// Counts the camp's troops whose must-appear value is nonzero; with a quota of 0 the ready button
// is always enabled.
int Win80Window::RefreshCount() {
    const int32_t quota = Quota();
    int chosen = 0;
    if (city)
        for (Troop* t : ListValues<Troop>(city->units))
            if (t && t->OfficerValue(L::kMustAppear) != 0) ++chosen;
    std::snprintf(texts[7], sizeof texts[7], "%d/%d", chosen, quota);
    std::snprintf(texts[8], sizeof texts[8], "%d", CountGenerals(city));
    ShowFieldTextColored(texts[7], &fonts[7], controls, 7, 2, 22, 1, 255, 255, 0);
    ShowFieldTextColored(texts[8], &fonts[8], controls, 8, 2, 22, 1, 255, 255, 0);
    Widget* ready = Control(kReady);
    if (chosen < quota) {
        DisableButton(ready);
    } else {
        EnableButton(ready);
        ShowButtonNormal(ready);
    }
    return chosen;
}

int Win80Window::Close(int result) {
    // Returns 0 and does nothing once the panel is gone, so a second Close does nothing.
    if (!panel) return 0;
    if (Win05Window* unitPanel = UnitPanel()) unitPanel->ClosePanel();
    if (choicePage) {
        choicePage->Close();
        DeferDelete(choicePage);
        choicePage = nullptr;
    }
    if (question) {
        question->Close(1);
        question = nullptr;
    }
    for (Window** child : {&stockWindow, &itemWindow})
        if (*child) {
            (*child)->Close(1);
            DeferDelete(*child);
            *child = nullptr;
        }
    ClosePanel(result);
    if (TheWin01Host) TheWin01Host->ForgetPreparationHidden();
    DeferDelete(this);
    RemovePlayerCity();
    return 1;
}

void Win80Window::OnControlClick(Widget* control, Point*) {
    if (!control || !panel) return;
    switch (control->id) {
    case kChoicePage:
        if (!choicePage) {
            choicePage = new Win80_1Window(parentWidget, this);
            choicePage->ShowList(&candidates, 0);
        } else {
            choicePage->Close();
            DeferDelete(choicePage);
            choicePage = nullptr;
        }
        break;
    case kStock:
        // Each child disables this view until it reports back.
        if (stockWindow || itemWindow) break;
        {
            auto* stock = new Win14Window(parentWidget, this, 0, 0, 1);
            stock->Show();
            stockWindow = stock;
        }
        // Disabling the panel keeps clicks from opening a second child; OnNotify turns it back on.
        panel->enabled = 0;
        break;
    case kItems:
        if (stockWindow || itemWindow) break;
        itemWindow = new Win22Window(parentWidget, this, 2);
        panel->enabled = 0;
        break;
    case kReady:
        if (question) break;
        question = new YesNoWindow(parentWidget, this, kReadyQuestion);
        panel->enabled = 0;
        break;
    case kEnterNow:
        Close(1);
        if (controller) controller->requestedMode = 1;
        break;
    default:
        break;
    }
}

void Win80Window::OnControlRightClick(Widget*, Point*) {}

void Win80Window::OnNotify(Window* child, int answer) {
    if (!child) return;
    // A stock or market child reporting back is closed and queued for deletion, its member is
    // cleared and the panel is re-enabled; the answer is ignored for these.
    if (child == stockWindow || child == itemWindow) {
        child->Close(1);
        DeferDelete(child);
        (child == stockWindow ? stockWindow : itemWindow) = nullptr;
        if (panel) panel->enabled = 1;
        return;
    }
    if (child != question) return;
    question->Close(1);
    question = nullptr;
    if (panel) panel->enabled = 1;
    // Only answer 0 ends the preparation; any other answer just dismisses the question.
    if (answer != 0) return;
    // The controller is read before Close, which hands this window to DeferDelete.
    GameController* c = controller;
    Close(1);
    if (c) {
        c->requestedMode = 1;
        c->RefreshPanels();
    }
}
