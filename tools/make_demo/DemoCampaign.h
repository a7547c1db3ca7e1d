#pragma once

#include <string>

// The demo's campaign: the second act's first two stages "stage23.stg" and "stage24.stg" (the demo
// stage under those names, one general marked to appear), the campaign profiles in "age.ini" with
// the skill table the game reads before it, and the preparation layouts "Win80.gui" and
// "Win80_1.gui". False with `error` naming the file that could not be written.
bool WriteDemoCampaign(const std::string& folder, std::string& error);
