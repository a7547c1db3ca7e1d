#pragma once

#include "tools/gamefiles/GameFileWriters.h"

// "Pause.ani": what a paused battle shows over its map, a darkened view with a banner in the
// middle that says it is paused and how to go on.
gamefiles::Bytes PausePicture();
