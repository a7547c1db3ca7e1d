#include "DemoActOpenings.h"
#include "DemoBytes.h"

#include <cstdio>
#include <cstring>

namespace demoacts {

namespace {

void SetText(gamefiles::Bytes& b, size_t at, const char* text) {
    std::memcpy(b.data() + at, text, std::strlen(text));
}

// Each stage its own title, which the act window lists one under the other and the preparation
// heads; the battle's strip below the map says the same words.
struct Name {
    int stage;
    const char* title;
    const char* battle;
};
constexpr Name kNames[] = {{11, "THE RIVER FORTS", "River Forts"},
                           {12, "THE FERRY ROAD", "Ferry Road"},
                           {35, "THE WESTERN PASS", "Western Pass"},
                           {36, "THE PASS GATE", "Pass Gate"}};

const Name& NameOf(int stage) {
    for (const Name& n : kNames)
        if (n.stage == stage) return n;
    return kNames[0];
}

} // namespace

const char* BattleName(int stage) {
    return IsOpening(stage) ? NameOf(stage).battle : nullptr;
}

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
    const char* const titles[6] = {
        NameOf(stage).title, stage < 23 ? "ACT I" : "ACT III", number, "TAKE RED FORT", "AND RED FERRY",
        "SPRING 190"};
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
