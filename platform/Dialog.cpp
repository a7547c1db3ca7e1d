#include "platform/Dialog.h"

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

struct ControlRecord {
    DialogControl control;
    HWND handle = nullptr;
    bool checked = false;
    bool enabled = true;
};

struct ScrollState {
    int minimum[2] = {0, 0};
    int maximum[2] = {100, 100}; // the system's range until a program sets one
    int position[2] = {0, 0};
};

// What a modal loop reads back once its dialog is gone.
struct ModalState {
    bool ended = false;
    intptr_t result = kIdCancel;
};

struct DialogRecord {
    HWND handle = nullptr;
    HWND owner = nullptr;
    std::shared_ptr<const DialogTemplate> layout;
    std::string caption;
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    std::shared_ptr<ModalState> modal; // null for a modeless dialog
    std::vector<ControlRecord> controls;
};

// Procedures are always called with the lock released: they call back in and may destroy their own
// dialog, so nothing found under the lock is used after a call.
std::mutex dialogMutex;
std::vector<std::unique_ptr<DialogRecord>> dialogs; // oldest first
std::map<int, std::shared_ptr<const DialogTemplate>> templatesById;
std::map<std::string, std::shared_ptr<const DialogTemplate>> templatesByName;
std::map<HWND, ScrollState> scrollBars;
std::deque<std::function<void(HWND)>> modalScripts;
HWND focusWindow = nullptr;
std::atomic<const DialogBackend*> dialogBackend{nullptr};

DialogRecord* FindDialog(HWND h) {
    if (!h) return nullptr;
    for (auto& d : dialogs)
        if (d->handle == h && !d->destroying) return d.get();
    return nullptr;
}

ControlRecord* FindControl(DialogRecord* d, int id) {
    if (!d) return nullptr;
    for (auto& c : d->controls)
        if (c.control.id == id) return &c;
    return nullptr;
}

