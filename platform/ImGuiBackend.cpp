#include "platform/ImGuiBackend.h"

#include "platform/Dialog.h"
#include "platform/ImGuiFont.h"
#include "platform/ImGuiSdlRenderer.h"
#include "platform/ImGuiUi.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/ScriptMarks.h"
#include "platform/Window.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace platform {
namespace {

constexpr int kFramePadY = 2;

// One input event kept for the frame that takes it: ImGui reads button and key states once a
// frame, so a press and its release must reach it in different frames.
struct QueuedInput {
    enum Kind { Move, Button, Wheel, Text, Key } kind = Move;
    float x = 0, y = 0;
    int button = 0;
    bool down = false;
    int key = 0; // SDL scancode
    SDL_Keymod mods = KMOD_NONE;
    char text[SDL_TEXTINPUTEVENT_TEXT_SIZE] = {};
};

struct Rect {
    float x0, y0, x1, y1;
};

struct State {
    ImGuiContext* context = nullptr;
    int picturesShown = 0;
    HWND main = nullptr;
    SDL_Window* window = nullptr;
    ImGuiSdlRenderer renderer;
    std::vector<QueuedInput> input;
    std::vector<imgui_ui::Action> actions;
    std::vector<Rect> rects, drawingRects;
    bool shown = false;     // the last frame drew something
    bool drawnOnce = false; // a renderer has shown a picture with the overlay
    bool wantKeyboard = false;
    bool menuOpen = false; // a pop-up menu is down: Esc is its
    bool modal = false;
    // A field was given the keyboard: typed text waits up to this many frames until one holds it.
    int focusFrames = 0;
    bool fieldHeld = false, fieldHeldNow = false; // the last frame's, and this frame's so far
    bool buttonOwned[8] = {};
    float mouseX = -1, mouseY = -1;
    uint64_t lastFrameTicks = 0;
    void (*repaint)(void*) = nullptr;
    void* repaintContext = nullptr;
};

State& S() {
    static State s;
    return s;
}

void MapKeys(ImGuiIO& io) {
    const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB},
        {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
        {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
        {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
        {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN},
        {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END},
        {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
        {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Space, SDL_SCANCODE_SPACE},
        {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
        {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A},
        {ImGuiKey_C, SDL_SCANCODE_C},
        {ImGuiKey_V, SDL_SCANCODE_V},
        {ImGuiKey_X, SDL_SCANCODE_X},
        {ImGuiKey_Y, SDL_SCANCODE_Y},
        {ImGuiKey_Z, SDL_SCANCODE_Z},
    };
    for (const auto& [key, code] : keys)
        io.KeyMap[key] = code;
}

bool Inside(float x, float y) {
    for (const Rect& r : S().rects)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}

void Queue(const QueuedInput& e) {
    State& s = S();
    // A flood while nothing draws must not grow without end; the oldest moves go first.
    if (s.input.size() >= 512) s.input.erase(s.input.begin());
    s.input.push_back(e);
}

// Gives ImGui the queued events up to and including the first press or release.
void ApplyInput(ImGuiIO& io) {
    State& s = S();
    size_t used = 0;
    for (; used < s.input.size(); ++used) {
        const QueuedInput& e = s.input[used];
        // Text typed while a field is still being given the keyboard would be lost: it waits, and
        // what came after it with it.
        if (e.kind == QueuedInput::Text && s.focusFrames > 0 && !s.fieldHeld) break;
        const bool transition = e.kind == QueuedInput::Button || e.kind == QueuedInput::Key;
        switch (e.kind) {
        case QueuedInput::Move:
            io.MousePos = ImVec2(e.x, e.y);
            break;
        case QueuedInput::Button:
            io.MousePos = ImVec2(e.x, e.y);
            if (e.button >= 0 && e.button < 5) io.MouseDown[e.button] = e.down;
            break;
        case QueuedInput::Wheel:
            io.MouseWheel += e.y;
            io.MouseWheelH += e.x;
            break;
        case QueuedInput::Text:
            io.AddInputCharactersUTF8(e.text);
            break;
        case QueuedInput::Key:
            if (e.key >= 0 && e.key < int(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[e.key] = e.down;
            io.KeyCtrl = (e.mods & KMOD_CTRL) != 0;
            io.KeyShift = (e.mods & KMOD_SHIFT) != 0;
            io.KeyAlt = (e.mods & KMOD_ALT) != 0;
            break;
        }
        if (transition) {
            ++used;
            break;
        }
    }
    s.input.erase(s.input.begin(), s.input.begin() + long(used));
}

// What a scripted run can wait for: a file picker, a message box, how many dialogs show, a text
// field holding the keyboard (what is typed from then on reaches it).
void PostOverlayMarks(int dialogs, bool typing) {
    SetScriptMark("picker", imgui_ui::FilePickerOpen() ? 1 : 0);
    SetScriptMark("box", imgui_ui::MessageBoxOpen() ? 1 : 0);
    SetScriptMark("dialogs", dialogs);
    SetScriptMark("typing", typing ? 1 : 0);
}

void DialogModalStep(HWND dialog) {
    imgui_ui::ModalLoopStep();
    if (!imgui_ui::CloseWaiting()) return;
    // As its close box: the dialog hears IDCANCEL; one that keeps itself up is ended all the same.
    SendMessageA(dialog, WM_COMMAND, WPARAM(IDCANCEL), 0);
    if (ModalDialogUp(dialog)) EndDialog(dialog, IDCANCEL);
}
const DialogBackend kDialogBackend{DialogModalStep};

} // namespace

namespace imgui_ui {

void QueueAction(Action action) {
    S().actions.push_back(std::move(action));
}

void NoteWindowRect(float x0, float y0, float x1, float y1) {
    S().drawingRects.push_back(Rect{x0, y0, x1, y1});
}

void GiveNextFieldTheKeyboard() {
    ImGui::SetKeyboardFocusHere();
    S().focusFrames = 4;
}

void NoteFieldHeld(bool held) {
    if (held) S().fieldHeldNow = true;
}

bool OverlayAttached() {
    return S().context != nullptr;
}

HWND OverlayMainWindow() {
    return S().context ? S().main : nullptr;
}

bool OverlayCanDraw() {
    return S().context != nullptr && S().drawnOnce && S().repaint != nullptr;
}

void RepaintOverlay() {
    State& s = S();
    if (s.repaint) s.repaint(s.repaintContext);
}

} // namespace imgui_ui

void AttachImGui(HWND mainWindow, void* sdlWindow) {
    State& s = S();
    if (s.context || !sdlWindow) return;
    IMGUI_CHECKVERSION();
    s.context = ImGui::CreateContext(UnbuiltImGuiAtlas());
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "kardol_sdl2";
    io.BackendRendererName = "kardol_sdl_renderer";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    MapKeys(io);
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.FrameRounding = 0;
    style.ScrollbarRounding = 0;
    style.FrameBorderSize = 1;
    style.WindowPadding = ImVec2(6, 4);
    style.FramePadding = ImVec2(3, float(kFramePadY));
    // The menu bar exactly its frame's height, so that the picture can stand right under it.
    style.DisplaySafeAreaPadding = ImVec2(0, 0);
    s.main = mainWindow;
    s.window = static_cast<SDL_Window*>(sdlWindow);
    s.input.reserve(512);
    s.lastFrameTicks = SDL_GetTicks64();
    SetDialogBackend(&kDialogBackend);
    SetFileDialogBackend(imgui_ui::RunFilePicker);
}

void DetachImGui(void* sdlWindow) {
    State& s = S();
    if (!s.context || sdlWindow != s.window) return;
    SetDialogBackend(nullptr);
    SetFileDialogBackend(nullptr);
    ImGui::DestroyContext(s.context);
    s.context = nullptr;
    s.main = nullptr;
    s.window = nullptr;
    s.input.clear();
    s.actions.clear();
    s.rects.clear();
    s.shown = false;
    s.drawnOnce = false;
    s.modal = false;
    s.focusFrames = 0;
    s.fieldHeld = s.fieldHeldNow = false;
    s.wantKeyboard = false;
    s.menuOpen = false;
    for (bool& b : s.buttonOwned)
        b = false;
    imgui_ui::ForgetDialogState();
}

bool ImGuiTakesEvent(const void* sdlEvent) {
    State& s = S();
    const auto* ev = static_cast<const SDL_Event*>(sdlEvent);
    if (!s.context || !ev || !s.shown) return false;
    QueuedInput q;
    switch (ev->type) {
    case SDL_MOUSEMOTION:
        q.kind = QueuedInput::Move;
        q.x = s.mouseX = float(ev->motion.x);
        q.y = s.mouseY = float(ev->motion.y);
        Queue(q);
        return s.modal || Inside(q.x, q.y) || s.buttonOwned[1] || s.buttonOwned[2] || s.buttonOwned[3];
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int b = ev->button.button;
        if (b < 1 || b > 3) return s.modal;
        q.kind = QueuedInput::Button;
        q.x = s.mouseX = float(ev->button.x);
        q.y = s.mouseY = float(ev->button.y);
        // ImGui numbers left, right, middle.
        q.button = b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2;
        q.down = ev->type == SDL_MOUSEBUTTONDOWN;
        // A press outside still tells ImGui to let go of the focused field.
        Queue(q);
        if (q.down) {
            s.buttonOwned[b] = s.modal || Inside(q.x, q.y);
            return s.buttonOwned[b];
        }
        const bool owned = s.buttonOwned[b] || s.modal;
        s.buttonOwned[b] = false;
        return owned;
    }
    case SDL_MOUSEWHEEL:
        if (!s.modal && !Inside(s.mouseX, s.mouseY)) return false;
        q.kind = QueuedInput::Wheel;
        q.x = float(ev->wheel.x);
        q.y = float(ev->wheel.y);
        Queue(q);
        return true;
    case SDL_TEXTINPUT:
        if (!s.modal && !s.wantKeyboard) return false;
        q.kind = QueuedInput::Text;
        std::memcpy(q.text, ev->text.text, sizeof q.text);
        q.text[sizeof q.text - 1] = 0;
        Queue(q);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        q.kind = QueuedInput::Key;
        q.key = ev->key.keysym.scancode;
        q.down = ev->type == SDL_KEYDOWN;
        q.mods = SDL_Keymod(ev->key.keysym.mod);
        // Releases always reach ImGui, so that no key stays held there.
        const bool menuKey = s.menuOpen && q.key == SDL_SCANCODE_ESCAPE;
        if (!q.down || s.modal || s.wantKeyboard || menuKey) Queue(q);
        return s.modal || s.wantKeyboard || menuKey;
    }
    default:
        return false;
    }
}

namespace {

SDL_Scancode ScancodeOfVirtualKey(int vk) {
    if (vk >= 'A' && vk <= 'Z') return SDL_Scancode(SDL_SCANCODE_A + (vk - 'A'));
    if (vk >= '1' && vk <= '9') return SDL_Scancode(SDL_SCANCODE_1 + (vk - '1'));
    switch (vk) {
    case '0':
        return SDL_SCANCODE_0;
    case VK_RETURN:
        return SDL_SCANCODE_RETURN;
    case VK_ESCAPE:
        return SDL_SCANCODE_ESCAPE;
    case VK_TAB:
        return SDL_SCANCODE_TAB;
    case VK_BACK:
        return SDL_SCANCODE_BACKSPACE;
    case VK_DELETE:
        return SDL_SCANCODE_DELETE;
    case VK_SPACE:
        return SDL_SCANCODE_SPACE;
    case VK_LEFT:
        return SDL_SCANCODE_LEFT;
    case VK_RIGHT:
        return SDL_SCANCODE_RIGHT;
    case VK_UP:
        return SDL_SCANCODE_UP;
    case VK_DOWN:
        return SDL_SCANCODE_DOWN;
    case VK_HOME:
        return SDL_SCANCODE_HOME;
    case VK_END:
        return SDL_SCANCODE_END;
    default:
        return SDL_SCANCODE_UNKNOWN;
    }
}

} // namespace

bool ImGuiTakesScriptedStep(const InputStep& step) {
    if (!S().context || !S().shown) return false;
    SDL_Event e{};
    switch (step.kind) {
    case InputStep::Move:
    case InputStep::Click:
    case InputStep::RightClick: {
        e.type = SDL_MOUSEMOTION;
        e.motion.x = step.x;
        e.motion.y = step.y;
        const bool moveTaken = ImGuiTakesEvent(&e);
        if (step.kind == InputStep::Move) return moveTaken;
        e = SDL_Event{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = step.kind == InputStep::Click ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
        e.button.x = step.x;
        e.button.y = step.y;
        const bool taken = ImGuiTakesEvent(&e);
        // The release goes along either way, so that no button stays held in ImGui.
        e.type = SDL_MOUSEBUTTONUP;
        ImGuiTakesEvent(&e);
        return taken;
    }
    case InputStep::Key: {
        e.key.keysym.scancode = ScancodeOfVirtualKey(step.key);
        e.key.keysym.mod = Uint16((step.modifiers & InputStep::Ctrl ? KMOD_CTRL : 0) |
                                  (step.modifiers & InputStep::Shift ? KMOD_SHIFT : 0) |
                                  (step.modifiers & InputStep::Alt ? KMOD_ALT : 0));
        e.type = SDL_KEYDOWN;
        const bool taken = ImGuiTakesEvent(&e);
        e.type = SDL_KEYUP;
        ImGuiTakesEvent(&e);
        // The modifiers let go after the key, as a person's fingers do: a Ctrl left held would keep
        // every later typed character out of a field.
        if (step.modifiers) {
            e.key.keysym.scancode = step.modifiers & InputStep::Ctrl    ? SDL_SCANCODE_LCTRL
                                    : step.modifiers & InputStep::Shift ? SDL_SCANCODE_LSHIFT
                                                                        : SDL_SCANCODE_LALT;
            e.key.keysym.mod = KMOD_NONE;
            ImGuiTakesEvent(&e);
        }
        return taken;
    }
    case InputStep::Text: {
        // In pieces the size of an SDL text event, never splitting a character.
        e.type = SDL_TEXTINPUT;
        bool taken = false;
        size_t at = 0;
        while (at < step.text.size()) {
            size_t n = std::min(step.text.size() - at, sizeof e.text.text - 1);
            while (n > 1 && at + n < step.text.size() && (uint8_t(step.text[at + n]) & 0xC0) == 0x80)
                --n;
            std::memset(e.text.text, 0, sizeof e.text.text);
            std::memcpy(e.text.text, step.text.data() + at, n);
            taken = ImGuiTakesEvent(&e) || taken;
            at += n;
        }
        return taken;
    }
    default:
        return false;
    }
}

int MenuBarHeight() {
    State& s = S();
    if (!s.context || !s.main || !GetMenu(s.main)) return 0;
    return kImGuiFontPixels + 2 * kFramePadY;
}

void RunImGuiActions() {
    State& s = S();
    if (!s.context) return;
    // Input waits for a frame; when the game draws none for a while, one is drawn for it.
    if (s.shown && !s.input.empty() && SDL_GetTicks64() - s.lastFrameTicks > 50) imgui_ui::RepaintOverlay();
    if (s.actions.empty()) return;
    std::vector<imgui_ui::Action> now;
    now.swap(s.actions);
    for (const imgui_ui::Action& a : now) {
        switch (a.kind) {
        case imgui_ui::Action::ChooseMenu:
            ChooseMenuItem(a.window, uint32_t(a.id));
            break;
        case imgui_ui::Action::Click:
            ClickDlgItem(a.window, a.id);
            break;
        case imgui_ui::Action::Cancel:
            // As the desktop's close box on a dialog: IDCANCEL, with or without such a button.
            SendMessageA(a.window, WM_COMMAND, WPARAM(a.id), 0);
            break;
        case imgui_ui::Action::Type:
            TypeDlgItemText(a.window, a.id, a.text);
            break;
        case imgui_ui::Action::Scroll:
            ScrollDialog(a.window, a.bar, a.code, a.position);
            break;
        }
    }
}

void DrawImGuiOverlay(void* sdlRenderer) {
    State& s = S();
    auto* renderer = static_cast<SDL_Renderer*>(sdlRenderer);
    if (!s.context || !renderer) return;
    ImGui::SetCurrentContext(s.context);
    s.drawnOnce = true;
    if (!imgui_ui::AnythingToDraw(s.main)) {
        // The game's own screens: untouched, and every event is theirs. ImGui sees one empty
        // frame, so that a window shown again appears anew (and takes the keyboard again).
        if (s.shown) {
            ImGui::NewFrame();
            ImGui::Render();
        }
        s.shown = false;
        s.modal = false;
        s.focusFrames = 0;
        s.fieldHeld = s.fieldHeldNow = false;
        s.wantKeyboard = false;
        s.menuOpen = false;
        PostOverlayMarks(0, false);
        s.rects.clear();
        s.input.clear();
        // Keys and buttons let go while nothing was drawn would stay held in ImGui.
        ImGuiIO& io = ImGui::GetIO();
        std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
        std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
        io.KeyCtrl = io.KeyShift = io.KeyAlt = false;
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer, &w, &h);
    if (w <= 0 || h <= 0) SDL_GetRendererOutputSize(renderer, &w, &h);
    io.DisplaySize = ImVec2(float(w > 0 ? w : 1), float(h > 0 ? h : 1));
    const uint64_t now = SDL_GetTicks64();
    io.DeltaTime = now > s.lastFrameTicks ? float(now - s.lastFrameTicks) / 1000.0f : 0.001f;
    s.lastFrameTicks = now;
    ApplyInput(io);
    // The first frame that draws waits for the glyphs being built beside the start-up.
    SharedImGuiAtlas();
    ImGui::NewFrame();
    s.drawingRects.clear();
    imgui_ui::DrawMenuAndDialogs(s.main);
    ImGui::Render();
    s.fieldHeld = s.fieldHeldNow;
    s.fieldHeldNow = false;
    if (s.fieldHeld)
        s.focusFrames = 0;
    else if (s.focusFrames > 0)
        --s.focusFrames;
    PostOverlayMarks(imgui_ui::VisibleDialogCount(), io.WantTextInput);
    s.rects.swap(s.drawingRects);
    s.shown = true;
    s.modal = imgui_ui::ModalShowing();
    s.wantKeyboard = io.WantCaptureKeyboard || io.WantTextInput;
    s.menuOpen = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    s.renderer.Draw(renderer, SharedImGuiAtlas(), ImGui::GetDrawData());
}

void NotePictureShown() {
    State& s = S();
    // The glyphs are built once the game's first pictures are up (the start-up's empty one, then
    // the movie's or the menu's): built earlier, they would take the processor from them.
    if (s.context && s.picturesShown < 2 && ++s.picturesShown == 2) StartBuildingImGuiAtlas();
}

void NoteMenuSet(HWND window) {
    // A menu bar is drawn from the window's first frame on, and that frame waits for the glyphs.
    if (S().context && window == S().main) StartBuildingImGuiAtlas();
}

void ForgetImGuiRenderer() {
    S().renderer.Drop();
}

void SetOverlayRepaint(void (*repaint)(void* context), void* context) {
    S().repaint = repaint;
    S().repaintContext = context;
}

} // namespace platform
