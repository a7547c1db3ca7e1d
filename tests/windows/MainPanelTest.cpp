#include "MainPanelFixture.h"

#include "DemoCityPanels.h"
#include "NetworkLayouts.h"

#include "Program/CodeLine.h"
#include "Program/SaveLoadScreen.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "engine/AviClipManager.h"
#include "engine/Tools.h"
#include "gui/Button.h"
#include "gui/GuiLayout.h"
#include "gui/GuiPanel.h"
#include "gui/TextButton.h"
#include "gui/TextLabel.h"
#include "net/ChatCommand.h"
#include "net/TroopCommands.h"
#include "net/room/NetTexts.h"
#include "platform/Messages.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/StatusTexts.h"
#include "tests/support/seams/MessageQueueSeams.h"
#include "windows/WindowHosts.h"
#include "windows/city/Win98Window.h"
#include "windows/main/PanelKeys.h"
#include "windows/main/Win01Window.h"
#include "windows/main/Win26Window.h"
#include "windows/main/Win35Window.h"
#include "windows/main/Win40Window.h"
#include "windows/main/YesNoWindow.h"
#include "world/BattleMap.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using screentest::ControlById;

namespace {

std::vector<std::vector<uint8_t>> Sent;
void Capture(uint8_t code, const uint8_t* payload, size_t length) {
    std::vector<uint8_t> command{code};
    command.insert(command.end(), payload, payload + length);
    Sent.push_back(command);
}

// "西元190年3月7日".
const char kDate[] = "\xa6\xe8\xa4\xb8"
                     "190\xa6\x7e"
                     "3\xa4\xeb"
                     "7\xa4\xe9";

// A running battle of one kingdom on a small map, with the main panel host the stage start
// builds; the game menu's save and load screens have their layouts.
class MainPanel : public MainPanelFixture {
protected:
    void SetUp() override {
        MainPanelFixture::SetUp();
        screentest::WriteLayout("Win27.gui", 18, 64);
        screentest::WriteLayout("Win28.gui", 18, 64);
        TheBattleMap->SetCells(std::make_unique<MapCell[]>(20 * 40), 20, 40);
        stage->SetText(StageBlockLayout::kName, 20, "River Forts");
        auto* ruler = new Kingdom;
        ruler->nationIndex = 1;
        stage->AddKingdom(ruler);
        stage->playerKingdom = ruler;
        TheScreenSettings->year = 190;
        TheScreenSettings->month = 3;
        TheScreenSettings->day = 7;
        c->mode = 1;
        c->running = 1;
        Sent.clear();
        SetGameCommandSender(&Capture);
    }
    void TearDown() override {
        SetGameCommandSender(nullptr);
        Zu_Tools::Global().AttachBuffer(nullptr, 0, 0);
        delete TheWin01Host;
        TheWin01Host = nullptr;
        delete TheWin98;
        TheWin98 = nullptr;
        MainPanelFixture::TearDown();
    }
    Win01Window* Open(bool networked = false) {
        c->networked = networked ? 1 : 0;
        TheWin01Host = new Win01HostWindow(TheRootWidget, c);
        return TheWin01Host->mainPanel;
    }
    Win01Window* Panel() const { return TheWin01Host->mainPanel; }
    Widget* Menu(int id) const { return ControlById(Panel()->controls[0], id); }
    Widget* Chat(int id) const { return ControlById(Panel()->controls[1], id); }
    Win26Window* GameMenu() const { return Panel()->gameMenu; }
    // Opens the game menu with its button and presses one of its buttons.
    void MenuButton(int id) {
        if (!GameMenu()) ClickControl(Menu(0x100));
        ASSERT_NE(GameMenu(), nullptr);
        ClickControl(GameMenu()->Control(id));
    }
    YesNoWindow* Question() const { return GameMenu() ? GameMenu()->question : nullptr; }
    void Answer(int button) {
        ASSERT_NE(Question(), nullptr);
        ClickControl(Question()->Control(button));
        FlushDeferredDeletes();
    }
    // Typed keys as the main window hands them to the text input.
    static void Type(const std::string& text) { Zu_Tools::Global().FeedChars(text.data(), int(text.size())); }
    // One refresh of the status line, as the panel's redraw period gives it.
    void Refresh() { Panel()->OnUpdate(0, 0); }
};

} // namespace

