#pragma once

#include <cstdint>

// Starts a stage's economy at a level: every city's people, gold, grain and waiting soldiers from
// the game's base values for its scale weighed by the level, its limits from the level's row, each
// kingdom's alliance group from `alliances` (one a kingdom, in stage order, computer-run), then
// the player's kingdom. The stage joins the battle map's list of stages set up.
void SetUpStageEconomy(int32_t playerKingdom, int32_t level, const int32_t* alliances);
