/*
 * Shows the order-mode page for one troop: seventeen radio buttons, ids 0x100..0x110, in four
 * groups set out by kFirst and kCount and stored in the officer columns of kOrderColumns. Show
 * loads the current values, hides formations whose value minimums the officer misses, greys OK
 * until something is chosen, and locks the side panels. A click records the group's choice. OK
 * sends the four values through NetCmdSetOrderMode. OK or Cancel closes the page, unlocks the
 * panels and notifies the owner with code 1.
 */
#include "windows/unit/Win30Window.h"

#include "Program/ScreenControls.h"
#include "gui/Button.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "net/SubCommands.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "windows/main/SidePanelLock.h"
#include "windows/unit/UnitPanels.h"

namespace {

using L = OfficerLayout;

// Group g holds button offsets kFirst[g]..kFirst[g] + kCount[g] - 1; group 2, for instance, holds
// 11..13.
constexpr int kFirst[4] = {0, 8, 11, 14};
constexpr int kCount[4] = {8, 3, 3, 3};
constexpr int kOk = 0x111, kCancel = 0x112;

// The least "武力", "智力", "體魄", "魅力", "敏捷" each formation asks of its officer.
constexpr int32_t kFormationMinimum[8][5] = {{0, 0, 0, 0, 0},   {60, 0, 60, 0, 0}, {75, 0, 0, 0, 0},
                                             {0, 60, 0, 0, 60}, {60, 60, 0, 0, 0}, {0, 0, 0, 0, 75},
                                             {0, 0, 75, 0, 0},  {0, 75, 0, 0, 0}};
constexpr uint32_t kValueColumns[5] = {L::kStrength, L::kIntelligence, L::kPhysique, L::kCharm, L::kAgility};
constexpr uint32_t kOrderColumns[4] = {L::kFormation, L::kSpacing, L::kAiType, L::kRetreat};

int GroupOf(int n) {
    // Finds the highest group whose first offset is not above n: n = 12 gives 2, since 12 >= 11
    // but 12 < 14.
    for (int g = 3; g >= 0; --g)
        if (n >= kFirst[g]) return g;
    return 0;
}

} // namespace

Win30Window::Win30Window(Widget* parentWidget, Window* ownerWindow)
    : owner(ownerWindow), parent(parentWidget), layout(new GuiLayout("Win30.gui")) {}

Win30Window::~Win30Window() {
    holdsPanels = false;
    Close();
    DeferDelete(layout);
}

void Win30Window::Show(Troop* t) {
    troop = t;
    if (!panel)
        panel = OpenLayoutPanel(layout, parent, this, controls);
    else
        SwitchPanel(panel, true);
    for (int g = 0; g < 4; ++g) {
        // The radio button whose index equals the stored value is checked, with 0x100 + g as its
        // radio group.
        values[g] = int8_t(t ? t->OfficerValue(kOrderColumns[g]) : 0);
        for (int i = 0; i < kCount[g]; ++i)
            if (auto* b = dynamic_cast<Button*>(FindScreenControl(controls, 0x100 + kFirst[g] + i)))
                SetButtonState(b, Button::Radio, i == values[g] ? 1 : 0, int16_t(0x100 + g));
    }
    for (int f = 0; f < 8; ++f) {
        Widget* b = FindScreenControl(controls, 0x100 + f);
        if (!b) continue;
        bool offered = true;
        for (int v = 0; v < 5; ++v)
            offered = offered && (t ? t->OfficerValue(kValueColumns[v]) : 0) >= kFormationMinimum[f][v];
        if (offered) {
            b->visible = 1;
        } else {
            // Not shown at all: hidden before it is disabled, so that no grey face is drawn, and
            // the face its state drew above goes back to the background.
            b->visible = 0;
            DisableButton(b);
            if (auto* button = dynamic_cast<Button*>(b)) button->EraseToBackground();
        }
    }
    // OK stays grey until a button is clicked.
    DisableButton(FindScreenControl(controls, kOk));
    // The order is chosen here alone: the map, the main, unit and city panels wait for it.
    if (!holdsPanels) LockSidePanels(0);
    holdsPanels = true;
}

void Win30Window::Close() {
    DropPanel(panel);
    controls = nullptr;
    // Unlocks only what this page locked, so closing twice unlocks once.
    if (holdsPanels) UnlockSidePanels(0);
    holdsPanels = false;
}

void Win30Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    const int n = control->id - 0x100;
    // Offsets 0..16 are the radio buttons; the click only records the choice.
    if (n >= 0 && n < 17) {
        const int g = GroupOf(n);
        values[g] = int8_t(n - kFirst[g]);
        EnableButton(FindScreenControl(controls, kOk));
        return;
    }
    // Other ids do nothing.
    if (control->id != kOk && control->id != kCancel) return;
    if (control->id == kOk && troop)
        NetCmdSetOrderMode(troop, uint32_t(values[0]), uint32_t(values[1]), uint32_t(values[2]),
                           uint32_t(values[3]));
    Close();
    if (owner) owner->OnNotify(this, 1);
}
