// A host starts a generated map alone from a room of the local network: his castle holds its 18
// waiting soldiers and 7 generals, more than the six rows of the keep's troop list. He scrolls the
// list by its arrows, by the corps page's BACK and NEXT, which page it by six (the last page lists
// the last troop alone, and no page lists none), and by a drag of its thumb: the rows follow, and the
// list's thumb is drawn where the list stands, where his next grab will find it.
#include "LocalLobby.h"
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace player;

// The unit panel's bar on the screen: a column through its thumb, its track's top and height. With 25
// troops and 6 rows the thumb is 168 * 6 / 25 pixels high.
constexpr int kColumn = 287, kTrackTop = 368, kTrackHeight = 168, kThumbHeight = 40, kTroops = 25;
constexpr Rgb kThumb{90, 154, 165};

int ThumbTop(const Frame& f) {
    for (int y = kTrackTop; y < kTrackTop + kTrackHeight; ++y)
        if (f.At(kColumn, y) == kThumb) return y;
    return -1;
}

// Pixels that differ between the name of row ra in frame a and that of row rb in frame b.
int NameDifference(const Frame& a, int ra, const Frame& b, int rb) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 64; x < 180; ++x)
            n += !(a.At(x, 370 + 32 * ra + y) == b.At(x, 370 + 32 * rb + y));
    return n;
}

// Whether row r shows a name at all: names are written in white.
bool HasName(const Frame& f, int r) {
    for (int y = 0; y < 16; ++y)
        for (int x = 64; x < 180; ++x)
            if (f.At(x, 370 + 32 * r + y) == Rgb{255, 255, 255}) return true;
    return false;
}

TEST(PlayerUnitPanelThumb, TheKeepsTroopListDrawsItsThumbWhereItStands) {
    const int base = 41000 + int(getpid() % 300) * 3;
    const auto steps = [](const std::filesystem::path& out) {
        const std::string o = out.string();
        const auto dump = [&o](int frame, const char* name) {
            // The pointer moved off the panel first, so that no button is drawn lit.
            return ";" + std::to_string(frame - 5) + ":move 700,580;" + std::to_string(frame) + ":dump " + o +
                   "/" + name + ".bmp";
        };
        // NEW ROOM, CREATE (a generated map), the first faction, READY, START; in the battle Q opens
        // the keep. D twice, U once; CORPS, NEXT, dumped, CLOSE; CORPS, BACK, CLOSE; a drag of the thumb.
        return NewRoom() +
               ";await net=33;1500ms:click 275,61;await net=101;500ms:click 420,126;await "
               "net=33;1000ms:click "
               "608,460;await ready=1;1000ms:click 494,460;await mode=1;120:text q" +
               dump(155, "top") + ";160:click 287,548;170:click 287,548" + dump(180, "down") +
               ";190:click 287,354" + dump(200, "up") + ";210:click 45,354;220:click 444,12" +
               dump(240, "next") + ";250:click 758,12" + dump(270, "paged") +
               ";280:click 45,354;290:click 384,12;300:click 758,12" + dump(320, "back") +
               ";330:press 287,390;335:move 287,405;340:dump " + o + "/dragging.bmp;345:release 287,405" +
               // U three times; CORPS, NEXT four times (the last one greyed), CLOSE; D; U; CORPS, BACK,
               // CLOSE; D.
               ";350:click 287,354;360:click 287,354;370:click 287,354;380:click 45,354;390:click "
               "444,12;400:click 444,12;410:click 444,12;420:click 444,12;430:click 444,12;440:click "
               "758,12" +
               dump(460, "end") + ";470:click 287,548" + dump(490, "endDown") + ";500:click 287,354" +
               dump(520, "endUp") + ";530:click 45,354;540:click 384,12;550:click 758,12" +
               dump(570, "endBack") + ";580:click 287,548" + dump(600, "last") + ";610:close";
    };
    const player::Run run =
        PlaySteps("unit_panel_thumb", steps, 4000, 120, LoopbackLan(base), {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The castle's list: six recruits, six guards, then the rest.
    ASSERT_EQ(run.State("top").City(1)["units"], std::to_string(kTroops));
    const Frame top = run.Dump("top"), down = run.Dump("down");
    ASSERT_TRUE(top.Valid());
    ASSERT_TRUE(down.Valid());
    // A recruit's name and a guard's, as the list at its start and two rows down show them.
    const auto recruit = [&](const Frame& f, int r) { return NameDifference(f, r, top, 0) == 0; };
    const auto guard = [&](const Frame& f, int r) { return NameDifference(f, r, down, 4) == 0; };
    ASSERT_GT(NameDifference(top, 0, down, 4), 50) << "a recruit's row and a guard's look alike";

    EXPECT_EQ(run.State("next").windows.front(), "Win29Window");
    const struct {
        const char* dump;
        int position;
    } cases[] = {{"top", 0},
                 {"down", 2},
                 {"up", 1},
                 {"paged", 7},
                 {"back", 1},
                 // The thumb dragged by 15 pixels of 128: two rows, the button still held.
                 {"dragging", 3},
                 // NEXT from 18: the last page, its one troop; D there; U; BACK from there; D.
                 {"end", 24},
                 {"endDown", 24},
                 {"endUp", 23},
                 {"endBack", 17},
                 {"last", 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dump);
        const Frame f = run.Dump(c.dump);
        ASSERT_TRUE(f.Valid());
        EXPECT_EQ(run.State(c.dump).windows.front(), "Win05Window");
        // Past the bar's last page the thumb stays at the bottom.
        const int travel = kTrackHeight - kThumbHeight;
        EXPECT_EQ(ThumbTop(f), kTrackTop + std::min(c.position * travel / (kTroops - 6), travel))
            << "the thumb is not where the list stands";
        for (int r = 0; r < 6; ++r) {
            SCOPED_TRACE(r);
            const int entry = c.position + r;
            EXPECT_EQ(recruit(f, r), entry < 6) << "the list did not follow";
            EXPECT_EQ(guard(f, r), entry >= 6 && entry < 12) << "the list did not follow";
        }
    }

    // The generals at the list's end have names of their own: each row shows its entry's troop, the
    // same in every frame, and no row past the last troop shows one. D on the last page left it there. NEXT
    // pressed again on the last page (greyed) left it listing its troop.
    ASSERT_TRUE(HasName(top, 0));
    const struct {
        const char* dump;
        int position;
    } ends[] = {{"end", 24}, {"endDown", 24}, {"endUp", 23}, {"endBack", 17}, {"last", 18}};
    std::vector<Frame> endFrames;
    for (const auto& e : ends)
        endFrames.push_back(run.Dump(e.dump));
    for (size_t ia = 0; ia < std::size(ends); ++ia) {
        const auto& a = ends[ia];
        const Frame& fa = endFrames[ia];
        for (int ra = 0; ra < 6; ++ra) {
            SCOPED_TRACE(std::string(a.dump) + " row " + std::to_string(ra));
            const int ea = a.position + ra;
            EXPECT_EQ(HasName(fa, ra), ea < kTroops) << "the rows do not end with the list";
            for (size_t ib = 0; ib < std::size(ends); ++ib)
                for (int rb = 0; rb < 6; ++rb)
                    if (const int eb = ends[ib].position + rb; ea < kTroops && eb < kTroops)
                        EXPECT_EQ(NameDifference(fa, ra, endFrames[ib], rb) == 0, ea == eb)
                            << "against " << ends[ib].dump << " row " << rb << ": the list did not follow";
        }
    }
}

} // namespace
