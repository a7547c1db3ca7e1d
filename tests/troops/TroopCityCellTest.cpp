// A city's cell is kept in map rows, two to a unit row. Whatever aims a troop at a city, measures
// a troop's way to it or looks round it works on the city's unit cell: read as a unit row, the
// cell of a city in the lower half of the map lies past the unit grid, and nothing reaches it.
#include "TroopFightFixture.h"

#include "engine/LinkList.h"
#include "net/StateCommands.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "world/MapCell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using trooptest::Battle;
using trooptest::Field;

namespace {

// The free test map has 40 unit rows: the target's map row 64 is unit row 32.
struct CityAhead : Field {
    City* home = b.AddCity(player, 8, 20); // unit cell (8, 10)
    City* target = b.AddCity(foe, 30, 64); // unit cell (30, 32)
    Troop* troop = Add(player, 8, 14);

    CityAhead() {
        troop->homeCity = int16_t(home->id);
        troop->order->targetCityId = target->id;
    }
};

bool CityCellNear(int x, int y, int cityId) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (const MapCell* c = TheBattleMap->CellAt(x + dx, 2 * (y + dy)); c && c->cityId == cityId)
                return true;
    return false;
}

} // namespace

TEST(TroopCityCell, OrdersOnACityAimTwoCellsShortOfItsUnitCell) {
    struct Case {
        const char* name;
        std::function<void(CityAhead&)> order;
    };
    const Case cases[] = {
        {"an advance",
         [](CityAhead& c) {
             c.troop->order->orderState = 3;
             c.troop->RunOrder();
         }},
        {"an advance taken up again",
         [](CityAhead& c) {
             c.troop->order->orderState = 5;
             c.troop->ResumeOrder();
         }},
        {"closing in", [](CityAhead& c) { c.troop->StartCloseIn(); }},
        {"closing in again after a fight",
         [](CityAhead& c) {
             c.troop->order->orderState = 6;
             c.troop->ResumeOrder();
         }},
        {"a storm on a city with no ground of its own",
         [](CityAhead& c) {
             c.troop->order->orderState = 9;
             c.troop->RunOrder();
         }},
    };
    for (const Case& k : cases) {
        CityAhead c;
        k.order(c);
        EXPECT_EQ(c.troop->goalX, 28) << k.name;
        EXPECT_EQ(c.troop->goalY, 30) << k.name;
    }
}

// A storm ends on free ground beside the city's own cells, next to the city.
TEST(TroopCityCell, AStormEndsBesideTheCitysGround) {
    CityAhead c;
    TheBattleMap->MarkArea(c.target->CellX(), c.target->CellY(), 6, 5, uint16_t(c.target->id));
    c.troop->order->orderState = 9;
    c.troop->RunOrder();
    EXPECT_EQ(c.troop->state, 1);
    EXPECT_EQ(c.troop->targetCity, c.target);
    EXPECT_LE(std::abs(c.troop->goalX - 28), 2);
    EXPECT_LE(std::abs(c.troop->goalY - 30), 2);
    EXPECT_TRUE(CityCellNear(c.troop->goalX, c.troop->goalY, c.target->id));
}

// The gathering cell round the home city is its unit cell less two on both axes too.
TEST(TroopCityCell, TroopsGatherTwoCellsShortOfTheirHomesUnitCell) {
    CityAhead c;
    c.troop->SetGatherCell();
    EXPECT_EQ(c.troop->order->gatherX, 6);
    EXPECT_EQ(c.troop->order->gatherY, 8);
}

// Of two cities, the one whose unit cell is nearer the troop: "below" sits on the troop's own unit
// row, 30 map rows down; "beside" is on the troop's map row but 15 unit rows and 12 columns off.
TEST(TroopCityCell, TheNearestCityIsMeasuredOnTheUnitGrid) {
    struct Case {
        const char* name;
        std::function<City*(Field&, Troop*)> pick;
        int kind;
    };
    const Case cases[] = {
        {"a city to go to",
         [](Field& f, Troop* t) { return t->FindNearestCity(f.player->nationIndex, 0, false); }, 0},
        {"a fort to fall back on",
         [](Field& f, Troop* t) { return t->PickFallbackCity(f.player->nationIndex); }, 1},
        {"a capital", [](Field&, Troop* t) { return t->FindCapitalCity(); }, 0},
    };
    for (const Case& k : cases) {
        Field f;
        City* below = f.b.AddCity(f.player, 10, 60, k.kind);
        City* beside = f.b.AddCity(f.player, 22, 30, k.kind);
        for (City* city : {below, beside}) {
            auto* keep = new SubCastle(0);
            keep->SetInt(SubCastleLayout::kKind, 4);
            city->subCastles.Add(uintptr_t(keep));
        }
        Troop* t = f.Add(f.player, 10, 30);
        EXPECT_EQ(k.pick(f, t), below) << k.name;
    }
}

// A home city sends its troops to the nearest of its kingdom's cities that has a campaign target,
// measured between unit cells as well.
TEST(TroopCityCell, TheNearestCampaignCityIsMeasuredOnTheUnitGrid) {
    Field f;
    City* home = f.b.AddCity(f.player, 10, 20);
    City* below = f.b.AddCity(f.player, 10, 60);  // 20 unit rows down
    City* beside = f.b.AddCity(f.player, 35, 20); // 25 columns across
    City* enemy = f.b.AddCity(f.foe, 30, 70);
    below->campaignTarget = beside->campaignTarget = enemy->id;
    home->campaignTarget = 0;
    Troop* t = f.Add(f.player, 12, 12);
    t->homeCity = int16_t(home->id);
    t->order->orderState = 1;
    t->order->targetCityId = -1;
    EXPECT_EQ(t->PickTargetFromHomeCity(), 1);
    EXPECT_EQ(t->targetCity, below);
}

