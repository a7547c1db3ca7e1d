// The main panel of a network battle with two stations in this process: the demo game joins as the
// client of a relay station on loopback, and the host sees what the panel's windows send.
#include "DemoBattleFixture.h"

#include "net/RelayPair.h"

#include "engine/Tools.h"
#include "gui/Button.h"
#include "gui/RootWidget.h"
#include "net/ChatCommand.h"
#include "net/NetHooks.h"
#include "net/room/NetSession.h"
#include "net/room/TcpLink.h"
#include "tests/support/seams/SocketSeams.h"
#include "troops/TroopWorld.h"
#include "windows/main/Win35Window.h"
#include "windows/main/Win37Window.h"
#include "windows/main/Win41Window.h"
#include "world/MapView.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kStatusLine = 0x600;

// The two sessions in this one process share the named net mutex, and the host's handlers take the
// globals inside it: the test's own steps take both in the same order, or each side waits on the other.
class Held {
public:
    Held() : net_(ProgramNetSession()), guard_(nettest::GlobalsLock()) {}

private:
    NetSession::Lock net_;
    std::lock_guard<std::recursive_mutex> guard_;
};

class TwoStationPanel : public DemoBattleFixture {
protected:
    // The demo battle becomes the client of the host's room; its main panel is made again as a
    // network battle's stage start makes it (the autoplay start plays single).
    void SetUp() override {
        DemoBattleFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::SetLoopbackOnly(true);
        platform::SetConnectLimit(3000);
        const uint16_t port = nettest::FreePort();
        host = std::make_unique<nettest::Station>("127.0.0.1", "127.0.0.1", port);
        RecordHostArrivals();
        ASSERT_TRUE(host->Do([&] { return host->session.NetSessionStart(true, "Ann"); }));
        if (!AppWindow.window) AppWindow.window = platform::AllocateWindowHandle();
        NetSession& own = ProgramNetSession();
        own.config = NetConfig{port, "127.0.0.2", "127.0.0.1"};
        {
            std::lock_guard guard(nettest::GlobalsLock());
            TheGameController->networked = 1;
            TheGameController->isHost = 0;
            ASSERT_TRUE(own.NetSessionStart(false, "Bo"));
            delete TheWin01Host;
            TheWin01Host = new Win01HostWindow(TheRootWidget, TheGameController);
            FlushDeferredDeletes();
        }
        ASSERT_TRUE(Until([&] { return own.NetPeerCount() == 2; }));
    }
    void TearDown() override {
        {
            // Not under the net mutex: closing joins the receive thread, which takes it.
            std::lock_guard guard(nettest::GlobalsLock());
            ProgramNetSession().CloseTcpSession();
        }
        host.reset();
        SetGameCommandSender(nullptr);
        platform::SetLoopbackOnly(false);
        if (TheGameController) TheGameController->networked = 0;
        DemoBattleFixture::TearDown();
    }

    // Every game command the host takes in is kept, code first, then handled as the game does; the
    // handlers run inside this process's one world, under the lock the test's own steps hold.
    void RecordHostArrivals() {
        for (int code = GameCommandTable::kFirstCode; code < 64; ++code) {
            const GameCommandRule* found = host->session.commands.Find(uint8_t(code));
            if (!found || !found->handler) continue;
            GameCommandRule rule = *found;
            auto inner = rule.handler;
            rule.handler = [this, inner](GameCommandContext& c) {
                Held held;
                std::vector<uint8_t> entry{c.code};
                entry.insert(entry.end(), c.payload, c.payload + c.size);
                arrived.push_back(entry);
                NetSession* outer = TheNetSession;
                TheNetSession = &c.session;
                const CommandOutcome outcome = inner(c);
                TheNetSession = outer;
                return outcome;
            };
            host->session.commands.Register(uint8_t(code), rule);
        }
    }

