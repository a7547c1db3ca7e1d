// A generated map made in the demo folder and started as a room's start starts it: every castle
// stands on the map with pictures to draw and opens with its guards posted in front of its gate,
// standing on the map with their kingdom's field troops. The stage load used to delete them right after the
// cities posted them, so every kingdom had no strength and all were beaten at the first day's tally.
#include "CastleReach.h"
#include "DemoBattleGame.h"
#include "DemoCastle.h"
#include "DemoGatePicture.h"
#include "GateWatch.h"

#include "support/TempFolder.h"

#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/MainWindow.h"
#include "Program/SceneMachine.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/MapView.h"
#include "world/RandomMapGenerator.h"
#include "world/RandomMapTables.h"
#include "world/VirtualKingdoms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

namespace {

class DemoGeneratedBattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(StartDemoBattleGame(folder.path(), error)) << error;
    }
    void TearDown() override { TearDownProgram(); }

    // What a room's start leaves on the controller and the map it generates, then the stage start.
    void StartGeneratedRoom(int32_t size, uint32_t seed, int32_t gameKind = 2) {
        GameController& c = *TheGameController;
        const RandomMapSettings settings = RandomMapSettings::From(GameParams());
        RandomMapOptions options;
        options.sizeIndex = size;
        options.localKingdom = 1;
        options.officersPerCity = 9;
        options.resourceLevel = 2;
        options.seed = seed;
        options.teams[0] = 1;
        c.networked = 1;
        c.isHost = 1;
        c.gameKind = gameKind;
        c.randomMap = 1;
        c.roomMapKind = 0;
        c.campaignStage = uint8_t(100 + size);
        Zu_StageSet* stage = CreateNeutralGroups(size, 1, "Ann", settings, 9);
        ASSERT_NE(stage, nullptr);
        ASSERT_TRUE(GenerateVirtualStage(*stage, options, settings, TheBattleMap->scenario));
        ASSERT_TRUE(GetFrontEndServices()->StartStage(&c));
        ASSERT_TRUE(TheBattleMap->HasCells());
    }

    // The running battle with the computer on every side, frame by frame as the main window steps it.
    void PlayByComputer(int frames) {
        GameController& c = *TheGameController;
        std::fill(std::begin(TheBattleMap->sideActive), std::end(TheBattleMap->sideActive), uint8_t(1));
        c.requestedMode = 1;
        for (int i = 0; i < frames && TheGameController; ++i) {
            GameTimerProc(0, 0, 0, 0, 0);
            MainWndProc(nullptr, FrameMessage, 0, 0);
        }
    }

    // The running battle with the local kingdom left to the player, who gives no order.
    void PlayIdle(int frames) {
        GameController& c = *TheGameController;
        std::fill(std::begin(TheBattleMap->sideActive), std::end(TheBattleMap->sideActive), uint8_t(1));
        TheBattleMap->sideActive[PlayerKingdom()] = 0;
        c.requestedMode = 1;
        for (int i = 0; i < frames && TheGameController; ++i) {
            GameTimerProc(0, 0, 0, 0, 0);
            MainWndProc(nullptr, FrameMessage, 0, 0);
        }
    }

    // Plays by the computer, 500 frames at a time, until one of the castles has grown or 6,000 frames
    // have passed.
    void PlayUntilOneGrows(const std::vector<City*>& castles) {
        auto grown = [&] {
            return std::any_of(castles.begin(), castles.end(), [](City* c) { return c->Scale() > 1; });
        };
        for (int chunk = 0; chunk < 12 && !grown(); ++chunk) {
            PlayByComputer(500);
            ASSERT_TRUE(TheGameController);
        }
        ASSERT_TRUE(grown()) << "no castle grew";
    }

    // Every kingdom's castles, the kind the computer marches on.
    static std::vector<City*> Castles() {
        std::vector<City*> castles;
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
            for (City* city : ListValues<City>(k->cities))
                if (city->Kind() == 0) castles.push_back(city);
        return castles;
    }

    static bool InArea(const Troop* t, const City* city) {
        const int32_t row = 2 * t->cellY;
        return t->cellX >= city->areaBounds[0] && t->cellX < city->areaBounds[2] &&
               row >= city->areaBounds[1] && row < city->areaBounds[3];
    }

    static bool OnCell(Troop* t) {
        for (uintptr_t v = TheBattleMap->FirstObjectAt(t->cellX, t->cellY); v != 0;
             v = TheBattleMap->NextObjectAt())
            if (v == reinterpret_cast<uintptr_t>(t)) return true;
        return false;
    }

    testsupport::TempFolder folder;
};

