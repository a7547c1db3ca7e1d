#include "DemoExtraStages.h"

#include "DemoActOpenings.h"
#include "DemoCapture.h"
#include "DemoFrontier.h"
#include "DemoLongWall.h"
#include "DemoRaid.h"
#include "DemoSally.h"
#include "DemoStage.h"
#include "DemoTowns.h"

#include <cstdio>

bool WriteDemoExtraStages(const std::string& folder, std::string& error) {
    char base[16];
    // "stage01" is the demo stage itself and "stage02" its month-long clock stage; the others are
    // its battle under their own number.
    for (int n = 0; n <= 6; ++n) {
        if (n == 1 || n == 2) continue;
        std::snprintf(base, sizeof base, "stage%02d", n);
        if (!WriteDemoStageAs(folder, base, n, nullptr, error,
                              n == democapture::kStageNumber ? democapture::ReworkForCapture
                              : n == demoraid::kStageNumber  ? demoraid::ReworkForRaid
                              : n == demosally::kStageNumber ? demosally::ReworkTownForSallies
                              : n == demotowns::kCampStage   ? demofrontier::ReworkCampAsFrontier
                                                             : nullptr))
            return false;
    }
    // An act opens on its first stage until the player has won it, then on its second.
    for (int n : demoacts::kOpenings) {
        std::snprintf(base, sizeof base, "stage%02d", n);
        if (!WriteDemoStageAs(folder, base, n, demoacts::kOpeningGeneral, error,
                              n == demolongwall::kStage ? demolongwall::LayLongWall : nullptr))
            return false;
    }
    return true;
}
