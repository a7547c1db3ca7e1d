#pragma once

#include <cstdint>
#include <string>

namespace platform {

// How many chunks of stream `number` the file's movie lists hold, empty ones and those of the
// extension lists past 1 GiB too, but not its colour-table changes: for a video stream, the
// frames the file holds (an empty chunk repeats the picture before it). A list or file whose size
// word runs past the end of the file (a writer that could not go back to fill it in) ends with the
// file. -1 when the file is no RIFF AVI.
int64_t CountStreamChunks(const std::string& path, int number);

} // namespace platform
