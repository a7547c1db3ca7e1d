/*
 * Emulates Win32 dialog boxes on a shared DialogStore. Templates registered by number or name are
 * copied into DialogRecords with new handles for the dialog and each control, and the dialog
 * procedure is registered as a window procedure, so messages reach it through SendMessageA. The
 * functions here take the store's lock to read or change it, and release it before sending any
 * message, because the procedure may call back into them. A modal dialog runs a backend's
 * modalStep loop or one queued script until its shared ModalDialogState is marked ended.
 * Destruction flags the record destroying so lookups skip it, destroys owned dialogs and sends
 * WM_DESTROY, then erases the record with its focus and scroll state.
 */
#include "platform/Dialog.h"

#include "platform/DialogStore.h"

#include "platform/Big5.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/WindowExtras.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

namespace {

constexpr intptr_t kIdOk = IDOK;
constexpr intptr_t kIdCancel = IDCANCEL;

// Read once per modal dialog in DialogBoxParamA; null means headless, which runs queued scripts
// instead of a loop.
std::atomic<const DialogBackend*> dialogBackend{nullptr};

// The dialog and control behind a control's handle.
DialogControlRecord* FindControlByHandle(HWND h, DialogRecord** owner) {
    // The caller holds the store's lock. owner may be null when only the control is wanted.
    // Dialogs flagged destroying are skipped, so their controls are no longer found.
    if (!h) return nullptr;
    for (auto& d : TheDialogStore().dialogs) {
        if (d->destroying) continue;
        for (auto& c : d->controls) {
            if (c.handle == h) {
                if (owner) *owner = d.get();
                return &c;
            }
        }
    }
    return nullptr;
}

WPARAM CommandWParam(int id, UINT code) {
    // The notification code goes in the high word and the id's low 16 bits in the low word: id
    // 0x3E9 with EN_UPDATE 0x400 gives 0x040003E9.
    return static_cast<WPARAM>((code << 16) | (static_cast<uint32_t>(id) & 0xFFFF));
}

void SendCommand(HWND dialog, int id, UINT code, HWND control) {
    SendMessageA(dialog, WM_COMMAND, CommandWParam(id, code), reinterpret_cast<LPARAM>(control));
}

// Replaces an edit control's text and tells the procedure, as the system's edit control does.
BOOL ReplaceText(HWND dialog, int id, const std::string& text, bool byPerson) {
    // byPerson limits a change to edit controls. A program's SetDlgItemTextA may set any control's
    // text, but only an edit control sends EN_UPDATE. The notification is sent after the lock is
    // released, since the handler may read the text back through functions that take the same
    // lock.
    HWND control = nullptr;
    bool notify = false;
    {
        std::lock_guard lock(TheDialogStore().lock);
        DialogRecord* d = FindDialog(dialog);
        DialogControlRecord* c = FindControl(d, id);
        if (!c) return 0;
        if (byPerson && c->control.kind != ControlKind::Edit) return 0;
        c->control.text = text;
        control = c->handle;
        notify = c->control.kind == ControlKind::Edit;
    }
    if (notify) SendCommand(dialog, id, EN_UPDATE, control);
    return 1;
}

// Length of the text without its last character, stepping over Big5 pairs from the start.
size_t WithoutLastCharacter(const std::string& text) {
    // Bytes [0x41, lead, trail] trace as follows: i=0 sets last=0 and steps 1; i=1 is a lead byte
    // with a byte after it, so last=1 and i jumps to 3. The result, 1, drops the whole pair. A
    // lead byte with nothing after it counts as one character.
    size_t last = 0;
    for (size_t i = 0; i < text.size();) {
        last = i;
        const bool pair = IsBig5LeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size();
        i += pair ? 2 : 1;
    }
    return last;
}

// A character typed into an edit control: printable bytes (a Big5 character arrives as its two
// bytes) are added, Backspace takes the last character off.
void TypeCharacter(HWND dialog, int id, WPARAM ch) {
    // The text is copied under the lock and edited outside it. Control bytes other than Backspace,
    // and 0x7F, are ignored. The result goes through ReplaceText as typed, so only an edit control
    // changes and EN_UPDATE is sent.
    std::string text;
    {
        std::lock_guard lock(TheDialogStore().lock);
        DialogControlRecord* c = FindControl(FindDialog(dialog), id);
        if (!c) return;
        text = c->control.text;
    }
    if (ch == 0x08) {
        if (text.empty()) return;
        text.resize(WithoutLastCharacter(text));
    } else if (ch >= 0x20 && ch <= 0xFF && ch != 0x7F) {
        text.push_back(static_cast<char>(ch));
    } else {
        return;
    }
    ReplaceText(dialog, id, text, true);
}

// Enter presses the default button (IDOK without one), Escape is IDCANCEL, as in any dialog.
void PressKey(HWND dialog, int key) {
    // Enter clicks the first DefaultButton through ClickDlgItem, which checks the kind again and
    // sends BN_CLICKED. Without such a button, or on Escape, BN_CLICKED is sent with IDOK or
    // IDCANCEL even when no control has that id; the control handle is then null.
    int id = key == VK_RETURN ? static_cast<int>(kIdOk) : static_cast<int>(kIdCancel);
    HWND control = nullptr;
    bool click = false;
    {
        std::lock_guard lock(TheDialogStore().lock);
        DialogRecord* d = FindDialog(dialog);
        if (!d) return;
        if (key == VK_RETURN) {
            for (auto& c : d->controls) {
                if (c.control.kind == ControlKind::DefaultButton) {
                    id = c.control.id;
                    click = true;
                    break;
                }
            }
        }
        if (DialogControlRecord* c = FindControl(d, id)) control = c->handle;
    }
    if (click) {
        ClickDlgItem(dialog, id);
    } else {
        SendCommand(dialog, id, BN_CLICKED, control);
    }
}

std::shared_ptr<const DialogTemplate> TemplateNamed(const std::string& name) {
    // Names are looked up first. A "#digits" name is tried as a number only when it has at most
    // eight digits (size below 10), so std::stoi cannot overflow: "#0012" finds resource 12.
    std::lock_guard lock(TheDialogStore().lock);
    auto it = TheDialogStore().templatesByName.find(name);
    if (it != TheDialogStore().templatesByName.end()) return it->second;
    // "#123" names a numbered resource.
    if (name.size() > 1 && name[0] == '#' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        name.size() < 10) {
        auto byId = TheDialogStore().templatesById.find(std::stoi(name.substr(1)));
        if (byId != TheDialogStore().templatesById.end()) return byId->second;
    }
    return nullptr;
}

HWND MakeDialog(std::shared_ptr<const DialogTemplate> layout, HWND owner, DLGPROC proc, bool modal) {
    // The record is built before the lock is taken and added whole. A modal dialog is visible from
    // the start, while a modeless one stays hidden until shown. Every dialog gets a default scroll
    // entry. The procedure is registered only once the record is in the store.
    auto d = std::make_unique<DialogRecord>();
    d->handle = AllocateWindowHandle();
    d->owner = owner;
    d->caption = layout->caption;
    d->visible = modal;
    if (modal) d->modal = std::make_shared<ModalDialogState>();
    for (const DialogControl& c : layout->controls) {
        DialogControlRecord rec;
        rec.control = c;
        rec.handle = AllocateWindowHandle();
        d->controls.push_back(std::move(rec));
    }
    d->layout = std::move(layout);
    HWND h = d->handle;
    {
        std::lock_guard lock(TheDialogStore().lock);
        TheDialogStore().dialogs.push_back(std::move(d));
        TheDialogStore().scrollBars[h] = DialogScrollState{};
    }
    RegisterWindowProc(h, proc);
    return h;
}

bool StillModal(HWND dialog, const std::shared_ptr<ModalDialogState>& state) {
    // False once the dialog is gone or ended. The state is shared, so it can still be read after
    // DestroyDialogWindow erases the record.
    std::lock_guard lock(TheDialogStore().lock);
    return FindDialog(dialog) && !state->ended;
}

std::shared_ptr<ModalDialogState> ModalStateOf(HWND dialog) {
    std::lock_guard lock(TheDialogStore().lock);
    DialogRecord* d = FindDialog(dialog);
    return d ? d->modal : nullptr;
}

// Messages posted to a modal dialog or its controls reach it while it is up; the game's own windows
// wait until it ends, so the world does not move under a modal dialog.
void DeliverDialogMessages(HWND dialog) {
    // Targets are gathered under the lock and peeked without it. The IsWindow check stops delivery
    // as soon as a handled message destroys the dialog. A WM_QUIT is posted again and ends the
    // dialog with IDCANCEL.
    std::vector<HWND> targets{dialog};
    {
        std::lock_guard lock(TheDialogStore().lock);
        DialogRecord* d = FindDialog(dialog);
        if (!d) return;
        for (auto& c : d->controls)
            targets.push_back(c.handle);
    }
    for (HWND target : targets) {
        MSG msg;
        while (IsWindow(dialog) && PeekMessage(&msg, target, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Left for the game's loop, which ends on it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                EndDialog(dialog, kIdCancel);
                return;
            }
            IsDialogMessageA(dialog, &msg);
        }
    }
}

// The owner is disabled while a modal dialog is up, as the system does: the keys and clicks the
// window layer posted for the game's windows meanwhile are dropped, not handed to the game later.
void DropInputForOtherWindows() {
    // Only keyboard and mouse message ranges are drained. A WM_QUIT taken here is posted again and
    // stops that range's scan.
    const UINT ranges[][2] = {{WM_KEYDOWN, WM_SYSCHAR}, {WM_MOUSEMOVE, WM_MOUSEWHEEL}};
    for (const auto& range : ranges) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, range[0], range[1], PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
        }
    }
}

