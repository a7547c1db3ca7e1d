#pragma once

#include "tools/gamefiles/GameFileWriters.h"

// "construct.ani": frame n is the picture that follows the pointer while the player places a
// building of kind n (240 x 200, 0 transparent).
namespace democonstruct {

gamefiles::Bytes ConstructAnimation();

} // namespace democonstruct