TEST_F(DemoGeneratedBattleTest, EveryCastleOpensWithItsGuardsOnTheField) {
    struct Case {
        int32_t size;
        uint32_t seed;
    };
    for (const Case& run : {Case{2, 4042101037u}, Case{1, 7}}) {
        SCOPED_TRACE(run.seed);
        StartGeneratedRoom(run.size, run.seed);
        if (HasFatalFailure()) return;
        int castles = 0;
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms)) {
            if (k->NationKind() > 1) continue;
            for (City* city : ListValues<City>(k->cities)) {
                if (city->Kind() != 0) continue;
                ++castles;
                for (int slot = 0; slot < 4; ++slot) {
                    Troop* guard = city->garrison[slot];
                    ASSERT_NE(guard, nullptr) << "city " << city->id << " slot " << slot;
                    EXPECT_TRUE(k->fieldUnits.Find(reinterpret_cast<uintptr_t>(guard))) << city->id;
                    EXPECT_TRUE(OnCell(guard)) << city->id;
                    ASSERT_NE(guard->officer, nullptr);
                    EXPECT_GT(guard->officer->Get(OfficerLayout::kHp), 0) << city->id;
                    EXPECT_EQ(guard->homeCity, city->id);
                }
                // In front of the gate, below the castle's cell.
                EXPECT_EQ(city->garrison[0]->cellX, city->CellX());
                EXPECT_EQ(city->garrison[0]->cellY, city->CellY() / 2 + 4);
                // The castle's walls, towers and keep stand on its area, with pictures to draw.
                int pictures = 0;
                for (int dy = 0; dy < 24; ++dy)
                    for (int dx = -12; dx <= 12; ++dx) {
                        const MapCell* cell = TheBattleMap->CellAt(city->CellX() + dx, city->CellY() + dy);
                        const uint16_t tile = cell ? cell->overlayTile : MapCell::kNoTile;
                        if (tile < TheResourceStore->spriteCount && TheResourceStore->sprites[tile])
                            ++pictures;
                    }
                EXPECT_GE(pictures, 20) << "city " << city->id;
            }
        }
        EXPECT_GE(castles, 2);
    }
}

// A castle counts its units towards the kingdom's sorties only with its area laid out, and units
// leave by its gate: a generated castle had no area, so no general ever left, and one sent out
// stood on the keep in its middle with no way out.
TEST_F(DemoGeneratedBattleTest, GeneralsLeaveTheirCastlesAndMarchOnAnEnemyCastle) {
    StartGeneratedRoom(2, 4042101037u);
    if (HasFatalFailure()) return;
    const std::vector<City*> castles = Castles();
    ASSERT_GE(castles.size(), 2u);
    for (const City* city : castles) {
        EXPECT_NE(city->areaBounds[0], -1) << "city " << city->id;
        EXPECT_LE(city->areaBounds[0], city->CellX());
        EXPECT_GT(city->areaBounds[3], city->CellY());
    }
    // A general within an enemy castle's area, counted over every castle's generals in the field.
    auto marchedOn = [&] {
        int n = 0;
        for (City* home : castles)
            if (Kingdom* k = TheBattleMap->FindKingdom(home->ownerSide))
                for (Troop* t : ListValues<Troop>(k->fieldUnits))
                    if (t->OfficerKind() == 1 && !t->hidden)
                        for (const City* other : castles)
                            if (other->ownerSide != home->ownerSide && InArea(t, other)) ++n;
        return n;
    };
    int marched = 0;
    for (int chunk = 0; chunk < 30 && marched == 0; ++chunk) {
        PlayByComputer(1000);
        ASSERT_TRUE(TheGameController);
        marched = marchedOn();
    }
    for (City* home : castles) {
        SCOPED_TRACE(home->id);
        Kingdom* k = TheBattleMap->FindKingdom(home->ownerSide);
        ASSERT_NE(k, nullptr);
        int out = 0;
        for (Troop* t : ListValues<Troop>(k->fieldUnits)) {
            if (t->OfficerKind() != 1 || t->hidden || t->homeCity != home->id) continue;
            ++out;
            // Whatever it does now, it stands where a unit may stand.
            const MapCell* cell = TheBattleMap->GetCell(t->cellX, 2 * t->cellY);
            ASSERT_NE(cell, nullptr);
            EXPECT_FALSE(cell->Blocks()) << "a general on a blocked cell at " << t->cellX << "," << t->cellY;
        }
        EXPECT_GE(out, 4) << "the castle sent too few generals out";
    }
    EXPECT_GT(marched, 0) << "no general reached an enemy castle";
}