TEST_F(MainPanel, ShowsTheDateMissionAndStatusLinesAndLocksTheChatInSinglePlay) {
    Win01Window* panel = Open();
    EXPECT_EQ(LabelText(panel->controls[0], 0x200), kDate);
    EXPECT_EQ(LabelText(panel->controls[0], 0x201), "River Forts");
    EXPECT_EQ(panel->chatRows, 0);
    EXPECT_EQ(panel->chatPage, nullptr);
    for (int id : {0x100, 0x101, 0x600, 0x500})
        EXPECT_EQ(Chat(id)->enabled, 0) << id;
    // A city of the player under attack: its name and "遭受敵人攻擊" on the status line, drawn
    // into the line's button.
    auto* status = dynamic_cast<TextButton*>(Chat(0x600));
    ASSERT_NE(status, nullptr);
    const uint16_t before = status->surface->PixelAt(4, 8);
    City city;
    city.SetText(CityLayout::kName, 20, "Fort");
    ShowStatusText(UnderAttackText(city).c_str());
    EXPECT_EQ(std::string(panel->lineText), "Fort\xbe\x44\xa8\xfc\xbc\xc4\xa4\x48\xa7\xf0\xc0\xbb");
    int changed = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 16; ++y)
            changed += status->surface->PixelAt(x, y) != before;
    EXPECT_GT(changed, 20);
    // A text longer than the line is cut on a character boundary.
    ShowStatusText(std::string(20, '\xa4').append("\xa4\x40").c_str());
    EXPECT_LE(std::strlen(panel->lineText), 35u);
    // The typed code line shows on the status line too.
    OpenCodeLine();
    c->OnCodeChar('a');
    c->OnCodeChar('b');
    EXPECT_EQ(std::string(panel->lineText).substr(0, 2), "ab");
    c->OnCodeChar(13);
    // In single play a click on the status line starts no chat input.
    ClickControl(Chat(0x600));
    EXPECT_EQ(panel->inputActive, 0);
    EXPECT_NE(Zu_Tools::Global().GetBuffer(), panel->lineText);
    // The advance of a day redraws the date.
    TheScreenSettings->day = 8;
    panel->ShowDateLine();
    EXPECT_EQ(LabelText(panel->controls[0], 0x200).back(), kDate[std::strlen(kDate) - 1]);
    EXPECT_NE(LabelText(panel->controls[0], 0x200), kDate);
}

TEST_F(MainPanel, TheMenuButtonAndF5OpenTheMenuWhichPausesTheGameUntilItCloses) {
    Open();
    ClickControl(Menu(0x100));
    ASSERT_NE(GameMenu(), nullptr);
    EXPECT_EQ(c->running, 0);
    EXPECT_EQ(Panel()->menuPanel->enabled, 0); // locked while the menu is open
    // Back to the game by its button, a right click, Esc and F5.
    ClickControl(GameMenu()->Control(0x100));
    EXPECT_EQ(GameMenu(), nullptr);
    EXPECT_EQ(c->running, 1);
    EXPECT_EQ(Panel()->menuPanel->enabled, 1);
    ClickControl(Menu(0x100));
    GameMenu()->OnControlRightClick(GameMenu()->Control(0x103), nullptr);
    EXPECT_EQ(GameMenu(), nullptr);
    ClickControl(Menu(0x100));
    HandlePanelKeyDown(27);
    EXPECT_EQ(GameMenu(), nullptr);
    ClickControl(Menu(0x100));
    HandlePanelKeyDown(116);
    EXPECT_EQ(GameMenu(), nullptr);
    EXPECT_EQ(c->running, 1);
    FlushDeferredDeletes();
}

