#include "Program/SaveLoadScreen.h"

#include "Program/GameController.h"
#include "Program/LoadingScreen.h"
#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"
#include "Program/SoundEffects.h"
#include "Program/StageSet.h"
#include "engine/ByteReader.h"
#include "engine/LinkList.h"
#include "engine/MusicPlayer.h"
#include "gui/GuiPanel.h"
#include "gui/MouseCursor.h"
#include "gui/RootWidget.h"
#include "platform/CRand.h"
#include "platform/MessageBox.h"
#include "records/TemplateTables.h"
#include "stagefiles/SaveSlots.h"
#include "stagefiles/SlotStaging.h"
#include "stagefiles/StageFileSet.h"
#include "windows/SidePanels.h"
#include "windows/WindowHosts.h"
#include "windows/main/SidePanelLock.h"
#include "windows/main/Win01Window.h"
#include "windows/main/Win11Window.h"
#include "windows/unit/Win05Window.h"

#include <cstdio>
#include <cstring>
#include <string>

const char SaveFailedFormat[] = "Could not write file %s!";
const char LoadFailedFormat[] = "Could not read file %s!";
const char DamagedSlotWord[] = "\xb7\x6c\xc3\x61";

namespace {

void ShowFileMessage(const char* format, int slot, const std::string& file = {}) {
    char text[256];
    const char* name = file.empty() ? SaveSlotFileName(slot) : file.c_str();
    std::snprintf(text, sizeof text, format, name ? name : "(untitled)");
    // A leftover the player can clear says how.
    std::string shown = text;
    if (const std::string advice = SlotLeftoverAdvice(file); !advice.empty()) shown += " " + advice;
    platform::MessageBoxA(AppWindow.window, shown.c_str(), "Tools", 0x30);
}

// The controller's pointing and dragging state and its pending map orders: none of it belongs to
// the game that is about to be loaded.
void ClearTransientInput(GameController& c) {
    c.clickCount = 0;
    c.clickTimer = 0;
    c.pressFlag = 0;
    c.leftHeld = 0;
    c.leftHeldFrames = 0;
    c.rightHeld = 0;
    c.dragging = 0;
    c.scrollRequest = 0;
    c.moveOrderMode = 0;
    c.secondOrderMode = 0;
    c.workMode = 0;
    c.attachPending = 0;
    c.placementState = 0;
    c.cityUnderCursor = nullptr;
    c.subCastleUnderCursor = nullptr;
    c.hoveredGate = nullptr;
    c.currentTroop = nullptr;
}

} // namespace

std::vector<uint8_t> SlotLabelBytes(const SaveSlotLabel& label) {
    ByteWriter w;
    WriteSlotLabel(w, label);
    return std::move(w.buffer());
}

std::optional<SaveSlotLabel> SlotLabelFromBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() != SlotLabelSize) return std::nullopt;
    ByteReader r(bytes.data(), bytes.size());
    SaveSlotLabel label;
    label.inUse = r.u8();
    label.spare = r.u8();
    label.number = r.u16();
    r.bytes(label.text1, sizeof label.text1);
    r.bytes(label.text2, sizeof label.text2);
    // The texts always end.
    label.text1[sizeof label.text1 - 1] = 0;
    label.text2[sizeof label.text2 - 1] = 0;
    label.value1 = r.u32();
    label.value2 = r.u32();
    label.value3 = r.u32();
    if (!r.ok()) return std::nullopt;
    return label;
}

void CopyBig5Bounded(char* out, size_t size, const char* text) {
    if (!out || size == 0) return;
    size_t n = 0;
    if (text) {
        while (text[n] != 0) {
            const auto lead = static_cast<uint8_t>(text[n]);
            const size_t step = (lead >= 0x81 && text[n + 1] != 0) ? 2 : 1;
            if (n + step > size - 1) break;
            n += step;
        }
        std::memcpy(out, text, n);
    }
    std::memset(out + n, 0, size - n);
}

SaveLoadScreen::SaveLoadScreen(Widget* parent, Window* owner, int mode)
    : ScreenWindow(mode == kLoad ? "Win28.gui" : "Win27.gui", parent, owner), mode(mode) {
    if (TheScreenSettings) TheScreenSettings->busyState = 1;
    // A save cut off while its files were moved over its slot leaves the old game before the slots show.
    FinishInterruptedSaves();
    TakeSavedLabels();
    RecoverLostLabels();
    if (mode == kLoad) MarkDamagedSlots();
    for (int n = 0; n < kSlots; ++n) {
        if (!SlotUsed(n)) {
            if (mode == kLoad) {
                if (Widget* b = Control(0x100 + n)) b->visible = 0;
            }
        } else {
            ShowSlot(n, TheGameController->slotLabels[n], 0);
        }
    }
    DisableButton(Control(kConfirm));
    AddToDrawList();
}

