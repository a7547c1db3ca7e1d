#pragma once

#include <cstdint>

// A program-wide flag that the stage's economy set-up clears.
extern uint8_t StageEconomyFlag;

// Starts a stage's economy at a resource level 0..3: the settings' fifth level word becomes 5 and
// the flag above 0; then every city's people, gold, grain and waiting soldiers and its limits as a
// generated map starts them, each kingdom's alliance group from `alliances` (one a kingdom, in
// stage order; all computer-run), then the player's kingdom. The stage joins the battle map's list
// of stages set up.
void SetUpStageEconomy(int32_t playerKingdom, int32_t level, const int32_t* alliances);
