// A person sends a blue general into the hills of the crossing stage and meets the story its events
// tell: the hill lord's captain goes over to blue and is honoured, a whistle passes from hand to
// hand, a band hidden in the rocks breaks cover for red, lays down its arms and changes sides, South
// Ferry opens its gates and the view goes there, the hill lord comes to hold the keep and the view
// follows him, red's tonic is thrown away, and the hill men go home. Each command of the story is
// seen in the world it changed, in the census the game writes as it is played.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace player;

// The stage's people, by person number: blue's archer general sent into the hills and its spearman
// general, the hill lord's captain, the hidden band's leader, a red scout, the hill lord himself
// (his template row) and blue's keep captain (his).
constexpr int kRider = 491, kSpearGeneral = 490, kCaptain = 498, kAmbusher = 501, kScout = 496;
constexpr int kHillLord = 411, kKeepCaptain = 420;
// The soldiers of a band: spearmen and archers, by their template rows.
constexpr int kSpearmanRow = 419, kArcherRow = 416;
// Blue's side, Willow Keep and South Ferry (their census numbers), the whistle, the charm and the
// tonic.
constexpr int kBlue = 1, kHills = 3, kKeep = 1, kMill = 2, kFerry = 4;
constexpr int kWhistle = 281, kCharm = 6, kTonic = 8;
// Where the hidden band stood: cells x 53..58, rows 12..15.
constexpr int kPostX0 = 53, kPostX1 = 59, kPostY0 = 12, kPostY1 = 16;

constexpr int kCensuses = 110, kEvery = 30;
// The strength the keep's rest gives the hill lord.
constexpr int kLordsRest = 150;

struct Line {
    std::string where; // "field of 1", "inside 4" ...
    std::map<std::string, std::string> values;
    int Int(const std::string& name) const {
        auto it = values.find(name);
        return it == values.end() ? -1000 : std::atoi(it->second.c_str());
    }
    std::vector<int> Items() const {
        std::vector<int> out;
        auto it = values.find("items");
        if (it == values.end()) return out;
        std::istringstream in(it->second);
        for (std::string n; std::getline(in, n, ',');)
            out.push_back(std::atoi(n.c_str()));
        return out;
    }
    bool Carries(int item) const {
        for (int i : Items())
            if (i == item) return true;
        return false;
    }
};

Line Parse(const std::string& l) {
    Line out;
    const size_t troop = l.find(" troop ");
    out.where = l.substr(0, troop);
    std::istringstream in(l.substr(troop + 1));
    for (std::string name, value; in >> name >> value;)
        out.values[name] = value;
    return out;
}

// Every listed troop of the person, first the one in the field.
std::vector<Line> Troops(const Census& c, int person) {
    std::vector<Line> out;
    const std::string key = " person " + std::to_string(person) + " ";
    for (const std::string& l : c.lines)
        if (l.find(key) != std::string::npos && l.rfind("guard of", 0) != 0) out.push_back(Parse(l));
    return out;
}

Line First(const Census& c, int person) {
    std::vector<Line> all = Troops(c, person);
    return all.empty() ? Line{} : all.front();
}

// A kingdom's relation with another, as its census line lists them.
int Relation(const Census& c, int kingdom, int other) {
    const std::string head = "kingdom " + std::to_string(kingdom) + " ";
    for (const std::string& l : c.lines) {
        if (l.rfind(head, 0) != 0) continue;
        const size_t at = l.find(" relations ");
        if (at == std::string::npos) return -1;
        std::istringstream in(l.substr(at + 11));
        std::string list;
        in >> list;
        std::istringstream values(list);
        int n = 0;
        for (std::string v; std::getline(values, v, ',');)
            if (++n == other) return std::atoi(v.c_str());
    }
    return -1;
}

std::string Step(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "c%03d", n);
    return name;
}