TEST_F(MainPanel, LeaveAndQuitAskFirstAndNoClosesTheWholeMenu) {
    Open();
    struct Case {
        int button;
        const char* question;
    };
    for (const Case& k : {Case{0x104, LeaveGameText}, Case{0x106, QuitProgramText}}) {
        MenuButton(k.button);
        ASSERT_NE(Question(), nullptr);
        EXPECT_EQ(GameMenu()->panel->visible, 0);
        EXPECT_EQ(std::string(Question()->rowText[1]) + Question()->rowText[2], k.question);
        Answer(0x101);
        EXPECT_EQ(GameMenu(), nullptr) << "no closes the menu too";
        EXPECT_EQ(TheScreenSettings->battleEnded, 0);
        EXPECT_EQ(StartupState, 0);
    }
    // Esc answers an open question with no.
    MenuButton(0x106);
    HandlePanelKeyDown(27);
    EXPECT_EQ(GameMenu(), nullptr);
    FlushDeferredDeletes();

    // Yes to leaving starts the battle's end: the frame returns to the main menu.
    MenuButton(0x104);
    Answer(0x100);
    EXPECT_EQ(TheScreenSettings->endCountdown, 2131);
    EXPECT_EQ(TheScreenSettings->battleEnded, 1);
    EXPECT_EQ(c->leaveGame, 1);
    HandlePanelKeyDown(27);
    FlushDeferredDeletes();

    // Yes to quitting ends the program.
    platform::ResetMessageQueue();
    const int32_t keep = StartupState;
    MenuButton(0x106);
    Answer(0x100);
    EXPECT_EQ(StartupState, 5);
    platform::MSG msg{};
    bool closing = false;
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE))
        closing = closing || msg.message == platform::WM_CLOSE;
    EXPECT_TRUE(closing);
    StartupState = keep;
}

TEST_F(MainPanel, TheMenuSavesIntoTheChosenSlotAndClosesButCancelComesBack) {
    Open();
    MenuButton(0x101);
    ASSERT_NE(c->saveLoadScreen, nullptr);
    EXPECT_EQ(GameMenu()->panel->visible, 0);
    ClickControl(c->saveLoadScreen->Control(SaveLoadScreen::kCancel));
    FlushDeferredDeletes();
    ASSERT_NE(GameMenu(), nullptr) << "a cancelled save shows the menu again";
    EXPECT_EQ(GameMenu()->panel->visible, 1);
    EXPECT_EQ(c->saveLoadScreen, nullptr);

    ClickControl(GameMenu()->Control(0x101));
    ASSERT_NE(c->saveLoadScreen, nullptr);
    c->clickCount = 0; // one click marks the slot, the confirm button saves
    ClickControl(c->saveLoadScreen->Control(0x105));
    ASSERT_NE(c->saveLoadScreen, nullptr);
    ClickControl(c->saveLoadScreen->Control(SaveLoadScreen::kConfirm));
    FlushDeferredDeletes();
    EXPECT_TRUE(std::filesystem::exists("Save/dynasty6.age"));
    EXPECT_EQ(c->slotLabels[5].inUse, 1);
    EXPECT_EQ(GameMenu(), nullptr);
    EXPECT_EQ(c->running, 1);

    // The load screen lists that slot.
    MenuButton(0x102);
    ASSERT_NE(c->saveLoadScreen, nullptr);
    EXPECT_EQ(c->saveLoadScreen->mode, SaveLoadScreen::kLoad);
    HandlePanelKeyDown(27); // Esc leaves a menu with an open screen alone
    EXPECT_NE(GameMenu(), nullptr);
    ClickControl(c->saveLoadScreen->Control(SaveLoadScreen::kCancel));
    FlushDeferredDeletes();
}

TEST_F(MainPanel, TheSoundSettingsSetTheLevelsAtOnceAndCancelPutsThemBack) {
    Open();
    TheScreenSettings->gameSpeed = TheScreenSettings->speechSetting = 5;
    TheScreenSettings->musicVolume = 5;
    TheScreenSettings->soundVolume = 5;
    MenuButton(0x103);
    Win40Window* settings = GameMenu()->soundSettings;
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Control(Win40Window::kOk)->enabled, 0);
    ClickControl(settings->Control(0x100 + 2)); // speed 2
    ClickControl(settings->Control(0x10a + 3)); // music 3
    ClickControl(settings->Control(0x114 + 9)); // movies 9
    EXPECT_EQ(TheScreenSettings->gameSpeed, 2);
    EXPECT_EQ(TheScreenSettings->speechSetting, 2);
    EXPECT_EQ(TheScreenSettings->musicVolume, 3);
    EXPECT_EQ(TheScreenSettings->soundVolume, 9);
    EXPECT_EQ(settings->Control(Win40Window::kOk)->enabled, 1);
    ClickControl(settings->Control(Win40Window::kCancel));
    FlushDeferredDeletes();
    EXPECT_EQ(GameMenu(), nullptr) << "closing the settings closes the menu";
    EXPECT_EQ((std::vector<int>{TheScreenSettings->gameSpeed, TheScreenSettings->musicVolume,
                                TheScreenSettings->soundVolume}),
              (std::vector<int>{5, 5, 5}));

    // OK keeps the levels and applies the movie level to the clips.
    MenuButton(0x103);
    ClickControl(GameMenu()->soundSettings->Control(0x114 + 9));
    ClickControl(GameMenu()->soundSettings->Control(Win40Window::kOk));
    FlushDeferredDeletes();
    EXPECT_EQ(TheScreenSettings->soundVolume, 9);
    EXPECT_EQ(TheAviClipManager.volume, AviClipManager::VolumeForLevel(9));
    TheAviClipManager.SetVolume(5);
}

