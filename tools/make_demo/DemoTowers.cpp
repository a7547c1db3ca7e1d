#include "DemoTowers.h"

#include "DemoBytes.h"
#include "DemoCastle.h"

#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"

#include <cstring>

namespace demotowers {

namespace {

constexpr int kTowerKind = 14; // the officer kind that stands on a tower and shoots from it

OfficerRecord* TowerOfficer(int side, int person, int soldierType) {
    auto* o = new OfficerRecord(side, -1);
    o->SetText(OfficerLayout::kName, OfficerLayout::kNameBytes, "Tower");
    o->Set(OfficerLayout::kPersonNumber, person);
    o->Set(OfficerLayout::kSoldierType, soldierType);
    o->Set(OfficerLayout::kAttribute, kTowerKind);
    o->Set(OfficerLayout::kLevel, 3);
    o->Set(OfficerLayout::kStrength, 50);
    o->Set(OfficerLayout::kPhysique, 60);
    o->Set(OfficerLayout::kAgility, 30);
    o->Set(OfficerLayout::kLoyalty, 100);
    o->Set(OfficerLayout::kHp, 400);
    o->Set(OfficerLayout::kMaxHp, 400);
    o->Set(OfficerLayout::kAttack, 30);
    o->Set(OfficerLayout::kDefence, 20);
    o->Set(OfficerLayout::kHitRate, 80);
    o->Set(OfficerLayout::kEvasion, 0);
    o->serial = uint32_t(person);
    return o;
}

} // namespace

std::array<uint8_t, OfficerLayout::kSize> TowerTemplate(int row, int size, int soldierType) {
    OfficerRecord* o = TowerOfficer(0, row, soldierType);
    o->serial = 0;
    o->Set(OfficerLayout::kHp, 300 + 100 * size);
    o->Set(OfficerLayout::kMaxHp, 300 + 100 * size);
    o->Set(OfficerLayout::kAttack, 24 + 6 * size);
    std::array<uint8_t, OfficerLayout::kSize> block{};
    std::memcpy(block.data(), o->block, block.size());
    delete o;
    return block;
}

std::vector<uint8_t> ArrowTowerCode() {
    constexpr int kSizes = 5, kFootprint = 2;
    constexpr uint16_t kBare = 0xFFFF;
    std::vector<uint8_t> b;
    demobytes::Put32(b, kSizes);
    demobytes::Put32(b, 0); // no castle has size 0
    for (int size = 1; size < kSizes; ++size) {
        demobytes::Put32(b, kFootprint);
        demobytes::Put32(b, kFootprint);
        for (uint16_t tile : {kBare, democastle::kTowerSprite, democastle::kWallSprite})
            demobytes::Put32(b, tile);
        // The tower and the walls it stands on stop a walker.
        for (int i = 0; i < kFootprint * kFootprint; ++i)
            b.push_back(255);
    }
    return b;
}

Troop* RaiseTower(Kingdom& kingdom, City& city, Corner corner, int person, int soldierType) {
    // The castle's diamond of walls hangs from its top corner on the city's cell (an even row); its
    // side and bottom corners are n - 1 and 2n - 2 rows down, the sides n / 2 columns apart from
    // the top's. A tower's unit cell is the one whose lower tiles hold the tower's picture.
    const int n = democastle::CastleSide(city.Scale());
    int x = city.CellX(), row = city.CellY();
    switch (corner) {
    case Corner::kTop:
        break;
    case Corner::kLeft:
        x -= n / 2;
        row += n - 1;
        break;
    case Corner::kRight:
        x += n / 2 - 1;
        row += n - 1;
        break;
    case Corner::kBottom:
        row += 2 * n - 2;
        break;
    }
    const int unitY = (row - 1) / 2;
    auto* tower = new Troop(0, 10, int16_t(x), int16_t(unitY), int8_t(kingdom.nationIndex), int16_t(city.id),
                            0, TowerOfficer(kingdom.nationIndex, person, soldierType));
    tower->ledUnit = 1;
    tower->towerMarker = 1;
    // Stored with the stage's field troops, it stands there again when the stage starts.
    tower->outgoingMark = 1;
    kingdom.fieldUnits.Add(uintptr_t(tower));
    city.towers[0] = tower;
    return tower;
}

} // namespace demotowers
