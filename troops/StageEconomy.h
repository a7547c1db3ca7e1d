#pragma once

#include <cstdint>

// Starts a stage's economy at a resource level 0..3: every city's people, gold, grain and waiting
// soldiers and its limits as a generated map starts them, each kingdom's alliance group from
// `alliances` (one a kingdom, in stage order; all computer-run), then the player's kingdom. The
// stage joins the battle map's list of stages set up.
void SetUpStageEconomy(int32_t playerKingdom, int32_t level, const int32_t* alliances);