int Bar(int bar) {
    // Returns the bar index, or -1 for anything else. Callers check it before indexing the
    // two-element minimum, maximum and position arrays.
    return bar == SB_HORZ || bar == SB_VERT ? bar : -1;
}

} // namespace

DialogStore& TheDialogStore() {
    static DialogStore store;
    return store;
}

DialogRecord* FindDialog(HWND h) {
    // The caller holds the lock. A record flagged destroying is treated as absent, so no message
    // or change reaches a dialog being torn down.
    if (!h) return nullptr;
    for (auto& d : TheDialogStore().dialogs)
        if (d->handle == h && !d->destroying) return d.get();
    return nullptr;
}

DialogControlRecord* FindControl(DialogRecord* d, int id) {
    if (!d) return nullptr;
    for (auto& c : d->controls)
        if (c.control.id == id) return &c;
    return nullptr;
}

void RegisterDialogTemplate(int resourceId, DialogTemplate dialog) {
    // Registering the same number or name again replaces the template. Dialogs already made keep
    // the old one through their shared pointer.
    std::lock_guard lock(TheDialogStore().lock);
    TheDialogStore().templatesById[resourceId] = std::make_shared<const DialogTemplate>(std::move(dialog));
}

void RegisterDialogTemplate(const std::string& resourceName, DialogTemplate dialog) {
    std::lock_guard lock(TheDialogStore().lock);
    TheDialogStore().templatesByName[resourceName] =
        std::make_shared<const DialogTemplate>(std::move(dialog));
}

