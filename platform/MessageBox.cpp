/*
 * Shows a modal box and returns the id of the chosen button. Each call first records the box's raw
 * Big5 texts and type in the shared MessageBoxState. With a display it tries the ImGui box (only
 * on the start thread), then SDL's own box. When neither gives a positive answer, or when
 * headless, it prints to stderr, appends to "Error.lst", and answers with the next queued answer
 * or with the box's first button. SomeoneAnswersBoxes reads the same state to say whether an
 * answer would come from a person or from the queue.
 */
#include "platform/MessageBox.h"

#include "platform/Big5.h"
#include "platform/Files.h"
#include "platform/ImGuiMessageBox.h"
#include "platform/MessageBoxState.h"
#include "platform/Window.h"

#include <SDL.h>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace {

// The thread that started the program: the only one that may make and draw windows.
const std::thread::id kStartThread = std::this_thread::get_id();

// The low nibble of the type selects the button set: the Yes/No sets give IDYES and every other
// set gives IDOK. For example, MB_YESNOCANCEL|MB_ICONQUESTION is 0x23, its nibble is 0x3, and the
// result is IDYES.
int FirstButton(uint32_t type) {
    switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

// Enter picks the first button and Escape picks the last one. Returns the pressed button's id, or
// -1 when SDL cannot show the box.
int ShowSdlBox(SDL_Window* window, const std::string& text, const std::string& caption, uint32_t type) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
        break;
    case MB_YESNO:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                   {0, IDNO, "No"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
        break;
    default:
        buttons = {
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"}};
        break;
    }
    // Only the error and exclamation icons change the severity; a question icon, an information
    // icon or no icon all show as information.
    uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if ((type & 0xF0) == MB_ICONEXCLAMATION) flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData data{
        flags,          window, caption.c_str(), text.c_str(), static_cast<int>(buttons.size()),
        buttons.data(), nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
    return pressed;
}

} // namespace

MessageBoxState& MessageBoxes() {
    static MessageBoxState state;
    return state;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, uint32_t type) {
    const std::string utfText = Big5ToUtf8(text ? text : "");
    const std::string utfCaption = Big5ToUtf8(caption ? caption : "Error");
    MessageBoxState& state = MessageBoxes();
    {
        std::lock_guard lock(state.lock);
        // The raw bytes are recorded before anything is shown, so every box is listed even when a
        // person answers it; a null text or caption is stored as empty.
        state.shown.push_back(ShownMessageBox{text ? text : "", caption ? caption : "", type});
    }
    if (!IsHeadless()) {
        // Our own box first: SDL's finds no face for the Chinese texts on many desktops.
        int answer =
            std::this_thread::get_id() == kStartThread ? RunImGuiMessageBox(utfText, utfCaption, type) : 0;
        if (answer <= 0)
            answer = ShowSdlBox(static_cast<SDL_Window*>(SdlWindowOf(owner)), utfText, utfCaption, type);
        // If both boxes fail (0 or -1), control falls through to the headless path, which logs the
        // box and answers from the queue.
        if (answer > 0) return answer;
    }
    std::fprintf(stderr, "[%s] %s\n", utfCaption.c_str(), utfText.c_str());
    // The line goes in whole or not at all, after what the log already holds.
    const std::string line = std::string("\n") + (caption ? caption : "") + ": " + (text ? text : "");
    AppendFileWhole("Error.lst", line.data(), line.size());
    std::lock_guard lock(state.lock);
    // Queued answers are used up front first, one per box.
    if (!state.answers.empty()) {
        const int a = state.answers.front();
        state.answers.pop_front();
        return a;
    }
    return FirstButton(type);
}

bool SomeoneAnswersBoxes() {
    if (!IsHeadless()) return true;
    MessageBoxState& state = MessageBoxes();
    std::lock_guard lock(state.lock);
    return !state.answers.empty();
}

} // namespace platform
