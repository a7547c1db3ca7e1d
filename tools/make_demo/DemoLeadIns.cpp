#include "DemoLeadIns.h"

#include "DemoAviWriter.h"

namespace demoleadins {

namespace {

constexpr uint32_t kFrames = 8, kRate = 12; // short: the skill's own movie waits for it

struct Overlay {
    int number;               // the file's number, 22..26
    int32_t anchorX, anchorY; // the clip's point that stands on the caster (the overlay table's)
};
constexpr Overlay kOverlays[] = {
    {22, 134, 117}, {23, 134, 148}, {24, 104, 150}, {25, 124, 169}, {26, 114, 132}};

// Frame f's pixel: a flat ring round the caster's feet that narrows from the clip's width to his
// cell over the clip.
uint32_t Ring(const Overlay& o, uint32_t f, int32_t x, int32_t y, bool matte) {
    const int32_t dx = x - o.anchorX, dy = 2 * (y - o.anchorY);
    const int32_t r2 = dx * dx + dy * dy;
    const int32_t outer = o.anchorX - int32_t(f) * (o.anchorX - 24) / int32_t(kFrames - 1);
    const int32_t inner = outer - 14;
    if (r2 > outer * outer || r2 < inner * inner) return 0;
    return matte ? 0xFFFFFF : uint32_t(kRed) << 16 | uint32_t(kGreen) << 8 | kBlue;
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> LeadInClips() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> clips;
    for (const Overlay& o : kOverlays)
        for (bool matte : {false, true}) {
            const std::string name = "skill/skill" + std::to_string(o.number) + (matte ? "a" : "") + ".avi";
            clips.emplace_back(name, demoavi::UncompressedClip(2 * o.anchorX, o.anchorY + 24, kFrames, kRate,
                                                               [&o, matte](uint32_t f, int32_t x, int32_t y) {
                                                                   return Ring(o, f, x, y, matte);
                                                               }));
        }
    return clips;
}

} // namespace demoleadins
