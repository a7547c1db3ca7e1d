// How the keep's command panel and a carried house look in a frame dump, for the tests that build
// and recruit in a keep.
#pragma once

#include "PlayerRun.h"

namespace player {

// The command panel's buttons: SELF, BUILD, RECRUIT; their faces lit and grey.
constexpr Box kSelf{726, 390, 788, 410}, kBuild{654, 448, 716, 468}, kRecruit{726, 448, 788, 468};
constexpr Rgb kLit{107, 69, 41}, kGrey{132, 130, 132};

inline bool Lit(const Frame& f, const Box& b) {
    return f.Count(b, kLit) > 300 && f.Count(b, kGrey) == 0;
}
inline bool Grey(const Frame& f, const Box& b) {
    return f.Count(b, kGrey) > 300 && f.Count(b, kLit) == 0;
}

// Pixels of a carried house's blue footprint tint within the box.
inline int BlueTint(const Frame& f, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb p = f.At(x, y);
            n += p.b > p.r + 30 && p.b > p.g + 30;
        }
    return n;
}

} // namespace player