// The dialog and control behind a control's handle.
ControlRecord* FindControlByHandle(HWND h, DialogRecord** owner) {
    if (!h) return nullptr;
    for (auto& d : dialogs) {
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
    return static_cast<WPARAM>((code << 16) | (static_cast<uint32_t>(id) & 0xFFFF));
}

void SendCommand(HWND dialog, int id, UINT code, HWND control) {
    SendMessageA(dialog, WM_COMMAND, CommandWParam(id, code), reinterpret_cast<LPARAM>(control));
}

// Replaces an edit control's text and tells the procedure, as the system's edit control does.
BOOL ReplaceText(HWND dialog, int id, const std::string& text, bool byPerson) {
    HWND control = nullptr;
    bool notify = false;
    {
        std::lock_guard lock(dialogMutex);
        DialogRecord* d = FindDialog(dialog);
        ControlRecord* c = FindControl(d, id);
        if (!c) return 0;
        if (byPerson && (c->control.kind != ControlKind::Edit || !c->enabled || !d->enabled)) return 0;
        c->control.text = text;
        control = c->handle;
        notify = c->control.kind == ControlKind::Edit;
    }
    if (notify) SendCommand(dialog, id, EN_UPDATE, control);
    return 1;
}

// Length of the text without its last character, stepping over Big5 pairs from the start.
size_t WithoutLastCharacter(const std::string& text) {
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
    std::string text;
    {
        std::lock_guard lock(dialogMutex);
        ControlRecord* c = FindControl(FindDialog(dialog), id);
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
    int id = key == VK_RETURN ? static_cast<int>(kIdOk) : static_cast<int>(kIdCancel);
    HWND control = nullptr;
    bool click = false;
    {
        std::lock_guard lock(dialogMutex);
        DialogRecord* d = FindDialog(dialog);
        if (!d || !d->enabled) return;
        if (key == VK_RETURN) {
            for (auto& c : d->controls) {
                if (c.control.kind == ControlKind::DefaultButton) {
                    id = c.control.id;
                    click = true;
                    break;
                }
            }
        }
        if (ControlRecord* c = FindControl(d, id)) {
            if (!c->enabled) return;
            control = c->handle;
        }
    }
    if (click) {
        ClickDlgItem(dialog, id);
    } else {
        SendCommand(dialog, id, BN_CLICKED, control);
    }
}

std::shared_ptr<const DialogTemplate> TemplateNamed(const std::string& name) {
    std::lock_guard lock(dialogMutex);
    auto it = templatesByName.find(name);
    if (it != templatesByName.end()) return it->second;
    // "#123" names a numbered resource.
    if (name.size() > 1 && name[0] == '#' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        name.size() < 10) {
        auto byId = templatesById.find(std::stoi(name.substr(1)));
        if (byId != templatesById.end()) return byId->second;
    }
    return nullptr;
}

HWND MakeDialog(std::shared_ptr<const DialogTemplate> layout, HWND owner, DLGPROC proc, bool modal) {
    auto d = std::make_unique<DialogRecord>();
    d->handle = AllocateWindowHandle();
    d->owner = owner;
    d->caption = layout->caption;
    d->visible = modal;
    if (modal) d->modal = std::make_shared<ModalState>();
    for (const DialogControl& c : layout->controls) {
        ControlRecord rec;
        rec.control = c;
        rec.handle = AllocateWindowHandle();
        d->controls.push_back(std::move(rec));
    }
    d->layout = std::move(layout);
    HWND h = d->handle;
    {
        std::lock_guard lock(dialogMutex);
        dialogs.push_back(std::move(d));
        scrollBars[h] = ScrollState{};
    }
    RegisterWindowProc(h, proc);
    return h;
}

bool StillModal(HWND dialog, const std::shared_ptr<ModalState>& state) {
    std::lock_guard lock(dialogMutex);
    return FindDialog(dialog) && !state->ended;
}

std::shared_ptr<ModalState> ModalStateOf(HWND dialog) {
    std::lock_guard lock(dialogMutex);
    DialogRecord* d = FindDialog(dialog);
    return d ? d->modal : nullptr;
}

// Messages posted to a modal dialog or its controls reach it while it is up; the game's own windows
// wait until it ends, so the world does not move under a modal dialog.
void DeliverDialogMessages(HWND dialog) {
    std::vector<HWND> targets{dialog};
    {
        std::lock_guard lock(dialogMutex);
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
    return bar == SB_HORZ || bar == SB_VERT ? bar : -1;
}

} // namespace

void RegisterDialogTemplate(int resourceId, DialogTemplate dialog) {
    std::lock_guard lock(dialogMutex);
    templatesById[resourceId] = std::make_shared<const DialogTemplate>(std::move(dialog));
}

void RegisterDialogTemplate(const std::string& resourceName, DialogTemplate dialog) {
    std::lock_guard lock(dialogMutex);
    templatesByName[resourceName] = std::make_shared<const DialogTemplate>(std::move(dialog));
}

intptr_t DialogBoxParamA(const std::string& resourceName, HWND owner, DLGPROC proc, LPARAM param) {
    auto layout = TemplateNamed(resourceName);
    if (!layout || !proc) return -1;
    HWND dialog = MakeDialog(std::move(layout), owner, proc, true);
    std::shared_ptr<ModalState> state = ModalStateOf(dialog);
    SendMessageA(dialog, WM_INITDIALOG, 0, param);
    const DialogBackend* backend = dialogBackend.load();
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
            std::lock_guard lock(dialogMutex);
            if (!modalScripts.empty()) {
                script = std::move(modalScripts.front());
                modalScripts.pop_front();
            }
        }
        if (script) {
            script(dialog);
            DeliverDialogMessages(dialog);
        }
    }
    const intptr_t result = state->ended ? state->result : kIdCancel;
    DestroyWindow(dialog);
    return result;
}

HWND CreateDialogParamA(int resourceId, HWND owner, DLGPROC proc, LPARAM param) {
    std::shared_ptr<const DialogTemplate> layout;
    {
        std::lock_guard lock(dialogMutex);
        auto it = templatesById.find(resourceId);
        if (it == templatesById.end()) return nullptr;
        layout = it->second;
    }
    if (!proc) return nullptr;
    HWND dialog = MakeDialog(std::move(layout), owner, proc, false);
    SendMessageA(dialog, WM_INITDIALOG, 0, param);
    return dialog;
}

