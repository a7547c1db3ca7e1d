/*
 * Turns the stage's fourth castle into a barred ferry. ReworkFerryAsBarred finds the city on
 * TheBattleMap, takes its owner's gates off that city's cell, and stamps the shut barred door
 * decoded from DoorCode. It then marks the two waypoints given by Waypoints and appends an event.
 * The event's trigger rectangle surrounds the outside waypoint, and its one step opens the door.
 * Nothing changes when the map, the ferry or its owner is missing.
 */
#include "DemoBarredGate.h"

#include "DemoCastle.h"
#include "DemoEventRecords.h"
#include "DemoGatePicture.h"
#include "DemoGates.h"

#include "engine/ByteReader.h"
#include "engine/LinkList.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "records/City.h"
#include "records/GameDataLoader.h"
#include "records/Kingdom.h"
#include "troops/CastleGate.h"
#include "world/BattleMap.h"
#include "world/FootprintPattern.h"
#include "world/MapCell.h"
#include "world/RouteGraph.h"

#include <memory>

namespace demobarredgate {
namespace {

constexpr int32_t kFerry = 4; // the city id of the stage's fourth castle
// kEnters is the kind passed to AddEvent, and kOpenDoor is the code written into the event's step.
constexpr int32_t kEnters = 10, kOpenDoor = 24;
constexpr int kDirection = 0;

// The map row is halved, so nodes are in unit cells; callers double the y again to reach map rows.
void Node(int32_t x, int32_t row, int u, int w, int32_t node[2]) {
    int column = 0, mapRow = 0;
    democastle::CastleCell(x, row, u, w, column, mapRow);
    node[0] = column;
    node[1] = mapRow / 2;
}

// The ferry's own gate comes down: the barred one stands in its place.
void TakeDownGate(Kingdom& owner, const City& ferry) {
    // Every gate standing on the ferry's cell is removed and deleted, not just the first one
    // found.
    for (CastleGate* g : ListValues<CastleGate>(owner.gates))
        if (g->cityX == ferry.CellX() && g->cityY == ferry.CellY()) {
            owner.gates.RemoveValue(reinterpret_cast<uintptr_t>(g));
            delete g;
        }
}

} // namespace

void Waypoints(int32_t x, int32_t row, int32_t inside[2], int32_t outside[2]) {
    // Both on even rows, so that each marker cell is its node's own cell.
    const int wall = democastle::CastleSide(0) - 1;
    Node(x, row, wall + 1, 8, inside);
    Node(x, row, wall + 4, 7, outside);
}

void ReworkFerryAsBarred(LinkList& events) {
    City* ferry = TheBattleMap ? TheBattleMap->CityById(kFerry) : nullptr;
    Kingdom* owner = ferry ? TheBattleMap->kingdomTable[ferry->ownerSide] : nullptr;
    if (!ferry || !owner) return;
    const int32_t x = ferry->CellX(), row = ferry->CellY();
    TakeDownGate(*owner, *ferry);

    // The gate drawn and barred by the same pattern the story's opening stamps, shut.
    const gamefiles::Bytes code = demogatepicture::DoorCode();
    ByteReader in(code.data(), code.size());
    std::unique_ptr<FootprintPattern> doors[FootprintTables::kDoor];
    // The table is decoded from the same bytes the door file is written from. Entry (style,
    // direction, 0) is stamped here as the shut door, and entry 1 is handed to the step as the
    // open one.
    ReadFootprintTable(in, FootprintFile::Door, doors, FootprintTables::kDoor);
    int32_t cx = 0, cy = 0;
    demogates::GateCentre(x, row, kDirection, cx, cy);
    // Map rows are twice unit rows, hence 2 * cy.
    TheBattleMap->StampPattern(
        cx, 2 * cy, doors[demogatepicture::DoorEntry(demogatepicture::kBarredStyle, kDirection, 0)].get());

    int32_t inside[2] = {}, outside[2] = {};
    Waypoints(x, row, inside, outside);
    for (const int32_t* node : {inside, outside})
        if (MapCell* cell = TheBattleMap->CellAt(node[0], 2 * node[1])) cell->overlayTile = kWaypointMarker;

    // A troop of blue on the ground before the gate.
    events::EventRecord* e = demoevents::AddEvent(events, kUnbarredId, kEnters, "Ferry unbarred");
    // The trigger spans x from outside - 2 to outside + 3 and rows 2 * (y - 1) to 2 * (y + 2). For
    // an outside node at (40, 20), that is x 38 to 43 and rows 38 to 44.
    e->SetParam(1, outside[0] - 2);
    e->SetParam(2, 2 * (outside[1] - 1));
    e->SetParam(3, outside[0] + 3);
    e->SetParam(4, 2 * (outside[1] + 2));
    e->NewStep();
    auto* step = reinterpret_cast<EventStep*>(e->steps.Last());
    // The step carries the door's place and then both waypoints in map coordinates. The outside
    // waypoint's row goes into the kWhat field rather than a sixth parameter.
    step->SetInt(EventStepLayout::kCode, kOpenDoor);
    step->SetInt(EventStepLayout::kGeneral,
                 demogatepicture::DoorEntry(demogatepicture::kBarredStyle, kDirection, 1));
    step->SetParam(1, cx);
    step->SetParam(2, 2 * cy);
    step->SetParam(3, inside[0]);
    step->SetParam(4, 2 * inside[1]);
    step->SetParam(5, outside[0]);
    step->SetInt(EventStepLayout::kWhat, 2 * outside[1]);
}

} // namespace demobarredgate
