// The demo stage started as the autoplay starts it: a general given an advance on an enemy city
// marches on it through the world's frames and ends beside it. Red's fort lies in the lower half
// of the map; its map row, read as a unit row, put the goal past the unit grid and he never left.
#include "DemoAutoplayStage.h"

#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

class DemoMarchOnCityTest : public ::testing::Test, protected DemoAutoplayStage {
protected:
    void SetUp() override { StartStage("stage01.stg", 3); }
    void TearDown() override { EndStage(); }

    static City* CityNamed(const std::string& name) {
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
            for (City* c : ListValues<City>(k->cities))
                if (std::string(c->Text(CityLayout::kName, 20)) == name) return c;
        return nullptr;
    }
    static Troop* GeneralNamed(const std::string& name) {
        for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
            for (Troop* t : ListValues<Troop>(k->fieldUnits))
                if (t->officer && t->officer->Name() == name) return t;
        return nullptr;
    }
    // Cells between the troop and the city's unit cell, along the farther axis.
    static int Apart(const Troop* t, const City* c) {
        return std::max(std::abs(t->cellX - c->CellX()), std::abs(t->cellY - c->UnitCellY()));
    }
};

TEST_F(DemoMarchOnCityTest, AGeneralAdvancingOnAnEnemyCityEndsBesideIt) {
    for (const char* name : {"Red Fort", "Red Ferry"}) {
        SCOPED_TRACE(name);
        City* target = CityNamed(name);
        City* keep = CityNamed("Blue Keep");
        Troop* general = GeneralNamed("Zhao Feng");
        ASSERT_NE(target, nullptr);
        ASSERT_NE(keep, nullptr);
        ASSERT_NE(general, nullptr);
        ASSERT_GE(target->UnitCellY(), TheBattleMap->unitGridRows / 2) << "a city in the lower half";
        ASSERT_GE(target->CellY(), TheBattleMap->unitGridRows) << "a map row past the unit grid";
        general->homeCity = int16_t(keep->id);
        general->order->targetCityId = target->id;
        general->order->orderState = 3;
        const int from = Apart(general, target);
        int nearest = from;
        bool takenByOthers = false;
        for (int frame = 0; frame < 8000 && nearest > 3 && CurrentStageSet(); ++frame) {
            Frame();
            // A won battle has deleted him with the rest of its world.
            if (!CurrentStageSet() || general->IsGone()) break;
            nearest = std::min(nearest, Apart(general, target));
            // Blue's other bands may take the city first; his order then turns to the next one.
            takenByOthers = target->ownerSide == general->owner;
            if (takenByOthers) break;
        }
        EXPECT_GE(from, 15);
        if (takenByOthers)
            EXPECT_LE(nearest, from / 2) << "the city fell while he stood " << nearest << " cells off";
        else
            EXPECT_LE(nearest, 3) << "he came no nearer than " << nearest << " cells";
        EndStage();
        StartStage("stage01.stg", 3);
    }
}

} // namespace