SaveLoadScreen::~SaveLoadScreen() = default;

void SaveLoadScreen::TakeSavedLabels() {
    GameController* c = TheGameController;
    if (!c) return;
    bool changed = false;
    for (int n = 0; n < kSlots; ++n) {
        const auto bytes = SavedSlotLabel(n);
        if (!bytes) {
            // Without its label file (a slot of an earlier version, or the file lost), the slots' own
            // row is shown only as the sums name it; else the stage's name stands alone. A slot whose
            // files are all gone keeps a row, to be told damaged, with nothing in it that no file
            // vouches for.
            SaveSlotLabel& row = c->slotLabels[n];
            if (row.inUse == 0 || CheckSavedLabel(n, SlotLabelBytes(row)) == SavedLabelCheck::Matches)
                continue;
            SaveSlotLabel named;
            named.inUse = 1;
            CopyBig5Bounded(named.text1, sizeof named.text1, SavedStageName(n).c_str());
            if (SlotLabelBytes(named) == SlotLabelBytes(row)) continue;
            row = named;
            changed = true;
            continue;
        }
        // The label is taken only as its game's sums name it. A label file that the sums do not
        // name (changed on the disk, swapped, or with sums lost or unreadable) is not shown: the row
        // keeps the label the slots' own file holds when the sums name that one, else it shows the
        // stage's name.
        const bool vouched = CheckSavedLabel(n, *bytes) == SavedLabelCheck::Matches;
        if (!vouched && CheckSavedLabel(n, SlotLabelBytes(c->slotLabels[n])) == SavedLabelCheck::Matches)
            continue;
        // A game saved without a label shows its stage's name, never the label of a game before it.
        const std::optional<SaveSlotLabel> saved =
            bytes->empty() || !vouched ? SaveSlotLabel{} : SlotLabelFromBytes(*bytes);
        if (!saved || SlotLabelBytes(*saved) == SlotLabelBytes(c->slotLabels[n])) continue;
        c->slotLabels[n] = *saved;
        changed = true;
    }
    if (changed) c->WriteSlotLabels();
}

void SaveLoadScreen::MarkDamagedSlots() {
    GameController* c = TheGameController;
    if (!c) return;
    for (int n = 0; n < kSlots; ++n) {
        SaveSlotLabel& label = c->slotLabels[n];
        if (label.inUse == 0 && !SaveSlotWritten(n)) continue;
        damaged[n] = !CheckSaveSlot(n).file.empty();
        if (!damaged[n] || label.inUse != 0) continue;
        // A damaged slot without its label still has a row: its stage's name when the main file
        // gives one.
        label = SaveSlotLabel{};
        label.inUse = 1;
        CopyBig5Bounded(label.text1, sizeof label.text1, SavedStageName(n).c_str());
    }
}

void SaveLoadScreen::RecoverLostLabels() {
    GameController* c = TheGameController;
    if (!c) return;
    for (int n = 0; n < kSlots; ++n) {
        SaveSlotLabel& label = c->slotLabels[n];
        if (label.inUse != 0 || !SaveSlotHoldsGame(n)) continue;
        // The label file lost this slot, not its game: the slot shows its stage's name.
        label = SaveSlotLabel{};
        label.inUse = 1;
        CopyBig5Bounded(label.text1, sizeof label.text1, SavedStageName(n).c_str());
    }
}

bool SaveLoadScreen::SlotUsed(int n) const {
    return TheGameController && n >= 0 && n < kSlots && TheGameController->slotLabels[n].inUse != 0;
}

