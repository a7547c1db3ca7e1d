/*
 * Shows one troop's equipment page: his values, carried-troop grid, skill buttons, item icons and
 * order caption, drawn into a panel opened from the Win07 layout by the shared Win99Window
 * helpers. Slot clicks drop the dragged payload onto the shown troop, or on a double click with a
 * city stock open hand the item back to that stock. Skill buttons cast, and the caption opens the
 * order page (Win30Window); this panel stays switched off until that page notifies back. Closing
 * reports to the owning unit panel through OnNotify(this, 1), and each Refresh method redraws only
 * while Shows holds for the given troop.
 */
#include "windows/unit/Win07Window.h"

#include "Program/GameController.h"
#include "Program/ScreenControls.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "net/SubCommands.h"
#include "net/TroopCommands.h"
#include "records/InfoText.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "windows/city/Win13Window.h"
#include "windows/city/Win14Window.h"
#include "windows/city/Win80Window.h"
#include "windows/city/Win98Window.h"
#include "windows/unit/UnitDrag.h"
#include "windows/unit/UnitPanels.h"
#include "windows/unit/UnitRecords.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win30Window.h"
#include "windows/unit/Win99Window.h"

namespace {

// Control ids of the page; kGridFrame is the frame id handed to the carry grid.
constexpr int kClose = 0x101, kCaption = 0x600, kGridFrame = 0x10;

// The open window whose city stock a double-clicked item goes back to: the command panel's
// troops and stock, else the preparation's.
Win14Window* OpenCityStock() {
    // The command panel's stock wins; the preparation's stock window counts only if it really is a
    // Win14Window, since the dynamic_cast yields null otherwise.
    if (Win13Window* command = TheWin98 ? TheWin98->command : nullptr; command && command->stock)
        return command->stock;
    Win80Window* prep = PreparationWindow();
    return prep ? dynamic_cast<Win14Window*>(prep->stockWindow) : nullptr;
}

} // namespace

// Casts skill slot s of the troop at its own cell: the index of its class, slot and level.
void CastSkillSlot(Troop* troop, int s) {
    const int32_t level = unitrec::SkillLevel(troop, s);
    // A level of 0 means the slot holds no skill, so nothing is sent.
    if (!troop || level == 0) return;
    // No target troop: the skill is aimed at the cell the caster stands on.
    NetCmdEngage(troop, nullptr, troop->cellX, troop->cellY,
                 unitrec::SkillIndex(troop->OfficerValue(OfficerLayout::kClass), s, level));
}

Win07Window::Win07Window(Widget* parentWidget, Win05Window* ownerPanel)
    : owner(ownerPanel), parent(parentWidget), layout(new GuiLayout("Win07.gui")) {}

Win07Window::~Win07Window() {
    // The drag is ended first, so that no drag is left pointing at this page once it is deleted.
    EndDragFrom(this);
    // The panels go with the battle: nothing is left to switch back on.
    if (orderPage) orderPage->holdsPanels = false;
    // Close shuts the order page before it is deleted on the next line.
    Close();
    delete orderPage;
    DeferDelete(layout);
}

// The panel is opened the first time and only switched back on later; every part is redrawn each
// time.
void Win07Window::Show(Troop* troop) {
    if (!panel)
        panel = OpenLayoutPanel(layout, parent, this, controls);
    else
        SwitchPanel(panel, true);
    shown = troop;
    Win99Window::ShowTroopInfo(troop, controls, texts, true);
    Win99Window::ShowCarryGrid(troop, panel, controls, this, 10, kGridFrame);
    Win99Window::ShowSkillButtons(troop, controls, 0);
    Win99Window::ShowItemIcons(troop, controls, 0, false);
    Win99Window::ShowOrderCaption(troop, controls, texts.caption, texts.captionFont);
    // Button 0x100 is disabled after every draw.
    DisableButton(FindScreenControl(controls, 0x100));
}

void Win07Window::Close() {
    // orderOpen is reset only when a panel existed to host the order page.
    if (panel && orderPage) {
        orderPage->Close();
        orderOpen = 0;
    }
    DropPanel(panel);
    controls = nullptr;
}

void Win07Window::RefreshInfo(Troop* troop) {
    if (Shows(troop)) Win99Window::ShowTroopInfo(troop, controls, texts, true);
}

void Win07Window::RefreshForTroop(Troop* troop) {
    if (!Shows(troop)) return;
    Win99Window::ShowOrderCaption(troop, controls, texts.caption, texts.captionFont);
    Win99Window::ShowCarryGrid(troop, panel, controls, this, 10, kGridFrame);
}

