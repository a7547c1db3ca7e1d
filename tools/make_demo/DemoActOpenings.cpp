#include "DemoActOpenings.h"
#include "DemoBytes.h"

#include <cstdio>
#include <cstring>

namespace demoacts {

namespace {

void SetText(gamefiles::Bytes& b, size_t at, const char* text) {
    std::memcpy(b.data() + at, text, std::strlen(text));
}

} // namespace

bool IsOpening(int stage) {
    for (int n : kOpenings)
        if (n == stage) return true;
    return false;
}

void FillOpeningProfile(gamefiles::Bytes& row, int stage) {
    if (!IsOpening(stage)) return;
    // The campaign, the act, the stage, the goal, the charge and the season.
    char number[16];
    std::snprintf(number, sizeof number, "STAGE %d", stage);
    // Each stage its own title: the act window lists them one under the other.
    const char* title = "THE RIVER FORTS";
    if (stage == 12) title = "THE FERRY ROAD";
    if (stage == 35) title = "THE WESTERN PASS";
    if (stage == 36) title = "THE PASS GATE";
    const char* const titles[6] = {
        title, stage < 23 ? "ACT I" : "ACT III", number, "TAKE BLUE FORT", "AND BLUE FERRY", "SPRING 190"};
    constexpr size_t kAt[6] = {4, 36, 56, 76, 108, 140};
    for (size_t i = 0; i < 6; ++i)
        SetText(row, kAt[i], titles[i]);
    demobytes::Set32(row, 160, 1500);
    demobytes::Set32(row, 164 + 4 * (416 - 415), 6); // archers
    demobytes::Set32(row, 164 + 4 * (419 - 415), 8); // spearmen
    demobytes::Set32(row, 232, 1);                   // group 0: two items of level 1
    demobytes::Set32(row, 236, 2);
    demobytes::Set32(row, 272, 2); // two generals to choose
}

} // namespace demoacts
