/*
 * The building window of the selected city. Buttons 0..6 choose fixed kinds, except button 3,
 * which raises the city's scale. Button 7 commits status flags. Buttons 8..10 offer the next
 * unbuilt building of three lines, and button 11 offers the next of the city's special line.
 * RefreshButtons writes offered[], which click and hover read, so those handlers see the kinds of
 * the last refresh. A chosen kind is stored in chosenKind and the owner is told with code 1. A
 * right click resets it and tells the owner with code 0.
 */
#include "windows/city/Win18Window.h"

#include "Program/ScreenControls.h"
#include "gui/GuiPanel.h"
#include "net/CityValueCommand.h"
#include "records/City.h"
#include "records/CityRecordSenders.h"
#include "records/InfoText.h"
#include "troops/TroopWorld.h"
#include "windows/city/CityPanelRelease.h"
#include "windows/city/CityPrices.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win98Window.h"

#include <algorithm>

namespace {

using namespace cityprice;

// Ids: kFirst + 0..6 fixed, kScale is kFirst + 3, kCommit kFirst + 7, kLines kFirst + 8..10,
// kSpecial kFirst + 11.
constexpr int kFirst = 0x500, kScale = 0x503, kCommit = 0x507, kLines = 0x508, kSpecial = 0x50B,
              kClose = 0x101;
// Buttons 0..6 and the kinds they choose (3 raises the scale).
constexpr int kFixedKinds[7] = {0, 2, 4, -1, 1, 3, 5};
// Host images of the fixed buttons; index 3 is unused here.
constexpr int kFixedImages[7] = {0, 1, 2, -1, 6, 7, 8};

} // namespace

Win18Window* OpenBuildingWindow() {
    return TheWin98 && TheWin98->command ? TheWin98->command->building : nullptr;
}

Win18Window::Win18Window(Widget* parentWidget, Win13Window* panel)
    : CityWindow(parentWidget, "Win18.gui"), owner(panel) {
    // The view must be open before RefreshButtons, which returns without one.
    OpenView();
    RefreshButtons();
}

int Win18Window::Close(int result) {
    CloseView(result);
    return 1;
}

void Win18Window::PressClose() {
    if (view && Find(kClose)) Press(kClose);
}

void Win18Window::RefreshButtons() {
    City* city = SelectedCity();
    if (!view || !city) return;
    const int32_t scale = city->Scale(), gold = Gold(*city);
    for (int n = 0; n < 7; ++n) {
        // Button 3 is the scale button, handled below.
        if (n == 3) continue;
        Widget* b = Find(kFirst + n);
        SetHostImage(b, kFixedImages[n]);
        EnableIf(b, gold >= BuildingCost(kFixedKinds[n]));
    }
    Widget* raise = Find(kScale);
    // Scale 1 shows image 3, scale 2 image 4, scale 3 or more image 5.
    SetHostImage(raise, 3 + std::clamp(scale - 1, 0, 2));
    bool barracks = false;
    // A raise needs any line's building for the current scale above 1000; scale 2 checks indices
    // 7, 10 and 13.
    for (int i = 0; i < 3 && scale >= 1; ++i)
        if (city->buildings[std::clamp(6 + 3 * i + scale - 1, 0, 25)] > 1000) barracks = true;
    // Raising costs BuildingCost(22 + scale) and stops at scale 4.
    const bool canRaise = scale < 4 && barracks && city->statusFlags == 0 &&
                          gold >= BuildingCost(22 + scale) && Population(*city) >= ScalePopulation(scale);
    EnableIf(raise, canRaise);
    if (canRaise) ShowButtonNormal(raise);
    SetHostImage(Find(kCommit), 9);
    EnableIf(Find(kCommit), city->pendingStatus != 0 && city->statusFlags == 0);
    for (int i = 0; i < 3; ++i) {
        int g = 0;
        while (g < 3 && city->buildings[6 + 3 * i + g] != 0)
            ++g;
        const bool none = g == 3;
        if (none) g = 2;
        const int kind = 6 + 3 * i + g;
        offered[i] = uint8_t(kind);
        Widget* b = Find(kLines + i);
        SetHostImage(b, 10 + 3 * i + g);
        EnableIf(b, !none && g < scale && gold >= BuildingCost(kind));
    }
    // The special line has two steps. 2g + 1 < scale means the first needs scale 2 or more and the
    // second scale 4.
    const int s = SpecialLine(*city);
    int g = 0;
    while (g < 2 && city->buildings[15 + g + 2 * s] != 0)
        ++g;
    const bool none = g == 2;
    if (none) g = 0;
    const int kind = 15 + g + 2 * s;
    offered[3] = uint8_t(kind);
    Widget* b = Find(kSpecial);
    SetHostImage(b, 19 + g + 2 * s);
    EnableIf(b, !none && 2 * g + 1 < scale && gold >= BuildingCost(kind));
}

void Win18Window::OnControlClick(Widget* control, Point*) {
    if (!control || !view || control->parent != static_cast<Widget*>(view)) return;
    if (control->id == kClose) {
        if (owner) owner->OnNotify(this, 0);
        return;
    }
    City* city = SelectedCity();
    const int n = control->id - kFirst;
    // Only ids kFirst..kFirst + 11 are handled.
    if (!PlayerHoldsCity(city) || n < 0 || n > 11) return;
    if (n == 3) {
        const int32_t scale = city->Scale();
        NetCmdAddCityValue(city, -BuildingCost(22 + scale), kCityGold);
        // The upgrade is applied only where DecidesHere holds. A networked game also sends the
        // upgrade record.
        if (DecidesHere()) city->ApplyUpgrade();
        if (GameNetworked())
            if (auto send = CurrentCityRecordSenders().upgrade) send(*city);
        RefreshButtons();
        RefreshCityFields(city, 0x80);
        return;
    }
    if (n == 7) {
        city->CommitStatusFlags();
        RefreshButtons();
        return;
    }
    // Buttons 8..11 read offered[0..3] from the last refresh.
    chosenKind = uint8_t(n < 7 ? kFixedKinds[n] : offered[n - 8]);
    // The gold is taken when the building is placed.
    if (owner) owner->OnNotify(this, 1);
}

void Win18Window::OnControlRightClick(Widget*, Point*) {
    // 0xFF replaces any earlier choice before the owner is told.
    chosenKind = 0xFF;
    if (owner) owner->OnNotify(this, 0);
}

void Win18Window::OnControlHover(Widget* control, Point* point) {
    City* city = SelectedCity();
    if (!control || !point || !city) return;
    const int n = control->id - kFirst;
    if (n < 0 || n > 11) return;
    // Scale 1 gives entry 12, scale 2 gives 54. Buttons 0..7 give n + 9, so commit gives 16.
    // Offered kinds give kind + 12.
    int entry;
    if (n == 3)
        entry = city->Scale() == 1 ? 12 : city->Scale() + 52;
    else if (n < 8)
        entry = n + 9;
    else
        entry = offered[n - 8] + 12;
    ShowTooltip(10, int16_t(entry), this);
}