BOOL EndDialog(HWND dialog, intptr_t result) {
    std::lock_guard lock(dialogMutex);
    DialogRecord* d = FindDialog(dialog);
    if (!d) return 0;
    if (d->modal) {
        d->modal->ended = true;
        d->modal->result = result;
    }
    d->visible = false;
    return 1;
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard lock(dialogMutex);
    ControlRecord* c = FindControl(FindDialog(dialog), id);
    return c ? c->handle : nullptr;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    std::lock_guard lock(dialogMutex);
    ControlRecord* c = FindControl(FindDialog(dialog), id);
    if (!c) return 0;
    const std::string& text = c->control.text;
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

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    std::lock_guard lock(dialogMutex);
    DialogRecord* d = FindDialog(dialog);
    if (!d) return 0;
    for (auto& c : d->controls)
        if (c.control.id >= firstId && c.control.id <= lastId) c.checked = c.control.id == checkId;
    return 1;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    std::lock_guard lock(dialogMutex);
    ControlRecord* c = FindControl(FindDialog(dialog), id);
    return c && c->checked ? 1 : 0;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    std::lock_guard lock(dialogMutex);
    bool* flag = nullptr;
    if (DialogRecord* d = FindDialog(window)) {
        flag = &d->enabled;
    } else if (ControlRecord* c = FindControlByHandle(window, nullptr)) {
        flag = &c->enabled;
    }
    if (!flag) return 0;
    const bool wasDisabled = !*flag;
    *flag = enable != 0;
    return wasDisabled ? 1 : 0;
}

HWND SetFocus(HWND window) {
    if (window && !IsWindow(window)) return nullptr;
    std::lock_guard lock(dialogMutex);
    HWND previous = focusWindow;
    focusWindow = window;
    return previous;
}

int SetScrollPos(HWND window, int bar, int position, BOOL) {
    if (Bar(bar) < 0 || !IsWindow(window)) return 0;
    std::lock_guard lock(dialogMutex);
    ScrollState& s = scrollBars[window];
    const int previous = s.position[bar];
    s.position[bar] = std::clamp(position, s.minimum[bar], s.maximum[bar]);
    return previous;
}

int GetScrollPos(HWND window, int bar) {
    if (Bar(bar) < 0) return 0;
    std::lock_guard lock(dialogMutex);
    auto it = scrollBars.find(window);
    return it == scrollBars.end() ? 0 : it->second.position[bar];
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL) {
    if (Bar(bar) < 0 || minimum > maximum || !IsWindow(window)) return 0;
    std::lock_guard lock(dialogMutex);
    ScrollState& s = scrollBars[window];
    s.minimum[bar] = minimum;
    s.maximum[bar] = maximum;
    s.position[bar] = std::clamp(s.position[bar], minimum, maximum);
    return 1;
}

BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
    if (Bar(bar) < 0 || !minimum || !maximum) return 0;
    std::lock_guard lock(dialogMutex);
    auto it = scrollBars.find(window);
    if (it == scrollBars.end()) return 0;
    *minimum = it->second.minimum[bar];
    *maximum = it->second.maximum[bar];
    return 1;
}

std::vector<DialogView> DescribeDialogs() {
    std::vector<DialogView> out;
    DescribeDialogs(out);
    return out;
}

