#include "DemoNetworkBattles.h"

#include "DemoStage.h"
#include "engine/LinkList.h"
#include "events/EventRecord.h"

#include <vector>

namespace {

// A battle room gives its kingdoms no alliance group: a rout event (code 38), which in network play
// hands the battle to team 1 or 2, would end it with no winner at all. The room's battle ends as
// its players' kingdoms stand or fall instead.
void DropRoutEvents(LinkList& events) {
    std::vector<events::EventRecord*> routs;
    for (uintptr_t v = events.First(); v != 0; v = events.Next())
        if (auto* e = reinterpret_cast<events::EventRecord*>(v); e->Code() == 38) routs.push_back(e);
    for (events::EventRecord* e : routs) {
        events.RemoveValue(reinterpret_cast<uintptr_t>(e));
        delete e;
    }
}

} // namespace

bool WriteDemoNetworkBattles(const std::string& folder, std::string& error, bool hillsInTheFight) {
    HillsGeneralPost hills;
    if (hillsInTheFight) hills = {18, 36, 1};
    return WriteDemoStageAs(folder, "stage56", 56, nullptr, error, DropRoutEvents, hills);
}
