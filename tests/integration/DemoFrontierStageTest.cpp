// The camp stage's frontier ("stage06.stg") as the game plays it, in this process: the demo's own
// writers make the folder, the autoplay start begins the stage at the fastest speed the "+" key
// gives, and the world is read as it starts and as the days pass: the inns have keepers and
// persons, the hideout its people and the cave its garrison; the bandits' den sends out its chief
// with his escort, the hills' recruiting post fills Cliff Fort's reserve, wanderers stop at the
// inns, a captain new to the field rises a level in the fight, Cliff Fort's captains gather on the
// hills' campaign and storm its target, call comrades and their band into their fights, a young
// officer comes of age in blue's capital, and at the year's turn the castles' garrisons harden.
#include "DemoAutoplayStage.h"
#include "DemoComingOfAge.h"
#include "DemoExtraStages.h"
#include "DemoFrontier.h"

#include "Program/GameParameters.h"
#include "Program/GameRules.h"
#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "windows/WindowHosts.h"
#include "windows/main/Win01Window.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using L = OfficerLayout;

class DemoFrontierStageTest : public ::testing::Test, protected DemoAutoplayStage {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
        Begin(7);
    }
    void TearDown() override { EndStage(); }

    // The stage on `seed`, at the fastest days.
    void Begin(uint32_t seed) {
        StartStage("stage06.stg", seed);
        if (HasFatalFailure()) return;
        // The player's "+" key, to the fastest days.
        MainWndProc(nullptr, platform::WM_ACTIVATEAPP, 1, 0);
        for (int i = 0; i < 10; ++i)
            MainWndProc(nullptr, platform::WM_KEYDOWN, platform::VK_ADD, 0);
    }

    // Plays until `done` holds or `days` game days have passed; whether it held. The calendar
    // starts once the battle's opening has run.
    static bool PlayUntil(const std::function<bool()>& done, int days) {
        for (int frame = 0; frame < 6000 + 100 * days && TheGameController->mode == 1 && CurrentStageSet();
             ++frame) {
            if (done()) return true;
            if (CurrentStageSet()->daysElapsed > days) break;
            Frame();
        }
        return CurrentStageSet() && done();
    }
    static City* CityOf(int id) { return TheBattleMap->CityById(id); }
    static std::vector<Troop*> FieldTroops(int side) {
        Kingdom* k = TheBattleMap->FindKingdom(side);
        return k ? ListValues<Troop>(k->fieldUnits) : std::vector<Troop*>{};
    }
    static std::string Name(const Troop* t) {
        return t->officer ? std::string(t->officer->Name()) : std::string();
    }
    // The troops of a side in the field and inside its cities.
    static std::vector<Troop*> AllTroops(int side) {
        std::vector<Troop*> out = FieldTroops(side);
        if (Kingdom* k = TheBattleMap->FindKingdom(side))
            for (City* c : ListValues<City>(k->cities))
                for (Troop* t : ListValues<Troop>(c->units))
                    out.push_back(t);
        return out;
    }
};

