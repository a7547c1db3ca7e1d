#pragma once

#include <cstdint>

class LinkList;

namespace democapture {

// "stage03.stg" is the demo battle won only by taking both blue cities: routing blue's two
// captains in the field, which red's bands do by themselves in the first seconds, no longer ends
// it, so a player has the season to cross the river and take a city.
constexpr int kStageNumber = 3;

void WinOnlyByTakingTheCities(LinkList& events);

} // namespace democapture
