// A player's troop that goes over to another kingdom while it is selected and in a hot-key group,
// in the demo battle with its windows: it leaves the selection panel and the group rows.
#include "DemoBattlePlay.h"

#include "support/HeldKey.h"

#include "engine/LinkList.h"
#include "net/StateCommands.h"
#include "platform/Window.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "windows/WindowHosts.h"
#include "windows/main/Win11Window.h"
#include "windows/unit/Win05Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TroopSwitchPanelTest : public DemoBattlePlay {
protected:
    TroopSwitchPanelTest() { unitWindows = true; }

    static Troop* General(const char* name) {
        for (Troop* t : Generals(1))
            if (t->officer->Name() == name) return t;
        return nullptr;
    }
    static bool InPanel(const Troop* t) {
        Win05Window* panel = UnitPanel();
        if (!panel || !panel->Shown()) return false;
        for (int r = 0; r < 6; ++r)
            if (panel->RowTroop(r) == t) return true;
        return false;
    }
};

// The boxed general is put in group 1 with the key, then serves another kingdom by the relay's
// command: the panel no longer shows him (it closes with nothing left selected), and group 1's row
// is empty, its record marked changed.
TEST_F(TroopSwitchPanelTest, ASelectedGroupedTroopThatChangesSidesLeavesThePanelAndTheGroupRows) {
    Troop* lu = General("Lu Min");
    ASSERT_NE(lu, nullptr);
    GameController& c = *TheGameController;
    TheGameController->CentreViewOnTroop(lu, false);
    Frames(2);
    BoxAround(lu);
    Frames(2);
    ASSERT_TRUE(lu->selected);
    ASSERT_TRUE(InPanel(lu));
    c.GroupKey(0, true);
    Win11Window* rows = TheWin01Host ? TheWin01Host->groupList : nullptr;
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(lu->hotKeyGroup, 0);
    ASSERT_EQ(std::string(rows->rowText[0]).rfind("1Lu Min", 0), 0u) << rows->rowText[0];

    lu->flags |= 0x40;
    const int32_t served = lu->OfficerValue(OfficerLayout::kPolicy);
    const int32_t other = served == 2 ? 3 : 2;
    NetCmdSwitchTroopForce(lu, other);
    Frames(2);

    EXPECT_EQ(lu->OfficerValue(OfficerLayout::kPolicy), other);
    EXPECT_FALSE(lu->selected);
    EXPECT_FALSE(c.selection->ContainsPtr(uintptr_t(lu)));
    EXPECT_FALSE(InPanel(lu));
    if (c.selection->GetCount() == 0) {
        EXPECT_FALSE(UnitPanel()->Shown());
    }
    EXPECT_EQ(lu->hotKeyGroup, -1);
    EXPECT_EQ(c.groups[0]->GetCount(), 0);
    EXPECT_STREQ(rows->rowText[0], "");
    EXPECT_EQ(c.groupHeaders[0]->b1, 5);
}

// The group of the selected general is the current one, its row lit; a Ctrl click that takes the
// last unit out of the selection leaves no group current, and the row says so at once.
TEST_F(TroopSwitchPanelTest, EmptyingTheSelectionByCtrlClickPutsOutTheCurrentGroupsRow) {
    Troop* lu = General("Lu Min");
    ASSERT_NE(lu, nullptr);
    GameController& c = *TheGameController;
    c.CentreViewOnTroop(lu, false);
    Frames(2);
    BoxAround(lu);
    Frames(2);
    ASSERT_TRUE(lu->selected);
    c.GroupKey(0, true);
    Win11Window* rows = TheWin01Host ? TheWin01Host->groupList : nullptr;
    ASSERT_NE(rows, nullptr);
    rows->RefreshGroupRows();
    ASSERT_EQ(c.currentGroup, 0);
    ASSERT_EQ(rows->rows[0].r, 255);
    ASSERT_EQ(rows->rows[0].g, 0);

    HoldKey(platform::VK_CONTROL, true);
    const auto [x, y] = OnScreen(lu);
    Click(x, y);
    HoldKey(platform::VK_CONTROL, false);
    Frames(1);

    EXPECT_FALSE(lu->selected);
    EXPECT_EQ(c.currentGroup, -1);
    EXPECT_EQ(rows->rows[0].r, 254) << "the emptied selection's group row still reads as current";
}

} // namespace
