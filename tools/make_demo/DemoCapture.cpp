#include "DemoCapture.h"

#include "engine/LinkList.h"
#include "events/EventRecord.h"

namespace democapture {
namespace {
constexpr int32_t kBlueRouted = 5; // the demo stage's event that wins when blue's field army falls
} // namespace

void WinOnlyByTakingTheCities(LinkList& events) {
    for (auto* e : ListValues<events::EventRecord>(events))
        if (e->Id() == kBlueRouted) e->SetEndState(kEventEnded);
}

} // namespace democapture