void Win07Window::RefreshSkills(Troop* troop) {
    if (Shows(troop)) Win99Window::ShowSkillButtons(troop, controls, 0);
}

void Win07Window::RefreshItems(Troop* troop) {
    if (Shows(troop)) Win99Window::ShowItemIcons(troop, controls, 0, false);
}

void Win07Window::ClearEquipSlot(int slot) {
    if (shown) NetCmdDropItem(shown, uint32_t(slot), 0);
}

// Goes through OnControlClick, so the owner is notified just as it is for a mouse click.
void Win07Window::PressClose() {
    if (panel) OnControlClick(FindScreenControl(controls, kClose), nullptr);
}

void Win07Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    const int id = control->id;
    // Ids 0x400..0x422 are the 35 slots: 0x400..0x409 hold items, the rest carried troops (see
    // OnControlHover).
    if (id >= 0x400 && id < 0x423) {
        Win14Window* stock = OpenCityStock();
        // clickCount of 2 or more is taken as a double click.
        const bool twice = TheGameController && TheGameController->clickCount >= 2;
        if (!twice || !stock) {
            // The owner's mode (0 when there is no owner) decides how the drop is handled.
            Win99Window::DropOnSlot(shown, shown, id - 0x400, owner ? owner->mode : 0);
            return;
        }
        // A double click hands the item back to the city.
        const int n = id - 0x400;
        // Only the ten item slots can be handed back. For example, a double click on id 0x403
        // swaps the item of slot 3 into the stock and sends a drop for slot 3.
        if (const int32_t item = n < 10 ? Win99Window::GetSlotItem(shown, n) : 0) {
            stock->SwapStockItem(0, -1, item);
            ClearEquipSlot(n);
        }
        // The drag and the cursor image are cleared even when the slot was empty.
        UnitDragSource = nullptr;
        if (TheMouseCursor) {
            TheMouseCursor->ClearImage();
            TheMouseCursor->SetDragPayload(0, 0);
        }
    } else if (id == kClose) {
        Close();
        if (owner) owner->OnNotify(this, 1);
    } else if (id >= 0x200 && id < 0x210) {
        Win99Window::DropOnTroop(shown, nullptr, owner ? owner->mode : 0);
    } else if (id >= 0x500 && id < 0x508) {
        CastSkillSlot(shown, id - 0x500);
    } else if (id == kCaption && shown && !unitrec::OutOfPlay(shown)) {
        // The order page is created once and reused. Switching this panel off leaves the order
        // page alone to take input until it notifies back.
        if (!orderPage) orderPage = new Win30Window(parent, this);
        orderPage->Show(shown);
        SwitchPanel(panel, false);
        orderOpen = 1;
    }
}

void Win07Window::OnControlRightPress(Widget* control, Point*) {
    // Items are used by right press only in mode 0 (the map selection), and only from slots 6..9.
    if (!control || !owner || owner->mode != 0) return;
    if (control->id >= 0x406 && control->id <= 0x409 && shown)
        NetCmdUseItem(shown, uint32_t(control->id - 0x400));
}

void Win07Window::OnControlToggle(Widget* control, Point*) {
    // A press-and-toggle on any slot starts a drag from it, with row 0 as the drag row.
    if (control && control->id >= 0x400 && control->id < 0x423)
        Win99Window::BeginDrag(this, shown, control->id - 0x400, 0);
}

void Win07Window::OnControlHover(Widget* control, Point* point) {
    if (!control || !point || !shown) return;
    const int id = control->id;
    // Item and skill descriptions appear only for non-empty slots, and carried-troop descriptions
    // only when a troop sits there.
    if (id >= 0x400 && id < 0x40A) {
        if (const int32_t item = Win99Window::GetSlotItem(shown, id - 0x400))
            ComposeDescription(InfoText::kItem, ItemBlock(item), this, 0);
    } else if (id >= 0x40A && id < 0x423) {
        if (Troop* carried = Win99Window::GetSlotTroop(shown, id - 0x400))
            ComposeDescription(InfoText::kTroopClass, carried, this, 0);
    } else if (id >= 0x500 && id < 0x508) {
        const int s = id - 0x500;
        if (const int32_t level = unitrec::SkillLevel(shown, s))
            ComposeDescription(
                InfoText::kSkill,
                SkillBlock(unitrec::SkillIndex(shown->OfficerValue(OfficerLayout::kClass), s, level)), this,
                0);
    }
}

void Win07Window::OnNotify(Window* child, int) {
    // Only the order page's notice matters: the panel comes back and the caption and grid are
    // redrawn, since the order may have changed.
    if (child != orderPage) return;
    SwitchPanel(panel, true);
    orderOpen = 0;
    RefreshForTroop(shown);
}
