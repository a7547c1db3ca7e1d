#pragma once

#include <string>

namespace demomedia {

// The music tracks (MP3), the sound effects (WAVE) and the movies (AVI) the game plays, written
// into the folder; false with the failed name in `error` when one cannot be made or written.
bool WriteMedia(const std::string& folder, std::string& error);

} // namespace demomedia
