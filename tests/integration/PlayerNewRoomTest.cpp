// A person opens a new room on the local network and types its name: the name shows in the field
// he clicked.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// In his new room the host moves the map list down one row by its lower arrow and back by its upper
// one. A right press on a colour of the faction window closes it without choosing, a right press on
// the room's own LEAVE leaves nothing: each window's owner decides, and the room stays.
TEST(PlayerNewRoom, TheMapListScrollsAndARightPressClosesOnlyTheFactionWindow) {
    const int base = 29500 + int(getpid() % 100) * 3;
    const auto steps = [](const std::filesystem::path& out) {
        const std::string o = out.string();
        // NETWORK PLAY, LOCAL NETWORK, NEW ROOM, CREATE.
        return "await scene=0;300ms:click 400,410;await net=71;300ms:click 400,340;await net=11"
               ";300ms:click 520,565;await net=21;800ms:click 320,410;await net=33;500ms:dump " +
               o + "/top.bmp;800ms:click 770,292;1300ms:dump " + o +
               "/down.bmp;1600ms:click 770,40;2100ms:dump " + o +
               "/up.bmp;2400ms:click 590,166;3500ms:click 275,61;await net=101;300ms:dump " + o +
               "/picker.bmp;600ms:rclick 290,152;await net=33;300ms:dump " + o +
               "/closed.bmp;600ms:rclick 721,460;1200ms:dump " + o + "/stays.bmp;1500ms:close";
    };
    const player::Run run =
        PlaySteps("new_room_lists", steps, 4000, 120, LoopbackLan(base), {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame top = run.Dump("top"), down = run.Dump("down"), up = run.Dump("up");
    ASSERT_TRUE(top.Valid());
    ASSERT_TRUE(down.Valid());
    ASSERT_TRUE(up.Valid());
    // The map list's rows, right of the slots.
    EXPECT_GT(Changed(top, down, 440, 50, 740, 215), 200) << "the list moved down";
    EXPECT_EQ(Changed(top, up, 440, 50, 740, 215), 0) << "and back";
    const auto has = [](const Census& c, const char* window) {
        return std::find(c.windows.begin(), c.windows.end(), window) != c.windows.end();
    };
    EXPECT_TRUE(has(run.State("picker"), "Win213Window"));
    const Census closed = run.State("closed"), stays = run.State("stays");
    EXPECT_FALSE(has(closed, "Win213Window")) << "the faction window closed";
    EXPECT_TRUE(has(closed, "Win209Window"));
    EXPECT_TRUE(has(stays, "Win209Window")) << "the room stays after a right press on LEAVE";
    EXPECT_NE(stays.scene, 0);
    // The own row's faction stays empty, and the room's list and options as they were.
    EXPECT_EQ(Changed(top, run.Dump("closed"), 215, 50, 335, 72), 0) << "no faction chosen";
    EXPECT_EQ(Changed(run.Dump("closed"), run.Dump("stays"), 440, 0, 800, 430), 0);
}

// In his new campaign room the host moves the generals' first column down by its lower arrow, twice,
// and back up by its upper one: the names follow, and the column's thumb stands where the list does.
TEST(PlayerNewRoom, TheGeneralsColumnsThumbFollowsItsArrows) {
    const int base = 30500 + int(getpid() % 100) * 3;
    const auto steps = [](const std::filesystem::path& out) {
        const std::string o = out.string();
        // NETWORK PLAY, LOCAL NETWORK, NEW ROOM, the campaign type, CREATE.
        return "await scene=0;300ms:click 400,410;await net=71;300ms:click 400,340;await net=11"
               ";300ms:click 520,565;await net=21;500ms:click 354,258;800ms:click 320,410;await net=32;"
               "500ms:move 700,580;800ms:dump " +
               o + "/top.bmp;1000ms:click 579,579;1200ms:move 700,580;1500ms:dump " + o +
               "/one.bmp;1700ms:click 579,579;1900ms:move 700,580;2200ms:dump " + o +
               "/two.bmp;2400ms:click 579,349;2600ms:move 700,580;2900ms:dump " + o +
               "/back.bmp;3100ms:close";
    };
    const player::Run run =
        PlaySteps("new_room_generals", steps, 4000, 120, LoopbackLan(base), {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The first column's bar: a track of 200 pixels from y 364, its thumb six eighths of it.
    constexpr int kColumn = 596, kTrackTop = 364, kTrackHeight = 200, kThumbHeight = 150;
    constexpr Rgb kThumb{90, 154, 165};
    const auto thumbTop = [&](const Frame& f) {
        for (int y = kTrackTop; y < kTrackTop + kTrackHeight; ++y)
            if (f.At(kColumn, y) == kThumb) return y;
        return -1;
    };
    // A row's name, by the letters' pixels in its label.
    const auto nameDifference = [](const Frame& a, int rowA, const Frame& b, int rowB) {
        constexpr Rgb kLetter{255, 243, 165};
        int n = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 460; x < 582; ++x)
                n += (a.At(x, 372 + 32 * rowA + y) == kLetter) != (b.At(x, 372 + 32 * rowB + y) == kLetter);
        return n;
    };
    const Frame top = run.Dump("top");
    ASSERT_TRUE(top.Valid());
    ASSERT_GT(nameDifference(top, 0, top, 1), 50) << "two different names at the head of the column";
    const struct {
        const char* dump;
        int position;
    } cases[] = {{"top", 0}, {"one", 1}, {"two", 2}, {"back", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        const Frame f = run.Dump(c.dump);
        ASSERT_TRUE(f.Valid());
        EXPECT_EQ(thumbTop(f), kTrackTop + c.position * (kTrackHeight - kThumbHeight) / 2)
            << "the thumb is not where the column stands";
        EXPECT_EQ(nameDifference(f, 0, top, c.position), 0) << "the column did not follow its arrow";
    }
}

} // namespace