// Every kingdom's generals march on an enemy castle, those of the castles in the map's lower half
// too: read as unit rows, their targets' map rows put the goal past the unit grid.
TEST_F(DemoGeneratedBattleTest, EveryKingdomMarchesOnAnEnemyCastle) {
    StartGeneratedRoom(2, 4042101037u);
    if (HasFatalFailure()) return;
    const std::vector<City*> castles = Castles();
    std::map<int, bool> marched;
    int lower = 0;
    for (const City* city : castles) {
        marched[city->ownerSide] = false;
        if (city->UnitCellY() >= TheBattleMap->unitGridRows / 2) ++lower;
    }
    ASSERT_GE(marched.size(), 3u);
    EXPECT_GE(lower, 1) << "a castle in the lower half";
    auto allMarched = [&] {
        return std::all_of(marched.begin(), marched.end(), [](auto& m) { return m.second; });
    };
    for (int chunk = 0; chunk < 40 && !allMarched(); ++chunk) {
        PlayByComputer(500);
        ASSERT_TRUE(TheGameController);
        for (auto& [side, done] : marched)
            if (Kingdom* k = TheBattleMap->FindKingdom(side))
                for (Troop* t : ListValues<Troop>(k->fieldUnits))
                    if (t->OfficerKind() == 1 && !t->hidden)
                        for (const City* other : castles)
                            if (other->ownerSide != side && InArea(t, other)) done = true;
    }
    for (auto& [side, done] : marched)
        EXPECT_TRUE(done) << "side " << side << " never reached an enemy castle";
}

