// The camp stage's frontier played as the stage list starts it, through the main window's procedure:
// blue's raw captain carries a beast whistle on his belt; the player boxes him, opens the belt page
// of his unit panel and right-presses the whistle, and a cave beast comes to walk beside him.
#include "DemoBattlePlay.h"
#include "DemoExtraStages.h"
#include "DemoFrontier.h"

#include "Program/ScreenControls.h"
#include "engine/LinkList.h"
#include "platform/Present.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win34Window.h"
#include "world/Zu_SkillEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using L = OfficerLayout;

class DemoFrontierEscortTest : public DemoBattlePlay {
protected:
    DemoFrontierEscortTest() { unitWindows = true; }
    void SetUp() override {
        std::string error;
        // The stage list's stages, each writer with a world of its own, before the game starts.
        ASSERT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
        DemoBattlePlay::SetUp();
    }
    int StageNumber() const override { return 6; }

    static Troop* Newcomer() {
        for (Troop* t : Units(1, false))
            if (t->officer && t->officer->Name() == demofrontier::kNewcomers[0]) return t;
        return nullptr;
    }
};

TEST_F(DemoFrontierEscortTest, TheWhistleOnTheBeltCallsABeastToWalkBesideItsBearer) {
    Troop* captain = Newcomer();
    ASSERT_NE(captain, nullptr);
    ASSERT_EQ(captain->officer->Get(L::kCarried), demofrontier::kWhistle);
    const int before = captain->followers ? captain->followers->GetCount() : 0;

    // He meets red's outposts at once; once that skirmish is over and he stands alone, he is
    // clicked on, as a player picks out one troop.
    for (int i = 0; i < 3000 && (captain->state != 10 || captain->targetTroop); ++i)
        Frame();
    ASSERT_EQ(captain->state, 10);
    TheGameController->CentreViewOnTroop(captain, false);
    Frames(2);
    const auto [x, y] = OnScreen(captain);
    Click(x, y);
    const uint64_t presented = platform::PresentCount();
    for (int i = 0; i < 60 && platform::PresentCount() < presented + 2; ++i)
        Frame();
    ASSERT_EQ(Selected(), std::vector<Troop*>{captain});
    Win05Window* panel = UnitPanel();
    ASSERT_TRUE(panel && panel->Shown());
    ASSERT_EQ(panel->RowTroop(0), captain);
    if (!panel->beltPage->Shown()) {
        const Rect button = ScreenRect(FindScreenControl(panel->controls, 0x102));
        Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    }
    ASSERT_TRUE(panel->beltPage->Shown());
    // The belt's first slot holds the whistle; a right press uses what a slot holds.
    const Rect slot = ScreenRect(FindScreenControl(panel->beltPage->rowControls[0], 0x400));
    Click((slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2, platform::WM_RBUTTONDOWN,
          platform::WM_RBUTTONUP);
    Frames(2);

    EXPECT_EQ(captain->officer->Get(L::kCarried), 0) << "the whistle is spent";
    ASSERT_NE(captain->followers, nullptr);
    ASSERT_EQ(captain->followers->GetCount(), before + 1);
    auto* beast = reinterpret_cast<Troop*>(captain->followers->Last());
    EXPECT_EQ(beast->officer->Get(L::kPersonNumber), demofrontier::kWhistleBeast);
    EXPECT_EQ(beast->owner, captain->owner);
    EXPECT_EQ(beast->mainTroop, captain);
    EXPECT_EQ(beast->leader, captain);
    // It stands in the field with his kingdom's troops.
    const std::vector<Troop*> field = Units(1, false);
    EXPECT_NE(std::find(field.begin(), field.end(), beast), field.end());
    // The call's sign shows over him (his sixth effect slot) and keeps a second call off.
    EXPECT_NE(captain->attachedEffects[5], nullptr);
    // Beside him, in his formation, an escort (officer kind 3) of his band.
    EXPECT_EQ(beast->formationFollow, 1);
    EXPECT_EQ(beast->officer->Get(L::kAttribute), 3);
    EXPECT_EQ(captain->escort, beast);
    EXPECT_LE(std::abs(beast->cellX - captain->cellX), 2);
    EXPECT_LE(std::abs(beast->cellY - captain->cellY), 4);
}

} // namespace
