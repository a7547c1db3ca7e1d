#pragma once

#include "DemoPictures.h"
#include "tools/gamefiles/GameFileWriters.h"

#include <cstdint>
#include <vector>

// "construct.ani": frame n is the picture that follows the pointer while the player places a
// building of kind n (240 x 200, 0 transparent).
namespace democonstruct {

gamefiles::Bytes ConstructAnimation();

// A finished building of kind 1..22 stands on the map as one overlay sprite on the bottom corner
// cell of its footprint: the sprites' pictures with the words that place them, kind k's at
// index k - 1, and "construction.code", whose pattern k names sprite firstSprite + k - 1.
struct BuildingSprite {
    int32_t word0, word1;
    DemoPicture picture;
};
std::vector<BuildingSprite> BuildingSprites();
gamefiles::Bytes ConstructionCode(uint16_t firstSprite);

} // namespace democonstruct
