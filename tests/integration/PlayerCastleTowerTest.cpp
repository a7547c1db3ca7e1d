// A castle's tower as a person meets it on the northern raid's stage: a box picks Xin Ru's band of
// archers below Blue Keep, the minimap takes the view to red's Red Fort and a right click on its keep
// sends them at it. Every castle with a tower has it in its tower slot from the stage's start, a troop
// of its kingdom's field; Red Fort's tower lets the band pass while it is out of reach and shoots it
// once it comes onto the fort's ground near it, and when the band, turned on the fort's shut gate, breaks it
// and takes the fort through it, the tower serves blue, in the same slot, through a save and its load from
// the game menu.
#include "PlayerRun.h"
#include "StageListSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace player;

constexpr int kBlue = 1, kRed = 2;
constexpr int kRedFort = 3, kXinRu = 101;

struct Tower {
    int city = 0, slot = 0, troop = 0, owner = 0, x = 0, y = 0, hp = 0, max = 0, state = -1, aim = -1;
};

struct Field {
    int owner = 0, x = 0, y = 0, hp = 0;
};

struct Moment {
    std::vector<Tower> towers;
    std::map<int, Field> field;   // by troop
    std::map<int, int> cityOwner; // by city
    std::map<int, int> cityCount; // by kingdom
    std::map<int, int> gateState; // by city: 0 shut, 1 open, 2 broken
    const Tower* Of(int city) const {
        for (const Tower& t : towers)
            if (t.city == city) return &t;
        return nullptr;
    }
};

Moment Read(const Census& c) {
    static const std::regex tower(
        "tower of (\\d+) slot (\\d+) troop (\\d+) owner (\\d+) cell (\\d+),(\\d+) hp "
        "(-?\\d+) max (\\d+)(?: state (\\d+) aim (\\d+))?");
    static const std::regex troop(
        "field of \\d+ troop (\\d+) person \\d+ owner (\\d+) home -?\\d+ cell (\\d+),(\\d+) "
        "state \\d+ hp (-?\\d+)");
    static const std::regex city("city (\\d+) owner (\\d+) ");
    static const std::regex kingdom("kingdom (\\d+) cities (\\d+) ");
    static const std::regex gate("gate of \\d+ at \\d+,\\d+ direction \\d+ city (\\d+) state (\\d+)");
    Moment m;
    std::smatch s;
    for (const std::string& line : c.lines) {
        if (std::regex_search(line, s, tower) && s.position(0) == 0) {
            Tower t{std::stoi(s[1]), std::stoi(s[2]), std::stoi(s[3]), std::stoi(s[4]),
                    std::stoi(s[5]), std::stoi(s[6]), std::stoi(s[7]), std::stoi(s[8])};
            if (s[9].matched) t.state = std::stoi(s[9]), t.aim = std::stoi(s[10]);
            m.towers.push_back(t);
        } else if (std::regex_search(line, s, troop) && s.position(0) == 0) {
            m.field[std::stoi(s[1])] = {std::stoi(s[2]), std::stoi(s[3]), std::stoi(s[4]), std::stoi(s[5])};
        } else if (std::regex_search(line, s, city) && s.position(0) == 0) {
            m.cityOwner[std::stoi(s[1])] = std::stoi(s[2]);
        } else if (std::regex_search(line, s, kingdom) && s.position(0) == 0) {
            m.cityCount[std::stoi(s[1])] = std::stoi(s[2]);
        } else if (std::regex_search(line, s, gate) && s.position(0) == 0) {
            m.gateState[std::stoi(s[1])] = std::stoi(s[2]);
        }
    }
    return m;
}

// Censuses every ten frames from the march's start until the save, and after the load.
constexpr int kFirst = 240, kSend = 310, kSaveAt = 720, kLast = kSaveAt - 10, kStep = 10, kAfterLoad = 1100;
// Frames after the world runs again (the save closed, or the loaded game resumed) when a right click
// on the fort beside its tower walks the band into the tower's reach, and when, the tower's arrows on
// it, a right click turns it on the fort's shut gate; and after the save closed, when the game menu
// loads the save (the battle still going on).
constexpr int kTowerAt = 10, kGateAt = 20, kLoadAt = 300;

