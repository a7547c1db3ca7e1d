/*
 * Tests the update client's shell, each test working in its own TempFolder. The log keeps nine
 * lines for the screen and writes every line of the run to Error.lst, and a line the disk cuts
 * short leaves that file as it was. Drawing presents a 320x240 frame only after a change. Other
 * tests cover the settings lookup in UpDate.Ini, the single-instance start, the window's
 * placement, and an activation that counts only when the client's window is in front; tests that
 * make windows set the headless flag and a runtime folder, reset the windows first and release the
 * instances last.
 */
#include "update/client/ClientShell.h"
#include "platform/Present.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "tests/support/seams/WindowSeams.h"
#include "update/client/ProfileString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace platform;
using testsupport::TempFolder;

namespace {

// The run's first line empties the log left from before; the later ones follow it.
TEST(ClientLogTest, NineLinesOnScreenAndTheRunsLinesInTheErrorList) {
    TempFolder folder;
    TempFolder::Write(folder.path() / "Error.lst", "an earlier run's lines");
    ClientLog log;
    for (int i = 1; i <= 10; ++i)
        log.PushLog(("line " + std::to_string(i)).c_str(), i == 10 ? "detail" : nullptr);
    ASSERT_EQ(log.lines.size(), 9u);
    EXPECT_EQ(log.lines.front(), "line 2");
    EXPECT_EQ(log.lines.back(), "line 10");
    log.PopLog(1);
    log.PopLog(0);
    EXPECT_EQ(log.lines.front(), "line 3");
    EXPECT_EQ(log.lines.back(), "line 9");

    // The first line replaced the earlier run's text, and every line is written as a newline, its
    // text, a comma and its detail.
    std::string expected;
    for (int i = 1; i <= 9; ++i)
        expected += "\nline " + std::to_string(i) + ",(null)";
    expected += "\nline 10,detail";
    EXPECT_EQ(TempFolder::Read(folder.path() / "Error.lst"), expected);
}

// A disk that fills part-way through a line: the log holds what it held before, whole, never part of
// a line, whether the line was to start the run's log afresh or follow its earlier lines.
TEST(ClientLogTest, ALineTheDiskCutsShortLeavesTheLogAsItWas) {
    TempFolder folder;
    const std::string earlier = "\nan earlier run,(null)";
    TempFolder::Write(folder.path() / "Error.lst", earlier);
    ClientLog log;
    {
        // Eight bytes cannot hold "\nClient Update Start,(null)", so the start-afresh write fails
        // and the earlier run's text must survive whole.
        testsupport::FileSizeLimit full(8);
        log.PushLog("Client Update Start", nullptr);
    }
    EXPECT_EQ(TempFolder::Read(folder.path() / "Error.lst"), earlier);
    // The failed line did not count as the run's start: this line still empties the file.
    log.PushLog("Waiting Server", nullptr);
    const std::string first = "\nWaiting Server,(null)";
    ASSERT_EQ(TempFolder::Read(folder.path() / "Error.lst"), first);
    {
        // Six bytes of room past the first line: an append that would be cut after six bytes must
        // leave the file unchanged.
        testsupport::FileSizeLimit full(first.size() + 6);
        log.PushLog("Start Receive stage30.spr", nullptr);
    }
    log.PushLog("Data Update Finish", nullptr);
    EXPECT_EQ(TempFolder::Read(folder.path() / "Error.lst"), first + "\nData Update Finish,(null)");
    // Only Error.lst stays in the folder, with no other file left beside it by the failed writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ClientLogTest, LinesAreDrawnWhiteOnBlackInTheirRows) {
    setenv("KARDOL_HEADLESS", "1", 1);
    ClientLog log;
    log.CreateFont();
    log.lines = {"Client Update Start", "Waiting Server"};
    log.MarkDirty();
    const uint64_t before = PresentCount();
    // A marked change gives exactly one presented frame.
    log.DrawLog();
    ASSERT_EQ(PresentCount(), before + 1);
    const PresentedFrame frame = LastPresentedFrame();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 240);
    // Counts pixels equal to 0xFFFF, white in the frame's 16-bit pixels, over rows top to
    // bottom-1.
    auto whiteIn = [&](int top, int bottom) {
        int white = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 320; ++x)
                white += frame.pixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] == 0xFFFF;
        return white;
    };
    // Each of the two lines fills its own 20-pixel row, and everything below stays black.
    EXPECT_GT(whiteIn(0, 20), 50);
    EXPECT_GT(whiteIn(20, 40), 50);
    EXPECT_EQ(whiteIn(40, 240), 0);
    // Nothing changed: nothing drawn.
    log.DrawLog();
    EXPECT_EQ(PresentCount(), before + 1);
}