class PlayerHillsStory : public testing::Test {
protected:
    static void SetUpTestSuite() {
        run = new player::Run(PlaySteps(
            "hills_story",
            [](const std::filesystem::path& out) {
                std::string s = ReadScript("hills_story", out);
                // Every speech of the story clicked through, page by page, as it comes.
                for (int i = 0; i < kCensuses; ++i)
                    s += ";if speech=1;10:click 400,60;endif;" + std::to_string(kEvery) + ":census " +
                         (out / (Step(i) + ".bmp")).string();
                return s + ";40:close";
            },
            7000, 300));
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
    static Census At(int n) { return run->State((Step(n)).c_str()); }
    static player::Run* run;
};
player::Run* PlayerHillsStory::run = nullptr;

TEST_F(PlayerHillsStory, EveryCommandOfTheStoryChangesTheWorld) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const Census sent = run->State("sent");
    ASSERT_EQ(sent.mode, 1) << "the battle is on";
    const Census over = At(kCensuses - 1);
    ASSERT_EQ(over.mode, 1) << "the story does not end the battle";

    // Before the story: the captain is the hill lord's, the band hides in the rocks with a charm and
    // the tonic, blue's spearman general carries the tonic, South Ferry is red's, nobody is the lord's
    // guest in the keep and the keep's captain leads no band in the field.
    EXPECT_EQ(First(sent, kCaptain).Int("owner"), 3);
    EXPECT_EQ(First(sent, kAmbusher).Int("ambush"), 7);
    EXPECT_TRUE(First(sent, kAmbusher).Carries(kCharm));
    EXPECT_TRUE(First(sent, kSpearGeneral).Carries(kTonic));
    EXPECT_NE(sent.City(kFerry).at("owner"), "1");
    EXPECT_TRUE(Troops(sent, kHillLord).empty());
    EXPECT_EQ(First(sent, kKeepCaptain).where, "inside 1");

