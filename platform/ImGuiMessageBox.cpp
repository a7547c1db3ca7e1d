/*
 * Shows a message box with a caption, text and the buttons its type asks for, and returns the
 * chosen answer, or 0 when there is none. `RunImGuiMessageBox` puts the box in `overlayBox`, drawn
 * over the picture by `DrawMessageBox` while the modal loop steps until an answer is set. When the
 * overlay cannot draw, or a box already shows there, it opens an SDL window of its own with a
 * separate ImGui context on the shared atlas. Both paths size the box with `ContentSize` and draw
 * it with `DrawContents`. Escape and the close box give `LeaveAnswer`.
 */
#include "platform/ImGuiMessageBox.h"

#include "platform/ImGuiFont.h"
#include "platform/ImGuiSdlRenderer.h"
#include "platform/ImGuiUi.h"
#include "platform/MessageBox.h"
#include "platform/SdlMemory.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr float kWrap = 420; // the text's widest line, in pixels
// Space around the text and between the text and the buttons: three margins in height, two in
// width.
constexpr float kMargin = 14;
constexpr float kButtonW = 80, kButtonH = 24, kButtonGap = 10;

struct Button {
    const char* text;
    int answer;
};

// `type` holds the request's flags; only its low four bits pick the buttons here.
struct Box {
    bool open = false;
    std::string text, caption; // UTF-8
    uint32_t type = 0;
    int answer = 0; // 0 while unanswered
};

// The box shown over the picture; `open` is set only while `RunImGuiMessageBox` waits on it.
Box overlayBox;

// Fills `out` from index 0 and returns the count. Any other button value in the low four bits
// gives OK alone.
int ButtonsOf(uint32_t type, Button (&out)[3]) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        out[0] = {"OK", IDOK};
        out[1] = {"Cancel", IDCANCEL};
        return 2;
    case MB_YESNO:
        out[0] = {"Yes", IDYES};
        out[1] = {"No", IDNO};
        return 2;
    case MB_YESNOCANCEL:
        out[0] = {"Yes", IDYES};
        out[1] = {"No", IDNO};
        out[2] = {"Cancel", IDCANCEL};
        return 3;
    default:
        out[0] = {"OK", IDOK};
        return 1;
    }
}

// Esc and the close box: Cancel where the box has one, else its last button (OK, or No).
int LeaveAnswer(uint32_t type) {
    Button b[3];
    const int n = ButtonsOf(type, b);
    // The last button: Cancel for `MB_OKCANCEL` and `MB_YESNOCANCEL`, No for `MB_YESNO`, OK
    // otherwise.
    return b[n - 1].answer;
}

// Waits for the shared atlas, since it measures with its first font. For `MB_YESNOCANCEL` the
// buttons take 3*80 + 2*10 = 260 pixels, so the box is max(text width, 260) + 28 wide and text
// height + 24 + 42 high.
ImVec2 ContentSize(const Box& box) {
    ImFont* font = SharedImGuiAtlas()->Fonts[0];
    const ImVec2 text = font->CalcTextSizeA(float(kImGuiFontPixels), kWrap, kWrap, box.text.c_str());
    Button b[3];
    const int n = ButtonsOf(box.type, b);
    const float buttons = float(n) * kButtonW + float(n - 1) * kButtonGap;
    return ImVec2(std::max(text.x, buttons) + 2 * kMargin, text.y + kButtonH + 3 * kMargin);
}