// An assault on a city looks for its troops within 20 unit cells of it.
TEST(TroopCityCell, AnAssaultLooksForTheCitysTroopsRoundItsUnitCell) {
    Field f;
    City* city = f.b.AddCity(f.foe, 20, 70); // unit cell (20, 35)
    Troop* t = f.Add(f.player, 20, 10);
    t->order->orderState = 6;
    t->order->targetCityId = city->id;
    Troop* defender = f.Add(f.foe, 20, 20); // 15 unit rows above the city
    defender->homeCity = int16_t(city->id);
    Troop* far = f.Add(f.foe, 21, 14); // nearer the troop, but 21 unit rows off the city
    far->homeCity = int16_t(city->id);
    EXPECT_TRUE(t->AttackNearestEnemy(city->id));
    EXPECT_EQ(t->targetTroop, defender);
}

// A wall troop posts itself on a wall cell out along the unit grid from the city's unit cell.
TEST(TroopCityCell, AWallPostIsCountedFromTheCitysUnitCell) {
    Field f;
    City* city = f.b.AddCity(f.player, 20, 60); // unit cell (20, 30)
    Field::Cell(20, 20)->obstacle = 255;        // 10 unit rows above
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 80; ++i) {
        int16_t x = 0, y = -1;
        city->PickWallCell(x, y);
        if (y != -1) seen.insert({x, y});
    }
    EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{20, 20}}));
}

// A convoy and a unit sent out to the walls step out beside the city, left of it and a little below
// its unit cell; a city low on the map used to find no cell there, and kept both inside.
TEST(TroopCityCell, UnitsSentOutStandBesideTheCity) {
    for (int row : {20, 64}) {
        SCOPED_TRACE(row);
        Field f;
        City* city = f.b.AddCity(f.player, 20, row);
        const int unitY = row / 2;
        city->packedGold = 100;
        Troop* convoy = city->LaunchTransport(0, 0);
        ASSERT_NE(convoy, nullptr);
        EXPECT_LE(std::abs(convoy->cellX - 12) + std::abs(convoy->cellY - (unitY + 2)), 1);

        auto* unit = new Troop(0, 10, 0, 0, 1, int16_t(city->id), 0, f.b.Officer(1, 1, 1, 421));
        unit->inCity = 1;
        city->reserve.Add(uintptr_t(unit));
        ASSERT_TRUE(ApplyCityAction(city, 20, unitY - 10));
        EXPECT_LE(std::abs(unit->cellX - 12) + std::abs(unit->cellY - (unitY + 2)), 2);
        EXPECT_TRUE(f.b.OnCell(unit, unit->cellX, unit->cellY));
    }
}

// The wall takes the stock's archer, never a general of the archers' rows: he and the band named by
// his list alone stay inside together, so no soldier of the band is left in no list.
TEST(TroopCityCell, AGeneralOfTheArchersRowsStaysInsideWithHisBandWhileTheStocksArcherGoesOut) {
    Field f;
    City* city = f.b.AddCity(f.foe, 20, 40);
    auto* general = new Troop(0, 10, 0, 0, int8_t(f.foe->nationIndex), int16_t(city->id), 0,
                              f.b.Officer(f.foe->nationIndex, 1, 1, 422));
    general->hidden = 1;
    general->inCity = 1;
    general->garrison = 1;
    city->units.Add(uintptr_t(general));
    if (!general->followers) general->followers = new LinkList;
    std::vector<Troop*> band;
    for (int i = 0; i < 3; ++i) {
        auto* s = new Troop(0, 10, 0, 0, int8_t(f.foe->nationIndex), int16_t(city->id), 0,
                            f.b.Officer(f.foe->nationIndex, 1, 0, 416));
        s->leader = general;
        general->followers->Add(uintptr_t(s));
        band.push_back(s);
    }
    auto* archer = new Troop(0, 10, 0, 0, int8_t(f.foe->nationIndex), int16_t(city->id), 0,
                             f.b.Officer(f.foe->nationIndex, 1, 1, 421));
    archer->inCity = 1;
    city->reserve.Add(uintptr_t(archer));
    ASSERT_TRUE(ApplyCityAction(city, 20, 10));

    auto count = [](LinkList& list, const Troop* t) {
        int n = 0;
        for (uintptr_t v = list.First(); v != 0; v = list.Next())
            n += v == uintptr_t(t);
        return n;
    };
    EXPECT_EQ(count(f.foe->fieldUnits, archer), 1);
    EXPECT_EQ(count(city->reserve, archer), 0);
    EXPECT_EQ(archer->inCity, 0);
    EXPECT_TRUE(f.b.OnCell(archer, archer->cellX, archer->cellY));
    EXPECT_EQ(count(city->units, general), 1);
    EXPECT_EQ(count(f.foe->fieldUnits, general), 0);
    EXPECT_EQ(general->hidden, 1);
    for (Troop* s : band) {
        EXPECT_EQ(count(f.foe->fieldUnits, s), 0);
        EXPECT_EQ(s->leader, general);
    }
    EXPECT_EQ(general->followers->GetCount(), 3);
}