// Fills `out` in place: a frame that draws the same dialogs again reuses its strings and vectors.
void DescribeDialogs(std::vector<DialogView>& out) {
    std::lock_guard lock(dialogMutex);
    size_t n = 0;
    for (auto& d : dialogs) {
        if (d->destroying) continue;
        if (out.size() <= n) out.emplace_back();
        DialogView& view = out[n++];
        view.handle = d->handle;
        view.caption = d->caption;
        view.modal = d->modal != nullptr;
        view.visible = d->visible;
        view.enabled = d->enabled;
        view.layout = d->layout.get();
        view.controls.resize(d->controls.size());
        for (size_t i = 0; i < d->controls.size(); ++i) {
            const auto& c = d->controls[i];
            DialogControlView& cv = view.controls[i];
            cv.control = c.control;
            cv.checked = c.checked;
            cv.enabled = c.enabled;
            cv.focused = c.handle == focusWindow;
        }
        for (int bar = 0; bar < 2; ++bar)
            view.scrollMin[bar] = view.scrollMax[bar] = view.scrollPos[bar] = 0;
        if (auto it = scrollBars.find(d->handle); it != scrollBars.end()) {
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
    HWND control = nullptr;
    {
        std::lock_guard lock(dialogMutex);
        DialogRecord* d = FindDialog(dialog);
        ControlRecord* c = FindControl(d, id);
        if (!c || !c->enabled || !d->enabled) return;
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
    SendCommand(dialog, id, BN_CLICKED, control);
}

void ScrollDialog(HWND dialog, int bar, int code, int position) {
    if (Bar(bar) < 0 || !IsWindow(dialog)) return;
    const WPARAM wParam = static_cast<WPARAM>((static_cast<uint32_t>(position & 0xFFFF) << 16) |
                                              (static_cast<uint32_t>(code) & 0xFFFF));
    SendMessageA(dialog, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, wParam, 0);
}

void QueueModalDialogScript(std::function<void(HWND dialog)> script) {
    std::lock_guard lock(dialogMutex);
    modalScripts.push_back(std::move(script));
}

void SetDialogBackend(const DialogBackend* backend) {
    dialogBackend = backend;
}

void ResetDialogsForTest() {
    std::vector<HWND> handles;
    {
        std::lock_guard lock(dialogMutex);
        for (auto& d : dialogs)
            handles.push_back(d->handle);
        dialogs.clear();
        templatesById.clear();
        templatesByName.clear();
        scrollBars.clear();
        modalScripts.clear();
        focusWindow = nullptr;
    }
    for (HWND h : handles)
        RegisterWindowProc(h, nullptr);
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    if (!msg) return 0;
    int controlId = 0;
    ControlKind controlKind = ControlKind::Static;
    bool toControl = false;
    {
        std::lock_guard lock(dialogMutex);
        DialogRecord* d = FindDialog(dialog);
        if (!d) return 0;
        ControlRecord* c = nullptr;
        if (msg->hwnd != dialog) {
            for (auto& each : d->controls)
                if (each.handle == msg->hwnd) c = &each;
            if (!c) return 0;
        } else if (msg->message == WM_CHAR) {
            // Typing goes to the control that has the focus.
            for (auto& each : d->controls)
                if (each.handle == focusWindow) c = &each;
        }
        if (c) {
            toControl = true;
            controlId = c->control.id;
            controlKind = c->control.kind;
        }
    }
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
    std::lock_guard lock(dialogMutex);
    return FindDialog(window) || FindControlByHandle(window, nullptr);
}

int DestroyDialogWindow(HWND window) {
    {
        std::lock_guard lock(dialogMutex);
        DialogRecord* d = FindDialog(window);
        if (!d) {
            if (FindControlByHandle(window, nullptr)) return 0;
            // Already on its way out (a procedure destroying itself from its WM_DESTROY).
            for (auto& each : dialogs)
                if (each->handle == window) return 1;
            return -1;
        }
        d->destroying = true;
        if (d->modal && !d->modal->ended) d->modal->ended = true;
    }
    // Owned dialogs first, as the system destroys owned windows before their owner.
    DestroyDialogsOwnedBy(window);
    SendMessageA(window, WM_DESTROY, 0, 0);
    RegisterWindowProc(window, nullptr);
    std::lock_guard lock(dialogMutex);
    auto it = std::find_if(dialogs.begin(), dialogs.end(), [&](auto& d) { return d->handle == window; });
    if (it != dialogs.end()) {
        for (auto& c : (*it)->controls)
            if (c.handle == focusWindow) focusWindow = nullptr;
        dialogs.erase(it);
    }
    if (focusWindow == window) focusWindow = nullptr;
    scrollBars.erase(window);
    return 1;
}

void DestroyDialogsOwnedBy(HWND owner) {
    std::vector<HWND> owned;
    {
        std::lock_guard lock(dialogMutex);
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
            if ((*it)->owner == owner && !(*it)->destroying) owned.push_back((*it)->handle);
    }
    for (HWND h : owned)
        DestroyDialogWindow(h);
    std::lock_guard lock(dialogMutex);
    scrollBars.erase(owner);
    if (focusWindow == owner) focusWindow = nullptr;
}

int SetDialogWindowText(HWND window, const char* text) {
    int id = 0;
    HWND dialog = nullptr;
    {
        std::lock_guard lock(dialogMutex);
        if (DialogRecord* d = FindDialog(window)) {
            d->caption = text ? text : "";
            return 1;
        }
        DialogRecord* d = nullptr;
        ControlRecord* c = FindControlByHandle(window, &d);
        if (!c) return -1;
        id = c->control.id;
        dialog = d->handle;
    }
    return SetDlgItemTextA(dialog, id, text);
}

int ShowDialogWindow(HWND window, int command) {
    std::lock_guard lock(dialogMutex);
    if (DialogRecord* d = FindDialog(window)) {
        d->visible = command != SW_HIDE;
        return 1;
    }
    return FindControlByHandle(window, nullptr) ? 1 : -1;
}

} // namespace platform