intptr_t DialogBoxParamA(const std::string& resourceName, HWND owner, DLGPROC proc, LPARAM param) {
    // Returns -1 for a missing template or a null procedure. The modal state is taken before
    // WM_INITDIALOG, so an EndDialog or DestroyWindow inside that handler still leaves it
    // readable.
    auto layout = TemplateNamed(resourceName);
    if (!layout || !proc) return -1;
    HWND dialog = MakeDialog(std::move(layout), owner, proc, true);
    std::shared_ptr<ModalDialogState> state = ModalStateOf(dialog);
    SendMessageA(dialog, WM_INITDIALOG, 0, param);
    const DialogBackend* backend = dialogBackend.load();
    // Each step of the backend loop pumps the display, delivers the dialog's own messages and then
    // drops input meant for other windows.
    if (backend && backend->modalStep) {
        while (StillModal(dialog, state)) {
            backend->modalStep(dialog);
            DeliverDialogMessages(dialog);
            DropInputForOtherWindows();
        }
    } else if (StillModal(dialog, state)) {
        // A dialog ended in its WM_INITDIALOG was never up, so it leaves the script to the next.
        std::function<void(HWND)> script;
        {
            std::lock_guard lock(TheDialogStore().lock);
            // A script is taken from the queue only for a dialog still up after WM_INITDIALOG.
            if (!TheDialogStore().modalScripts.empty()) {
                script = std::move(TheDialogStore().modalScripts.front());
                TheDialogStore().modalScripts.pop_front();
            }
        }
        if (script) {
            script(dialog);
            DeliverDialogMessages(dialog);
        }
    }
    // A dialog never ended reports IDCANCEL; with no backend and no script queued, for example,
    // the result is 2. The result is read before DestroyWindow, because destruction marks the
    // state ended without setting a result.
    const intptr_t result = state->ended ? state->result : kIdCancel;
    DestroyWindow(dialog);
    return result;
}

