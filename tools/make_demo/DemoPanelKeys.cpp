#include "DemoPanelKeys.h"

#include "engine/LinkList.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "records/City.h"
#include "records/SubCastle.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"

namespace demopanelkeys {
namespace {

constexpr int32_t kMillId = 2;
constexpr int32_t kPostKind = 5;
// The post stands south-east of the mill, clear of its walls.
constexpr int kPostDx = 6, kPostDy = 8;
// From the post's top cell: the last cell of the foot row its door opens on.
constexpr int kPostDoorDx = 1, kPostDoorDy = 10;
constexpr uint8_t kPostZone = 36;

constexpr int32_t kBriefingId = 20;
constexpr int32_t kBriefingCode = 101;
constexpr int32_t kSpeech = 2;
// The objective the briefing speaks of: both red cities taken.
constexpr int32_t kCitiesTaken = 2;

// The post's ground: the one cell of its footprint beside its door (the door's row of the foot, its
// last cell), where the pointer finds the post, so that a right click there sends a troop in. The
// rest stays the mill's ground, which the battles' recorded runs walk and fight over.
void LayPostGround(BattleMap& map, int x, int y) {
    if (MapCell* cell = map.CellAt(x + kPostDoorDx, y + kPostDoorDy); cell && cell->zoneByte == 0)
        cell->zoneByte = kPostZone;
}

void AddPost(BattleMap& map, City& mill) {
    auto* post = new SubCastle(0);
    post->SetText(SubCastleLayout::kName, 20, "Mill Post");
    post->SetInt(SubCastleLayout::kKind, kPostKind);
    post->SetInt(SubCastleLayout::kX, mill.CellX() + kPostDx);
    post->SetInt(SubCastleLayout::kY, mill.CellY() + kPostDy);
    post->SetOwner(mill.ownerSide, mill.id);
    mill.subCastles.Add(uintptr_t(post));
    LayPostGround(map, mill.CellX() + kPostDx, mill.CellY() + kPostDy);
}

void AddBriefing(LinkList& events, int32_t speech) {
    auto* e = new events::EventRecord;
    e->SetText(EventLayout::kName, EventLayout::kNameBytes, "Briefing");
    e->SetInt(EventLayout::kId, kBriefingId);
    e->SetInt(EventLayout::kCode, kBriefingCode);
    e->NewStep();
    auto* step = reinterpret_cast<EventStep*>(e->steps.Last());
    step->SetInt(EventStepLayout::kCode, kSpeech);
    step->SetInt(EventStepLayout::kTarget, kCitiesTaken);
    step->SetParam(1, speech);
    events.Add(uintptr_t(e));
}

} // namespace

void AlsoBriefWhileOpen(LinkList& events, int32_t eventId) {
    for (auto* e : ListValues<events::EventRecord>(events)) {
        if (e->Id() != kBriefingId) continue;
        const auto* first = reinterpret_cast<EventStep*>(e->steps.First());
        if (!first) return;
        const int32_t speech = first->Param(1);
        e->NewStep();
        auto* step = reinterpret_cast<EventStep*>(e->steps.Last());
        step->SetInt(EventStepLayout::kCode, kSpeech);
        step->SetInt(EventStepLayout::kTarget, eventId);
        step->SetParam(1, speech);
        return;
    }
}

void Furnish(BattleMap& map, LinkList& events, int32_t openingSpeech) {
    if (City* mill = map.CityById(kMillId)) AddPost(map, *mill);
    AddBriefing(events, openingSpeech);
}

} // namespace demopanelkeys
