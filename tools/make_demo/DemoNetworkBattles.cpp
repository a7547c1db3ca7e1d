#include "DemoNetworkBattles.h"

#include "DemoStage.h"
#include "engine/LinkList.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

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

// Once the opening has been told, red's first field general is honoured for the outposts he held:
// the experience lifts him a level above the room's, and every station sees him rise alike.
constexpr int kRed = 2;
constexpr int32_t kOpeningEvent = 1;
constexpr int32_t kHonourEvent = 60;
constexpr int32_t kAfterEvents = 3;       // fires once the events it names have fired
constexpr int32_t kAdjustGeneral = 6;     // adds experience (and figures) to a general
constexpr int32_t kHonourExperience = 80; // a level-3 general's experience, 110, past the next foot, 182

void HonourRedGeneral(LinkList& events) {
    Kingdom* red = TheBattleMap ? TheBattleMap->kingdomTable[kRed] : nullptr;
    if (!red) return;
    int32_t person = 0;
    for (auto* t : ListValues<Troop>(red->fieldUnits))
        if (t->officer && t->officer->Get(OfficerLayout::kAttribute) == 1) {
            person = t->officer->Get(OfficerLayout::kPersonNumber);
            break;
        }
    if (person == 0) return;
    auto* e = new events::EventRecord;
    e->SetText(EventLayout::kName, EventLayout::kNameBytes, "Honoured");
    e->SetInt(EventLayout::kId, kHonourEvent);
    e->SetInt(EventLayout::kCode, kAfterEvents);
    e->SetParam(1, kOpeningEvent);
    e->NewStep();
    auto* step = reinterpret_cast<EventStep*>(e->steps.Last());
    step->SetInt(EventStepLayout::kCode, kAdjustGeneral);
    step->SetInt(EventStepLayout::kGeneral, person);
    step->SetParam(1, kHonourExperience);
    events.Add(reinterpret_cast<uintptr_t>(e));
}

void ReworkForRoom(LinkList& events) {
    DropRoutEvents(events);
    HonourRedGeneral(events);
}

} // namespace

bool WriteDemoNetworkBattles(const std::string& folder, std::string& error, bool hillsInTheFight) {
    HillsGeneralPost hills;
    if (hillsInTheFight) hills = {18, 36, 1};
    return WriteDemoStageAs(folder, "stage56", 56, nullptr, error, ReworkForRoom, hills);
}