// The stage start fills the inns of the castles that lead their kingdoms' lists with a keeper and
// two persons of the people's kingdom, the hideout with four of its persons, and the stronghold
// kingdom's cave with a garrison of cave beasts sized by the sixth stage.
TEST_F(DemoFrontierStageTest, TheStageStartPeoplesTheInnsTheHideoutAndTheCave) {
    int inns = 0;
    for (int id = 1; id <= 4; ++id) {
        City* c = CityOf(id);
        ASSERT_NE(c, nullptr);
        for (SubCastle* inn : ListValues<SubCastle>(c->subCastles)) {
            if (inn->Kind() != 4) continue;
            SCOPED_TRACE(id);
            ++inns;
            ASSERT_NE(inn->keeper, nullptr);
            EXPECT_EQ(inn->keeper->owner, demofrontier::kBanditSide);
            EXPECT_EQ(inn->keeper->officer->Get(L::kPersonNumber), 444);
            EXPECT_EQ(inn->occupied, 1);
            ASSERT_EQ(inn->secondUnits.GetCount(), 2);
            for (Troop* t : ListValues<Troop>(inn->secondUnits)) {
                const int person = t->officer->Get(L::kPersonNumber);
                EXPECT_TRUE(person >= 401 && person <= 405) << person;
            }
        }
    }
    EXPECT_EQ(inns, 3); // Ash Keep, Cliff Fort, Hill Ferry
    City* hideout = CityOf(demofrontier::kHideoutId);
    ASSERT_NE(hideout, nullptr);
    EXPECT_EQ(hideout->units.GetCount(), 4);
    City* cave = CityOf(demofrontier::kCaveId);
    ASSERT_NE(cave, nullptr);
    const std::vector<Troop*> beasts = ListValues<Troop>(cave->units);
    // Campaign index 5: base 5, so 5 to 9 of one template.
    EXPECT_GE(beasts.size(), 5u);
    EXPECT_LE(beasts.size(), 9u);
    for (Troop* t : beasts) {
        EXPECT_EQ(t->owner, demofrontier::kCaveSide);
        EXPECT_EQ(t->officer->Get(L::kPersonNumber), beasts.front()->officer->Get(L::kPersonNumber));
        EXPECT_TRUE(t->officer->Get(L::kPersonNumber) >= 432 && t->officer->Get(L::kPersonNumber) <= 434);
    }
}

TEST_F(DemoFrontierStageTest, TheDenSendsItsChiefOutWithHisEscort) {
    City* den = CityOf(demofrontier::kDenId);
    ASSERT_NE(den, nullptr);
    ASSERT_EQ(den->Kind(), 7);
    Troop* chief = nullptr;
    ASSERT_TRUE(PlayUntil(
        [&] {
            for (Troop* t : FieldTroops(demofrontier::kDenSide))
                if (Name(t) == "Bandit Chief") chief = t;
            return chief != nullptr;
        },
        10));
    EXPECT_EQ(den->spawnedOut, 1);
    // A copy of the den's chief, the computer's to lead, with the two spearmen his record names.
    EXPECT_EQ(chief->officer->Get(L::kControllable), 0);
    ASSERT_NE(chief->followers, nullptr);
    EXPECT_EQ(chief->followers->GetCount(), 2);
    EXPECT_EQ(den->generals.GetCount(), 1);
}

TEST_F(DemoFrontierStageTest, TheRecruitingPostFillsCliffFortsReserveEachMonth) {
    City* post = CityOf(demofrontier::kPostId);
    City* fort = CityOf(demofrontier::kFortId);
    ASSERT_NE(post, nullptr);
    ASSERT_EQ(post->Kind(), 6);
    ASSERT_EQ(post->recruitCity, fort);
    const int before = fort->reserve.GetCount();
    ASSERT_TRUE(PlayUntil([&] { return fort->reserve.GetCount() > before; }, 40));
    // The post's bandits, of the special line's template row.
    Troop* recruit = reinterpret_cast<Troop*>(fort->reserve.Last());
    EXPECT_EQ(recruit->officer->Get(L::kPersonNumber), 424 + 6);
    EXPECT_EQ(recruit->owner, fort->ownerSide);
}

TEST_F(DemoFrontierStageTest, WanderersStopAtTheInnsForTheBandits) {
    auto wanderers = [] {
        int n = 0;
        for (int id = 1; id <= 4; ++id)
            if (City* c = CityOf(id))
                for (SubCastle* inn : ListValues<SubCastle>(c->subCastles))
                    for (Troop* t : ListValues<Troop>(inn->secondUnits)) {
                        const int person = t->officer->Get(L::kPersonNumber);
                        EXPECT_EQ(t->owner, demofrontier::kBanditSide);
                        EXPECT_TRUE(person >= 401 && person <= 405) << person;
                        ++n;
                    }
        return n;
    };
    // The stage start put two in each inn; the month's turn sends more.
    const int start = wanderers();
    EXPECT_TRUE(PlayUntil([&] { return wanderers() > start; }, 40));
}