// The text and the buttons in the current window; the answer once one was chosen, else 0.
int DrawContents(const Box& box, ImVec2 origin, float width) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x + kMargin, origin.y + kMargin));
    // Wraps at `kWrap`, as `ContentSize` measured, so the drawn text fits the computed size.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kWrap);
    ImGui::TextUnformatted(box.text.c_str());
    ImGui::PopTextWrapPos();
    Button b[3];
    const int n = ButtonsOf(box.type, b);
    const float buttons = float(n) * kButtonW + float(n - 1) * kButtonGap;
    // The button row is centred in `width`, one margin below the text.
    ImGui::SetCursorScreenPos(
        ImVec2(origin.x + (width - buttons) / 2, ImGui::GetCursorScreenPos().y + kMargin));
    int answer = 0;
    for (int i = 0; i < n; ++i) {
        if (i) ImGui::SameLine(0, kButtonGap);
        // The first button is the default one, as on the desktop: it wears the heavier frame.
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, i == 0 ? 2.0f : 1.0f);
        if (ImGui::Button(b[i].text, ImVec2(kButtonW, kButtonH))) answer = b[i].answer;
        ImGui::PopStyleVar();
    }
    // Enter takes the first button and Escape the leaving answer, without key repeat; Escape is
    // tested last, so it wins when both come in one frame.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false))
        answer = b[0].answer;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) answer = LeaveAnswer(box.type);
    return answer;
}

// A box nobody can see waits for ever: on SDL's window-less drivers only a scripted run
// (KARDOL_INPUT) answers it.
bool SomeoneCanAnswer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // No current driver means video is not up and nobody sees the box.
    if (!driver) return false;
    const bool unseen = std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
    const char* script = std::getenv("KARDOL_INPUT");
    // A window-less driver still counts as answerable when `KARDOL_INPUT` is set and not empty.
    return !unseen || (script && *script);
}

// The box in a window of its own, for a program that has no picture to draw it over: an SDL
// window the box's size, with its own ImGui context on the shared atlas.
int RunOwnWindow(const Box& box) {
    // Only on a desktop someone sees: no window-less driver, a display to show it on. A script
    // never reaches this window's own loop.
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Returns 0 when the driver is forced to dummy or offscreen, or when neither `DISPLAY` nor
    // `WAYLAND_DISPLAY` is set and not empty.
    if ((forced && (std::strcmp(forced, "dummy") == 0 || std::strcmp(forced, "offscreen") == 0)) ||
        !((x11 && *x11) || (wayland && *wayland)))
        return 0;
    UseSdlMemoryWithPagesPresent();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    // Tested after initialisation, since the driver is only known then.
    if (!SomeoneCanAnswer()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
    // The window is exactly the box's content size, as this path has no title bar drawn by ImGui.
    const ImVec2 size = ContentSize(box);
    SDL_Window* window = SDL_CreateWindow(box.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          int(size.x), int(size.y), SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return 0;
    }
    // The caller's context is put back at the end, so an overlay context it holds is left as it
    // was.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext(SharedImGuiAtlas());
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // No ini or log file is written for this short-lived context.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Keys are indexed by SDL scancode, the same index the key events below write into `KeysDown`.
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    ImGui::StyleColorsLight();
    ImGui::GetStyle().WindowRounding = 0;
    ImGui::GetStyle().FrameRounding = 0;
    ImGui::GetStyle().FrameBorderSize = 1;
    ImGuiSdlRenderer draw;
    int answer = 0;
    uint64_t last = SDL_GetTicks64();
    while (!answer) {
        // One press or release a frame, so that ImGui sees each of them.
        SDL_Event e;
        bool transition = false;
        // Draining stops after the first press or release, so that a press and its release are not
        // seen by ImGui in the same frame.
        while (!transition && SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                answer = LeaveAnswer(box.type);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) answer = LeaveAnswer(box.type);
                break;
            case SDL_MOUSEMOTION:
                io.MousePos = ImVec2(float(e.motion.x), float(e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                io.MousePos = ImVec2(float(e.button.x), float(e.button.y));
                if (e.button.button == SDL_BUTTON_LEFT) io.MouseDown[0] = e.type == SDL_MOUSEBUTTONDOWN;
                transition = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Scancodes beyond the `KeysDown` array are ignored.
                if (e.key.keysym.scancode < int(IM_ARRAYSIZE(io.KeysDown)))
                    io.KeysDown[e.key.keysym.scancode] = e.type == SDL_KEYDOWN;
                transition = true;
                break;
            default:
                break;
            }
        }
        if (answer) break;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        // The size is kept at one pixel or more.
        io.DisplaySize = ImVec2(float(std::max(w, 1)), float(std::max(h, 1)));
        const uint64_t now = SDL_GetTicks64();
        // ImGui needs a positive `DeltaTime`, so frames in the same millisecond count as 1 ms.
        io.DeltaTime = now > last ? float(now - last) / 1000.0f : 0.001f;
        last = now;
        ImGui::NewFrame();
        // A single undecorated window fills the SDL window with no padding, so `DrawContents` lays
        // out from its corner.
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("##box", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        answer = DrawContents(box, ImGui::GetWindowPos(), io.DisplaySize.x);
        ImGui::End();
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, 240, 240, 240, 255);
        SDL_RenderClear(renderer);
        draw.Draw(renderer, SharedImGuiAtlas(), ImGui::GetDrawData());
        SDL_RenderPresent(renderer);
        // Idle frames sleep 16 ms; a frame that took a press or release skips the sleep to reach
        // the next queued event soon.
        if (!transition) SDL_Delay(16);
    }
    // Teardown runs in the reverse order of setup, and the video subsystem is released as it was
    // taken.
    draw.Drop();
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return answer;
}

} // namespace

