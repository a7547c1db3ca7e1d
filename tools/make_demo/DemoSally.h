#pragma once

#include "DemoTowns.h"

class LinkList;

// "stage00.stg", the town stage, where the autoplay runs blue by the computer as well: red answers
// a blow on a castle of its own with a sally ("防守模式" 1), half of the captains waiting inside
// riding out of the gate and back in. Red Fort holds its garrison captain and three more, so that
// a blow on it sends one out while the wall captain is posted; one captain alone makes half none.
namespace demosally {

constexpr int kStageNumber = demotowns::kTownStage;
constexpr int kFortId = 3; // Red Fort, the city id the demo stage gives it
constexpr const char* kFortCaptains[] = {"Yan Gui", "Dong Xi", "Cao Xing"};

// The town stage's own rework, then red's defence and Red Fort's captains.
void ReworkTownForSallies(LinkList& events);

} // namespace demosally
