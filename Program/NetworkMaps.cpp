/*
 * Maps a fixed network map row 0..5 to its stage file; any other row gives an empty string.
 */
#include "Program/NetworkMaps.h"

namespace {
constexpr const char* kNetworkMapFiles[6] = {"stage56.stg", "stage57.stg", "stage58.stg",
                                             "stage60.stg", "stage61.stg", "stage62.stg"};
} // namespace

const char* NetworkMapFile(int row) {
    return row >= 0 && row < 6 ? kNetworkMapFiles[row] : "";
}