// The two raw captains meet in the middle; the blows they deal count as experience, and the one who
// passes the second level's mark rises to it, a little more loyal and with his strength restored.
TEST_F(DemoFrontierStageTest, ACaptainNewToTheFieldRisesALevel) {
    const OfficerRecord* risen = nullptr;
    auto rise = [&] {
        for (int side : {1, 2})
            for (Troop* t : AllTroops(side))
                if ((Name(t) == demofrontier::kNewcomers[0] || Name(t) == demofrontier::kNewcomers[1]) &&
                    t->officer->Get(L::kLevel) > demofrontier::kNewcomerLevel)
                    risen = t->officer;
        return risen != nullptr;
    };
    ASSERT_TRUE(PlayUntil(rise, 40));
    EXPECT_EQ(risen->Get(L::kLevel), demofrontier::kNewcomerLevel + 1);
    EXPECT_GE(risen->Get(L::kExperience), 50); // the battles' table: level 2 from 50
    EXPECT_EQ(risen->Get(L::kLoyalty), 93);
    EXPECT_EQ(risen->Get(L::kMaxHp), risen->Get(L::kStrength) + risen->Get(L::kPhysique) * 3 / 2);
}

// Cliff Fort's captains on the hills' campaign: those of them in the field now. The six the fort
// was given ride out with the keep's own archer captain and his band: the walls take only archers
// waiting in the stock.
static std::vector<Troop*> FortCaptainsOut() {
    constexpr int kCaptainKind = 1;
    std::vector<Troop*> out;
    Kingdom* k = TheBattleMap->FindKingdom(demofrontier::kDenSide);
    for (Troop* t : k ? ListValues<Troop>(k->fieldUnits) : std::vector<Troop*>{})
        if (t->OfficerKind() == kCaptainKind && t->order && t->homeCity == demofrontier::kFortId)
            out.push_back(t);
    return out;
}

// Cliff Fort builds its first barracks on its plots, rises a size with it and, with its ground now
// its own, sends its captains out: they patrol out, then advance on the hills' target and wait on the
// road while fewer than the hills' advance muster march with it. Once that many advance together,
// the one whose leg ends closes in on the target's walls, and the captains gathered there storm it.
TEST_F(DemoFrontierStageTest, CliffFortRisesASizeAndItsCaptainsWaitForTheAdvanceThenStorm) {
    City* fort = CityOf(demofrontier::kFortId);
    ASSERT_NE(fort, nullptr);
    const int32_t scale = fort->Scale();
    ASSERT_EQ(fort->areaBounds[0], -1);
    ASSERT_TRUE(PlayUntil([&] { return fort->Scale() > scale; }, 30));
    EXPECT_NE(fort->areaBounds[0], -1);
    // Captains advancing as the last frame began and as this one begins; the first to close in.
    size_t advancing = 0, advancingBefore = 0, mostBeforeCloseIn = 0;
    Troop* closing = nullptr;
    ASSERT_TRUE(PlayUntil(
        [&] {
            advancingBefore = advancing;
            advancing = 0;
            for (Troop* t : FortCaptainsOut()) {
                advancing += t->order->orderState == 1;
                if (!closing && t->order->orderState == 2) closing = t;
            }
            if (!closing) mostBeforeCloseIn = std::max(mostBeforeCloseIn, advancing);
            return closing != nullptr;
        },
        60))
        << "the captains closed in; most advancing at once " << mostBeforeCloseIn;
    // Those out first waited on the road; the leg that ended counted the muster advancing.
    EXPECT_GE(mostBeforeCloseIn, 1u);
    EXPECT_GE(advancingBefore, size_t(demofrontier::kAdvanceMuster));
    City* target = closing->OrderTargetCity();
    ASSERT_NE(target, nullptr);
    EXPECT_NE(target->ownerSide, demofrontier::kDenSide);
    EXPECT_EQ(closing->goalX, target->CellX() - 2);
    EXPECT_EQ(closing->goalY, target->UnitCellY() - 2);
    // Gathered before the walls, they are sent in together: in one frame every captain waiting there
    // takes the target on, its troops or its walls.
    std::map<Troop*, int8_t> was, is;
    std::vector<Troop*> storming;
    ASSERT_TRUE(PlayUntil(
        [&] {
            was = is;
            is.clear();
            for (Troop* t : FortCaptainsOut()) {
                is[t] = t->order->orderState;
                if (is[t] == 6 && was.count(t) && was[t] == 2) storming.push_back(t);
            }
            return !storming.empty();
        },
        60));
    for (const auto& [t, state] : was)
        if (state == 2 && t->state == 10) ADD_FAILURE() << Name(t) << " stayed behind";
    for (Troop* t : storming) {
        SCOPED_TRACE(Name(t));
        EXPECT_EQ(t->state, 1) << "he attacks";
        const bool atWalls = t->targetCity == target;
        const bool atDefender = t->targetTroop && t->targetTroop->homeCity == target->id;
        EXPECT_TRUE(atWalls || atDefender);
    }
}

