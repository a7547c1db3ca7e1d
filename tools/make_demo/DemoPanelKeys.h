#pragma once

#include <cstdint>

class BattleMap;
class LinkList;

// What the battle screen's F and F6 keys act on in the demo battle: a garrison post at the blue mill
// (the keep keeps none, so E there still finds nothing) and the stage's briefing.
namespace demopanelkeys {

// The mill's garrison post, empty until a troop enters it (sent by a right click on its ground), and the
// briefing event (condition 101) that repeats the opening speech while red's cities are still to be taken.
void Furnish(BattleMap& map, LinkList& events, int32_t openingSpeech);
// A second step of the briefing, with the same speech, for the time `eventId` is still to come: the
// briefing speaks of the first step's objective only while that is open, and where the ways to win wait
// ended on a clock it would say nothing until the clock has rung.
void AlsoBriefWhileOpen(LinkList& events, int32_t eventId);

} // namespace demopanelkeys
