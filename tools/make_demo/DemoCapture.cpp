#include "DemoCapture.h"

#include "engine/LinkList.h"
#include "events/EventRecord.h"
#include "records/City.h"
#include "world/BattleMap.h"

namespace democapture {
namespace {
constexpr int32_t kBlueRouted = 5; // the demo battle's event that wins when blue's field army falls
} // namespace

void ReworkForCapture(LinkList& events) {
    for (auto* e : ListValues<events::EventRecord>(events))
        if (e->Id() == kBlueRouted) e->SetEndState(kEventEnded);
    City* ferry = TheBattleMap ? TheBattleMap->CityById(kBlueFerry) : nullptr;
    if (!ferry) return;
    for (auto* general : ListValues<RootObject>(ferry->generals))
        ferry->RemoveChild(0, general);
}

} // namespace democapture