TEST(PlayerCastleTower, TheFortsTowerShootsTheBandInReachAndServesTheTakerThroughASave) {
    const player::Run run = PlaySteps(
        "castle-tower",
        [](const std::filesystem::path& out) {
            const std::string o = out.string();
            // The box, a right click on open ground below the keep that walks the band clear of
            // Hill Mill's walls, the minimap and the right click on the fort's keep.
            std::string s = std::string(kIntoNorthernRaid) +
                            "205:press 430,350;207:move 500,400;209:release 595,445;214:rclick 480,500;"
                            "220:click 746,530";
            for (int f = kFirst; f <= kLast; f += kStep) {
                s += ";" + std::to_string(f) + ":census " + o + "/t" + std::to_string(f) + ".bmp";
                if (f == kSend) s += ";" + std::to_string(f) + ":rclick 400,400";
            }
            // While the band shoots at the keep from beyond the tower's reach: MENU, SAVE, the first slot,
            // OK (the world waits while the save screen stands). The minimap and a right click on the fort
            // beside the tower walk the band onto the fort's ground in the tower's reach; under its arrows
            // a right click on the gate's lower piece turns the band on the shut gate, which it breaks
            // from out of reach, and it takes the fort. Then MENU, LOAD, the first slot, OK; the loaded
            // game resumed by P, a census every ten frames, and the same two clicks at the same frames.
            s += ";" + std::to_string(kSaveAt) + ":click 30,570;" + std::to_string(kSaveAt + 30) +
                 ":click 400,221;" + std::to_string(kSaveAt + 60) + ":click 400,165;" +
                 std::to_string(kSaveAt + 80) + ":census " + o + "/saving.bmp;" +
                 std::to_string(kSaveAt + 90) + ":click 490,568;" +
                 std::to_string(kSaveAt + 90 + kTowerAt - 5) + ":click 745,535;" +
                 std::to_string(kSaveAt + 90 + kTowerAt) + ":rclick 600,420;" +
                 std::to_string(kSaveAt + 90 + kGateAt) + ":rclick 500,510;";
            const int load = kSaveAt + 90 + kLoadAt;
            s += std::to_string(load) + ":click 30,570;" + std::to_string(load + 30) + ":click 400,261;" +
                 std::to_string(load + 60) + ":click 400,165;" + std::to_string(load + 120) +
                 ":move 490,568;" + std::to_string(load + 150) + ":click 490,568;" +
                 std::to_string(load + 370) + ":census " + o + "/loaded.bmp;" + std::to_string(load + 390) +
                 ":text p;await paused=0";
            for (int f = kStep; f <= kAfterLoad; f += kStep) {
                if (f == kTowerAt)
                    s += ";" + std::to_string(kTowerAt - 5) + ":click 745,535;" + std::to_string(kTowerAt) +
                         ":rclick 600,420";
                if (f == kGateAt) s += ";" + std::to_string(kGateAt) + ":rclick 500,510";
                s += ";" + std::to_string(f) + ":census " + o + "/l" + std::to_string(f) + ".bmp";
            }
            return s + ";" + std::to_string(kAfterLoad + 10) + ":close";
        },
        20000, 400, "", {}, AtClose::JustClose);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<Moment> before, after;
    for (int f = kFirst; f <= kLast; f += kStep)
        before.push_back(Read(run.State(("t" + std::to_string(f)).c_str())));
    for (int f = kStep; f <= kAfterLoad; f += kStep)
        after.push_back(Read(run.State(("l" + std::to_string(f)).c_str())));

    // From the start each side's castle has its tower: a troop of its own kingdom standing in the
    // tower slot, whole, and one of that kingdom's field troops.
    const Moment& start = before.front();
    ASSERT_EQ(start.towers.size(), 2u);
    for (const Tower& t : start.towers) {
        SCOPED_TRACE(t.city);
        EXPECT_EQ(t.owner, start.cityOwner.at(t.city));
        EXPECT_EQ(t.slot, 0);
        EXPECT_GT(t.max, 0);
        EXPECT_EQ(t.hp, t.max);
        ASSERT_TRUE(start.field.count(t.troop)) << "a tower is a troop of its kingdom's field";
        EXPECT_EQ(start.field.at(t.troop).x, t.x);
        EXPECT_EQ(start.field.at(t.troop).y, t.y);
    }
    const Tower* fortTower = start.Of(kRedFort);
    ASSERT_NE(fortTower, nullptr);
    ASSERT_EQ(fortTower->owner, kRed);
    const Tower first = *fortTower;

    // The band marches on the fort. While it is far off the tower stands idle; once near it the tower
    // takes aim at it and its shots wear the band down, before the save and after the load alike.
    struct Shots {
        int idleWhileFar = 0, aimedNear = 0, woundedWhileAimed = 0, takenAt = -1;
    };
    auto watch = [](const std::vector<Moment>& moments) {
        Shots out;
        for (size_t i = 1; i < moments.size(); ++i) {
            const Moment &m = moments[i], &prev = moments[i - 1];
            if (m.cityOwner.at(kRedFort) == kBlue) {
                out.takenAt = int(i);
                break;
            }
            const Tower* t = m.Of(kRedFort);
            if (!t || !m.field.count(kXinRu)) {
                ADD_FAILURE() << "moment " << i << ": the fort's tower or the band is gone";
                break;
            }
            const Field& band = m.field.at(kXinRu);
            const int dx = band.x - t->x, dy = band.y - t->y;
            if (dx * dx + dy * dy > 100) {
                EXPECT_EQ(t->aim, 0) << "moment " << i << ": the tower aims out of reach";
                ++out.idleWhileFar;
            }
            if (t->aim == kXinRu) {
                ++out.aimedNear;
                EXPECT_EQ(t->state, 11);
                if (prev.field.count(kXinRu) && band.hp < prev.field.at(kXinRu).hp) ++out.woundedWhileAimed;
            }
        }
        return out;
    };
    const Shots saved = watch(before), loadedShots = watch(after);
    EXPECT_GE(saved.idleWhileFar, 20) << "the band never marched out of the tower's reach";
    EXPECT_EQ(saved.takenAt, -1) << "the fort fell before the save";
    EXPECT_GE(loadedShots.aimedNear, 2) << "the tower did not take aim at the band beside it";
    EXPECT_GE(loadedShots.woundedWhileAimed, 2) << "the tower's shots did not wound the band";

    // Saved and loaded, every tower stands again in its city's slot, for the same side, as strong.
    const Moment saving = Read(run.State("saving")), loaded = Read(run.State("loaded"));
    ASSERT_EQ(saving.towers.size(), 2u);
    ASSERT_EQ(loaded.towers.size(), saving.towers.size());
    for (const Tower& was : saving.towers) {
        SCOPED_TRACE(was.city);
        const Tower* is = loaded.Of(was.city);
        ASSERT_NE(is, nullptr);
        EXPECT_EQ(is->slot, was.slot);
        EXPECT_EQ(is->owner, was.owner);
        EXPECT_EQ(is->x, was.x);
        EXPECT_EQ(is->y, was.y);
        EXPECT_EQ(is->hp, was.hp);
        EXPECT_EQ(is->max, was.max);
        ASSERT_TRUE(loaded.field.count(is->troop)) << "the loaded tower is no troop of the field";
        EXPECT_EQ(loaded.field.at(is->troop).owner, was.owner);
    }

    // The band takes the fort, and the fort's tower serves blue: the same tower in the same slot, in
    // blue's field, at peace with its new side.
    ASSERT_GE(loadedShots.takenAt, 0) << "the fort was not taken";
    const Moment& taken = after[size_t(loadedShots.takenAt)];
    EXPECT_EQ(saving.gateState.at(kRedFort), 0) << "the fort's gate stands shut at the save";
    EXPECT_EQ(taken.gateState.at(kRedFort), 2) << "the band came in through the broken gate";
    // Blue's other bands take red's other city meanwhile: the fort's fall is counted from the moment
    // before it.
    ASSERT_GE(loadedShots.takenAt, 1);
    EXPECT_EQ(taken.cityCount.at(kBlue), after[size_t(loadedShots.takenAt - 1)].cityCount.at(kBlue) + 1);
    const Tower* served = taken.Of(kRedFort);
    ASSERT_NE(served, nullptr) << "the tower fell with its fort";
    EXPECT_EQ(served->slot, first.slot);
    EXPECT_EQ(std::tie(served->x, served->y), std::tie(first.x, first.y));
    EXPECT_EQ(served->owner, kBlue);
    ASSERT_TRUE(taken.field.count(served->troop));
    EXPECT_EQ(taken.field.at(served->troop).owner, kBlue);
    EXPECT_EQ(served->aim, 0) << "the tower has no quarrel with its own side";
}

} // namespace