    struct Case {
        const char* command;
        bool holds;
    };
    const Line captain = First(over, kCaptain), ambusher = First(over, kAmbusher),
               rider = First(over, kRider);
    const Line scout = First(over, kScout), spear = First(over, kSpearGeneral);
    const int riderBefore = First(sent, kRider).Int("exp");
    auto millGuards = [](const Census& c) {
        int n = 0;
        for (const std::string& l : c.lines)
            n += l.rfind("guard of " + std::to_string(kMill) + " ", 0) == 0 ||
                 l.find(" home " + std::to_string(kMill) + " ") != std::string::npos;
        return n;
    };
    bool hillLordInKeep = false, hillLordRested = false, keepCaptainOut = false, charmGiven = false;
    for (const Line& l : Troops(over, kHillLord)) {
        hillLordInKeep = hillLordInKeep || l.where == "inside " + std::to_string(kKeep);
        hillLordRested = hillLordRested || l.Int("hp") > 0;
    }
    // The strength he comes with, as first seen, before the keep's rest adds to it.
    int hillLordArrives = -1;
    for (int n = 0; n < kCensuses && hillLordArrives < 0; ++n)
        for (const Line& l : Troops(At(n), kHillLord))
            hillLordArrives = std::max(hillLordArrives, l.Int("hp"));
    int hillLordEnds = 0;
    for (const Line& l : Troops(over, kHillLord))
        hillLordEnds = std::max(hillLordEnds, l.Int("hp"));
    for (const Line& l : Troops(over, kKeepCaptain))
        charmGiven = charmGiven || l.Carries(kCharm);
    for (const Line& l : Troops(over, kKeepCaptain))
        keepCaptainOut =
            keepCaptainOut || (l.where == "field of 1" && l.Int("ambush") == 0 && l.Int("out") == 0);
    // The band's men at its post, red's spearmen; the rider's archers, blue's.
    int bandAtPost = 0, bandAtPostOut = 0, archers = 0, archersOut = 0;
    for (const std::string& l : over.lines) {
        if (l.rfind("field of ", 0) != 0) continue;
        const Line t = Parse(l);
        int x = -1, y = -1;
        std::sscanf(t.values.count("cell") ? t.values.at("cell").c_str() : "", "%d,%d", &x, &y);
        if (t.where == "field of 1" && t.Int("person") == kArcherRow) {
            ++archers;
            archersOut += t.Int("out") == 1;
        }
        if (t.where != "field of 2" || t.Int("person") != kSpearmanRow) continue;
        if (x < kPostX0 || x >= kPostX1 || y < kPostY0 || y >= kPostY1) continue;
        ++bandAtPost;
        bandAtPostOut += t.Int("out") == 1;
    }
    const Case cases[] = {
        {"hand a general to blue", captain.Int("owner") == kBlue},
        {"adjust a general: experience 50 + 120, a level up",
         captain.Int("exp") == 170 && captain.Int("level") == 3},
        {"give items, then pass them on: the whistle went rider to captain",
         captain.Carries(kWhistle) && !rider.Carries(kWhistle)},
        {"reveal the ambush", ambusher.Int("ambush") == 0},
        {"strip a general's equipment", ambusher.Items() == std::vector<int>(10, 0)},
        {"turn a band to blue", ambusher.Int("owner") == kBlue},
        {"hand a city to blue", over.City(kFerry).at("owner") == "1"},
        {"burn a city: gone from every kingdom with its guards",
         !sent.City(kMill).empty() && over.City(kMill).empty() && millGuards(sent) > 0 &&
             millGuards(over) == 0},
        {"a new general in the keep", hillLordInKeep},
        {"the new general rests there", hillLordRested},
        {"he arrives with strength of his own", hillLordArrives > 0},
        {"and the rest adds to it", hillLordEnds > kLordsRest},
        {"he gives the keep's captain a charm as they meet",
         charmGiven && !First(sent, kKeepCaptain).Carries(kCharm)},
        {"confiscate an item from every troop", !spear.Carries(kTonic) && spear.Carries(kCharm)},
        {"disable a general", ambusher.Int("hp") == 0 && ambusher.Int("policy") == kBlue},
        {"clear an area of red's men but the named one", bandAtPost > 0 && bandAtPost == bandAtPostOut},
        {"blue's archers kept in play", archers > 0 && archersOut == 0},
        {"remove a band by its mark", ambusher.Int("out") == 1},
        {"remove a general", captain.Int("out") == 1 && captain.Int("level") == 3},
        {"kill a general", scout.Int("out") == 1},
        {"a hidden band added and revealed", keepCaptainOut},
        {"the rider stays, honoured for the day",
         rider.Int("out") == 0 && rider.Int("exp") >= riderBefore + 200},
        {"the hill lord allies with blue",
         Relation(over, kBlue, kHills) == 1 && Relation(sent, kBlue, kHills) == 3},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds) << c.command;
}

// The camera goes to the ferry as its gates open, then to the keep as the hill lord speaks there;
// before the story the player had taken the view to the hills himself.
TEST_F(PlayerHillsStory, TheViewFollowsTheStory) {
    ASSERT_EQ(run->exitCode, 0) << run->output;
    const Census sent = run->State("sent");
    EXPECT_EQ(sent.viewLeft, 44);
    EXPECT_EQ(sent.viewTop, 0);
    int atFerry = -1, atKeep = -1;
    for (int n = 0; n < kCensuses; ++n) {
        const Census c = At(n);
        const bool ferryBlue = c.City(kFerry).count("owner") && c.City(kFerry).at("owner") == "1";
        if (atFerry < 0 && ferryBlue && c.viewLeft == 24 && c.viewTop == 72) atFerry = n;
        if (atFerry >= 0 && atKeep < 0 && c.viewLeft == 0 && c.viewTop == 0) atKeep = n;
    }
    EXPECT_GE(atFerry, 0) << "the view on South Ferry once it is blue's";
    EXPECT_GT(atKeep, atFerry) << "then on Willow Keep";
}

} // namespace