HWND CreateDialogParamA(int resourceId, HWND owner, DLGPROC proc, LPARAM param) {
    // Modeless dialogs are looked up by number only. No loop runs here; the game's loop passes
    // their messages through IsDialogMessageA.
    std::shared_ptr<const DialogTemplate> layout;
    {
        std::lock_guard lock(TheDialogStore().lock);
        auto it = TheDialogStore().templatesById.find(resourceId);
        if (it == TheDialogStore().templatesById.end()) return nullptr;
        layout = it->second;
    }
    if (!proc) return nullptr;
    HWND dialog = MakeDialog(std::move(layout), owner, proc, false);
    SendMessageA(dialog, WM_INITDIALOG, 0, param);
    return dialog;
}

bool ModalDialogUp(HWND dialog) {
    std::lock_guard lock(TheDialogStore().lock);
    DialogRecord* d = FindDialog(dialog);
    return d && d->modal && !d->modal->ended;
}

BOOL EndDialog(HWND dialog, intptr_t result) {
    // Only marks the dialog ended and hidden. The record lives until DestroyWindow, and a modal
    // loop stops on its next StillModal check.
    std::lock_guard lock(TheDialogStore().lock);
    DialogRecord* d = FindDialog(dialog);
    if (!d) return 0;
    if (d->modal) {
        d->modal->ended = true;
        d->modal->result = result;
    }
    d->visible = false;
    return 1;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
    // The buffer is emptied first, so an unknown dialog or control yields an empty string and 0.
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    std::lock_guard lock(TheDialogStore().lock);
    DialogControlRecord* c = FindControl(FindDialog(dialog), id);
    if (!c) return 0;
    const std::string& text = c->control.text;
    // size - 1 leaves room for the NUL. For size 4 and text "ab" followed by a Big5 pair, n=3; the
    // pair would need i + 2 = 4 > 3, so whole=2 and "ab" is returned with a length of 2.
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    // A cut never keeps half of a Big5 character.
    if (n < text.size()) {
        size_t whole = 0;
        for (size_t i = 0; i < n;) {
            const size_t step = IsBig5LeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1;
            if (i + step > n) break;
            i += step;
            whole = i;
        }
        n = whole;
    }
    std::copy_n(text.data(), n, buffer);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
    return ReplaceText(dialog, id, text ? text : "", false);
}

BOOL MoveDlgItem(HWND dialog, int id, int x, int y, int width, int height) {
    std::lock_guard lock(TheDialogStore().lock);
    DialogControlRecord* c = FindControl(FindDialog(dialog), id);
    if (!c || width < 0 || height < 0) return 0;
    c->control.x = x;
    c->control.y = y;
    c->control.width = width;
    c->control.height = height;
    return 1;
}

HWND SetFocus(HWND window) {
    // Null clears the focus. A handle that is not a window is refused and leaves the focus
    // unchanged. The focus is a single handle for the whole store, and the previous one is
    // returned.
    if (window && !IsWindow(window)) return nullptr;
    std::lock_guard lock(TheDialogStore().lock);
    HWND previous = TheDialogStore().focusWindow;
    TheDialogStore().focusWindow = window;
    return previous;
}

int SetScrollPos(HWND window, int bar, int position, BOOL) {
    // Any live window gets a scroll entry, not only dialogs. The position is clamped into the
    // current range, and the value before the call is returned.
    if (Bar(bar) < 0 || !IsWindow(window)) return 0;
    std::lock_guard lock(TheDialogStore().lock);
    DialogScrollState& s = TheDialogStore().scrollBars[window];
    const int previous = s.position[bar];
    s.position[bar] = std::clamp(position, s.minimum[bar], s.maximum[bar]);
    return previous;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL) {
    // Keeps minimum ≤ maximum, which std::clamp here and in SetScrollPos requires. The position is
    // pulled into the new range.
    if (Bar(bar) < 0 || minimum > maximum || !IsWindow(window)) return 0;
    std::lock_guard lock(TheDialogStore().lock);
    DialogScrollState& s = TheDialogStore().scrollBars[window];
    s.minimum[bar] = minimum;
    s.maximum[bar] = maximum;
    s.position[bar] = std::clamp(s.position[bar], minimum, maximum);
    return 1;
}

std::vector<DialogView> DescribeDialogs() {
    std::vector<DialogView> out;
    DescribeDialogs(out);
    return out;
}

