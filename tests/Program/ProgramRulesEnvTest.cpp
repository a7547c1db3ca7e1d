#include "troops/TroopFixture.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/GameRules.h"
#include "Program/ProgramRulesEnv.h"
#include "engine/LinkList.h"
#include "net/LobbyDatagram.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/SlotFields.h"
#include "records/City.h"
#include "world/MapObject.h"

#include <gtest/gtest.h>

namespace {

// An item placed by the rules lands on the first free neighbour cell as an object of the map.
TEST(ProgramRulesEnv, AnItemLandsOnTheFirstFreeNeighbourOfTheMap) {
    trooptest::Battle b;
    ASSERT_NE(TheBattleMap->mapItems, nullptr);
    ProgramRulesEnv& env = TheProgramRulesEnv();
    ASSERT_EQ(PlaceItemObject(env, 10, 10, 1), 1);
    MapObject* first = TheBattleMap->GetCellObject(9, 9);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TheBattleMap->mapItems->GetCount(), 1);
    // The taken cell and a wall are passed over.
    TheBattleMap->CellAt(10, 18)->obstacle = 1;
    ASSERT_EQ(PlaceItemObject(env, 10, 10, 1), 1);
    EXPECT_EQ(TheBattleMap->GetCellObject(10, 9), nullptr);
    EXPECT_NE(TheBattleMap->GetCellObject(11, 9), nullptr);
    // A cell hemmed in on every side takes nothing.
    for (int y = 19; y <= 21; ++y)
        for (int x = 19; x <= 21; ++x)
            TheBattleMap->CellAt(x, 2 * y)->obstacle = 1;
    int fx = -1, fy = -1;
    EXPECT_FALSE(env.FindFreeNeighbour(20, 20, fx, fy));
    EXPECT_EQ(PlaceItemObject(env, 20, 20, 1), 0);
    EXPECT_EQ(TheBattleMap->mapItems->GetCount(), 2);
}

} // namespace

