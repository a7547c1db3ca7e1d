#pragma once

#include <array>
#include <cstdint>

// The nations' colour ramps of "Morvek01.pal" (rows 0 to 15) and of the first row of
// "Morvek02.pal" (nation 16): sixteen entries a nation, from near black up to the nation's hue at
// entry 7 and on towards white. Row 1's entries are also the marks that the game swaps for the
// owner's row in an owned overlay picture, and the colours that the soldier types' own palettes
// give a troop of nation 1.
namespace demoramps {

constexpr int kNations = 17, kEntries = 16;
// The rows "Morvek01.pal" holds; the next nation's row opens "Morvek02.pal".
constexpr int kFirstFileRows = 16;
// The entry that holds the nation's own hue.
constexpr int kHueEntry = 7;

std::array<uint8_t, 3> Rgb(int nation, int entry);
// The same colour as a 5-6-5 pixel.
uint16_t Pixel(int nation, int entry);
// A pixel of owner row 1, which the game recolours in the owner's colour.
inline uint16_t Mark(int entry) {
    return Pixel(1, entry);
}

} // namespace demoramps
