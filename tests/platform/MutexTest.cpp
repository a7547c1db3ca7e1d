/*
 * Tests the mutex and event objects. A mutex from CreateMutexA can be taken again by its owner and
 * must be released as many times as it was taken. Mutexes created under the same name share one
 * object until the last CloseHandle. CreateEventA makes auto-reset or manual-reset events. While
 * an object is held, other threads' waits end in WAIT_TIMEOUT after their limit.
 */
#include "platform/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform;

TEST(Mutex, OwnerTakesItAgainAndOthersTimeOut) {
    HANDLE m = CreateMutexA(nullptr, 0, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    // Each wait by the owner adds one hold.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // the owner again
    uint32_t other = 0;
    auto start = std::chrono::steady_clock::now();
    std::thread([&] { other = WaitForSingleObject(m, 50); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    // 45 ms instead of 50 leaves room for clock slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(ReleaseMutex(m), 1);
    std::thread([&] { other = WaitForSingleObject(m, 0); }).join();
    // Two holds and one release leave it held, so another thread still cannot take it.
    EXPECT_EQ(other, WAIT_TIMEOUT); // still held once
    EXPECT_EQ(ReleaseMutex(m), 1);
    // Releasing a mutex that is no longer held returns 0.
    EXPECT_EQ(ReleaseMutex(m), 0); // not held any more
    std::thread([&] {
        other = WaitForSingleObject(m, 2000);
        ReleaseMutex(m);
    }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    CloseHandle(m);
}

TEST(Mutex, ALoopOf2000MsWaitsGetsTheMutexOnceReleased) {
    // Created already owned, so the thread's waits keep timing out until the release at about 70
    // ms.
    HANDLE m = CreateMutexA(nullptr, 1, "TestNetMutex");
    std::atomic<int> waits{0};
    std::thread t([&] {
        // Short waits retried in a loop; with the release at about 70 ms, at least one 20 ms wait
        // must time out first.
        while (WaitForSingleObject(m, 20) == WAIT_TIMEOUT)
            ++waits;
        ReleaseMutex(m);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    ReleaseMutex(m);
    t.join();
    EXPECT_GE(waits.load(), 1);
    CloseHandle(m);
}

TEST(Mutex, NamedObjectsAreSharedUntilTheLastClose) {
    HANDLE a = CreateMutexA(nullptr, 0, "LoadMutexTest");
    HANDLE b = CreateMutexA(nullptr, 0, "LoadMutexTest");
    // The same name gives back the same handle.
    EXPECT_EQ(a, b);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    uint32_t other = 0;
    std::thread([&] { other = WaitForSingleObject(b, 0); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    ReleaseMutex(a);
    CloseHandle(a);
    // Closing a leaves the object alive, because b still refers to it.
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0); // still alive for the second opener
    ReleaseMutex(b);
    CloseHandle(b);
    // After the last close the name makes a new object, which another thread can take at once.
    HANDLE c = CreateMutexA(nullptr, 0, "LoadMutexTest"); // a new object, free to take
    std::thread([&] { other = WaitForSingleObject(c, 0); }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    CloseHandle(c);
}

TEST(Mutex, AnAutomaticEventResetsItselfAndAManualOneStaysSet) {
    HANDLE autoEvent = CreateEventA(nullptr, 0, 0, nullptr);
    HANDLE manual = CreateEventA(nullptr, 1, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SetEvent(autoEvent);
    }).detach();
    // An automatic event wakes one wait and resets, so the next zero-time wait times out.
    EXPECT_EQ(WaitForSingleObject(autoEvent, 2000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    // A null handle fails instead of timing out.
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    CloseHandle(autoEvent);
    CloseHandle(manual);
}
