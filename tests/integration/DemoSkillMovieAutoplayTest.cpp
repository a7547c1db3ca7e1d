// The demo battle under the autoplay, in this process: its clock follows the frames, and a skill the
// computer casts in sight plays its movie on the map on that clock, then lands.
#include "DemoAutoplayBattle.h"

#include "support/TempFolder.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/StageSet.h"
#include "engine/AviClipManager.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "platform/Present.h"
#include "troops/Troop.h"
#include "world/MapView.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kFrames = 4000; // the opening speech and the seed-2 battle up to its first cast in sight

// Fire of the demo's skill movies inside the clip's box on the screen: strong red, some green,
// little blue.
int FireInClip(const platform::PresentedFrame& f, const Zu_AviFile& clip) {
    const MapView* view = TheGameController ? TheGameController->gameScreen : nullptr;
    if (!clip.colour || !view) return 0;
    const int left = clip.positionX - view->viewX * 40 - clip.anchorX;
    const int top = clip.positionY - view->viewY * 10 - clip.anchorY;
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(top + clip.colour->Height(), f.height); ++y)
        for (int x = std::max(left, 0); x < std::min(left + clip.colour->Width(), f.width); ++x) {
            const uint16_t p = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
            n += (p >> 11) >= 29 && ((p >> 5) & 63) >= 16 && (p & 31) <= 11;
        }
    return n;
}

bool InEffectLists(const Zu_SkillEffect* effect) {
    for (LinkList* list : {TheResourceStore->firstEffects, TheResourceStore->secondEffects})
        if (list)
            for (uintptr_t v = list->First(); v != 0; v = list->Next())
                if (v == reinterpret_cast<uintptr_t>(effect)) return true;
    return false;
}

// The first skill cast whose movie is shown (in sight, on the screen).
Zu_SkillEffect* ShownCast() {
    for (LinkList* list : {TheResourceStore->firstEffects, TheResourceStore->secondEffects})
        if (list)
            for (uintptr_t v = list->First(); v != 0; v = list->Next()) {
                auto* e = reinterpret_cast<Zu_SkillEffect*>(v);
                if (e->category == 2 && e->owner && e->clipSlot >= 0 &&
                    !(TheAviClipManager.mode[e->clipSlot] & AviClipManager::kShowNoMovie))
                    return e;
            }
    return nullptr;
}

// What one autoplay battle showed of its first shown skill cast, frame by frame from the cast.
struct CastSeen {
    int castFrame = -1;
    int16_t skill = -1;
    bool followsFrameClock = false;
    bool timerRan = false;
    std::vector<uint32_t> movieFrames; // the clip's next frame on each battle frame, 0 once it is over
    int landedAfter = -1;              // battle frames from the cast to the landing
    int32_t casterSkillAtLanding = 0;
    int mostFire = 0, fireAfter = -1; // fire pixels in the clip's box: the most, and once it is over
};

CastSeen PlayAndWatchTheFirstShownCast() {
    testsupport::TempFolder folder;
    CastSeen seen;
    StartDemoAutoplayBattle(folder.path(), 2);
    Zu_SkillEffect* cast = nullptr;
    Troop* caster = nullptr;
    int slot = -1;
    for (int i = 0; i < kFrames && TheGameController->mode == 1 && CurrentStageSet(); ++i) {
        DemoAutoplayFrame();
        if (!CurrentStageSet()) break;
        if (!caster) {
            cast = ShownCast();
            if (!cast) continue;
            seen.castFrame = i;
            seen.skill = cast->id;
            caster = cast->owner;
            slot = cast->clipSlot;
        }
        const Zu_AviFile& clip = TheAviClipManager.clips[slot];
        seen.followsFrameClock = seen.followsFrameClock || clip.followsFrameClock;
        seen.timerRan = seen.timerRan || clip.TimerRunning();
        seen.movieFrames.push_back(clip.colour && clip.colour->playing ? clip.colour->currentFrame : 0);
        const int fire = FireInClip(platform::LastPresentedFrame(), clip);
        seen.mostFire = std::max(seen.mostFire, fire);
        if (seen.landedAfter < 0 && (!InEffectLists(cast) || cast->state == 2)) {
            seen.landedAfter = i - seen.castFrame;
            seen.casterSkillAtLanding = caster->skill;
        }
        if (seen.landedAfter >= 0 && seen.movieFrames.back() == 0) {
            seen.fireAfter = fire;
            break;
        }
    }
    EndDemoAutoplayBattle();
    return seen;
}

// The computer's general casts his skill where it is seen: the movie opens, steps on the frame
// clock (no timer of its own) through its frames while the map shows its fire, the skill lands on
// the caster's targets once a tenth has played, and a second run of the seed sees it all at the
// same frames.
TEST(DemoSkillMovieAutoplay, ASkillCastInSightPlaysItsMovieOnTheFrameClockThenLandsAndReplaysAlike) {
    const CastSeen a = PlayAndWatchTheFirstShownCast();
    ASSERT_GE(a.castFrame, 0) << "no skill was cast in sight";
    EXPECT_TRUE(a.followsFrameClock);
    EXPECT_FALSE(a.timerRan);
    // The movie steps forward while it plays, over more than a dozen battle frames, through its
    // sixteen pictures to the last.
    std::vector<uint32_t> shown;
    for (uint32_t f : a.movieFrames)
        if (f != 0 && (shown.empty() || shown.back() != f)) shown.push_back(f);
    EXPECT_GT(std::count_if(a.movieFrames.begin(), a.movieFrames.end(), [](uint32_t f) { return f != 0; }),
              12);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GE(shown.size(), 8u);
    EXPECT_EQ(shown.empty() ? 0u : shown.back(), 15u);
    EXPECT_GT(a.mostFire, 300) << "no frame showed the skill's fire where it was cast";
    EXPECT_GE(a.fireAfter, 0) << "the movie did not end";
    EXPECT_LT(a.fireAfter, a.mostFire / 4) << "the fire stayed after the movie";
    // It landed, not at the cast: the caster's skill is spent (-2) when it lands.
    EXPECT_GE(a.landedAfter, 2);
    ASSERT_LT(size_t(a.landedAfter), a.movieFrames.size());
    EXPECT_GE(a.movieFrames[size_t(a.landedAfter)], 2u) << "it landed before a tenth of the movie had played";
    EXPECT_EQ(a.casterSkillAtLanding, -2);
    const CastSeen b = PlayAndWatchTheFirstShownCast();
    EXPECT_EQ(b.castFrame, a.castFrame);
    EXPECT_EQ(b.skill, a.skill);
    EXPECT_EQ(b.movieFrames, a.movieFrames);
    EXPECT_EQ(b.landedAfter, a.landedAfter);
}

} // namespace
