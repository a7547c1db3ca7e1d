/*
 * Runs the selected own city's command panel. Open clears any earlier state, opens the view,
 * registers it with the host as the command panel, and draws the name and the training queue. It
 * then lists the city's troops and sets the buttons from the city's led troop and toggle flag.
 * Four buttons open child windows (stock, building, recruiting, transport), and each child locks
 * the side panels. OnNotify and CloseChildren free the children and lift that lock. The queue is
 * drawn as toggle buttons numbered from 0x400 and rebuilt after every change. Close also ends an
 * ORDER still pending and clears the host's pointer.
 */
#include "windows/city/Win13Window.h"

#include "Program/GameController.h"
#include "Program/ScreenControls.h"
#include "engine/LinkList.h"
#include "engine/Rect.h"
#include "gui/ControlDrawing.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "gui/ToggleButton.h"
#include "net/GameRecordChannel.h"
#include "net/SubCommands.h"
#include "platform/Surface.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/SubCastle.h"
#include "troops/TroopWorld.h"
#include "windows/SidePanels.h"
#include "windows/city/CitySelection.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win16Window.h"
#include "windows/city/Win18Window.h"
#include "windows/city/Win98Window.h"
#include "windows/main/FieldText.h"
#include "windows/main/SidePanelLock.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win99Window.h"
#include "world/MapView.h"

#include <algorithm>

namespace {

constexpr int kPage = 0x100, kPost = 0x101, kGate = 0x102, kToggle = 0x103, kOrder = 0x104,
              kTransport = 0x105, kFocus = 0x106, kStock = 0x107, kPrevious = 0x108, kNext = 0x109,
              kBuild = 0x10A, kRecruit = 0x10B;
// Queue entry i gets id 0x400 + i. The strip 0x201 only lends the rectangle that the entries
// share.
constexpr int kQueueFirst = 0x400, kQueueStrip = 0x201;
// Soldier icons follow the item icons in the shared icon set.
constexpr int32_t kFirstQueueId = 415, kFirstSoldierIcon = 261;

// Closes the window with result 1, frees it and nulls the pointer; a null pointer is left as it
// is.
template <class T>
void Drop(T*& window) {
    if (!window) return;
    window->Close(1);
    delete window;
    window = nullptr;
}

// Puts the panel's picture back wherever a queue entry drew: its icon stands taller and wider than
// the entry, and the strip clears only its own rectangle.
void EraseQueueEntry(ToggleButton& entry) {
    GuiImage* background = ParentBackground(&entry);
    if (!background || !background->surface || !entry.parent || !entry.parent->surface) return;
    Rect r = entry.rect;
    GuiImage** table = entry.GetImageTable();
    // The rectangle is widened only when the entry's current image index lies within the layout's
    // slots and has an image.
    if (table && entry.current >= 0 && entry.current < GuiLayout::kSlots && table[entry.current]) {
        r.right = std::max(r.right, r.left + table[entry.current]->width);
        r.bottom = std::max(r.bottom, r.top + table[entry.current]->height);
    }
    // Cut to both pictures: an icon at the panel's edge would otherwise leave the whole entry drawn.
    platform::Surface* panel = entry.parent->surface;
    const platform::RECT area{std::max(r.left, 0), std::max(r.top, 0),
                              std::min({r.right, panel->width(), background->surface->width()}),
                              std::min({r.bottom, panel->height(), background->surface->height()})};
    // Nothing is blitted when the clipped area is empty, for example an entry that lies wholly off
    // the panel.
    if (area.left >= area.right || area.top >= area.bottom) return;
    panel->Blt(&area, background->surface, &area, platform::DDBLT_WAIT);
}

} // namespace

Win13Window::Win13Window(Widget* parentWidget, Win98Window* owner)
    : CityWindow(parentWidget, "Win13.gui"), host(owner) {}

// Close hides the status bar and the unit panel even when the view has already gone.
Win13Window::~Win13Window() {
    Close();
}