// Every gate the generator builds stands in the battle, bound to the castle whose cell it carries,
// its pieces serving that castle; closed at first, gates open as the computer's troops come by. The
// stage start used to delete them all: it looked for a city on a gate's centre, which every builder
// puts in the gateway.
TEST_F(DemoGeneratedBattleTest, EveryGateStandsAtItsCastleAndOpensAsTroopsComeBy) {
    StartGeneratedRoom(2, 4042101037u);
    if (HasFatalFailure()) return;
    std::vector<CastleGate*> gates;
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (CastleGate* g : ListValues<CastleGate>(k->gates)) {
            gates.push_back(g);
            City* home = TheBattleMap->CityById(g->pieces[0]->homeCity);
            ASSERT_NE(home, nullptr) << "a gate at " << g->cellX << "," << g->cellY << " serves no city";
            EXPECT_EQ(home->CellX(), g->cityX);
            EXPECT_EQ(home->CellY(), g->cityY);
            EXPECT_EQ(home->ownerSide, k->nationIndex);
            EXPECT_TRUE(home->gates.Find(reinterpret_cast<uintptr_t>(g)));
            EXPECT_NE(g->cellX, home->CellX()) << "the centre is a gateway cell";
        }
    ASSERT_GE(gates.size(), 4u);
    // Bound at the stage's start, a gate stands off its cells until the world's first update.
    auto unset = [&] {
        return std::all_of(gates.begin(), gates.end(), [](const CastleGate* g) { return g->openState == 3; });
    };
    EXPECT_TRUE(unset());
    for (int frame = 0; frame < 50 && unset(); ++frame)
        PlayByComputer(1);
    // The gate shows on its gateway, the line of cells six steps out from its centre toward its
    // side: the cell `along` it (0 .. 6) holds the demo's post or leaves of the gate's state.
    auto shows = [](const CastleGate* g, int along) {
        const int out = 6, u = g->direction == 0 ? out : along, w = g->direction == 0 ? along : out;
        const int row = 2 * g->cellY + u + w, pixelX = g->cellX * 40 + 20 * (u - w);
        const MapCell* cell = TheBattleMap->CellAt((pixelX - (row & 1) * 20) / 40, row);
        return cell ? int(cell->overlayTile) : -1;
    };
    auto gateway = [&](const CastleGate* g, int state) {
        for (int along = 0; along < demogatepicture::kPatternSize; ++along)
            if (shows(g, along) != demogatepicture::GatewayOverlay(g->direction, state, along)) return false;
        return true;
    };
    // From that update every gate stands shut: its pieces on their cells, its gateway drawn.
    for (const CastleGate* g : gates) {
        SCOPED_TRACE(std::to_string(g->cellX) + "," + std::to_string(g->cellY));
        EXPECT_EQ(g->openState, 0);
        EXPECT_TRUE(gateway(g, 0)) << "the middle of the gateway shows " << shows(g, 3);
        for (int i = 0; i < CastleGate::kPieces; ++i)
            EXPECT_EQ(TheBattleMap->FirstObjectAt(g->gateCells[i][0], g->gateCells[i][1]),
                      uintptr_t(g->pieces[i]))
                << "piece " << i;
        TheBattleMap->occupancyCursor = nullptr;
    }
    std::map<const CastleGate*, bool> opened;
    for (int frame = 0; frame < 6000 && opened.size() < gates.size(); ++frame) {
        PlayByComputer(1);
        ASSERT_TRUE(TheGameController);
        for (const CastleGate* g : gates)
            if (g->openState == 1 && !opened.count(g)) {
                opened[g] = true;
                EXPECT_TRUE(gateway(g, 1)) << g->cellX << "," << g->cellY;
            }
    }
    EXPECT_FALSE(opened.empty()) << "no gate ever opened";
}

// A generated castle, laid from the castle templates with a gate before each lower wall: with
// both shut, no cell a troop goes into the castle from is reached on foot from outside.
TEST_F(DemoGeneratedBattleTest, NoEntryCellIsReachedFromOutsideWhileTheGatesAreShut) {
    StartGeneratedRoom(2, 4042101037u);
    if (HasFatalFailure()) return;
    const std::vector<City*> castles = Castles();
    ASSERT_GE(castles.size(), 2u);
    for (City* city : castles) {
        SCOPED_TRACE(city->id);
        ASSERT_EQ(city->gates.GetCount(), 2);
        castlereach::ExpectShutGatesHold(*city);
    }
}