// A captain of Cliff Fort's advance struck by archers of blue's watches, whom he cannot see, turns on
// them and calls in a comrade waiting within reach: the comrade leaves his post to attack on the
// campaign. On this seed blue's lookout strikes a captain marching on the target while a comrade of
// the advance stands waiting on the road north of him.
TEST_F(DemoFrontierStageTest, ACaptainStruckUnseenCallsAWaitingComradeIn) {
    EndStage();
    Begin(8);
    if (HasFatalFailure()) return;
    Troop* helper = nullptr;
    Troop* caller = nullptr;
    // Where each captain stood as the last frame began: a comrade called in marks his post there.
    std::map<Troop*, std::pair<int16_t, int16_t>> stood, before;
    ASSERT_TRUE(PlayUntil(
        [&] {
            before = stood;
            stood.clear();
            for (Troop* t : FortCaptainsOut()) {
                stood[t] = {t->cellX, t->cellY};
                if (t->order->orderState == 11) helper = t;
            }
            if (!helper) return false;
            for (Troop* t : FortCaptainsOut())
                if (t != helper && t->targetTroop && t->targetTroop->owner == 1) caller = t;
            return true;
        },
        60));
    // Only a call answered puts a captain in that order, his post the cell he stood on.
    ASSERT_EQ(before.count(helper), 1u) << "the comrade was out before the call";
    EXPECT_EQ(helper->order->postX, before[helper].first);
    EXPECT_EQ(helper->order->postY, before[helper].second);
    EXPECT_EQ(helper->state, 1) << "the comrade attacks";
    ASSERT_NE(caller, nullptr) << "the struck captain turned on blue's archers";
    EXPECT_LE(std::abs(caller->cellX - helper->order->postX) + std::abs(caller->cellY - helper->order->postY),
              15);
}

