/*
 * Implements the windows of the network screens. Each window turns a clicked control id into a
 * number that Answer writes to the session's input word; the session's state steps read that word
 * and clear it. SetText and SetBar keep the caption and bar records they hand to widgets in
 * per-window maps keyed by control id, so the pointers the widgets hold stay valid while the
 * window lives. The status panel joins the resource store's draw list on Show and leaves it on
 * Hide. FactionColour unpacks 16-bit table colours for the faction picker.
 */
#include "engine/LinkList.h"
#include "engine/PixelFormat.h"
#include "engine/ResourceStore.h"
#include "engine/Tools.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/RootWidget.h"
#include "gui/TextButton.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "net/lobby/SlotFields.h"
#include "world/RandomMapTables.h"

#include <cstring>

LobbyWindow::LobbyWindow(const char* layoutFile, Widget* parent, Zu_LocalSet* owner, int originX, int originY)
    : ScreenWindow(layoutFile, parent, nullptr, originX, originY), session(owner) {
    // Writes -1, which the session's steps treat as no choice, so an answer left by an earlier
    // window is not read as this window's.
    Answer(-1);
}

void LobbyWindow::SetEnabled(bool on) {
    if (panel) panel->enabled = on ? 1 : 0;
}

void LobbyWindow::EnableFields(int firstId, int count) {
    // Covers ids firstId to firstId + count - 1 and skips ids the layout lacks:
    // EnableFields(0x200, 2) enables 0x200 and 0x201.
    for (int id = firstId; id < firstId + count; ++id)
        if (Widget* field = Control(id)) field->enabled = 1;
}

void LobbyWindow::Answer(int code) {
    if (session) session->input = code;
}

void LobbyWindow::SetText(int id, uint8_t r, uint8_t g, uint8_t b, uint8_t style, const std::string& text,
                          int8_t size) {
    Widget* w = Control(id);
    if (!w) return;
    if (auto* button = dynamic_cast<TextButton*>(w)) {
        // The button keeps a pointer to its caption record, so the record lives in the window's
        // map and is created on the first caption for that id.
        std::unique_ptr<LabelText>& held = captions[id];
        if (!held) held = std::make_unique<LabelText>();
        // Unchanged captions are not drawn again.
        if (held->record.text && held->text == text && held->record.r == r && held->record.g == g &&
            held->record.b == b)
            return;
        // Only text and colour are compared, so a call that changes just the style or size is
        // skipped once a caption exists. The record takes its text pointer after the new text is
        // stored, so it points at the current buffer.
        held->text = text;
        held->record = FontRecord{r, g, b, 0, size, held->text.c_str(), style};
        button->SetCaption(&held->record, 0);
        return;
    }
    // Unchanged label texts are not drawn again either.
    if (const LabelText* shown = labels.TextOf(w);
        shown && shown->text == text && shown->record.r == r && shown->record.g == g && shown->record.b == b)
        return;
    // Other widgets go through the window's label store, with the same check of text and colour.
    labels.SetText(w, r, g, b, size, style, text);
}

void LobbyWindow::SetBar(int id, uint8_t r, uint8_t g, uint8_t b, bool shown) {
    auto* label = dynamic_cast<TextLabel*>(Control(id));
    if (!label) return;
    // The bar record is kept per id in the window, so the label's barRecord pointer stays valid
    // after this call returns.
    std::unique_ptr<BarRecord>& bar = bars[id];
    if (!bar) bar = std::make_unique<BarRecord>();
    *bar = BarRecord{r, g, b, int16_t(shown ? 100 : 0)};
    label->barRecord = bar.get();
    label->drawMode = TextLabel::Bar;
    label->visible = shown ? 1 : 0;
    if (shown)
        label->DrawText();
    else
        label->ClearArea();
}

int Zu_LocalSet2::IdToIndex(int count, const int32_t* ids, int32_t id) {
    // Scans in order and returns the first match, so with duplicate ids the lowest index wins: for
    // ids {5, 9, 9} and id 9 it returns 1. A null array, or a count of 0 or less, gives -1.
    for (int i = 0; ids && i < count; ++i)
        if (ids[i] == id) return i;
    return -1;
}

LobbyStatusPanel::LobbyStatusPanel() : ScreenWindow("Win01_1.gui", TheRootWidget, nullptr) {
    if (panel)
        panel->rect.Set(panel->rect.left, panel->rect.top - 300, panel->rect.right, panel->rect.bottom - 300);
    AddToDrawList();
    shown = true;
}

// The drawing of the front end draws every panel of the draw list, hidden or not: a hidden status
// line leaves the list, so that it goes from the screen, and comes back with the next message.
void LobbyStatusPanel::Show(const char* text) {
    if (panel) panel->visible = 1;
    // shown tracks draw-list membership, so Show adds the panel only after Hide took it off and
    // never lists it twice.
    if (!shown) AddToDrawList();
    shown = true;
    labels.SetText(Control(0x200), 255, 255, 255, 16, 2, text ? text : "");
}

void LobbyStatusPanel::Hide() {
    if (panel) panel->visible = 0;
    // Removal matches the panel pointer stored as an integer; shown keeps a panel that is not
    // listed from being removed.
    if (shown && panel && TheResourceStore && TheResourceStore->drawList)
        TheResourceStore->drawList->RemoveValue(reinterpret_cast<uintptr_t>(panel));
    shown = false;
}

Win74Window::Win74Window(Widget* parent, Zu_LocalSet* owner) : LobbyWindow("Win74.gui", parent, owner) {
    AddToDrawList();
}

void Win74Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    // Buttons 0x100 to 0x102 answer 0 to 2; every other id is ignored.
    const int n = control->id - 0x100;
    if (n >= 0 && n <= 2) Answer(n);
}

