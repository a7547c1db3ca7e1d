#include "platform/PixelWidening.h"

namespace platform {

namespace {

// One loop per layout, so the layout is a constant and the loop vectorises.
template <int Layout>
void WidenRowAs(const uint16_t* __restrict src, uint32_t* __restrict dst, int n) {
    for (int i = 0; i < n; ++i)
        dst[i] = WidenPixel(src[i], Layout);
}

} // namespace

void WidenRow(const uint16_t* src, uint32_t* dst, int n, int layout) {
    if (layout == 555)
        WidenRowAs<555>(src, dst, n);
    else
        WidenRowAs<565>(src, dst, n);
}

} // namespace platform
