// Feeds arbitrary bytes to the reader of a save slot's label file and writes back what it took.
#include "Program/SaveLoadScreen.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto label = SlotLabelFromBytes({data, size});
    if (!label) return 0;
    // Its texts end inside their fields, and what was taken is written back the same.
    if (std::memchr(label->text1, 0, sizeof label->text1) == nullptr ||
        std::memchr(label->text2, 0, sizeof label->text2) == nullptr)
        std::abort();
    const auto bytes = SlotLabelBytes(*label);
    const auto again = SlotLabelFromBytes(bytes);
    if (!again || SlotLabelBytes(*again) != bytes) std::abort();
    return 0;
}
