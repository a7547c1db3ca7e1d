// A person opens a new room on the local network and types its name: the name shows in the field
// he clicked.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

using namespace player;

// The letters of an entry field (the field's wells are dark, its text pink).
int FieldLetters(const Frame& f, int top) {
    int n = 0;
    for (int y = top; y < top + 22; ++y)
        for (int x = 220; x < 580; ++x) {
            const Rgb p = f.At(x, y);
            if (p.r > 200 && p.g > 100 && p.g < 180 && p.b > 200) ++n;
        }
    return n;
}

TEST(PlayerNewRoom, TheNameTypedAfterAClickOnTheFieldShowsInIt) {
    const int base = 27000 + int(getpid() % 1000) * 3;
    const std::string lan = LoopbackLan(base);
    const player::Run run = Play("new_room", 3000, 120, lan);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame empty = run.Dump("empty"), typed = run.Dump("typed"), back = run.Dump("back");
    ASSERT_TRUE(empty.Valid());
    ASSERT_TRUE(typed.Valid());
    ASSERT_TRUE(back.Valid());
    EXPECT_EQ(FieldLetters(empty, 170), 0);
    // Every choice of the dialog is captioned: game type, level, join mode, create and back.
    for (int n = 0; n < 10; ++n) {
        const int x = n < 8 ? 220 + (n % 4) * 92 : 260 + (n - 8) * 160, y = n < 8 ? 240 + (n / 4) * 50 : 390;
        EXPECT_GT(empty.Count(x + 4, y + 4, x + 80, y + 34, kCaption), 12) << "button " << n;
    }
    EXPECT_GT(FieldLetters(typed, 170), 40) << "WEI ROOM";
    EXPECT_EQ(FieldLetters(typed, 200), 0) << "only the field clicked";
    // BACK: the room list, with no field of the dialog left on it.
    EXPECT_EQ(FieldLetters(back, 170), 0);
    EXPECT_GT(back.Count(0, 0, 800, 600, kCaption), 0);
    // The room list's columns carry headings above the first row.
    for (const int x : {30, 100, 212, 254, 296, 338, 440, 570, 682})
        EXPECT_GT(back.Count(x, 52, x + 40, 63, kCaption), 8) << "heading at " << x;
}

} // namespace