Win207Window::Win207Window(Widget* parent, Zu_LocalSet* owner) : LobbyWindow("Win207.gui", parent, owner) {
    // One button of each group down: the first.
    for (int id : {0x100, 0x102, 0x106})
        ShowButtonPressed(Control(id));
    EnableFields(0x200, 2);
    AddToDrawList();
}

Win207Window::~Win207Window() {
    // The text tool may still write into fields[editing], which dies with the window, so it is
    // detached only while its buffer is still that field.
    if (editing >= 0 && Zu_Tools::Global().GetBuffer() == fields[editing])
        Zu_Tools::Global().AttachBuffer(nullptr, 0, 0);
}

std::string Win207Window::FieldText(int n) const {
    if (n < 0 || n > 1) return {};
    // strnlen stops at the 36 bytes of the field, so a field filled without a terminator yields at
    // most 36 characters.
    return std::string(fields[n], strnlen(fields[n], sizeof fields[n]));
}

void Win207Window::Update() {
    ++frame;
    // The blink half-period in frames is the layout's labelCount, at least 1. With labelCount 10,
    // the cursor shows for frames 1 to 9 and hides for frames 10 to 19.
    const int period = layout && layout->labelCount > 0 ? layout->labelCount : 1;
    const bool cursor = (frame / period) % 2 == 0;
    for (int n = 0; n < 2; ++n)
        SetText(0x200 + n, 255, 140, 235, 2, FieldText(n) + (n == editing && cursor ? "_" : ""));
}

void Win207Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    if (control->id == 0x200 || control->id == 0x201) {
        editing = control->id - 0x200;
        // Clicking the other field moves the text tool there, and editing selects which field
        // shows the cursor.
        Zu_Tools::Global().AttachBuffer(fields[editing], Zu_Tools::kFieldSize, Zu_Tools::kInputOn);
        return;
    }
    const int n = control->id - 0x100;
    if (n < 0 || n > 9) return;
    // The groups act as radio groups. Offsets 8 and 9 belong to none and are answered without
    // changing how any button looks.
    const int groups[3][2] = {{0, 1}, {2, 5}, {6, 7}};
    for (const auto& g : groups)
        if (n >= g[0] && n <= g[1])
            for (int k = g[0]; k <= g[1]; ++k)
                (k == n ? ShowButtonPressed : ShowButtonNormal)(Control(0x100 + k));
    Answer(n);
}

Win211Window::Win211Window(Widget* parent, Zu_LocalSet* owner, const std::string& name)
    : LobbyWindow("Win211.gui", parent, owner) {
    SetCaption(2, name);
    AddToDrawList();
}

void Win211Window::SetCaption(int i, const std::string& text) {
    // Captions 0 and 1 are the two buttons; caption 2 is control 0x600, which the constructor
    // fills with the name.
    static const int ids[3] = {0x100, 0x101, 0x600};
    if (i < 0 || i > 2) return;
    SetText(ids[i], 255, 0, 0, 1, text);
}

void Win211Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    if (control->id == 0x100) Answer(200);
    if (control->id == 0x101) Answer(201);
}

// Faction n + 1 plays the kingdom of that number, which takes the colours of the nation of that
// number: the swatch is that nation's own colour (the seventh of its row), so the colour a player
// picks is the one he plays.
void FactionColour(int n, uint8_t* r, uint8_t* g, uint8_t* b) {
    const uint16_t c = n >= 0 && n < 16 ? NationColourTable[size_t(n + 1)][7] : 0;
    // In 555, red is in bits 10 to 14 and green in bits 5 to 9. In 565, red is in bits 11 to 15
    // and green, 6 bits wide, is in bits 5 to 10. Each part is shifted up to 8 bits, so 0xF800 in
    // 565 gives 248, 0, 0.
    if (PixelFormat == 555) {
        *r = uint8_t(((c >> 10) & 0x1F) << 3);
        *g = uint8_t(((c >> 5) & 0x1F) << 3);
    } else {
        *r = uint8_t((c >> 11) << 3);
        *g = uint8_t(((c >> 5) & 0x3F) << 2);
    }
    *b = uint8_t((c & 0x1F) << 3);
}

Win213Window::Win213Window(Widget* parent, Zu_LocalSet* owner) : LobbyWindow("Win213.gui", parent, owner) {
    const uint32_t factions = owner ? owner->room.MaxPlayers() : 16;
    for (int n = 0; n < 16; ++n) {
        uint8_t r, g, b;
        FactionColour(n, &r, &g, &b);
        SetBar(0x200 + n, r, g, b, true);
        SetText(0x600 + n, 220, 220, 220, 1, lobbytext::kFactionColourNames[n]);
        auto* button = dynamic_cast<TextButton*>(Control(0x600 + n));
        if (!button) continue;
        // A name button is disabled when its faction number is above the room's limit or the
        // session reports it taken. With MaxPlayers 4, only 0x600 to 0x603 can be enabled.
        const bool held = owner && owner->IsChoiceTaken(owner->OwnIndex(), uint32_t(n + 1));
        if (uint32_t(n) >= factions || held)
            button->Disable();
        else
            button->Enable();
    }
    AddToDrawList();
}

void Win213Window::OnControlClick(Widget* control, Point*) {
    if (!control) return;
    const int id = control->id;
    if (id >= 0x600 && id < 0x610) {
        // A disabled faction cannot be chosen.
        if (!control->enabled) return;
        // A click on 0x605 answers 322, which takes faction 6.
        Answer(317 + id - 0x600);
    } else if (id >= 0x200 && id < 0x210) {
        // The colour swatches choose nothing.
    } else {
        Answer(300);
    }
}
