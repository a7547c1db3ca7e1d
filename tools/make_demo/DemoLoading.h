#pragma once

#include "tools/gamefiles/GameFileWriters.h"

// "loading2.ani": what the screen shows while a stage is read. Frame 0 is the picture with an empty
// trough for the bar; frame 1 is the same picture with the trough filled, whose column 273 gives
// each row of the growing bar its colour.
gamefiles::Bytes LoadingPicture();
