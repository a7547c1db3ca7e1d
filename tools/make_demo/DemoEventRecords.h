#pragma once

#include <cstdint>

class LinkList;
namespace events {
class EventRecord;
}

namespace demoevents {

// A new event with its id, trigger code and name, appended to the stage's event list.
events::EventRecord* AddEvent(LinkList& events, int32_t id, int32_t code, const char* name);

} // namespace demoevents
