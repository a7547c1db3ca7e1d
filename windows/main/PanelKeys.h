#pragma once

#include <cstdint>

// The battle screen's keys for its panels. Tab steps through the player's own buildings, the
// equipment page's rows or the hot-key groups; Esc closes the topmost window and every open page;
// F1-F3 open the unit pages, F5, F7 and F8 open or close the game menu, the overview and the list
// window, F6 runs the stage briefing.
void HandlePanelKeyDown(uint32_t virtualKey);
// The letter keys, either case: the city panels' buttons (A, D, S, F), the selected troops' orders
// (B home, C to the marked city, H halt), pause (P), the city's sub-castles and the city itself
// (E, W, Q) and the unit pages in turn (`).
void HandlePanelChar(uint32_t character);