    // The game's socket messages and received commands, as its message loop and frame take them.
    static void Pump() {
        platform::MSG msg;
        while (platform::PeekMessage(&msg, AppWindow.window, 200, 201, platform::PM_REMOVE)) {
            if (msg.message == 200) TcpLink::Accept(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            if (msg.message == 201) TcpLink::OnSocketEvent(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        }
        PollGameCommands();
    }
    bool Until(const std::function<bool()>& done) {
        return nettest::RunUntil({host.get()}, [&] {
            {
                Held held;
                Pump();
            }
            return done();
        });
    }

    // A line typed into the panel's chat: a click on its line, the keys, Enter.
    static void Say(const std::string& text) {
        Held held;
        Win01Window* panel = MainPanel();
        ClickControl(Control(panel->controls[1], kStatusLine));
        Zu_Tools::Global().FeedChars(text.data(), int(text.size()));
        Zu_Tools::Global().FeedChars("\r", 1);
        panel->OnUpdate(0, 0);
    }
    std::vector<std::string> HostChat() {
        return host->Do([&] {
            std::vector<std::string> lines;
            for (const auto& [text, colour] : host->side.chat)
                lines.push_back(text);
            return lines;
        });
    }
    static int PanelLines(const std::string& text) {
        const Win01Window* panel = MainPanel();
        int n = 0;
        for (int i = 0; i < panel->logCount; ++i)
            n += text == panel->chatLog[i];
        return n;
    }
    void Forget() {
        Held held;
        arrived.clear();
    }
    // The codes that arrived at the host, in order.
    std::vector<int> ArrivedCodes() {
        Held held;
        std::vector<int> codes;
        for (const auto& entry : arrived)
            codes.push_back(entry[0]);
        return codes;
    }

    std::unique_ptr<nettest::Station> host;
    std::vector<std::vector<uint8_t>> arrived;
};

} // namespace

TEST_F(TwoStationPanel, AChatLineTypedInThePanelArrivesAtTheHostAsCommand28AndIsShownOnBoth) {
    ASSERT_EQ(MainPanel()->chatRows, 3); // the network battle's panel has its chat page
    Forget();
    Say("hello");
    const std::string line = "Bo: hello";
    ASSERT_TRUE(Until([&] { return PanelLines(line) == 1 && !HostChat().empty(); }));
    EXPECT_EQ(HostChat(), std::vector<std::string>{line});
    EXPECT_EQ(PanelLines(line), 1); // shown once: when the host's copy comes back

    Held held;
    ASSERT_EQ(arrived.size(), 1u);
    ASSERT_EQ(arrived[0][0], kChatCommand);
    const auto sent = UnpackChatLine(std::span<const uint8_t>(arrived[0].data() + 1, arrived[0].size() - 1));
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->text, line);
    EXPECT_EQ(sent->senderKingdom, uint32_t(PlayerKingdom()));
}

