// The main menu's network choice runs the session control: leaving returns to the menu, a lobby
// server out of reach is told and gives the choice back.
#include "LobbyLayouts.h"
#include "Program/ScreenTestSupport.h"
#include "net/MultiCast.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyWindows.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class SessionSceneTest : public screentest::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        lobbyfixture::WriteLobbyLayouts();
        clock = std::make_unique<platform::ManualClock>(1000000);
        NetworkLaunchFlag = 0;
        c->menuChoice = 1;
        c->scene = 0;
        Frame();
        ASSERT_EQ(uint8_t(c->scene), 200);
        ASSERT_NE(c->session, nullptr);
        c->session->lobbyHost = "";
    }
    void TearDown() override {
        c->lobbyLink.Close();
        clock.reset();
        ScreenFixture::TearDown();
    }
    void Frame() {
        clock->Advance(100);
        c->RunFrontEnd();
        FlushDeferredDeletes();
    }
    Win74Window* Choice() {
        for (int n = 0; n < 5 && !c->session->win74; ++n)
            Frame();
        return c->session->win74;
    }
    std::unique_ptr<platform::ManualClock> clock;
};

TEST_F(SessionSceneTest, LeavingFromTheConnectionChoiceReturnsToTheMainMenu) {
    Win74Window* w = Choice();
    ASSERT_NE(w, nullptr);
    w->OnControlClick(w->Control(0x102), nullptr);
    Frame();
    EXPECT_EQ(c->scene, 0);
    EXPECT_EQ(c->menuChoice, -1);
    EXPECT_EQ(c->session->win74, nullptr);
    EXPECT_EQ(c->session->state, 102);
}

TEST_F(SessionSceneTest, LobbyServerThatCannotBeReachedIsToldAndLoggedAndTheChoiceComesBack) {
    Win74Window* w = Choice();
    ASSERT_NE(w, nullptr);
    w->OnControlClick(w->Control(0x100), nullptr);
    for (int n = 0; n < 3; ++n)
        Frame();
    // Not dropped to the main menu: the player is told the server is not connected.
    EXPECT_EQ(uint8_t(c->scene), 200);
    EXPECT_EQ(c->session->state, 113);
    EXPECT_TRUE(c->session->statusShown);
    EXPECT_NE(c->session->statusPanel, nullptr);
    std::ifstream log("Error.lst");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Zu_LocalControl,MultiCasting Create Fail,474"), std::string::npos)
        << text.str();
    // The message stays a moment, then the connection choice is back.
    for (int n = 0; n < 40 && !c->session->win74; ++n)
        Frame();
    EXPECT_EQ(uint8_t(c->scene), 200);
    EXPECT_NE(c->session->win74, nullptr);
    EXPECT_EQ(c->session->state, 71);
}

} // namespace