TEST_F(MainPanel, TheChatLogKeepsTwentyLinesAndShowsTheNewestAtTheBottom) {
    Win01Window* panel = Open(true);
    ASSERT_EQ(panel->chatRows, 3);
    ASSERT_NE(panel->chatPage, nullptr);
    for (int i = 1; i <= 21; ++i)
        panel->AddChatLine(("line " + std::to_string(i)).c_str(), i == 21 ? 3 : 0);
    EXPECT_EQ(panel->logCount, 20);
    EXPECT_EQ(std::string(panel->chatLog[0]), "line 2");
    EXPECT_EQ(LabelText(panel->controls[2], 0x202), "line 21");
    EXPECT_EQ(LabelText(panel->controls[2], 0x200), "line 19");
    EXPECT_EQ(panel->rowFonts[2].b, 255);
    EXPECT_EQ(panel->rowFonts[2].r, 100); // the game's own line in blue
    // Scrolling back stops with the oldest line at the top row.
    for (int i = 0; i < 30; ++i)
        ClickControl(Chat(0x100));
    EXPECT_EQ(panel->logScroll, 2);
    EXPECT_EQ(LabelText(panel->controls[2], 0x200), "line 2");
    ClickControl(Chat(0x101));
    EXPECT_EQ(panel->logScroll, 3);
}