// Fills `out` in place: a frame that draws the same dialogs again reuses its strings and vectors.
void DescribeDialogs(std::vector<DialogView>& out) {
    // Views beyond the live dialogs are trimmed at the end. view.layout points into the dialog's
    // shared template and stays valid only while that dialog lives.
    std::lock_guard lock(TheDialogStore().lock);
    size_t n = 0;
    for (auto& d : TheDialogStore().dialogs) {
        if (d->destroying) continue;
        if (out.size() <= n) out.emplace_back();
        DialogView& view = out[n++];
        view.handle = d->handle;
        view.caption = d->caption;
        view.modal = d->modal != nullptr;
        view.visible = d->visible;
        view.layout = d->layout.get();
        view.controls.resize(d->controls.size());
        for (size_t i = 0; i < d->controls.size(); ++i) {
            const auto& c = d->controls[i];
            DialogControlView& cv = view.controls[i];
            cv.control = c.control;
            cv.checked = c.checked;
            cv.focused = c.handle == TheDialogStore().focusWindow;
        }
        for (int bar = 0; bar < 2; ++bar)
            view.scrollMin[bar] = view.scrollMax[bar] = view.scrollPos[bar] = 0;
        if (auto it = TheDialogStore().scrollBars.find(d->handle); it != TheDialogStore().scrollBars.end()) {
            for (int bar = 0; bar < 2; ++bar) {
                view.scrollMin[bar] = it->second.minimum[bar];
                view.scrollMax[bar] = it->second.maximum[bar];
                view.scrollPos[bar] = it->second.position[bar];
            }
        }
    }
    out.resize(n);
}

void TypeDlgItemText(HWND dialog, int id, const std::string& text) {
    ReplaceText(dialog, id, text, true);
}

void ClickDlgItem(HWND dialog, int id) {
    // Only buttons, default buttons and radio buttons respond. For [Group, A, B, Group, C],
    // clicking B walks back to A, checks B and clears A, and stops at the second Group, leaving C
    // as it was.
    HWND control = nullptr;
    {
        std::lock_guard lock(TheDialogStore().lock);
        DialogRecord* d = FindDialog(dialog);
        DialogControlRecord* c = FindControl(d, id);
        if (!c) return;
        const ControlKind kind = c->control.kind;
        if (kind != ControlKind::Button && kind != ControlKind::DefaultButton && kind != ControlKind::Radio)
            return;
        if (kind == ControlKind::Radio) {
            // Radio buttons between two group boxes are one group: the click checks one of them.
            auto at = d->controls.begin() + (c - d->controls.data());
            auto first = at;
            while (first != d->controls.begin() && std::prev(first)->control.kind != ControlKind::Group)
                --first;
            for (auto it = first; it != d->controls.end(); ++it) {
                if (it != at && it->control.kind == ControlKind::Group) break;
                if (it->control.kind == ControlKind::Radio) it->checked = it == at;
            }
        }
        control = c->handle;
    }
    // Sent after the lock is released, so the handler may read the checked state or change
    // controls.
    SendCommand(dialog, id, BN_CLICKED, control);
}

void ScrollDialog(HWND dialog, int bar, int code, int position) {
    if (Bar(bar) < 0 || !IsWindow(dialog)) return;
    // The position's low 16 bits go into the high word and the code into the low word:
    // SB_THUMBPOSITION with position 30 gives 0x001E0004.
    const WPARAM wParam = static_cast<WPARAM>((static_cast<uint32_t>(position & 0xFFFF) << 16) |
                                              (static_cast<uint32_t>(code) & 0xFFFF));
    SendMessageA(dialog, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, wParam, 0);
}

void SetDialogBackend(const DialogBackend* backend) {
    dialogBackend = backend;
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    // Returns 0 for a message aimed at a window that is neither this dialog nor one of its
    // controls, so the caller handles it. A WM_CHAR sent to the dialog itself goes to the focused
    // control.
    if (!msg) return 0;
    int controlId = 0;
    ControlKind controlKind = ControlKind::Static;
    bool toControl = false;
    {
        std::lock_guard lock(TheDialogStore().lock);
        DialogRecord* d = FindDialog(dialog);
        if (!d) return 0;
        DialogControlRecord* c = nullptr;
        if (msg->hwnd != dialog) {
            for (auto& each : d->controls)
                if (each.handle == msg->hwnd) c = &each;
            if (!c) return 0;
        } else if (msg->message == WM_CHAR) {
            // Typing goes to the control that has the focus.
            for (auto& each : d->controls)
                if (each.handle == TheDialogStore().focusWindow) c = &each;
        }
        if (c) {
            toControl = true;
            controlId = c->control.id;
            controlKind = c->control.kind;
        }
    }
    // Enter and Escape key-downs are handled before anything else, whichever handle they were
    // posted to. Characters sent to controls other than edits are consumed without effect, and
    // other control messages are only translated.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        PressKey(dialog, static_cast<int>(msg->wParam));
    } else if (msg->message == WM_CHAR && toControl) {
        if (controlKind == ControlKind::Edit) TypeCharacter(dialog, controlId, msg->wParam);
    } else if (msg->hwnd == dialog) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    } else {
        TranslateMessage(msg);
    }
    return 1;
}