TEST(ProfileStringTest, TheServerAddressComesFromTheSettingsFile) {
    struct Case {
        const char* label;
        const char* file; // null: no file
        const char* text;
        size_t capacity;
        const char* expected;
    };
    // The file is found under any case of its name; section and key match in any case with spaces
    // trimmed; a capacity of 5 keeps four characters.
    const Case cases[] = {
        {"no file", nullptr, "", 260, "default"},
        {"other spelling", "update.ini", "[Update]\r\nIPAddress=10.1.2.3\r\n", 260, "10.1.2.3"},
        {"key in another section", "UpDate.Ini", "[Other]\nIPAddress=1.1.1.1\n[Update]\nx=1\n", 260,
         "default"},
        {"keys in any case", "UpDate.Ini", "[update]\n ipaddress = host.example \n", 260, "host.example"},
        {"cut to the buffer", "UpDate.Ini", "[Update]\nIPAddress=123456789\n", 5, "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        if (c.file) TempFolder::Write(folder.path() / c.file, c.text);
        EXPECT_EQ(GetPrivateProfileString("Update", "IPAddress", "default", "UpDate.Ini", c.capacity),
                  c.expected);
    }
}

TEST(ClientShellTest, ASecondStartOnlyBringsTheFirstWindowForward) {
    TempFolder folder;
    setenv("XDG_RUNTIME_DIR", folder.str().c_str(), 1);
    setenv("KARDOL_HEADLESS", "1", 1);
    ResetWindowsForTest();
    ClientShell first;
    ASSERT_TRUE(first.ClientCreateWindow(SW_SHOW));
    EXPECT_TRUE(first.active);
    // Minimized, so the second start has something visible to undo.
    ShowWindow(first.window, SW_MINIMIZE);
    ClientShell second;
    // The second start finds the first instance, makes no window of its own and returns 0.
    EXPECT_EQ(second.ClientMain({"127.0.0.1", "a", "b"}, SW_SHOW), 0);
    EXPECT_EQ(second.window, nullptr);
    EXPECT_FALSE(IsIconic(first.window));
    ReleaseInstances();
}

// The window stands centred with its frame and caption; a screen too small for that, but not for
// the log, gets a pop-up of the log's size at the top left.
TEST(ClientShellTest, TheWindowIsCentredOrAPopUpOnASmallScreen) {
    // With a 3-pixel frame and a 19-pixel caption the window is 326x265. At 1024x768 it stands at
    // (349, 251). At 325x300 the frame no longer fits but the 320x240 log does, so a pop-up opens
    // at the top left. At 319x240 even the log does not fit, and the centring goes negative: (-3,
    // -12).
    const struct {
        int w, h;
        ClientShell::Place place;
    } cases[] = {
        {1024, 768, {(1024 - 326) / 2, (768 - 265) / 2, false}},
        {326, 265, {0, 0, false}},
        {325, 300, {0, 0, true}},
        {320, 240, {0, 0, true}},
        {319, 240, {(319 - 326) / 2, (240 - 265) / 2, false}},
    };
    for (const auto& c : cases) {
        const ClientShell::Place p = ClientShell::PlaceWindow(c.w, c.h, 3, 3, 19);
        EXPECT_EQ(p.x, c.place.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.place.y) << c.w << "x" << c.h;
        EXPECT_EQ(p.popup, c.place.popup) << c.w << "x" << c.h;
    }
}

// The session starts only once the client's window is the one in front.
TEST(ClientShellTest, AnActivationCountsOnlyForTheWindowInFront) {
    TempFolder folder;
    setenv("XDG_RUNTIME_DIR", folder.str().c_str(), 1);
    setenv("KARDOL_HEADLESS", "1", 1);
    ResetWindowsForTest();
    ClientShell shell;
    ASSERT_TRUE(shell.ClientCreateWindow(SW_SHOW));
    EXPECT_TRUE(shell.active);
    EXPECT_EQ(GetForegroundWindow(), shell.window);
    // Another window comes to the front: an activation of the client's own is not enough.
    WNDCLASSA other;
    other.lpfnWndProc = DefWindowProcA;
    other.lpszClassName = "OtherWindow";
    ASSERT_TRUE(RegisterClassA(&other));
    HWND front = CreateWindowExA(0, "OtherWindow", "other", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(front, nullptr);
    ShowWindow(front, SW_SHOW);
    EXPECT_EQ(GetForegroundWindow(), front);
    // While another window is in front, an activation message leaves the shell inactive.
    SendMessageA(shell.window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_FALSE(shell.active);
    SetForegroundWindow(shell.window);
    SendMessageA(shell.window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(shell.active);
    // A deactivation message clears the flag again.
    SendMessageA(shell.window, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(shell.active);
    DestroyWindow(front);
    ReleaseInstances();
}

} // namespace
