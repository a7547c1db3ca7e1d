#pragma once

#include "tools/gamefiles/GameFileWriters.h"

// The first two stages of the first and the third act ("stage11", "stage12", "stage35",
// "stage36"): the demo stage under their numbers, with a campaign profile like the second act's
// first stage (titles, a camp of 1500 gold, eight spearmen and six archers, two generals to
// choose) and the same general marked to appear, so that the act window names the stage, the
// preparation has its briefing and quota, the blue army takes the field, and a won first stage
// leads to a second one.
namespace demoacts {

constexpr int kOpenings[4] = {11, 12, 35, 36};
constexpr int kLastOpening = 36;
constexpr const char* kOpeningGeneral = "Zhao Feng";

bool IsOpening(int stage);
// The name an opening stage's battle goes by (the stage's own name in its file): the words of its
// title in the act window. Null for any other stage.
const char* BattleName(int stage);
// Fills the profile row of an opening stage; other rows are left alone.
void FillOpeningProfile(gamefiles::Bytes& row, int stage);

} // namespace demoacts
