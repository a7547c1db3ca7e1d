/*
 * Creates an event record on the heap, sets its name, id and trigger code, and appends it to a
 * stage's event list.
 */
#include "DemoEventRecords.h"

#include "engine/LinkList.h"
#include "events/EventRecord.h"

namespace demoevents {

events::EventRecord* AddEvent(LinkList& events, int32_t id, int32_t code, const char* name) {
    auto* e = new events::EventRecord;
    e->SetText(EventLayout::kName, EventLayout::kNameBytes, name);
    e->SetInt(EventLayout::kId, id);
    e->SetInt(EventLayout::kCode, code);
    // The list keeps the record's address as an integer.
    events.Add(uintptr_t(e));
    return e;
}

} // namespace demoevents