// The city is read before Close runs, so reopening on the same city first drops its children and
// any pending order. Without a selected city the panel stays closed.
void Win13Window::Open(int openStock, Troop* troop) {
    City* city = SelectedCity();
    if (Win05Window* units = UnitPanel()) units->ClosePanel();
    Close();
    if (!city) return;
    OpenView();
    if (host) host->commandPanel = view;
    name = std::string(city->Text(CityLayout::kName, 20));
    ShowFieldTextColored(name.c_str(), &nameFont, controls, 0, 2, 24, 1, 154, 176, 210);
    BuildListButtons();
    if (host && host->statusBar) host->statusBar->Show();
    int row = 0;
    // When the troop appears more than once, the last match gives the row; a troop not found
    // leaves row 0.
    if (troop)
        for (int i = 0; i < city->units.GetCount(); ++i)
            if (city->units.GetAt(i) == reinterpret_cast<uintptr_t>(troop)) row = i;
    if (Win05Window* units = UnitPanel()) units->ShowUnits(&city->units, row, 0, 1, 0);
    MarkPage(Find(kPage));
    if (!city->FindSubCastleOfKind(4)) DisableButton(Find(kPost));
    if (!city->FindSubCastleOfKind(5)) DisableButton(Find(kGate));
    ShowToggle();
    shownLeader = city->currentUnit;
    if (!city->currentUnit) {
        DisableButton(Find(kToggle));
        DisableButton(Find(kBuild));
        DisableButton(Find(kRecruit));
    }
    // openStock presses the stock button as a click would, so the stock window opens and locks the
    // side panels.
    if (openStock) Press(kStock);
    // The focus button is marked when this city is its side's main city.
    if (const Kingdom* side = TroopKingdom(city->ownerSide); side && side->mainCity == city)
        MarkPage(Find(kFocus));
    TestCycleButtons(controls, city->Kind(), kPrevious);
    // Opened under a window's lock or a command mode, the panel waits as the others do.
    FollowSidePanelLock();
}

void Win13Window::Close() {
    if (host && host->statusBar) host->statusBar->Hide(1);
    if (Win05Window* units = UnitPanel()) units->ClosePanel();
    // The status bar and the unit panel are hidden even when there is no view; everything after
    // this needs one.
    if (!view) return;
    // Each sub-window locks the side panels while it stands: closed with the panel (a save closes
    // the open city), they lift the lock as their own close does, or the battle is left deaf.
    CloseChildren();
    EndOrder();
    CloseView(1);
    if (host) host->commandPanel = nullptr;
}

void Win13Window::EndOrder() {
    GameController* c = TheGameController;
    MapView* screen = c ? c->gameScreen : nullptr;
    // Only command mode 1 belongs to this panel, the mode the order button sets; any other mode is
    // left alone.
    if (!screen || screen->commandMode != 1) return;
    // ORDER picks a leader for this panel's city: with the panel gone (a save closes the open city)
    // nothing would end it, and MENU would stay grey under the order's pointer.
    screen->commandMode = 0;
    if (TheMouseCursor) TheMouseCursor->SetShapeChecked(1);
    EnableSidePanelButtons();
    // A window's lock that stands goes on standing.
    FollowSidePanelLock();
}

void Win13Window::CloseChildren() {
    // Read before the windows are dropped, so the unlock happens only if at least one was open.
    const bool locked = building || recruiting || stock || transport;
    Drop(building);
    Drop(recruiting);
    Drop(stock);
    Drop(transport);
    // The lock is one switch, not a count: one unlock with the unit panel frees everything.
    if (locked) UnlockSidePanels(0);
}

void Win13Window::ShowToggle() {
    City* city = SelectedCity();
    if (!view || !city) return;
    // Button state 2 follows the flag. While the flag is set, BUILD and RECRUIT are grey; once it
    // is clear they are lit and drawn normal again.
    SetButtonState(Find(kToggle), 2, city->toggleFlag, 0);
    EnableIf(Find(kBuild), city->toggleFlag == 0);
    EnableIf(Find(kRecruit), city->toggleFlag == 0);
    if (city->toggleFlag == 0) {
        ShowButtonNormal(Find(kBuild));
        ShowButtonNormal(Find(kRecruit));
    }
}

void Win13Window::UpdateUnitButtons(int showList) {
    City* city = SelectedCity();
    if (!view || !city) return;
    // showList 1 only lists the city's troops again from row 0, and leaves the buttons as they
    // are.
    if (showList == 1) {
        if (Win05Window* units = UnitPanel()) units->ShowUnits(&city->units, 0, 0, 1, 0);
        return;
    }
    shownLeader = city->currentUnit;
    if (!city->currentUnit) {
        DisableButton(Find(kBuild));
        DisableButton(Find(kRecruit));
        // Losing the leader ends the city's own planning here only: nothing is sent.
        if (city->toggleFlag) city->ApplyToggleFlag(0);
        DisableButton(Find(kToggle));
        return;
    }
    for (int id : {kToggle, kBuild, kRecruit}) {
        EnableButton(Find(id));
        ShowButtonNormal(Find(id));
    }
}