// Cliff Fort's captains ride out on their first rounds together. One on the north-west road is struck
// by red's scout, whom he cannot see from there; he turns on the scout and sends the captains of his
// band still on their rounds, three at the most, against him: each leaves his rounds to fight,
// keeping the point of his rounds to come back to.
TEST_F(DemoFrontierStageTest, ACaptainStruckUnseenOnHisRoundsSendsHisBandAtTheStriker) {
    Troop* scout = nullptr;
    for (Troop* t : FieldTroops(2))
        if (Name(t) == demofrontier::kScout) scout = t;
    ASSERT_NE(scout, nullptr);
    struct Seen {
        int8_t orderState;
        Troop* target;
        int16_t x, y, goalX, goalY;
    };
    // Each captain out as the last frame began and as this one begins.
    std::map<Troop*, Seen> before, now;
    ASSERT_TRUE(PlayUntil(
        [&] {
            before = now;
            now.clear();
            for (Troop* t : FortCaptainsOut())
                now[t] = {t->order->orderState, t->targetTroop, t->cellX, t->cellY, t->goalX, t->goalY};
            for (const auto& [t, seen] : now)
                if (seen.target == scout && before.count(t) && before[t].target != scout) return true;
            return false;
        },
        30));
    auto farFromScout = [&](const Seen& seen) {
        return std::abs(seen.x - scout->cellX) + std::abs(seen.y - scout->cellY) > 3;
    };
    // The scout struck him; he stood beyond his own look about him, and turned on the scout still on
    // his rounds.
    Troop* struck = scout->targetTroop;
    ASSERT_EQ(now.count(struck), 1u) << "the scout struck a captain out";
    ASSERT_EQ(before.count(struck), 1u);
    EXPECT_EQ(now[struck].target, scout);
    EXPECT_TRUE(farFromScout(before[struck]));
    EXPECT_EQ(before[struck].orderState, 3);
    EXPECT_EQ(now[struck].orderState, 3);
    // In the same frame: every other captain that took the scout on was on his rounds and could not
    // see him either.
    std::vector<Troop*> sent, stayed;
    for (const auto& [t, seen] : now) {
        if (t == struck || !before.count(t)) continue;
        const Seen& was = before.at(t);
        if (seen.target == scout) {
            sent.push_back(t);
            SCOPED_TRACE(Name(t));
            EXPECT_TRUE(was.orderState == 3 || was.orderState == 4);
            EXPECT_TRUE(farFromScout(was));
            EXPECT_EQ(seen.orderState, was.orderState + 4) << "engaged from his rounds";
            EXPECT_EQ(t->state, 1) << "he attacks";
            EXPECT_NE(t->order->pursue & 0x80, 0);
            EXPECT_EQ(t->returnX, was.goalX);
            EXPECT_EQ(t->returnY, was.goalY);
        } else if (was.orderState == 3 || was.orderState == 4) {
            stayed.push_back(t);
        }
    }
    // Five were on their rounds: three go and the other two keep on.
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(stayed.size(), 2u);
}

// Blue's young officer, born in the eleventh month, appears on its fifteenth in the market of blue's
// capital (the ruler his template names for this battle holds it), kept off the map in the market's
// person list, and the status line says where; he comes once, and not a day early.
TEST_F(DemoFrontierStageTest, AnOfficerComingOfAgeAppearsInHisLordsCapital) {
    namespace age = democomingofage;
    ScreenSettings* s = TheScreenSettings;
    City* capital = CityOf(1);
    ASSERT_NE(capital, nullptr);
    SubCastle* market = nullptr;
    for (SubCastle* sub : ListValues<SubCastle>(capital->subCastles))
        if (sub->Text(SubCastleLayout::kName, 20) == "Blue Market") market = sub;
    ASSERT_NE(market, nullptr);
    auto comeOfAge = [&] {
        std::vector<Troop*> found;
        for (City* c : ListValues<City>(TheBattleMap->FindKingdom(1)->cities))
            for (SubCastle* sub : ListValues<SubCastle>(c->subCastles))
                for (Troop* t : ListValues<Troop>(sub->secondUnits))
                    if (t->officer && t->officer->Get(L::kPersonNumber) == age::kRow) found.push_back(t);
        return found;
    };
    ASSERT_TRUE(PlayUntil([&] { return s->month == age::kBirthMonth && s->day == 14; }, 400));
    ASSERT_EQ(s->year, age::kBirthYear);
    ASSERT_EQ(capital->ownerSide, 1) << "blue lost its capital before the month";
    EXPECT_TRUE(comeOfAge().empty()) << "he came before the fifteenth";
    ASSERT_TRUE(PlayUntil([&] { return !comeOfAge().empty(); }, 400));
    EXPECT_EQ(s->month, age::kBirthMonth);
    EXPECT_EQ(s->day, 15);
    const std::vector<Troop*> inMarket = ListValues<Troop>(market->secondUnits);
    ASSERT_EQ(std::count_if(inMarket.begin(), inMarket.end(),
                            [](const Troop* t) { return t->officer->Get(L::kPersonNumber) == age::kRow; }),
              1);
    Troop* officer = comeOfAge().front();
    EXPECT_EQ(Name(officer), age::kName);
    EXPECT_EQ(officer->garrison, 2);
    EXPECT_EQ(officer->homeCity, capital->id);
    EXPECT_EQ(officer->officer->Get(L::kHp), officer->officer->Get(L::kMaxHp));
    EXPECT_EQ(officer->officer->Get(L::kLoyalty), 85);
    Win01Window* panel = MainPanel();
    ASSERT_NE(panel, nullptr);
    // "<name>出現在<ruler>的<city>"
    const std::string said = std::string(age::kName) + "\xA5\x58\xB2\x7B\xA6\x62" + "Han Zhen" + "\xAA\xBA" +
                             std::string(capital->Text(CityLayout::kName, 20));
    EXPECT_EQ(std::string(panel->lineText), said);
    // The month's other days bring him no second time.
    ASSERT_TRUE(PlayUntil([&] { return s->month != age::kBirthMonth; }, 400));
    EXPECT_EQ(comeOfAge().size(), 1u);
}

