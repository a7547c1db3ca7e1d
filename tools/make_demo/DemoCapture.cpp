#include "DemoCapture.h"

#include "engine/LinkList.h"
#include "events/EventRecord.h"
#include "records/City.h"
#include "world/BattleMap.h"

namespace democapture {
namespace {
constexpr int32_t kRedRouted = 5; // the demo battle's event that wins when red's field army falls
} // namespace

void ReworkForCapture(LinkList& events) {
    for (auto* e : ListValues<events::EventRecord>(events))
        if (e->Id() == kRedRouted) e->SetEndState(kEventEnded);
    City* ferry = TheBattleMap ? TheBattleMap->CityById(kRedFerry) : nullptr;
    if (!ferry) return;
    for (auto* general : ListValues<RootObject>(ferry->generals))
        ferry->RemoveChild(0, general);
}

} // namespace democapture