// A generated castle's tower tiles each carry a tower: in the game that builds its towers (the
// alliance game), the castle's tower slots hold, in the order the generator found the tiles, a tower
// of its owner standing on each tile's unit cell, in its kingdom's field army. The generator's
// record keeps the template first and the cell after it, where the binding once read the cell:
// every tower stood at column 453.
TEST_F(DemoGeneratedBattleTest, EveryTowerTileOfACastleHasItsTowerOnIt) {
    constexpr int32_t kAllianceGame = 3;
    constexpr int32_t kTowerTemplate = 453;
    constexpr uint16_t kTowerTile = 0xE41;
    StartGeneratedRoom(2, 4042101037u, kAllianceGame);
    if (HasFatalFailure()) return;
    // A generated castle's tower starts at its template's full strength.
    const uint8_t* towerRow = GeneralTemplate(kTowerTemplate);
    ASSERT_NE(towerRow, nullptr) << "the demo's table has the tower's row";
    int32_t towerStrength = 0;
    std::memcpy(&towerStrength, towerRow + OfficerLayout::kMaxHp, 4);
    ASSERT_GT(towerStrength, 0);
    int towers = 0;
    for (City* city : Castles()) {
        SCOPED_TRACE("city " + std::to_string(city->id));
        Kingdom* k = TheBattleMap->FindKingdom(city->ownerSide);
        ASSERT_NE(k, nullptr);
        // The tiles as the generator scans the castle's area: row by row, six at most.
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (int32_t row = city->areaBounds[1]; row < city->areaBounds[3] && cells.size() < 6; ++row)
            for (int32_t x = city->areaBounds[0]; x < city->areaBounds[2] && cells.size() < 6; ++x)
                if (const MapCell* cell = TheBattleMap->CellAt(x, row);
                    cell && cell->overlayTile == kTowerTile)
                    cells.emplace_back(x, (row - 1) / 2);
        for (size_t slot = 0; slot < 6; ++slot) {
            const Troop* tower = city->towers[slot];
            if (slot >= cells.size()) {
                EXPECT_EQ(tower, nullptr) << "slot " << slot;
                continue;
            }
            ASSERT_NE(tower, nullptr) << "no tower on " << cells[slot].first << "," << cells[slot].second;
            EXPECT_EQ(tower->cellX, cells[slot].first) << "slot " << slot;
            EXPECT_EQ(tower->cellY, cells[slot].second) << "slot " << slot;
            EXPECT_EQ(tower->owner, city->ownerSide);
            EXPECT_EQ(tower->homeCity, city->id);
            ASSERT_NE(tower->officer, nullptr);
            EXPECT_EQ(tower->officer->Get(OfficerLayout::kPersonNumber), kTowerTemplate);
            EXPECT_EQ(tower->officer->Get(OfficerLayout::kHp), towerStrength);
            EXPECT_TRUE(k->fieldUnits.Find(reinterpret_cast<uintptr_t>(tower)));
            ++towers;
        }
    }
    EXPECT_GT(towers, 0) << "no castle of the map has a tower tile";
}

// With the player at home, the computer's army marches on his castle and finds both gates shut: it
// strikes a gate's pieces, breaks the gate and takes the castle through it. Its troops used to stand
// before the shut gate for good, waiting for the pieces to step aside.
TEST_F(DemoGeneratedBattleTest, TheComputerBreaksAShutGateAndTakesTheCastleThroughIt) {
    StartGeneratedRoom(2, 4042101037u);
    if (HasFatalFailure()) return;
    std::vector<WatchedGate> watched = WatchEveryGate();
    ASSERT_GE(watched.size(), 4u);
    for (int frame = 0; frame < 50 && watched[0].gate->openState == 3; ++frame)
        PlayIdle(1);
    for (WatchedGate& w : watched) {
        ASSERT_EQ(w.gate->openState, 0) << "every gate stands shut from the first update";
        w.strength = w.gate->strengthTotal;
        ASSERT_GT(w.strength, 0);
    }
    // The player's castle: nobody at home opens its gates.
    const int32_t player = PlayerKingdom();
    City* taken = nullptr;
    int frame = 0;
    for (; frame < 30000 && !taken; ++frame) {
        PlayIdle(1);
        ASSERT_TRUE(TheGameController);
        for (WatchedGate& w : watched) {
            if (w.owner != player) continue;
            w.Note();
            if (w.home->ownerSide != player) taken = w.home;
        }
    }
    ASSERT_NE(taken, nullptr) << "the player's castle still stands after " << frame << " frames";
    // It fell through a gate its enemies struck while shut, broken by then.
    bool brokenThrough = false;
    for (const WatchedGate& w : watched)
        if (w.home == taken && w.struckShut && w.gate->openState >= 2) brokenThrough = true;
    EXPECT_TRUE(brokenThrough) << "no gate of the castle was struck while shut and broken";
}

