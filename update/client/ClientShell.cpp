/*
 * Runs the update client: it refuses to start a second copy, takes the server address from
 * "UpDate.Ini" or from the command words, opens a small window, pumps messages until the app is
 * activated, and then runs the update session. The window procedure reaches the shell through the
 * file's current pointer, which is set when the window is made, so one shell at a time gets the
 * window's messages. Closing the window, or pressing a key while a failure is shown, moves the
 * session to Closing.
 */
#include "update/client/ClientShell.h"

#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "update/client/ProfileString.h"

#include <filesystem>

using namespace platform;

namespace {

// Set by ClientCreateWindow, and cleared by the destructor only if it still names that shell.
ClientShell* current = nullptr;

constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
// The server asked when "UpDate.Ini" names none.
constexpr const char* kDefaultServer = "127.0.0.1";

} // namespace

ClientShell::ClientShell() : session(*this) {}

ClientShell::~ClientShell() {
    if (window) DestroyWindow(window);
    if (current == this) current = nullptr;
}

ClientShell* ClientShell::Current() {
    return current;
}

int ClientShell::ClientMain(const std::vector<std::string>& commandWords, int show) {
    // Another copy's window is found because its class name and title are both kTitle. It is
    // restored and brought forward instead of starting again.
    if (HWND running = FindWindowA(kTitle, kTitle)) {
        if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
        SetForegroundWindow(running);
        return 0;
    }
    const std::string iniFile = std::filesystem::current_path().string() + "/UpDate.Ini";
    serverAddress = GetPrivateProfileString("Update", "IPAddress", kDefaultServer,
                                            std::filesystem::path(iniFile).filename().c_str(), 260);
    restart = 0;
    // Three or more words override the file: the first becomes the server address, and restart
    // makes Restart start the game again with the same three words, each cut to 259 characters.
    if (commandWords.size() >= 3) {
        for (int i = 0; i < 3; ++i)
            words[i] = commandWords[i].substr(0, kWordSize - 1);
        serverAddress = words[0];
        restart = 1;
    }
    if (!ClientCreateWindow(show)) return 0;

    // PM_NOREMOVE peeks without blocking. WM_QUIT ends the program with its code, activation
    // breaks out to the session, and otherwise the loop sleeps 10 ms.
    for (;;) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!GetMessage(&msg, nullptr, 0, 0)) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        } else if (active) {
            break;
        } else {
            Sleep(10);
        }
    }
    session.RunUpdateSession();
    return 1;
}

bool ClientShell::ClientCreateWindow(int show) {
    current = this;
    WNDCLASSA wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.lpszMenuName = kTitle;
    wc.lpszClassName = kTitle;
    if (!RegisterClassA(&wc)) {
        MessageBoxA(nullptr, "RegisterClass Error", kTitle, MB_OK);
        return false;
    }
    const Place place = PlaceWindow(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                    GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME),
                                    GetSystemMetrics(SM_CYCAPTION));
    // The window layer adds its own frame and caption: it is given the client area.
    window = CreateWindowExA(
        0, kTitle, kTitle, place.popup ? WS_POPUP | WS_VISIBLE : WS_VISIBLE | WS_CAPTION | WS_MINIMIZEBOX,
        place.x, place.y, ClientLog::kWidth, ClientLog::kHeight, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        MessageBoxA(nullptr, "Create Window Error", kTitle, MB_OK);
        return false;
    }
    ShowWindow(window, show);
    return true;
}

// Example: a 1024 by 768 screen with 3-pixel frames and a 19-pixel caption needs 326 by 265 and
// gets (349, 251). A 320 by 240 screen is too small for that but holds the client area, so it gets
// a pop-up.
ClientShell::Place ClientShell::PlaceWindow(int screenWidth, int screenHeight, int frameWidth,
                                            int frameHeight, int caption) {
    const int width = ClientLog::kWidth + 2 * frameWidth;
    const int height = ClientLog::kHeight + 2 * frameHeight + caption;
    Place place;
    if ((screenWidth < width || screenHeight < height) && screenWidth >= ClientLog::kWidth &&
        screenHeight >= ClientLog::kHeight) {
        place.popup = true;
        return place;
    }
    place.x = (screenWidth - width) / 2;
    place.y = (screenHeight - height) / 2;
    return place;
}

void ClientShell::PumpOneMessage() {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
    // A quit or an error from GetMessage is dropped here, unlike in ClientMain.
    if (GetMessage(&msg, nullptr, 0, 0) <= 0) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

LRESULT ClientShell::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ClientShell* shell = current;
    switch (message) {
    case WM_DESTROY:
        // Its window closed (by the player, or by a termination request): the session ends,
        // whatever it was waiting for.
        if (shell && shell->session.state != UpdateSession::Finished)
            shell->session.state = UpdateSession::Closing;
        return 1;
    case WM_ACTIVATEAPP:
        if (shell) {
            // Only the window in front starts the session.
            shell->active = wParam == 1 && GetForegroundWindow() == window;
            // An activation change marks the log dirty, so its next DrawLog paints it again.
            shell->log.MarkDirty();
        }
        break;
    case WM_CHAR:
        if (shell && shell->session.state == UpdateSession::ShowingFailure)
            shell->session.state = UpdateSession::Closing;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
