#pragma once

#include "engine/LinkList.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a stage needs to be played to its end that its own readers do not ask for: an event that
// ends it, the unit animations of its troops (a troop without its actions never finishes one) and
// its talk file. The stage still loads; each fault is written to "Error.lst" and shown to the player.

// True when a step of one of the events ends the stage (a victory, a defeat or a plain end).
bool EventsEndStage(LinkList& events);
// True when an ".anm" (`actions` false) or ".act" file holds every entry its count promises.
bool UnitAnimationWhole(std::span<const uint8_t> bytes, bool actions);
// The soldier kinds of every troop of the running stage, each once, in rising order.
std::vector<int32_t> StageTroopKinds();

// Checks the running stage as the player is about to play it; the number of faults reported.
// `eventFile` names the stage's event file in the report.
int ReportUnplayableStage(const std::string& eventFile);
// The count the last report gave: a scripted run that played such a stage ends with a failure.
int UnplayableStageFaults();