// A castle's standby troops go out and come back like its generals: one sent out and then home
// walks in through its own gate and waits inside, on its castle's unit list again. They used to
// stand on the gate's entry cells for good, barring it to everyone behind them.
TEST_F(DemoGeneratedBattleTest, AStandbyTroopSentOutComesBackInThroughItsGate) {
    StartGeneratedRoom(2, 4042101037u);
    if (HasFatalFailure()) return;
    City* home = nullptr;
    for (City* city : Castles())
        if (city->ownerSide == PlayerKingdom()) home = city;
    ASSERT_NE(home, nullptr);
    Troop* standby = nullptr;
    for (Troop* t : ListValues<Troop>(home->units)) {
        const int32_t person = t->OfficerValue(OfficerLayout::kPersonNumber);
        if (!standby && person >= 415 && person <= 423) standby = t;
    }
    ASSERT_NE(standby, nullptr) << "the castle holds no standby troop";
    auto inside = [&] {
        const std::vector<Troop*> units = ListValues<Troop>(home->units);
        return std::find(units.begin(), units.end(), standby) != units.end();
    };
    PlayIdle(5);
    ASSERT_TRUE(home->RequestDeployUnit(standby, 0));
    ASSERT_FALSE(inside()) << "the troop left its castle's list";
    // Out on the map a while, then sent home.
    PlayIdle(200);
    NetCmdFollowTarget(standby, home, 0);
    int frame = 0;
    for (; frame < 3000 && !inside(); ++frame)
        PlayIdle(1);
    ASSERT_TRUE(inside()) << "the troop still stands outside at " << standby->cellX << "," << standby->cellY
                          << " after " << frame << " frames";
    EXPECT_NE(standby->hidden, 0) << "it waits inside";
    EXPECT_EQ(standby->homeCity, home->id);
}

} // namespace

// A generated room draws its cities from the scenario's city list: every player's keep takes a
// castle of the list, each its own, and the village and lair groups get as many cities as the map
// size's row gives, each of its kind and standing on the piece drawn for that kind, its area
// carrying its group's mark. The demo's list was empty: keeps stayed blank and no village or lair
// was ever built.
TEST_F(DemoGeneratedBattleTest, TheVillagesAndLairsStandAsCitiesOnTheirPieces) {
    struct Case {
        int32_t size;
        uint32_t seed;
    };
    // The ground of the castle source's pieces: villages, lairs, caves and tombs, four of each.
    auto pieceGroundOf = [](int32_t kind) {
        return kind == 6 ? 4432 : kind == 2 ? 4436 : kind == 3 ? 4440 : kind == 10 ? 4444 : -1;
    };
    const RandomMapSettings settings = RandomMapSettings::From(GameParams());
    for (const Case& run : {Case{2, 4042101037u}, Case{1, 7}}) {
        SCOPED_TRACE(run.seed);
        StartGeneratedRoom(run.size, run.seed);
        if (HasFatalFailure()) return;
        std::map<int32_t, int> cities;
        std::vector<std::string> keeps;
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms)) {
            const int32_t group = k->NationKind();
            for (City* city : ListValues<City>(k->cities)) {
                SCOPED_TRACE(city->id);
                ++cities[group];
                EXPECT_EQ(city->ownerSide, k->nationIndex);
                const MapCell* cell = TheBattleMap->CellAt(city->CellX(), city->CellY());
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->ownerMark, k->nationIndex + 100);
                if (group <= 1) {
                    EXPECT_EQ(city->Kind(), 0);
                    keeps.emplace_back(city->Caption());
                    EXPECT_FALSE(keeps.back().empty());
                    continue;
                }
                if (group == 2)
                    EXPECT_EQ(city->Kind(), 6);
                else
                    EXPECT_TRUE(city->Kind() == 2 || city->Kind() == 3 || city->Kind() == 10) << city->Kind();
                const int32_t ground = pieceGroundOf(city->Kind());
                EXPECT_GE(cell->groundTile, ground);
                EXPECT_LT(cell->groundTile, ground + 4);
            }
        }
        EXPECT_EQ(cities[2], settings.Row(run.size, 3));
        EXPECT_EQ(cities[3], settings.Row(run.size, 4));
        EXPECT_GT(cities[2], 0);
        EXPECT_GT(cities[3], 0);
        std::sort(keeps.begin(), keeps.end());
        EXPECT_EQ(std::adjacent_find(keeps.begin(), keeps.end()), keeps.end()) << "two keeps share a castle";
        EXPECT_GE(keeps.size(), 2u);
        TearDownProgram();
        std::string error;
        ASSERT_TRUE(StartDemoBattleGame(folder.path(), error)) << error;
    }
}

