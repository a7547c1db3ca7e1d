#pragma once

#include <string>

namespace demobattlepictures {
// The soldier type of a gate's pieces: its animation draws a barred stake, not a soldier.
constexpr int kGatePieceType = 3;
} // namespace demobattlepictures

// The battle's pictures: "kingdom.cel" with the grassland ground cell the demo map uses and the
// castle's paving and sprites, and the animations of the spearmen, the archers and the gates' pieces
// ("ani/001.anm", "ani/002.anm", "ani/003.anm") with their action tables. False when a file cannot
// be written; `error` then names it.
bool WriteDemoBattlePictures(const std::string& folder, std::string& error);
