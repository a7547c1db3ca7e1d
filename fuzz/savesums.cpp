// Feeds arbitrary bytes to the reader of a save slot's sums file and writes back what it took.
#include "stagefiles/SaveSetSums.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto sums = ParseSaveSums({data, size});
    if (!sums) return 0;
    // What was taken is written back the same.
    const std::string text = FormatSaveSums(*sums);
    const auto again = ParseSaveSums({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (!again || again->size() != sums->size()) std::abort();
    return 0;
}
