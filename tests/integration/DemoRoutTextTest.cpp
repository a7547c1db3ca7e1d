// The demo battle played under the campaign's rules, in which a beaten general of the computer
// routs: the main panel's status line names him, unless his record asks for a quiet rout.
#include "DemoBattlePlay.h"

#include "windows/WindowHosts.h"
#include "windows/main/Win01Window.h"

#include <cstring>
#include <string>

namespace {

using DemoRoutTextTest = DemoBattlePlay;

constexpr uint32_t kRetreatStory = 376; // "敘述撤退"

Troop* Named(const std::vector<Troop*>& troops, const char* name) {
    for (Troop* t : troops)
        if (t->officer && t->officer->Name() == name) return t;
    return nullptr;
}

TEST_F(DemoRoutTextTest, ARoutedGeneralIsNamedUnlessHisRecordAsksForQuiet) {
    TheGameController->gameKind = 0;
    const std::vector<Troop*> blue = Generals(3 - CurrentStageSet()->playerSide);
    Troop* quiet = Named(blue, "Ma Tai");
    Troop* named = Named(blue, "Sun Ye");
    ASSERT_TRUE(quiet && named);
    ASSERT_EQ(quiet->outOfPlay, 0);
    quiet->officer->Set(kRetreatStory, 1);
    named->officer->Set(kRetreatStory, 0);
    Win01Window* panel = MainPanel();
    ASSERT_NE(panel, nullptr);
    panel->SetStatusText("");
    for (int i = 0; i < 100 && !quiet->outOfPlay; ++i)
        Frames(10);
    ASSERT_EQ(quiet->outOfPlay, 1) << "Ma Tai was never beaten";
    EXPECT_EQ(std::string(panel->lineText).find("Ma Tai"), std::string::npos) << panel->lineText;
    for (int i = 0; i < 300 && !named->outOfPlay; ++i)
        Frames(10);
    ASSERT_EQ(named->outOfPlay, 1) << "Sun Ye was never beaten";
    EXPECT_NE(std::string(panel->lineText).find("Sun Ye"), std::string::npos) << panel->lineText;
}

} // namespace