// Returns at once while the led troop is still the one last shown, so calling it repeatedly costs
// only a comparison.
void Win13Window::FollowLeader() {
    const City* city = SelectedCity();
    if (!view || !city || city->currentUnit == shownLeader) return;
    shownLeader = city->currentUnit;
    // The buttons only: the city's flag is the city's, and every station holds the same.
    if (!city->currentUnit) {
        for (int id : {kToggle, kBuild, kRecruit})
            DisableButton(Find(id));
        return;
    }
    EnableButton(Find(kToggle));
    ShowToggle();
}

void Win13Window::BuildListButtons() {
    if (!view) return;
    // Removes the old entries from 0x400 upward until the first id that is missing. Each one's
    // picture is erased, and the widget is taken off the view and deleted later rather than at
    // once.
    for (int id = kQueueFirst;; ++id) {
        Widget* w = Find(id);
        if (!w) break;
        if (auto* entry = dynamic_cast<ToggleButton*>(w)) EraseQueueEntry(*entry);
        view->RemoveChild(w);
        DeferDelete(w);
    }
    Widget* strip = Find(kQueueStrip);
    // The empty-queue text is drawn every time; the entries, when there are any, are laid over it.
    ShowFieldText(emptyText.c_str(), &queueFont, controls, 1, 0, 12);
    City* city = SelectedCity();
    const int n = city ? city->trainingQueue.GetCount() : 0;
    if (!strip || n <= 0) return;
    const Rect r = strip->rect;
    const int span = r.right - r.left;
    // Entries are at most 20 wide. When the strip is too narrow, spare spreads the difference one
    // pixel per entry from the left. For a span of 100 and n = 8: w = 12, spare = 100 - (96 + 8) =
    // -4, so the first four entries are 11 wide and the rest 12. For n = 3 each entry is 20 wide
    // and spare is 0.
    int w = span / n, spare = 0;
    if (w < 20)
        spare = span - (n * w + 20 - w);
    else
        w = 20;
    GuiLayout* icons = TheWin99 ? TheWin99->GetIconLayout() : nullptr;
    int x = r.left;
    for (int i = 0; i < n; ++i) {
        int width = w;
        if (spare < 0) {
            --width;
            ++spare;
        } else if (spare > 0) {
            ++width;
            --spare;
        }
        const auto* entry = reinterpret_cast<const TrainingEntry*>(city->trainingQueue.GetAt(i));
        auto* button =
            new ToggleButton(nullptr, 0, new Rect(x, r.top - 2, x + width, r.top - 2 + 30), view, this, 1);
        button->id = int16_t(kQueueFirst + i);
        button->groupWord = 0x400;
        // The icon is the soldier template number minus 415 plus 261: template 417 takes icon 263.
        // An entry without a table is still added, without pictures.
        if (GuiImage** table = IconTable(icons, entry->templateNumber - kFirstQueueId + kFirstSoldierIcon)) {
            button->table = table;
            button->normalIndex = 0;
            button->thirdIndex = 1;
            button->hoverIndex = 2;
            button->disabledIndex = 3;
        }
        button->Enable();
        x += width;
    }
    view->RefreshControl(0x400);
}

// The entry is allocated here and owned by the queue list, and OnControlRightPress frees it. The
// buttons are rebuilt so that the new entry shows at once.
void Win13Window::AppendQueueEntry(int32_t queueId) {
    City* city = SelectedCity();
    if (!city) return;
    city->trainingQueue.Last();
    city->trainingQueue.Add(reinterpret_cast<uintptr_t>(new TrainingEntry(queueId)));
    BuildListButtons();
}

// Works as CityPagePanel::PressButton does: 0 without a view, 1 otherwise, and button 0x100 + n is
// clicked only if enabled.
int Win13Window::PressButton(int n) {
    if (!view) return 0;
    GameController* c = TheGameController;
    if (!c || !c->gameScreen || (c->gameScreen->panel && c->gameScreen->panel->enabled == 0)) return 1;
    if (TheMouseCursor && TheMouseCursor->captured) {
        if ((TheMouseCursor->captured->id & 0xFF00) == 0x100) ShowButtonNormal(TheMouseCursor->captured);
        TheMouseCursor->ReleaseCapture();
    }
    Widget* button = Find(0x100 + n);
    if (button && button->enabled) OnControlClick(button, nullptr);
    return 1;
}

