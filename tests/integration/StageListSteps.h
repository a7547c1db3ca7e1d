// Steps that take a player test from the main menu into a stage of the stage list, its opening
// speeches clicked away.
#pragma once

namespace player {

// The list's fourth stage, the northern raid; the steps end with ';'.
inline constexpr char kIntoNorthernRaid[] =
    "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 240,348;30:click 738,38;"
    "50:click 100,560;await mode=1;30:click 400,60;60:click 400,60;90:click 400,60;120:click 400,60;"
    "150:click 400,60;180:click 400,60;";

} // namespace player