// What the overview and the diplomacy list do stays on the station: the list only shows in a network
// battle, its proposals and gifts are never sent, and the relations stay as they were. A chat line
// typed after the clicks marks the point by which anything sent would have arrived.
TEST_F(TwoStationPanel, TheOverviewAndTheDiplomacyListSendNothingAndTheListOnlyShows) {
    Kingdom* red = KingdomNamed("Blue Banner");
    Kingdom* jade = KingdomNamed("Jade Hills");
    ASSERT_TRUE(red && jade);
    const int before = red->relations[jade->nationIndex];
    const int attitude = red->goodwill[jade->nationIndex];
    Forget();
    {
        Held held;
        // The overview: a column sorted, a row picked; the view jumps.
        ClickControl(MenuButton(0x102));
        Win37Window* overview = MainPanel()->overview;
        ASSERT_NE(overview, nullptr);
        ClickControl(Control(overview->officerControls, 0x100 + 2));
        MapView* view = TheGameController->gameScreen;
        ASSERT_NE(view, nullptr);
        view->SetViewOrigin(0, 0);
        ClickControl(Control(overview->officerControls, 0x200));
        EXPECT_TRUE(view->viewX != 0 || view->viewY != 0 || view->currentCity != nullptr);
        ClickControl(overview->Control(0x100));
        ASSERT_EQ(MainPanel()->overview, nullptr);

        // The diplomacy list: every kingdom shown, no button to press.
        ClickControl(MenuButton(0x103));
        Win41Window* list = MainPanel()->listWindow;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(LabelText(list->controls, 0x200 + 1), "Red River");
        EXPECT_EQ(LabelText(list->controls, 0x200 + Win41Window::kColumns + 1), "Jade Hills");
        for (int id = Win41Window::kFirstRowButton; id < Win41Window::kFirstRowButton + 32; ++id)
            EXPECT_EQ(dynamic_cast<Button*>(list->Control(id))->enabled, 0) << id;
        auto* apply = dynamic_cast<Button*>(list->Control(Win41Window::kApply));
        ASSERT_NE(apply, nullptr);
        EXPECT_EQ(apply->enabled, 0);
        const int jadeRow = 1;
        ClickControl(list->Control(Win41Window::kFirstRowButton + 4 * jadeRow + 1)); // peace
        ClickControl(list->Control(Win41Window::kFirstRowButton + 4 * jadeRow + 3)); // gift
        ClickControl(apply);
        list->Apply(); // even called straight, a network station decides nothing here
        EXPECT_EQ(list->proposals[jadeRow], -1);
        EXPECT_EQ(list->giftRequests[jadeRow], 0);
        ClickControl(list->Control(0x100));
        ASSERT_EQ(MainPanel()->listWindow, nullptr);
    }
    Say("done");
    ASSERT_TRUE(Until([&] { return PanelLines("Bo: done") == 1; }));
    EXPECT_EQ(ArrivedCodes(), std::vector<int>{kChatCommand});
    Held held;
    EXPECT_EQ(red->relations[jade->nationIndex], before);
    EXPECT_EQ(jade->relations[red->nationIndex], before);
    EXPECT_EQ(red->goodwill[jade->nationIndex], attitude);
}

// The letter keys of a client's battle: C and H send their orders to the host, which sends them
// back, and only then does the band follow; P does not pause a network battle.
TEST_F(TwoStationPanel, OrderKeysOfAClientArriveAtTheHostAndPauseIsRefused) {
    Kingdom* red = KingdomNamed("Blue Banner");
    Troop* zhao = TroopNamed("Zhao Feng");
    ASSERT_TRUE(red && red->mainCity && zhao);
    ActiveFlag = 1;
    auto type = [](char ch) {
        Held held;
        MainWndProc(AppWindow.window, platform::WM_CHAR, uint8_t(ch), 0);
        FlushDeferredDeletes();
    };
    {
        Held held;
        TheGameController->gameScreen->SelectUnit(zhao);
    }
    Forget();
    type('C');
    auto arrived = [&](int code) {
        const std::vector<int> codes = ArrivedCodes();
        return std::count(codes.begin(), codes.end(), code) > 0;
    };
    ASSERT_TRUE(Until([&] { return arrived(6); }));
    ASSERT_TRUE(Until([&] { return zhao->targetCity == red->mainCity; }));

    type('h');
    ASSERT_TRUE(Until([&] { return arrived(1); }));
    ASSERT_TRUE(Until([&] { return zhao->state == 10; }));

    const uint8_t running = TheGameController->running;
    type('p');
    EXPECT_EQ(TheGameController->pauseScreen.load(), 0);
    EXPECT_EQ(TheGameController->running, running);
}

// The program closed with the chat settings open: the fixture's end is the program's own close
// (TearDownProgram, as the window's close request runs it), and the sanitizer's scan at this
// program's exit finds nothing left of the window, its layout or its panel.
TEST_F(TwoStationPanel, ClosingTheProgramWithTheChatSettingsOpenLeavesNothingBehind) {
    Held held;
    Win01Window* panel = MainPanel();
    Widget* channel = Control(panel->controls[1], 0x500);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->enabled, 1);
    ClickControl(channel);
    ASSERT_NE(panel->chatSettings, nullptr);
    EXPECT_NE(panel->chatSettings->Control(0x101), nullptr);
}