// Back and forward move the page a row at a time: every row of every line in the log comes into
// view, the head of the oldest line last, and forward comes back to the newest line's end. The
// demo's one-row page (47 bytes a row) and its three-row page (37 bytes a row); lines of one row
// still scroll a line a press.
TEST_F(MainPanel, ScrollingBackShowsEveryRowOfEveryLine) {
    for (const auto& [name, bytes] : NetworkLayouts())
        if (name == "Win01_1.gui") ASSERT_TRUE(gamefiles::WriteBytes(name, bytes));
    const std::string whisper = "[FROM] Guest_Of_The_Room: meet at the red ferry!!"; // 50 bytes
    struct Case {
        int rows;
        std::vector<std::string> lines;
        std::vector<std::string> pieces; // every row of every line, oldest first
        int presses;                     // back presses to the oldest line's head
    } cases[] = {
        {3,
         {"HOSTPC: the first line runs on past the row", "HOSTPC: the second line runs past it too",
          "HOSTPC: and the third one as well, twice"},
         {"HOSTPC: the first line runs on past ", "the row", "HOSTPC: the second line runs past it ", "too",
          "HOSTPC: and the third one as well, ", "twice"},
         3},
        {1, {"line 1", whisper}, {"line 1", "[FROM] Guest_Of_The_Room: meet at the red ", "ferry!!"}, 2},
        {3,
         {"line 1", "line 2", "line 3", "line 4", "line 5"},
         {"line 1", "line 2", "line 3", "line 4", "line 5"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        Win01Window* panel = Open(true);
        panel->chatRows = int8_t(c.rows);
        panel->BuildChatPage();
        ASSERT_NE(panel->chatPage, nullptr);
        for (const std::string& line : c.lines)
            panel->AddChatLine(line.c_str(), 0);
        auto page = [&] {
            std::vector<std::string> rows;
            for (int row = 0; row < c.rows; ++row)
                rows.push_back(LabelText(panel->controls[2], 0x200 + row));
            return rows;
        };
        const std::vector<std::string> newest = page();
        EXPECT_EQ(newest.back(), c.pieces.back());
        // Each press shows one row more of the log above the page, until the oldest line's head
        // stands in the top row; further presses change nothing.
        std::vector<std::string> seen(newest.rbegin(), newest.rend());
        for (int press = 1; press <= c.presses + 3; ++press) {
            ClickControl(Chat(0x100));
            const std::vector<std::string> rows = page();
            if (press <= c.presses)
                seen.push_back(rows.front());
            else
                EXPECT_EQ(rows.front(), c.pieces.front()) << "press " << press;
        }
        std::reverse(seen.begin(), seen.end());
        EXPECT_EQ(seen, c.pieces);
        for (int row = 0; row < c.rows; ++row)
            EXPECT_EQ(page()[size_t(row)], c.pieces[size_t(row)]) << "row " << row;
        for (int press = 0; press < c.presses + 3; ++press)
            ClickControl(Chat(0x101));
        EXPECT_EQ(page(), newest);
        delete TheWin01Host;
        TheWin01Host = nullptr;
    }
}

TEST_F(MainPanel, EnterSendsTheTypedLineAsCommand28AndKeepsItInTheHistory) {
    Win01Window* panel = Open(true);
    // The line shows a report of the game; Enter starts the input on an empty line, and a report
    // that comes while the player types leaves the typed words alone. The typed text goes out on
    // the next Enter.
    ShowStatusText("Red Mill under attack");
    Type("\r");
    Refresh();
    ASSERT_EQ(panel->inputActive, 1);
    EXPECT_EQ(Zu_Tools::Global().GetBuffer(), panel->lineText);
    Type("hel");
    ShowStatusText("Blue Fort under attack");
    Type("lo");
    Refresh();
    Refresh(); // the cursor blinks in
    EXPECT_EQ(std::string(panel->lineText), "hello_");
    Type("\r");
    Refresh();
    EXPECT_EQ(panel->inputActive, 0);
    EXPECT_EQ(panel->lineText[0], 0);
    ASSERT_EQ(Sent.size(), 1u);
    ASSERT_EQ(Sent[0][0], kChatCommand);
    const auto line = UnpackChatLine(std::span<const uint8_t>(Sent[0].data() + 1, Sent[0].size() - 1));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->text, ": hello");
    EXPECT_FALSE(line->alliance);
    EXPECT_EQ(line->whisperPeer, 0u);
    // Enter on an empty line sends nothing.
    Type("\r");
    Refresh();
    Type("\r");
    Refresh();
    EXPECT_EQ(Sent.size(), 1u);
    // History back shows the newest line sent; forward shows it again.
    Type("\r");
    Refresh();
    Type("bye");
    Type("\r");
    Refresh();
    ASSERT_EQ(Sent.size(), 2u);
    Type("\r");
    Refresh();
    Zu_Tools::Global().FeedArrowKey(Zu_Tools::kKeyUp);
    Refresh();
    EXPECT_EQ(std::string(panel->lineText), "bye");
    EXPECT_EQ(panel->historyCursor, 1);
    Zu_Tools::Global().FeedArrowKey(Zu_Tools::kKeyDown);
    Refresh();
    EXPECT_EQ(std::string(panel->lineText), "bye");
    EXPECT_EQ(panel->historyCursor, 1);
    // Esc drops the line.
    Type("\x1b");
    Refresh();
    EXPECT_EQ(panel->inputActive, 0);
    EXPECT_EQ(panel->lineText[0], 0);
}

TEST_F(MainPanel, AWhisperToNobodyComesBackToTheSender) {
    Win01Window* panel = Open(true);
    struct Case {
        std::string typed, shown;
    };
    const Case cases[] = {
        {"/Nobody hi", "[TO] : \xb5\x4c\xa6\xb9\xaa\xb1\xae\x61Nobody"},
        {"/Nobody", "[TO] : \xb1\x4b\xbb\x79\xae\xe6\xa6\xa1\xbf\xf9\xbb\x7e"},
    };
    for (const Case& k : cases) {
        ClickControl(Chat(0x600));
        ASSERT_EQ(panel->inputActive, 1);
        Type(k.typed);
        Type("\r");
        Refresh();
        EXPECT_EQ(std::string(panel->chatLog[panel->logCount - 1]), k.shown);
        EXPECT_EQ(panel->chatColour[panel->logCount - 1], 2);
    }
    ASSERT_EQ(Sent.size(), 2u);
    const auto line = UnpackChatLine(std::span<const uint8_t>(Sent[0].data() + 1, Sent[0].size() - 1));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->whisperPeer, 1u); // to the sender itself
}