// A computer castle builds on its empty plot and, once the barracks stands, grows by its own choice:
// the walls of its area, drawn with the small castle's tiles, take the tiles of each size it reaches,
// while a castle that has not grown keeps its own. The demo's castles had no tile a rise moves, so
// growing changed nothing on the map.
TEST_F(DemoGeneratedBattleTest, AGrowingCastleRetilesItsWalls) {
    constexpr uint16_t kSmallWalls = 0x3B70, kWallTiles = 32;
    // Where the small castle's wall tiles stand after each rise, from size 1 to 4.
    constexpr int32_t kShiftBySize[5] = {0, 0, -0x20, -0x60, -0x40};
    StartGeneratedRoom(2, 4042101037u);
    if (HasFatalFailure()) return;
    const std::vector<City*> castles = Castles();
    ASSERT_GE(castles.size(), 2u);
    std::map<int32_t, City*> bySide;
    for (City* c : castles) {
        ASSERT_EQ(c->Scale(), 1);
        bySide[c->ownerSide + 100] = c;
    }
    struct Wall {
        int32_t x, y;
        uint16_t layer;
        City* castle;
    };
    std::vector<Wall> walls;
    for (int32_t y = 0; y < TheBattleMap->rows; ++y)
        for (int32_t x = 0; x < TheBattleMap->width; ++x) {
            const MapCell* cell = TheBattleMap->CellAt(x, y);
            if (!cell || cell->layerTile < kSmallWalls || cell->layerTile >= kSmallWalls + kWallTiles)
                continue;
            if (auto c = bySide.find(cell->ownerMark); c != bySide.end())
                walls.push_back({x, y, cell->layerTile, c->second});
        }
    ASSERT_GE(walls.size(), 40 * castles.size()) << "every castle's walls carry the small castle's tiles";
    PlayUntilOneGrows(castles);
    if (HasFatalFailure()) return;
    std::map<int32_t, int> seen;
    for (const Wall& w : walls) {
        const int32_t size = w.castle->Scale();
        ++seen[size];
        EXPECT_EQ(TheBattleMap->CellAt(w.x, w.y)->layerTile, w.layer + kShiftBySize[size])
            << "castle " << w.castle->id << " size " << size << " at " << w.x << "," << w.y;
    }
    EXPECT_GT(seen[2], 0) << "a grown castle's walls";
    EXPECT_GT(seen[1], 0) << "a castle that has not grown";
}

// A castle that grows draws its footprint anew on its city's cell, its top corner: the corner takes
// the tower's picture and loses any layer tile whatever stood there before, while a castle that has
// not grown keeps what it had. The demo's folder had no building footprints, so a rise wrote nothing.
TEST_F(DemoGeneratedBattleTest, AGrowingCastleRedrawsItsFootprint) {
    // Woods on the corner and a stretch of wall in place of its tower: what a rise must write over.
    constexpr uint16_t kWoods = 200;
    StartGeneratedRoom(2, 4042101037u);
    if (HasFatalFailure()) return;
    const std::vector<City*> castles = Castles();
    ASSERT_GE(castles.size(), 2u);
    auto cornerOf = [](const City* c) { return TheBattleMap->CellAt(c->CellX(), c->CellY()); };
    for (City* c : castles) {
        ASSERT_EQ(c->Scale(), 1);
        MapCell* corner = cornerOf(c);
        ASSERT_NE(corner, nullptr);
        EXPECT_EQ(corner->overlayTile, democastle::kTowerSprite) << "castle " << c->id;
        corner->overlayTile = democastle::kWallSprite;
        corner->layerTile = kWoods;
    }
    PlayUntilOneGrows(castles);
    if (HasFatalFailure()) return;
    std::map<bool, int> seen;
    for (City* c : castles) {
        const bool rose = c->Scale() > 1;
        ++seen[rose];
        const MapCell* corner = cornerOf(c);
        EXPECT_EQ(corner->overlayTile, rose ? democastle::kTowerSprite : democastle::kWallSprite)
            << "castle " << c->id << " size " << c->Scale();
        EXPECT_EQ(corner->layerTile, rose ? MapCell::kNoTile : kWoods) << "castle " << c->id;
    }
    EXPECT_GT(seen[true], 0);
    EXPECT_GT(seen[false], 0) << "a castle that has not grown";
}