namespace imgui_ui {

bool MessageBoxOpen() {
    return overlayBox.open;
}

// The window's height adds a title bar of font height plus two frame paddings to the content. It
// is centred when it appears, with its corner kept on screen.
void DrawMessageBox() {
    if (!overlayBox.open) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 content = ContentSize(overlayBox);
    const float titleH = ImGui::GetFontSize() + ImGui::GetStyle().FramePadding.y * 2;
    const ImVec2 outer(content.x, content.y + titleH);
    ImGui::SetNextWindowPos(
        ImVec2(std::max(0.0f, (display.x - outer.x) / 2), std::max(0.0f, (display.y - outer.y) / 2)),
        ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(outer, ImGuiCond_Always);
    ImGui::SetNextWindowFocus();
    char title[600];
    std::snprintf(title, sizeof title, "%s###messagebox", overlayBox.caption.c_str());
    // Cleared by ImGui when the close box is pressed.
    bool stay = true;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    if (ImGui::Begin(title, &stay,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar)) {
        const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        NoteWindowRect(p.x, p.y, p.x + s.x, p.y + s.y);
        const int answer = DrawContents(overlayBox, ImGui::GetCursorScreenPos(), s.x);
        // Only the first answer is kept, so later frames cannot change it before
        // `RunImGuiMessageBox` reads it.
        if (answer && !overlayBox.answer) overlayBox.answer = answer;
    }
    ImGui::End();
    ImGui::PopStyleVar();
    // The close box gives the same answer as Escape.
    if (!stay && !overlayBox.answer) overlayBox.answer = LeaveAnswer(overlayBox.type);
}

} // namespace imgui_ui

int RunImGuiMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    Box box{true, text, caption, type, 0};
    // One box at a time over the picture; a box asked for while one shows comes in its own window.
    if (overlayBox.open || !imgui_ui::OverlayCanDraw()) return RunOwnWindow(box);
    // Returns 0 at once when nobody could answer, instead of waiting for ever.
    if (!SomeoneCanAnswer()) return 0;
    overlayBox = box;
    // If the overlay goes away before an answer, the box ends with 0.
    while (!overlayBox.answer && imgui_ui::OverlayAttached()) {
        imgui_ui::ModalLoopStep();
        if (!overlayBox.answer && imgui_ui::CloseWaiting()) overlayBox.answer = LeaveAnswer(overlayBox.type);
    }
    const int answer = overlayBox.answer;
    // Resetting clears `open`, so the next box can use the overlay again.
    overlayBox = Box{};
    return answer;
}

} // namespace platform