void SaveLoadScreen::ShowSlot(int n, const SaveSlotLabel& label, int colourCode) {
    if (n < 0 || n >= kSlots) return;
    // A label read from the file may lack its NUL: texts are taken bounded.
    // Room for the damaged word after a whole name.
    char stage[32] = {};
    char ruler[21];
    std::memcpy(stage, label.text1, 20);
    stage[20] = 0;
    std::memcpy(ruler, label.text2, 20);
    ruler[20] = 0;
    // A damaged slot says so after its stage's name.
    if (mode == kLoad && damaged[n]) {
        const std::string named = stage[0] ? std::string(stage) + " " + DamagedSlotWord : DamagedSlotWord;
        CopyBig5Bounded(stage, sizeof stage, named.c_str());
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int16_t>(label.number));
    char date[64] = {};
    // "年", "月", "日"; a label made for a slot that lost its own has no date to show.
    if (label.value2 != 0)
        std::snprintf(date, sizeof date, "%d\xa6\x7e%d\xa4\xeb%d\xa4\xe9", static_cast<int32_t>(label.value1),
                      static_cast<int32_t>(label.value2), static_cast<int32_t>(label.value3));
    const char* texts[4] = {number, stage, ruler, date};
    // Colour code 2: the selected slot and the pending label; 0: a saved slot.
    const bool red = colourCode == 2;
    for (int k = 0; k < 4; ++k)
        labels.SetText(Control(0x200 + 4 * n + k), red ? 255 : 213, red ? 0 : 220, red ? 0 : 223, 16, 0,
                       texts[k]);
}

void SaveLoadScreen::ResetSlotButton(int n) {
    if (n < 0) return;
    if (Widget* b = Control(0x100 + n)) ShowButtonNormal(b);
}

void SaveLoadScreen::ComposePendingLabel(int) {
    pending = SaveSlotLabel{};
    pending.inUse = 1;
    if (TheGameController) pending.number = static_cast<uint16_t>(TheGameController->slotLabelCount & 0xFFFF);
    if (const Zu_StageSet* stage = CurrentStageSet()) {
        CopyBig5Bounded(pending.text1, sizeof pending.text1, std::string(stage->Name()).c_str());
        if (const Kingdom* ruler = stage->playerKingdom)
            CopyBig5Bounded(pending.text2, sizeof pending.text2,
                            std::string(ruler->Text(KingdomLayout::kName, 20)).c_str());
    }
    if (TheScreenSettings) {
        pending.value1 = static_cast<uint32_t>(TheScreenSettings->year);
        pending.value2 = static_cast<uint32_t>(TheScreenSettings->month);
        pending.value3 = static_cast<uint32_t>(TheScreenSettings->day == 0 ? 1 : TheScreenSettings->day);
    }
}

void SaveLoadScreen::OnControlPress(Widget* control, Point*) {
    if (!control) return;
    const int n = static_cast<int16_t>(control->id) - 0x100;
    if (n < 0 || n >= kSlots) return;
    PlaySoundEffect(1);
    const int s = selected;
    if (s == -1 || s == n || !SlotUsed(s)) {
        ResetSlotButton(s);
    } else {
        ShowSlot(s, TheGameController->slotLabels[s], 0);
    }
    ResetSlotButton(n);
    if (!SlotUsed(n)) {
        if (mode == kSave) {
            ComposePendingLabel(n);
            ShowSlot(n, pending, 2);
        }
    } else {
        ShowSlot(n, TheGameController->slotLabels[n], 2);
    }
}

void SaveLoadScreen::OnControlClick(Widget* control, Point*) {
    if (!control || !TheGameController) return;
    const int id = static_cast<int16_t>(control->id);
    const int n = id - 0x100;
    if (n >= 0 && n < kSlots) {
        // Loading an empty slot has nothing to load: OK stays off and nothing is selected.
        if (mode == kSave || SlotUsed(n))
            EnableButton(Control(kConfirm));
        else
            DisableButton(Control(kConfirm));
        if (mode == kSave) {
            ComposePendingLabel(n);
            ShowSlot(n, pending, 2);
            selected = n;
            if (TheGameController->clickCount > 1) {
                TheGameController->clickCount = 0;
                if (TheMouseCursor) TheMouseCursor->ReleaseCapture();
                Confirm();
            }
        } else if (SlotUsed(n)) {
            selected = n;
            ShowSlot(n, TheGameController->slotLabels[n], 2);
        } else {
            selected = -1;
        }
    } else if (id == kConfirm) {
        if (selected >= 0) Confirm();
    } else if (id == kCancel) {
        PlaySoundEffect(1);
        if (TheScreenSettings) TheScreenSettings->busyState = 0;
        Finish(0);
    }
}