// The history keeps a line as it was typed: a whisper, or a line that came back as a notice,
// recalled and sent again goes where it went the first time and says the same, never to every player.
TEST_F(MainPanel, ALineRecalledFromTheHistoryGoesWhereItWentBefore) {
    Win01Window* panel = Open(true);
    const auto unpack = [](const std::vector<uint8_t>& command) {
        return UnpackChatLine(std::span<const uint8_t>(command.data() + 1, command.size() - 1));
    };
    // Without a session every whisper comes back to the sender, who shows it at once; a public
    // line shows when the host sends it back.
    struct Case {
        std::string typed;
        bool shownAtOnce;
    };
    for (const Case& k : {Case{"/Nobody hi", true}, Case{"/Nobody", true}, Case{"hello all", false}}) {
        const std::string& typed = k.typed;
        SCOPED_TRACE(typed);
        Sent.clear();
        const int logged = panel->logCount;
        ClickControl(Chat(0x600));
        Type(typed);
        Type("\r");
        Refresh();
        ClickControl(Chat(0x600));
        Zu_Tools::Global().FeedArrowKey(Zu_Tools::kKeyUp);
        Refresh();
        EXPECT_EQ(std::string(panel->lineText), typed) << "as typed";
        Type("\r");
        Refresh();
        ASSERT_EQ(Sent.size(), 2u);
        const auto first = unpack(Sent[0]), again = unpack(Sent[1]);
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->text, first->text);
        EXPECT_EQ(again->whisperPeer, first->whisperPeer);
        EXPECT_EQ(again->alliance, first->alliance);
        ASSERT_EQ(panel->logCount, logged + (k.shownAtOnce ? 2 : 0));
        if (!k.shownAtOnce) continue;
        EXPECT_EQ(std::string(panel->chatLog[logged + 1]), panel->chatLog[logged]);
        EXPECT_EQ(panel->chatColour[logged + 1], 2) << "a whisper";
    }
}

