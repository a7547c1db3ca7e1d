/*
 * The recruiting window of the selected city. It lays out up to eleven soldier buttons. Each
 * button is enabled only while the city has the matching building above 1000 and enough gold,
 * people and food, or while CheatLevel is non-zero. A click appends the soldier to the owner's
 * queue and subtracts the three prices through network commands, then re-runs RefreshButtons so
 * the buttons follow the reduced stocks. SlotOf is the one mapping from button index to queue id,
 * building and image, and it is shared by refresh, click and hover.
 */
#include "windows/city/Win16Window.h"

#include "Program/ScreenControls.h"
#include "gui/GuiPanel.h"
#include "net/CityValueCommand.h"
#include "records/City.h"
#include "records/InfoText.h"
#include "windows/city/CityPanelRelease.h"
#include "windows/city/CityPrices.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win98Window.h"

namespace {

using namespace cityprice;

// Button n has id kFirst + n; kClose is the close button's id.
constexpr int kFirst = 0x500, kClose = 0x101;

// Per button: the queue entry it adds, the index into city->buildings it needs, and its host
// image.
struct Slot {
    int32_t queueId, building, image;
};

// Button n's soldiers: column n % 4, row n / 4; the fourth column has two rows, of the city's
// special line.
bool SlotOf(const City& city, int n, Slot& out) {
    // Example: n = 5 gives col 1, row 1, so queue 419, building 10, image 31. Only n 0..10 pass,
    // eleven buttons in all; n = 11 is column 3, row 2 and is rejected.
    const int col = n % 4, row = n / 4;
    if (n < 0 || row > 2 || (col == 3 && row > 1)) return false;
    if (col < 3) {
        out = {415 + 3 * col + row, 6 + 3 * col + row, 27 + 3 * col + row};
    } else {
        // Each special line shifts the two entries of the fourth column by 2.
        const int s = SpecialLine(city);
        out = {424 + row + 2 * s, 15 + row + 2 * s, 36 + row + 2 * s};
    }
    return true;
}

} // namespace

Win16Window* OpenRecruitingWindow() {
    return TheWin98 && TheWin98->command ? TheWin98->command->recruiting : nullptr;
}

Win16Window::Win16Window(Widget* parentWidget, Win13Window* panel)
    : CityWindow(parentWidget, "Win16.gui"), owner(panel) {
    // The view must exist first, since RefreshButtons returns at once without one.
    OpenView();
    RefreshButtons();
}

int Win16Window::Close(int result) {
    CloseView(result);
    return 1;
}

void Win16Window::PressClose() {
    if (view && Find(kClose)) Press(kClose);
}

uint8_t CheatLevel = 0;

void Win16Window::RefreshButtons() {
    City* city = SelectedCity();
    if (!view || !city) return;
    // Index 11 is tried but skipped by SlotOf.
    for (int n = 0; n < 12; ++n) {
        Slot slot{};
        if (!SlotOf(*city, n, slot)) continue;
        Widget* b = Find(kFirst + n);
        SetHostImage(b, slot.image);
        // The price lookup key; button 0 gives 415 - 330 = 85.
        const int32_t type = slot.queueId - 330;
        EnableIf(b, CheatLevel != 0 || (city->buildings[slot.building] > 1000 &&
                                        Gold(*city) >= SoldierCost(type, kGoldCost) &&
                                        Population(*city) >= SoldierCost(type, kPeople) &&
                                        Food(*city) >= SoldierCost(type, kFoodCost)));
    }
}

void Win16Window::OnControlClick(Widget* control, Point*) {
    if (!control || !view || control->parent != static_cast<Widget*>(view)) return;
    if (control->id == kClose) {
        if (owner) owner->OnNotify(this, 0);
        return;
    }
    City* city = SelectedCity();
    Slot slot{};
    // Checking enabled keeps a greyed button from charging. Ids outside the eleven buttons fail
    // SlotOf.
    if (!PlayerHoldsCity(city) || !SlotOf(*city, control->id - kFirst, slot) || !control->enabled) return;
    const int32_t type = slot.queueId - 330;
    // The queue is this station's own; the payment travels.
    if (owner) owner->AppendQueueEntry(slot.queueId);
    // Each price goes out as its own negative delta.
    NetCmdAddCityValue(city, -SoldierCost(type, kGoldCost), kCityGold);
    NetCmdAddCityValue(city, -SoldierCost(type, kFoodCost), kCityFood);
    NetCmdAddCityValue(city, -SoldierCost(type, kPeople), kCityPopulation);
    RefreshButtons();
}

// Any right click asks the owner with code 1, whichever control was hit.
void Win16Window::OnControlRightClick(Widget*, Point*) {
    if (owner) owner->OnNotify(this, 1);
}

void Win16Window::OnControlHover(Widget* control, Point* point) {
    City* city = SelectedCity();
    Slot slot{};
    if (!control || !point || !city || !SlotOf(*city, control->id - kFirst, slot)) return;
    // Button 0 shows tooltip entry 415 - 379 = 36.
    ShowTooltip(10, int16_t(slot.queueId - 379), this);
}
