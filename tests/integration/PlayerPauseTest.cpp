// A person pauses the battle with P: the map darkens under a banner that says the game is paused
// and how to go on, the clock stands; P again takes both away and the battle goes on.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace player;

// The banner in the middle of the map view, and the view above the panels.
constexpr int kBannerLeft = 220, kBannerTop = 230, kBannerRight = 580, kBannerBottom = 330;
constexpr int kViewRight = 800, kViewBottom = 330;

TEST(PlayerPause, PShowsThePausedBannerOverADarkenedMapAndPAgainTakesItAway) {
    const player::Run run = Play("pause", 2000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame running = run.Dump("running"), paused = run.Dump("paused"), resumed = run.Dump("resumed");
    ASSERT_TRUE(running.Valid());
    ASSERT_TRUE(paused.Valid());
    ASSERT_TRUE(resumed.Valid());

    EXPECT_EQ(run.State("running").running, 1);
    EXPECT_EQ(run.State("paused").running, 0);
    EXPECT_EQ(run.State("resumed").running, 1);

    // The banner's letters, and nearly all of the map view under the veil.
    const auto letters = [](const Frame& f) {
        return f.Count(kBannerLeft, kBannerTop, kBannerRight, kBannerBottom, kCaption);
    };
    EXPECT_GT(letters(paused), 400) << "PAUSED, PRESS P TO GO ON";
    EXPECT_LT(letters(running), 50);
    EXPECT_LT(letters(resumed), 50) << "the banner stays after P";
    EXPECT_GT(Changed(running, paused, 0, 30, kViewRight, kBannerTop),
              kViewRight * (kBannerTop - 30) * 9 / 10)
        << "the map is not darkened";
    EXPECT_LT(Changed(running, resumed, 0, 30, kViewRight, kViewBottom), kViewRight * (kViewBottom - 30) / 2);
}

// The demo's pause picture with its first frame's own header claiming 4096 x 4096 pixels, the file's
// size kept: the frame is refused, and P pauses the battle without it. The file is opened once a
// pause, not again on each of its frames (the test counts the game's opens of it from outside).
TEST(PlayerPause, ADamagedPausePictureIsReadOnceAPause) {
    int watch = -1;
    const auto damage = [&](const std::filesystem::path& game) {
        const std::filesystem::path picture = game / "Pause.ani";
        std::fstream file(picture, std::ios::in | std::ios::out | std::ios::binary);
        // The frame's width and height follow the file header and the frame's offsets.
        const uint8_t claimed[8] = {0x00, 0x10, 0, 0, 0x00, 0x10, 0, 0};
        file.seekp(12 + 8);
        file.write(reinterpret_cast<const char*>(claimed), sizeof claimed);
        ASSERT_TRUE(file.good());
        file.close();
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // Closes are watched too: the queue merges an open into an unread one just before it.
        ASSERT_GE(inotify_add_watch(watch, picture.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    };
    const player::Run run = PlaySteps(
        "pause_damaged", [](const std::filesystem::path& out) { return ReadScript("pause_twice", out); },
        2000, 300, "", damage);
    ASSERT_GE(watch, 0);
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            opens += (e->mask & IN_OPEN) != 0;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    close(watch);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(opens, 2) << "the damaged picture is read again while the battle stands paused";

    // Each pause stops the clock and each P sets it going; no banner is drawn from the refused file.
    for (const char* name : {"paused", "paused_again"})
        EXPECT_EQ(run.State(name).running, 0) << name;
    for (const char* name : {"running", "resumed", "resumed_again"})
        EXPECT_EQ(run.State(name).running, 1) << name;
    const Frame paused = run.Dump("paused");
    ASSERT_TRUE(paused.Valid());
    EXPECT_LT(paused.Count(kBannerLeft, kBannerTop, kBannerRight, kBannerBottom, kCaption), 50);
}

// The save screen's dark ground where the map's top would be; the game menu's frame; the third
// slot's row with the texts of a saved game.
constexpr Box kScreenTop{0, 0, 800, 90};
constexpr Rgb kScreenGround{24, 28, 57};
constexpr Box kGameMenu{300, 130, 500, 450};
constexpr Box kThirdSlot{60, 150, 740, 180};
constexpr Rgb kSavedSlotText{214, 223, 222}; // 213, 220, 223 as the 16-bit frame shows it

bool SaveScreen(const Frame& f) {
    return f.Count(kScreenTop, kScreenGround) > 5000;
}
bool GameMenu(const Frame& f) {
    return f.Count(kGameMenu, kGoldFrame) > 1000;
}

TEST(PlayerPause, WhatIsPressedWhilePausedOpensNothingAndOneSaveScreenStandsAtATime) {
    const player::Run run = Play("pause_keys", 2000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const char* names[] = {"paused", "resumed", "menu_save", "saved", "listing"};
    for (const char* name : names)
        ASSERT_TRUE(run.Dump(name).Valid()) << name;

    // Nothing that was clicked or pressed during the pause opens after it.
    const Frame resumed = run.Dump("resumed");
    EXPECT_EQ(run.State("paused").running, 0);
    EXPECT_EQ(run.State("resumed").running, 1);
    EXPECT_FALSE(SaveScreen(resumed));
    EXPECT_FALSE(GameMenu(resumed));

    // The menu's SAVE over the keys' save screen opens no second one: the one standing saves, and
    // with it gone no save screen is left.
    const Frame menuSave = run.Dump("menu_save"), saved = run.Dump("saved"), listing = run.Dump("listing");
    EXPECT_TRUE(SaveScreen(menuSave));
    EXPECT_TRUE(GameMenu(menuSave));
    EXPECT_FALSE(SaveScreen(saved)) << "a save screen stayed after the save";

    // The next save screen lists the slot just written.
    EXPECT_TRUE(SaveScreen(listing));
    EXPECT_GT(listing.Count(kThirdSlot, kSavedSlotText), 50) << "the slot just saved is not listed";
}

} // namespace