// Only a control on this view whose id falls within the queue is removed. After the rebuild the
// ids are renumbered: removing entry 1 of 3 turns the old 0x402 into 0x401.
void Win13Window::OnControlRightPress(Widget* control, Point*) {
    City* city = SelectedCity();
    if (!control || !city || !view || control->parent != static_cast<Widget*>(view)) return;
    const int i = control->id - kQueueFirst;
    if (i < 0 || i >= city->trainingQueue.GetCount()) return;
    // What was paid for the entry stays paid.
    auto* entry = reinterpret_cast<TrainingEntry*>(city->trainingQueue.GetAt(i));
    city->trainingQueue.RemoveCurrent();
    delete entry;
    BuildListButtons();
}

void Win13Window::OnControlClick(Widget* control, Point*) {
    if (!OwnButton(control)) return;
    City* city = SelectedCity();
    if (!city) return;
    switch (control->id) {
    case kPost:
        SelectCityObject(0, 4, false);
        break;
    case kGate:
        SelectCityObject(0, 5, false);
        break;
    case kToggle: {
        // Flips the flag between 0 and 1. The new value is applied here when this station decides,
        // and sent on when the game is networked; both can happen.
        const uint8_t value = uint8_t(1 - city->toggleFlag);
        if (DecidesHere()) city->ApplyToggleFlag(value);
        if (GameNetworked())
            if (GameRecordChannel* channel = TheGameController ? TheGameController->recordChannel : nullptr)
                channel->SendCityToggleFlag(city, value);
        break;
    }
    case kOrder:
        if (TheGameController && TheGameController->gameScreen)
            TheGameController->gameScreen->SetCommandMode(0, 1);
        break;
    case kTransport:
        if (transport) break;
        // The lock is taken only if the transport window actually opened.
        transport = OpenCityTransport(parent, this);
        if (transport) LockSidePanels(0);
        break;
    case kFocus:
        NetCmdForceFocus(city);
        MarkPage(control);
        break;
    case kStock:
        if (stock) break;
        // The stock window opens in mode 1, which lets the archer button work, and takes lock 1.
        // Its close lifts lock 1, while the other windows use lock 0.
        stock = new Win14Window(parent, this, 0, 0, 1);
        stock->Show();
        LockSidePanels(1);
        break;
    case kPrevious:
    case kNext:
        SelectCityObject(control->id == kPrevious ? 1 : 2, city->Kind(), false);
        if (view) TestCycleButtons(controls, city->Kind(), kPrevious);
        break;
    case kBuild:
        if (building) break;
        // Each of the three windows below opens only once, and a press while one is open does
        // nothing.
        building = new Win18Window(parent, this);
        LockSidePanels(0);
        break;
    case kRecruit:
        if (recruiting) break;
        recruiting = new Win16Window(parent, this);
        LockSidePanels(0);
        break;
    default:
        break;
    }
}

// Notify code 1 from the building window with a chosen kind other than 0xFF starts placing that
// building and keeps the window open. Code 1 with no kind chosen does nothing. Any other code
// closes it, lifts the lock, ends placement and centres the view on the city.
void Win13Window::OnNotify(Window* child, int code) {
    GameController* c = TheGameController;
    if (child && child == building) {
        if (code == 1) {
            if (building->chosenKind != 0xFF) {
                chosenBuilding = building->chosenKind;
                if (c) c->BeginBuildingPlacement(chosenBuilding);
            }
            return;
        }
        Drop(building);
        UnlockSidePanels(0);
        MapView* screen = c ? c->gameScreen : nullptr;
        City* city = SelectedCity();
        if (screen) {
            screen->placingBuilding = 0;
            CenterViewOnObject(city);
        }
        return;
    }
    if (child && child == recruiting) {
        Drop(recruiting);
        UnlockSidePanels(0);
    } else if (child && child == stock) {
        Drop(stock);
        UnlockSidePanels(1);
    } else if (child && child == transport) {
        transport->Close(1);
        delete transport;
        transport = nullptr;
        UnlockSidePanels(0);
    }
}