// A sitting played through a whole year: at the turn of the year, after twelve counted months, every
// castle's four garrison troops grow in attack and defence by the age table's entry; no day before
// the turn grows them.
TEST_F(DemoFrontierStageTest, TheTurnOfTheYearHardensEveryGarrison) {
    // A troop is known by its address and its general's serial: a garrison rebuilt (a castle
    // grown, an enemy inside the walls) may take the fallen troops' very addresses.
    struct Held {
        Troop* troop;
        uint32_t serial;
        int32_t attack, defence;
    };
    std::vector<Held> held;
    auto gather = [&] {
        held.clear();
        for (int id = 1; id <= 4; ++id)
            if (City* c = CityOf(id))
                for (Troop* t : c->garrison)
                    if (t && t->officer)
                        held.push_back({t, t->officer->serial, t->officer->Get(L::kAttack),
                                        t->officer->Get(L::kDefence)});
    };
    auto standing = [&](const Held& h) {
        for (int id = 1; id <= 4; ++id)
            if (City* c = CityOf(id))
                for (const Troop* g : c->garrison)
                    if (g == h.troop && g->officer && g->officer->serial == h.serial) return true;
        return false;
    };
    // Each gathered troop still in its garrison (one may fall, or be made anew, meanwhile) holds its
    // values plus the growth; how many were seen.
    auto expectGrown = [&](int32_t growth) {
        size_t seen = 0;
        for (const Held& h : held) {
            if (!standing(h)) continue;
            ++seen;
            SCOPED_TRACE(h.serial);
            EXPECT_EQ(h.troop->officer->Get(L::kAttack), h.attack + growth);
            EXPECT_EQ(h.troop->officer->Get(L::kDefence), h.defence + growth);
        }
        return seen;
    };
    ScreenSettings* s = TheScreenSettings;
    const int32_t startYear = s->year;
    gather();
    ASSERT_GE(held.size(), 8u) << "the castles hold their garrisons";
    // Eleven months on, the last month of the year: nothing has grown.
    ASSERT_TRUE(PlayUntil([&] { return s->month == 12; }, 400));
    EXPECT_GE(expectGrown(0), 4u);
    gather();
    ASSERT_TRUE(PlayUntil([&] { return s->year != startYear; }, 400));
    EXPECT_EQ(s->year, startYear + 1);
    EXPECT_EQ(s->month, 1);
    EXPECT_EQ(CurrentStageSet()->monthsElapsed, 12);
    const int32_t growth = GameParams().virtualTowerGrowth[AgeIndex()];
    ASSERT_GT(growth, 0);
    EXPECT_GE(expectGrown(growth), 8u);
}

} // namespace
