// A person casts a general's skill by clicks: Lu Min picked where he stands and sent down to the
// fight below the keep by a right click, SKILLS opens his skills page beside the troop panel, and
// a click on the skill's button casts it. The blue bar of his row shortens by the skill's cost, and the enemy
// he fights is struck and weakened.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace player;

constexpr Rgb kManaBar{0, 0, 255};
constexpr int kWeakened = 0x40; // the status bit the archers' skill leaves on its targets
constexpr int kSkillCost = 10;

// The blue bar under the first row's name in the troop panel.
int ManaBar(const Frame& f) {
    return f.Count(60, 392, 200, 395, kManaBar);
}

// Pixels of a frame that pass a test of their colour.
template <class Test>
int Pixels(const Frame& f, Test test) {
    int n = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            n += test(f.At(x, y)) ? 1 : 0;
    return n;
}

// The violet of the demo's lead-in rings, and the fire of its skill movies.
bool LeadInLight(const Rgb& p) {
    return p.r >= 150 && p.r <= 190 && p.g >= 40 && p.g <= 80 && p.b >= 240;
}
bool MovieFire(const Rgb& p) {
    return p.r >= 232 && p.g >= 64 && p.b <= 90;
}

int Number(const std::map<std::string, std::string>& troop, const char* key) {
    return std::stoi(troop.at(key), nullptr, 0);
}

TEST(PlayerSkillCast, TheSkillCastFromTheSkillsPageSpendsManaAndStrikesTheEnemiesWhereItLands) {
    const player::Run run = Play("skill_cast", 2000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame picked = run.Dump("picked"), skills = run.Dump("skills"), fight = run.Dump("fight");
    const Frame cast = run.Dump("cast");
    for (const Frame* f : {&picked, &skills, &fight, &cast})
        ASSERT_TRUE(f->Valid());

    // The click picked the archer general, who kept his mana for the player's cast.
    const Census before = run.State("fight");
    ASSERT_EQ(before.selected.size(), 1u);
    const int lu = before.selected[0];
    const auto caster = before.Troop(lu);
    ASSERT_FALSE(caster.empty());
    EXPECT_EQ(caster.at("owner"), "1");
    const int mana = Number(caster, "mp");
    EXPECT_GT(mana, 0);
    EXPECT_EQ(Number(run.State("picked").Troop(lu), "mp"), mana);

    // SKILLS: the page opens to the right of the troop panel, framed in gold.
    EXPECT_LT(picked.Count(300, 330, 560, 560, kGoldFrame), 100);
    EXPECT_GT(skills.Count(300, 330, 560, 560, kGoldFrame), 500) << "the skills page";

    // The cast: the mana spent, and the bar as long as the mana left.
    const Census after = run.State("cast");
    ASSERT_EQ(after.selected, before.selected);
    const int left = Number(after.Troop(lu), "mp");
    EXPECT_NEAR(mana - left, kSkillCost, 1) << "the cost, give or take the mana he regains meanwhile";
    const int full = ManaBar(fight);
    EXPECT_EQ(ManaBar(skills), full);
    EXPECT_GT(full, 300) << "three rows of the full bar";
    EXPECT_NEAR(ManaBar(cast), full * left / mana, 9);

    // Every enemy it struck lost strength and is weakened; some were struck. Nothing else in the
    // battle weakens a troop.
    int struck = 0;
    for (const std::string& line : after.lines) {
        if (line.find(" owner 2 ") == std::string::npos || line.find(" troop ") == std::string::npos)
            continue;
        const int id = std::atoi(line.c_str() + line.find(" troop ") + 7);
        const auto now = after.Troop(id), then = before.Troop(id);
        if (then.empty() || !(Number(now, "status") & kWeakened)) continue;
        ++struck;
        EXPECT_FALSE(Number(then, "status") & kWeakened) << line;
        EXPECT_LT(Number(now, "hp"), Number(then, "hp")) << line;
    }
    EXPECT_GT(struck, 0) << "no enemy was struck";
}

// Lu Min is of a class (archer) whose lead-in plays before every skill he casts: a ring of light
// gathers in round him on the map, and only once it is over does the skill's own movie show its fire.
TEST(PlayerSkillCast, TheCastersClassLeadInGathersRoundHimBeforeTheSkillsMovieShows) {
    const player::Run run = Play("skill_cast", 2000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame fight = run.Dump("fight");
    ASSERT_TRUE(fight.Valid());
    EXPECT_EQ(Pixels(fight, LeadInLight), 0);
    const int fireBefore = Pixels(fight, MovieFire);
    std::vector<int> ring, fire; // per frame after the click
    for (int i = 1; i <= 18; ++i) {
        const Frame f = run.Dump(("after" + std::to_string(i)).c_str());
        ASSERT_TRUE(f.Valid()) << i;
        ring.push_back(Pixels(f, LeadInLight));
        fire.push_back(Pixels(f, MovieFire));
    }
    int firstRing = -1, lastRing = -1, firstFire = -1;
    for (int i = 0; i < int(ring.size()); ++i) {
        if (ring[size_t(i)] > 500) {
            if (firstRing < 0) firstRing = i;
            lastRing = i;
        }
        if (firstFire < 0 && fire[size_t(i)] > fireBefore + 300) firstFire = i;
    }
    ASSERT_GE(firstRing, 0) << "no lead-in was drawn";
    EXPECT_GT(lastRing, firstRing) << "the lead-in showed on one frame only";
    EXPECT_GT(ring[size_t(firstRing)], ring[size_t(lastRing)]) << "the ring did not gather in";
    ASSERT_GE(firstFire, 0) << "the skill's movie never showed";
    EXPECT_GT(firstFire, lastRing) << "the movie started before the lead-in was over";
}

} // namespace