namespace {

// A network room of the campaign contest (game type 1) with its officer level: the loot of a house
// or a captain follows the contest's rows and multipliers; any other room drops plain loot.
TEST(ProgramRulesEnv, TheContestRoomsOfficerLevelPicksTheLootRow) {
    trooptest::Battle b;
    GameController* c = TheGameController;
    ProgramRulesEnv& env = TheProgramRulesEnv();
    const GameParameters params;
    c->networked = 1;
    const struct {
        int32_t gameType, level;
        int source;
        int stage, kind;
    } cases[] = {
        {1, 3, 3, 2, 5},  {1, 9, 2, 4, 4}, {1, 15, 3, 6, 5},
        {1, 21, 2, 8, 4}, {1, 7, 3, 8, 5}, // a level outside the choices takes the last row
        {1, 15, 1, 6, 1},                  // a camp keeps its kind
        {0, 15, 3, 0, 0},                  // another room: plain loot
    };
    for (const auto& t : cases) {
        c->netGameType = t.gameType;
        c->startLevel = t.level;
        const LootStage ls = LootStageFor(env, params, t.source);
        EXPECT_EQ(ls.stage, t.stage) << t.gameType << " " << t.level;
        EXPECT_EQ(ls.kind, t.kind) << t.gameType << " " << t.level;
    }
    c->networked = 0;
    c->netGameType = 1;
    EXPECT_FALSE(env.CampaignContest()) << "single play is no contest";
}

// The free entries of the stage are the cities of kind 0 of every kingdom; the pick never falls on
// another kind.
TEST(ProgramRulesEnv, AFreeEntryIsACityOfKindZeroOfAnyKingdom) {
    trooptest::Battle b;
    Kingdom* first = b.AddKingdom(1, true);
    Kingdom* second = b.AddKingdom(2);
    b.AddCity(first, 10, 10, 2);
    City* town = b.AddCity(second, 30, 30, 0);
    b.AddCity(second, 50, 30, 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(PickRandomFreeEntry(TheProgramRulesEnv()), uintptr_t(town));
    town->SetInt(CityLayout::kKind, 2);
    EXPECT_EQ(PickRandomFreeEntry(TheProgramRulesEnv()), 0u);
}

// A finished match counts in the session's own record: one game more, one win more, and the
// record's other words go along unchanged.
TEST(ProgramRulesEnv, AMatchResultCountsInTheSessionsRecord) {
    trooptest::Battle b;
    Zu_LocalSet session(TheGameController);
    ASSERT_EQ(TheLocalSet, &session);
    uint8_t* bytes = session.login.bytes.data();
    lobby::PutU32(bytes, 16, 4);  // games played
    lobby::PutU32(bytes, 20, 1);  // wins
    lobby::PutU32(bytes, 24, 70); // points
    lobby::PutU32(bytes, 28, 9);
    slotfields::SetAlliance(TheGameController->players[0], 2);
    ProgramRulesEnv& env = TheProgramRulesEnv();
    EXPECT_EQ(env.PlayerSlotTeam(0), 2);
    ReportMatchResult(env, true, 1);
    EXPECT_EQ(lobby::GetU32(bytes, 16), 5u);
    EXPECT_EQ(lobby::GetU32(bytes, 20), 2u);
    EXPECT_EQ(lobby::GetU32(bytes, 24), 70u + uint32_t(MatchScore(env, true, 1, env.LocalTeam())));
    EXPECT_EQ(lobby::GetU32(bytes, 28), 9u);
    ReportMatchResult(env, false, 0);
    EXPECT_EQ(lobby::GetU32(bytes, 16), 6u);
    EXPECT_EQ(lobby::GetU32(bytes, 20), 2u);
}

} // namespace

namespace {

// The lobby server's login answer carries the player's record and base points; the session keeps
// both, a won match is worth ten times those points and goes into the record that is sent back.
TEST(ProgramRulesEnv, TheLoginAnswersBasePointsPriceAMatch) {
    trooptest::Battle b;
    Zu_LocalSet session(TheGameController);
    session.onlineFlag = 1;
    session.login.SetPlayerId("good");
    lobby::LoginDatagram answer;
    answer.SetKind(lobby::KindLogin);
    answer.SetPlayerId("good");
    uint8_t* a = answer.bytes.data();
    lobby::PutU32(a, 12, lobby::kLoginAccepted);
    lobby::PutU32(a, 16, 4);  // games played
    lobby::PutU32(a, 20, 1);  // wins
    lobby::PutU32(a, 24, 70); // points
    lobby::PutU32(a, 60, 9);  // the record's last word
    lobby::PutU32(a, 64, 30); // base points
    // The server's answer may end after the base points.
    lobby::PutU16(a, 2, uint16_t(lobby::kLoginReplyMinSize));
    session.HandleLobbyDatagram({0x7F000001, 9999}, a, lobby::kLoginReplyMinSize, true);
    EXPECT_EQ(session.lobbyReplyCode, int32_t(lobby::kLoginAccepted));
    EXPECT_EQ(session.login.PlayerId(), "good");
    ProgramRulesEnv& env = TheProgramRulesEnv();
    EXPECT_EQ(env.BasePoints(), 30);
    EXPECT_EQ(env.LocalRecord().gamesPlayed, 4);
    EXPECT_EQ(env.LocalRecord().points, 70);
    // Alone on the winning side with two stations beaten: 300 and a bonus of 300 / 2 / 2.
    EXPECT_EQ(MatchScore(env, true, 2, env.LocalTeam()), 375);
    ReportMatchResult(env, true, 2);
    const uint8_t* kept = session.login.bytes.data();
    EXPECT_EQ(lobby::GetU32(kept, 16), 5u);
    EXPECT_EQ(lobby::GetU32(kept, 20), 2u);
    EXPECT_EQ(lobby::GetU32(kept, 24), 445u);
    EXPECT_EQ(lobby::GetU32(kept, 60), 9u);
    EXPECT_EQ(lobby::GetU32(kept, 64), 30u);
    // A lost match without a beaten station is worth nothing.
    EXPECT_EQ(MatchScore(env, false, 0, env.LocalTeam()), 0);
}

} // namespace
