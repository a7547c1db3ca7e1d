/*
 * Tests the platform message queue. PostMessage and PostQuitMessage feed one queue, PeekMessage
 * and GetMessage take from it with window and message-range filters, and DispatchMessage calls the
 * procedure registered for the message's window handle. Each test resets the queue on setup and
 * teardown so posts never carry over. The queue is shared across threads: GetMessage blocks until
 * another thread posts, and each poster's messages keep their order. WM_QUIT waits until no other
 * message is queued and is taken only once.
 */
#include "platform/Messages.h"
#include "tests/support/seams/MessageQueueSeams.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class Messages : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageQueue(); }
    void TearDown() override { ResetMessageQueue(); }
};

// Global record filled by RecordingProc; the dispatch test clears it first because it outlives any
// one test.
std::vector<UINT> seen;

LRESULT RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    seen.push_back(message);
    // A procedure may post while it is being dispatched.
    if (message == WM_USER) PostMessage(nullptr, WM_USER + 1, wParam, 0);
    // Doubling wParam makes the procedure's result recognisable: a dispatch with wParam 21 must
    // return 42.
    return static_cast<LRESULT>(wParam) * 2;
}

TEST_F(Messages, PeekTakesInOrderWithFiltersAndLeavesWhatItOnlyLooksAt) {
    HWND a = AllocateWindowHandle();
    HWND b = AllocateWindowHandle();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a, b);
    MSG m{};
    // An empty queue gives 0, even with PM_REMOVE.
    EXPECT_EQ(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE), 0);

    PostMessage(a, WM_KEYDOWN, 0x41, 7);
    PostMessage(b, WM_USER, 1, 2);
    // lParam packs y = 20 into the high word and x = 10 into the low word, the way mouse messages
    // carry a point.
    PostMessage(a, WM_LBUTTONDOWN, 0, (20 << 16) | 10);

    EXPECT_EQ(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE), 1);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE), 1);
    EXPECT_EQ(m.message, WM_KEYDOWN); // still first

    // A window filter passes over earlier messages for other windows: b's WM_USER is taken while
    // a's WM_KEYDOWN stays at the front.
    EXPECT_EQ(PeekMessage(&m, b, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(m.hwnd, b);
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, 2);

    // The WM_MOUSEMOVE..WM_MBUTTONUP range skips WM_KEYDOWN and takes WM_LBUTTONDOWN, which lies
    // inside it.
    EXPECT_EQ(PeekMessage(&m, nullptr, WM_MOUSEMOVE, WM_MBUTTONUP, PM_REMOVE), 1);
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    EXPECT_EQ(m.lParam, (20 << 16) | 10);
    EXPECT_EQ(PeekMessage(&m, b, 0, 0, PM_REMOVE), 0);

    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, 0x41u);
    EXPECT_EQ(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE), 0);
    EXPECT_EQ(PeekMessage(nullptr, nullptr, 0, 0, PM_REMOVE), 0);
    // Given a null MSG, PeekMessage gives 0 and GetMessage gives -1 instead of blocking.
    EXPECT_EQ(GetMessage(nullptr, nullptr, 0, 0), -1);
}

TEST_F(Messages, QuitComesAfterWaitingMessagesWhateverTheFilter) {
    PostQuitMessage(3);
    PostMessage(nullptr, WM_USER, 0, 0);
    MSG m{};
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_USER);
    // Once nothing else waits, the quit is reported even through a keyboard filter it does not
    // match.
    EXPECT_EQ(PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE), 1);
    EXPECT_EQ(m.message, WM_QUIT);
    // GetMessage returns 0 for WM_QUIT, with the code passed to PostQuitMessage in wParam.
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE), 0); // taken once
}

TEST_F(Messages, GetMessageWaitsForAnotherThread) {
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        // The delay lets the main thread reach GetMessage first, so the blocking path is
        // exercised. posted is set before the post, so it must read true once GetMessage returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        posted = true;
        PostMessage(nullptr, WM_USER, 1024, 0);
        PostQuitMessage(0);
    });
    MSG m{};
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_TRUE(posted);
    EXPECT_EQ(m.wParam, 1024u);
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    poster.join();
}

TEST_F(Messages, PostsFromManyThreadsArriveWholeAndInOrderPerThread) {
    constexpr int Threads = 4;
    constexpr int PerThread = 2000;
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        posters.emplace_back([t] {
            for (int i = 0; i < PerThread; ++i)
                PostMessage(nullptr, WM_USER + t, static_cast<WPARAM>(i), 0);
        });
    }
    std::vector<int> next(Threads, 0);
    MSG m{};
    // Messages from different threads interleave freely, so each wParam is checked only against
    // its own thread's counter. The thread is found from the message's offset from WM_USER.
    for (int n = 0; n < Threads * PerThread; ++n) {
        ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
        const int t = static_cast<int>(m.message - WM_USER);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, Threads);
        ASSERT_EQ(m.wParam, static_cast<WPARAM>(next[t]++));
    }
    for (auto& poster : posters)
        poster.join();
    EXPECT_EQ(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE), 0);
}

TEST_F(Messages, DispatchCallsTheWindowProcedure) {
    seen.clear();
    HWND w = AllocateWindowHandle();
    RegisterWindowProc(w, RecordingProc);
    EXPECT_EQ(GetWindowProc(w), &RecordingProc);

    MSG m{w, WM_USER, 21, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessage(&m), 42);
    EXPECT_EQ(seen, std::vector<UINT>{WM_USER});
    MSG posted{};
    ASSERT_EQ(PeekMessage(&posted, nullptr, 0, 0, PM_REMOVE), 1);
    EXPECT_EQ(posted.message, WM_USER + 1u);
    // TranslateMessage gives 0 for this WM_USER message.
    EXPECT_EQ(TranslateMessage(&m), 0);

    MSG unknown{AllocateWindowHandle(), WM_USER, 1, 0, 0, {0, 0}};
    // A handle with no registered procedure, a thread message with no window, and a null MSG each
    // dispatch to nothing and give 0.
    EXPECT_EQ(DispatchMessage(&unknown), 0);
    MSG thread{nullptr, WM_USER, 1, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessage(&thread), 0);
    EXPECT_EQ(DispatchMessage(nullptr), 0);

    // Registering nullptr removes the procedure. The next dispatch gives 0 and adds nothing to
    // seen.
    RegisterWindowProc(w, nullptr);
    EXPECT_EQ(GetWindowProc(w), nullptr);
    EXPECT_EQ(DispatchMessage(&m), 0);
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