// The page's rows are narrower than the longest lines the game writes (the notice that another
// player now hosts, a whisper from a long name): such a line goes on in the row below its start, each
// row holding what fits it by the label's own measure, so that nothing is cut at the page's edge. A
// short line keeps its one row.
TEST_F(MainPanel, AChatLineLongerThanItsRowGoesOnInTheRowBelow) {
    const std::string hostGone =
        std::string(nettext::kPublic) + nettext::kHostGone + "GUESTPC" + nettext::kBecameHost;
    const std::string whisper = "[TO] Guest_Of_The_Room: meet at the red ferry before noon!!";
    std::string wide; // twenty double-byte characters, "公"
    for (int i = 0; i < 20; ++i)
        wide += "\xa4\xbd";
    struct Case {
        std::string line;
        std::vector<std::string> rows; // top to bottom
    };
    const Case cases[] = {
        {hostGone,
         {std::string(nettext::kPublic) + nettext::kHostGone + "GUESTPC > ", "\xc2\xe0\xac\xb0\xb3\xf5\xa5"
                                                                             "D!!"}},
        {whisper, {"[TO] Guest_Of_The_Room: meet at the ", "red ferry before noon!!"}},
        {wide, {wide.substr(0, 36), wide.substr(36)}},
        {"line 1", {"line 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Win01Window* panel = Open(true);
        ASSERT_EQ(panel->chatRows, 3);
        ASSERT_NE(panel->chatPage, nullptr);
        const GuiPanel& page = *panel->chatPage;
        auto rowPixels = [&](int row) {
            const Rect& r = screentest::ControlById(panel->controls[2], 0x200 + row)->rect;
            std::vector<uint16_t> pixels;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    pixels.push_back(page.surface->PixelAt(x, y));
            return pixels;
        };
        std::vector<std::vector<uint16_t>> before;
        for (int row = 0; row < 3; ++row)
            before.push_back(rowPixels(row));

        panel->AddChatLine(c.line.c_str(), nettext::kSystemColour);

        std::string shown;
        const int first = 3 - int(c.rows.size());
        for (int row = 0; row < 3; ++row) {
            const std::string text = LabelText(panel->controls[2], 0x200 + row);
            auto* label = dynamic_cast<TextLabel*>(screentest::ControlById(panel->controls[2], 0x200 + row));
            ASSERT_NE(label, nullptr);
            EXPECT_LE(int(text.size()) * 8, label->rect.right - label->rect.left)
                << "row " << row << " is cut at the page's edge: " << text;
            if (row < first) {
                EXPECT_EQ(text, "");
                EXPECT_EQ(rowPixels(row), before[size_t(row)]) << "row " << row << " drawn over";
                continue;
            }
            EXPECT_EQ(text, c.rows[size_t(row - first)]) << "row " << row;
            EXPECT_NE(rowPixels(row), before[size_t(row)]) << "row " << row << " is not drawn";
            shown += text;
        }
        EXPECT_EQ(shown, c.line) << "the rows together do not show the whole line";
        delete TheWin01Host;
        TheWin01Host = nullptr;
    }
}

TEST_F(MainPanel, TheChatSettingsChooseTheChannelAndTheRowsOfThePage) {
    // The channel button's pictures are the city panel host's.
    std::string error;
    ASSERT_TRUE(WriteDemoCityPanels(".", error)) << error;
    TheWin98 = new Win98Window(TheRootWidget);
    Win01Window* panel = Open(true);
    auto* channel = dynamic_cast<Button*>(Chat(0x500));
    ASSERT_NE(channel, nullptr);
    GuiLayout& host = *TheWin98->layout;
    auto picture = [&](int image) { return &host.elements[host.pictureButtonFirst + 4 * image]; };
    EXPECT_EQ(channel->table, picture(44)) << "the public channel";
    const GuiPanel* chat = panel->chatPanel;
    auto face = [&] {
        std::vector<uint16_t> pixels;
        for (int y = channel->rect.top; y < channel->rect.bottom; ++y)
            for (int x = channel->rect.left; x < channel->rect.right; ++x)
                pixels.push_back(chat->surface->PixelAt(x, y));
        return pixels;
    };
    const std::vector<uint16_t> publicFace = face();
    ClickControl(Chat(0x500));
    ASSERT_NE(panel->chatSettings, nullptr);
    Win35Window* open = panel->chatSettings;
    panel->OnControlClick(Chat(0x500), nullptr); // a second press while it is open does nothing
    EXPECT_EQ(panel->chatSettings, open);
    ClickControl(panel->chatSettings->Control(0x101));
    FlushDeferredDeletes();
    EXPECT_EQ(panel->chatSettings, nullptr);
    EXPECT_EQ(panel->chatChannel, 1);
    EXPECT_EQ(channel->table, picture(46)) << "the alliance's channel";
    EXPECT_NE(face(), publicFace) << "the button is drawn anew";
    // The rows chooser: cancelled, then five rows, then none.
    ClickControl(Chat(0x500));
    ClickControl(panel->chatSettings->Control(0x102));
    ASSERT_NE(panel->chatSettings->rowsWindow, nullptr);
    panel->chatSettings->rowsWindow->OnPanelIdle();
    FlushDeferredDeletes();
    ASSERT_NE(panel->chatSettings, nullptr);
    EXPECT_EQ(panel->chatSettings->panel->visible, 1);
    EXPECT_EQ(panel->chatRows, 3);
    // The same by a press on the map, which no window takes: the settings window hidden behind
    // the chooser when the press came stays.
    ClickControl(panel->chatSettings->Control(0x102));
    ASSERT_NE(panel->chatSettings->rowsWindow, nullptr);
    Click(150, 150);
    FlushDeferredDeletes();
    ASSERT_NE(panel->chatSettings, nullptr);
    EXPECT_EQ(panel->chatSettings->rowsWindow, nullptr);
    EXPECT_EQ(panel->chatSettings->panel->visible, 1);
    EXPECT_EQ(panel->chatRows, 3);
    for (int button : {0x100, 0x105}) {
        if (!panel->chatSettings) ClickControl(Chat(0x500));
        ClickControl(panel->chatSettings->Control(0x102));
        ClickControl(panel->chatSettings->rowsWindow->Control(button));
        FlushDeferredDeletes();
        EXPECT_EQ(panel->chatSettings, nullptr);
        EXPECT_EQ(panel->chatRows, 5 - (button - 0x100));
        EXPECT_EQ(panel->chatPage != nullptr, button == 0x100);
    }
}
