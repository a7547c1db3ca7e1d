#pragma once

class LinkList;

namespace demotowns {

// "stage00.stg" and "stage06.stg" are the demo battle with blue's second city, Blue Mill, made a
// town (kind 1) or a camp (kind 6): the player opens the panels of a city that has no command
// panel by selecting it.
constexpr int kTownStage = 0;
constexpr int kCampStage = 6;

void ReworkMillAsTown(LinkList& events);
void ReworkMillAsCamp(LinkList& events);

} // namespace demotowns