bool IsDialogOrControl(HWND window) {
    std::lock_guard lock(TheDialogStore().lock);
    return FindDialog(window) || FindControlByHandle(window, nullptr);
}

int DestroyDialogWindow(HWND window) {
    {
        std::lock_guard lock(TheDialogStore().lock);
        DialogRecord* d = FindDialog(window);
        if (!d) {
            if (FindControlByHandle(window, nullptr)) return 0;
            // Already on its way out (a procedure destroying itself from its WM_DESTROY).
            for (auto& each : TheDialogStore().dialogs)
                if (each->handle == window) return 1;
            return -1;
        }
        d->destroying = true;
        // Ends a running modal loop without setting a result.
        if (d->modal && !d->modal->ended) d->modal->ended = true;
    }
    // Owned dialogs first, as the system destroys owned windows before their owner.
    DestroyDialogsOwnedBy(window);
    // The lock is released around WM_DESTROY and the destruction of owned dialogs. The record is
    // then searched for again by handle, since erasing owned dialogs shifts the vector.
    SendMessageA(window, WM_DESTROY, 0, 0);
    RegisterWindowProc(window, nullptr);
    std::lock_guard lock(TheDialogStore().lock);
    auto it = std::find_if(TheDialogStore().dialogs.begin(), TheDialogStore().dialogs.end(),
                           [&](auto& d) { return d->handle == window; });
    if (it != TheDialogStore().dialogs.end()) {
        for (auto& c : (*it)->controls)
            if (c.handle == TheDialogStore().focusWindow) TheDialogStore().focusWindow = nullptr;
        TheDialogStore().dialogs.erase(it);
    }
    if (TheDialogStore().focusWindow == window) TheDialogStore().focusWindow = nullptr;
    TheDialogStore().scrollBars.erase(window);
    return 1;
}

void DestroyDialogsOwnedBy(HWND owner) {
    // Owned dialogs are taken newest first. The owner's scroll and focus state are also cleared,
    // which applies to a window that is not a dialog too.
    std::vector<HWND> owned;
    {
        std::lock_guard lock(TheDialogStore().lock);
        for (auto it = TheDialogStore().dialogs.rbegin(); it != TheDialogStore().dialogs.rend(); ++it)
            if ((*it)->owner == owner && !(*it)->destroying) owned.push_back((*it)->handle);
    }
    for (HWND h : owned)
        DestroyDialogWindow(h);
    std::lock_guard lock(TheDialogStore().lock);
    TheDialogStore().scrollBars.erase(owner);
    if (TheDialogStore().focusWindow == owner) TheDialogStore().focusWindow = nullptr;
}

int SetDialogWindowText(HWND window, const char* text) {
    // A dialog's caption changes without any notification. A control's text goes through
    // SetDlgItemTextA, so an edit control sends EN_UPDATE. Returns -1 when the handle is neither a
    // dialog nor a control.
    int id = 0;
    HWND dialog = nullptr;
    {
        std::lock_guard lock(TheDialogStore().lock);
        if (DialogRecord* d = FindDialog(window)) {
            d->caption = text ? text : "";
            return 1;
        }
        DialogRecord* d = nullptr;
        DialogControlRecord* c = FindControlByHandle(window, &d);
        if (!c) return -1;
        id = c->control.id;
        dialog = d->handle;
    }
    return SetDlgItemTextA(dialog, id, text);
}

int ShowDialogWindow(HWND window, int command) {
    // Any command other than SW_HIDE shows a dialog. A control handle is accepted but its
    // visibility is not kept.
    std::lock_guard lock(TheDialogStore().lock);
    if (DialogRecord* d = FindDialog(window)) {
        d->visible = command != SW_HIDE;
        return 1;
    }
    return FindControlByHandle(window, nullptr) ? 1 : -1;
}

} // namespace platform
