// A castle's tower wounded and mended, as a person meets it on the northern raid's stage. Xin Ru, the
// archer general, is picked on his own (the keep's selection put away first) so that his troop panel
// and its skills page open; the minimap takes the view to red's Red Fort and a right click just short of
// its yard sends him before its walls (sent into the yard, his followers fight a red band within the
// tower's reach and wound the tower before the skill). Once he is near, the minimap is put away and a right
// click on open ground just beyond the fort's tower walks him there, and a click on his skill casts it. The
// skill lands where the most enemies stand about a cell in his sight: the eight pieces of the fort's shut
// gate would draw it, but from there the gate lies beyond his sight, and the red general who comes at him
// beside the tower draws the blow onto the tower. He is then walked off up the map, so that he does not stay
// to empty the fort of its guards and take it. The fort notes that its tower needs mending, its ruler's turn
// puts the mending to work, and day by day the fort pays for the tower to regain its strength, a step at a
// time, until it is whole and the mending ends.
#include "PlayerRun.h"
#include "StageListSteps.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace player;

constexpr int kRed = 2;
constexpr int kTowerRepairBit = 0x100;
constexpr int kRepairStep = 4;
// Censuses every ten frames from the march until the mending is long over; the right click that walks him
// beyond the tower; the cast's click, whose blow lands in the census's last frames before a new day, when
// the fort notes what needs mending (a census in between would find the wound not yet noted); the right
// click that walks him off, up the map, as soon as the skill has struck, before the tower's shots fell him.
constexpr int kFirst = 240, kLast = 1800, kStep = 10, kWalkAt = 670, kCastAt = 786, kLeaveAt = 799;

struct Moment {
    int frame = 0;
    bool tower = false;
    int hp = 0, max = 0, towerOwner = 0;
    int fortOwner = 0, gold = 0, pending = 0, active = 0;
    int mp = -1;
};

Moment Read(const Census& c, int frame) {
    static const std::regex tower(
        "tower of 3 slot 0 troop \\d+ owner (\\d+) cell \\d+,\\d+ hp (-?\\d+) max (\\d+)");
    static const std::regex fort("city 3 owner (\\d+) .* gold (-?\\d+) .* status (\\d+)/(\\d+)");
    static const std::regex general(" troop 101 .* mp (-?\\d+)");
    Moment m;
    m.frame = frame;
    std::smatch s;
    for (const std::string& line : c.lines) {
        if (std::regex_search(line, s, tower) && s.position(0) == 0) {
            m.tower = true;
            m.towerOwner = std::stoi(s[1]);
            m.hp = std::stoi(s[2]);
            m.max = std::stoi(s[3]);
        } else if (std::regex_search(line, s, fort) && s.position(0) == 0) {
            m.fortOwner = std::stoi(s[1]);
            m.gold = std::stoi(s[2]);
            m.pending = std::stoi(s[3]);
            m.active = std::stoi(s[4]);
        } else if (std::regex_search(line, s, general)) {
            m.mp = std::stoi(s[1]);
        }
    }
    return m;
}

TEST(PlayerTowerRepair, ASkillWoundsTheFortsTowerAndTheFortMendsItStepByStep) {
    const player::Run run = PlaySteps(
        "tower-repair",
        [](const std::filesystem::path& out) {
            const std::string o = out.string();
            std::string s = std::string(kIntoNorthernRaid) +
                            "195:click 700,150;200:click 478,385;205:click 130,354;210:click 746,530;"
                            "220:rclick 340,320";
            for (int f = kFirst; f <= kLast; f += kStep) {
                s += ";" + std::to_string(f) + ":census " + o + "/t" + std::to_string(f) + ".bmp";
                if (f == 640) s += ";645:click 660,441";
                if (f == kWalkAt - kStep) s += ";" + std::to_string(kWalkAt) + ":rclick 720,420";
                if (f == kCastAt / kStep * kStep) s += ";" + std::to_string(kCastAt) + ":click 320,361";
                if (f == kLeaveAt / kStep * kStep) s += ";" + std::to_string(kLeaveAt) + ":rclick 100,60";
            }
            return s + ";" + std::to_string(kLast + 10) + ":close";
        },
        kLast + 200, 400, "", {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<Moment> moments;
    for (int f = kFirst; f <= kLast; f += kStep) {
        moments.push_back(Read(run.State(("t" + std::to_string(f)).c_str()), f));
        ASSERT_TRUE(moments.back().tower) << "frame " << f << ": the fort has no tower";
        ASSERT_EQ(moments.back().fortOwner, kRed) << "frame " << f << ": the fort fell";
        ASSERT_EQ(moments.back().towerOwner, kRed);
    }

    // Whole and at peace with its work until the skill; struck by it.
    const Moment& start = moments.front();
    ASSERT_GT(start.max, 0);
    size_t struck = 0;
    for (size_t i = 0; i < moments.size() && !struck; ++i) {
        const Moment& m = moments[i];
        if (m.hp < m.max) {
            struck = i;
            break;
        }
        EXPECT_EQ(m.pending & kTowerRepairBit, 0) << "frame " << m.frame;
        EXPECT_EQ(m.active & kTowerRepairBit, 0) << "frame " << m.frame;
    }
    ASSERT_GT(struck, 0u) << "nothing wounded the tower";
    EXPECT_GE(moments[struck].frame, kCastAt) << "the tower was wounded before the skill was cast";
    EXPECT_LT(moments[struck].mp, start.mp) << "the general cast no skill";

    // Wounded, the fort marks the tower for mending; its ruler's turn puts the mending to work, and
    // only then does the tower regain strength, a repair step at a time, never past its maximum.
    int rises = 0;
    size_t whole = 0, workFrom = 0;
    for (size_t i = struck; i < moments.size(); ++i) {
        const Moment &m = moments[i], &prev = moments[i - 1];
        ASSERT_LE(m.hp, m.max);
        if (m.hp < m.max) EXPECT_NE(m.pending & kTowerRepairBit, 0) << "frame " << m.frame;
        if (!workFrom && (m.active & kTowerRepairBit)) workFrom = i;
        if (m.hp > prev.hp) {
            ++rises;
            EXPECT_NE(m.active & kTowerRepairBit, 0) << "frame " << m.frame << ": mended without the work";
            EXPECT_LE(m.hp - prev.hp, kRepairStep) << "frame " << m.frame;
            EXPECT_TRUE(m.hp - prev.hp == kRepairStep || m.hp == m.max) << "frame " << m.frame;
            EXPECT_LT(m.gold, moments[workFrom].gold + 1) << "frame " << m.frame << ": the mending was free";
        }
        if (m.hp == m.max && !whole) whole = i;
    }
    ASSERT_GT(workFrom, struck) << "the mending never went to work";
    EXPECT_GE(rises, 2);
    ASSERT_GT(whole, 0u) << "the tower was never whole again";
    // Once whole, the mending ends: neither word keeps the tower's bit.
    const Moment& last = moments.back();
    EXPECT_EQ(last.hp, last.max);
    EXPECT_EQ(last.pending & kTowerRepairBit, 0);
    EXPECT_EQ(last.active & kTowerRepairBit, 0);
}

} // namespace