void SaveLoadScreen::OnControlHover(Widget* control, Point* point) {
    if (!control || !TheGameController) return;
    const int h = static_cast<int16_t>(control->id) - 0x100;
    if (h < 0 || h >= kSlots) return;
    const SaveSlotLabel& label = TheGameController->slotLabels[h];
    if (!point) {
        if (!SlotUsed(h)) {
            ResetSlotButton(h);
            if (mode == kSave && h == selected) ShowSlot(h, pending, 2);
        } else if (mode == kSave) {
            if (h == selected) {
                ShowSlot(h, pending, 2);
            } else {
                ShowSlot(h, label, 0);
            }
        } else {
            ShowSlot(h, label, h == selected ? 2 : 0);
        }
        hovered = -1;
        return;
    }
    hovered = h;
    if (mode == kSave) {
        if (selected >= 0 && h == selected) {
            ShowSlot(h, pending, 2);
        } else if (SlotUsed(h)) {
            ShowSlot(h, label, 0);
        }
    } else if (SlotUsed(h)) {
        ShowSlot(h, label, h == selected ? 2 : 0);
    }
}

void SaveLoadScreen::Finish(int code) {
    if (owner) {
        owner->OnNotify(this, code);
        return;
    }
    if (TheGameController && TheGameController->saveLoadScreen == this)
        TheGameController->saveLoadScreen = nullptr;
    Close(1);
}

void SaveLoadScreen::Confirm() {
    GameController* c = TheGameController;
    if (!c || selected < 0 || selected >= kSlots) return;
    if (TheScreenSettings) TheScreenSettings->busyState = 0;
    PlaySoundEffect(1);
    const int slot = selected;
    TemplateTables* tables = c->templateTables;
    if (mode == kSave) {
        // The label travels with the save set; the counter and the label file change only once
        // the set is written.
        SetNextSaveLabel(slot, SlotLabelBytes(pending));
        const int saved = tables ? tables->SaveGame(slot) : 0;
        SetNextSaveLabel(slot, {});
        if (!saved) {
            ShowFileMessage(SaveFailedFormat, slot, SaveFailureFile());
            Finish(0);
            return;
        }
        c->slotLabels[slot] = pending;
        ++c->slotLabelCount;
        c->WriteSlotLabels();
        Finish(1);
        return;
    }
    if (!SlotUsed(slot)) {
        Finish(0);
        return;
    }
    // The whole set is checked before anything of the running game changes: a damaged slot
    // leaves the player where they were.
    if (const SlotFault fault = CheckSaveSlot(slot); !fault.file.empty()) {
        NoteSlotFault(fault, __LINE__);
        ShowFileMessage(fault.unwritable ? SaveFailedFormat : LoadFailedFormat, slot, fault.file);
        Finish(0);
        return;
    }
    // The owner may delete this screen when told: from here on only globals and the slot.
    ClearTransientInput(*c);
    // The keys' screen is done with once its slot is taken: a game menu it was opened over then
    // closes with the side windows, by its own Esc step, which waits while a screen stands.
    if (!owner && c->saveLoadScreen == this) c->saveLoadScreen = nullptr;
    CloseSidePanels();
    // Whatever those windows held goes with them, also a hold none of them gave back: the map takes
    // the next click of the loaded game.
    UnlockSidePanels(0);
    const int loaded = tables ? tables->LoadGame(slot) : 0;
    if (!loaded) {
        const std::string unread = tables ? tables->unreadFile : std::string();
        ShowFileMessage(LoadFailedFormat, slot, unread);
        // A set that failed part-way has replaced the battle: it ends, and the player is back on
        // the main menu instead of in a half-loaded world.
        if (!unread.empty() && c->mode == 1 && TheScreenSettings) {
            if (Zu_StageSet* stage = CurrentStageSet()) stage->result = 0;
            c->pauseScreen = 0;
            TheScreenSettings->battleEnded = 1;
        }
        Finish(0);
        return;
    }
    Finish(1);
    PlayMusic((std::string("Track0") + char('1' + platform::rand() % 7) + ".mp3").c_str(), 0);
    if (!TheWin98) TheWin98 = new Win98Window(TheRootWidget);
    SetLoadingProgress(90);
    if (!TheWin01Host) TheWin01Host = new Win01HostWindow(TheRootWidget, TheGameController);
    // A load within a battle keeps its main panel: the date and mission lines show the loaded game.
    if (Win01Window* panel = MainPanel()) panel->ShowDateLine();
    SetLoadingProgress(94);
    if (!TheWin99) TheWin99 = new Win99Window(TheRootWidget, TheGameController);
    SetLoadingProgress(100);
    StopLoadingScreen();
    // The loaded game's selection is the player's pick again, shown in the unit panel.
    if (c->selection && c->selection->GetCount() > 0)
        if (Win05Window* units = UnitPanel()) units->ShowUnits(c->selection, 0, 0, 0, 0);
    if (TheWin01Host) RefreshGroupRows();
}
