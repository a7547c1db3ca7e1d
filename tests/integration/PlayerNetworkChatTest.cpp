// Two games on loopback, each in its own demo folder, played by clicks from the main menu through
// the local network's lobby into one room and its battle; first the guest, then the host types a
// chat line in the battle, and each line shows in the chat page of both screens; the menu buttons'
// tooltips then leave those lines readable. Each player plays in the colour he picked.
//
// The room plays a generated map; its castles open guarded, so the battle goes on while both lines
// are typed.
#include "ChatPage.h"
#include "LocalLobby.h"
#include "LoopbackStation.h"
#include "PlayerRun.h"
#include "support/FactionColourNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace player;
namespace fs = std::filesystem;

// The faction window's rows: the first faction's at y 126, the next 26 pixels below.
std::string PickFaction(int row) {
    return "500ms:click 420," + std::to_string(126 + 26 * row);
}
// The host: NEW ROOM with approval, CREATE, ACCEPT for the guest, the room's map and options, its
// faction (the steps `pick` at the faction window), READY and, once both are ready, START.
std::string HostIntoBattle(const std::string& pick) {
    return NewRoom(kApproval) +
           ";await net=91;500ms:click 330,328;await net=33;500ms:click 590,166;1500ms:click 566,350" +
           ";2500ms:click 652,396;3500ms:click 275,61;await net=101;" + pick +
           ";await net=33;1000ms:click 608,460;await ready=2;1000ms:click 494,460;await net=102;await mode=1";
}
const std::string kHostIntoBattle = HostIntoBattle(PickFaction(0));
// The guest: the room's row, a faction once the host has his, READY.
std::string GuestIntoBattle(const std::string& pick) {
    return kJoinListedRoom + ";await net=33;await ready=1;1000ms:click 275,85" + ";await net=101;" + pick +
           ";await net=33;1000ms:click 608,460;await net=102;await mode=1";
}
const std::string kGuestIntoBattle = GuestIntoBattle(PickFaction(1));

// The host and the guest side by side, each on its own loopback address; their exit statuses. The
// runs' seed is pinned, so that the host's room generates the map it always did.
std::pair<int, int> PlayRoom(const fs::path& root, int base, const std::string& host,
                             const std::string& guest) {
    return RunSideBySide(root, base, {"HOSTPC", "127.0.0.1", host, "KARDOL_SEED=0"},
                         {"GUESTPC", "127.0.0.2", guest, "KARDOL_SEED=0"});
}

TEST(PlayerNetworkChat, TheLinesBothPlayersTypeInTheBattleShowOnBothScreens) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "network_chat";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 26000 + int(getpid() % 1000) * 3;
    // The host, in the battle, once the guest's line has come: the status line, the line, Enter.
    std::string host = kHostIntoBattle;
    // The battle part goes by each game's frames and by the players' lines it has shown (the
    // "said" mark), never by the wall clock: the two stations run at their own pace, the more so
    // on a loaded machine. The guest types a while into its battle, by when the host's opening
    // dump is long written; the host answers once the guest's line has come.
    host += ";20:dump " + out + "/host-before.bmp;await said=1;5:dump " + out + "/host-heard.bmp";
    host += ";10:click 400,570;15:text HOST SAYS HI;20:key 13;await said=2;5:dump " + out + "/host.bmp";
    // The guest's last dump waits for the host's line, sent after the host's own last dump; the host
    // stays on long after that, as a station gone shows its offline notice on the other's screen.
    host += ";100:close";
    // The guest, in the battle: the status line, the line, Enter; the guest's own line shows when
    // the host sends it back.
    std::string guest = kGuestIntoBattle;
    guest += ";20:dump " + out + "/guest-before.bmp;60:click 400,570;65:text GUEST SAYS YO;70:key 13";
    guest += ";await said=1;5:dump " + out + "/guest-heard.bmp;await said=2;5:dump " + out + "/guest.bmp";
    guest += ";25:close";

    const auto [hostExit, guestExit] = PlayRoom(root, base, host, guest);
    EXPECT_EQ(hostExit, 0);
    EXPECT_EQ(guestExit, 0);

    for (const char* name : {"host", "guest"}) {
        SCOPED_TRACE(name);
        const auto dump = [&](const char* suffix) { return root / (std::string(name) + suffix); };
        for (const char* suffix : {"-before.bmp.txt", "-heard.bmp.txt", ".bmp.txt"})
            EXPECT_EQ(Census(dump(suffix)).mode, 1) << suffix << ": the battle goes on";
        const Frame quiet(dump("-before.bmp")), heard(dump("-heard.bmp")), said(dump(".bmp"));
        ASSERT_TRUE(quiet.Valid());
        ASSERT_TRUE(heard.Valid());
        ASSERT_TRUE(said.Valid());
        EXPECT_EQ(kBattleChat.Lines(quiet), (std::vector<bool>{false, false, false}));
        // GUESTPC: GUEST SAYS YO, alone; then HOSTPC: HOST SAYS HI below it, the guest's line
        // moved up a row unchanged.
        EXPECT_EQ(kBattleChat.Lines(heard), (std::vector<bool>{false, false, true}));
        EXPECT_EQ(kBattleChat.Lines(said), (std::vector<bool>{false, true, true}));
        EXPECT_TRUE(kBattleChat.SameRow(heard, 2, said, 1)) << "the guest's line";
        EXPECT_FALSE(kBattleChat.SameRow(said, 1, said, 2)) << "the host's line differs from the guest's";
    }
    // Both screens show the same two lines.
    const Frame hostSaid(root / "host.bmp"), guestSaid(root / "guest.bmp");
    for (int row = 0; row < kBattleChat.rows; ++row)
        EXPECT_TRUE(kBattleChat.SameRow(hostSaid, row, guestSaid, row)) << "row " << row;
}

// The host whispers to the guest, then sends the same again with the history key: the guest gets
// both as whispers and no public line. Then the host whispers to a name nobody has and recalls that
// too: the notice that came back each time stays with the host and never goes out to the guest.
TEST(PlayerNetworkChat, AWhisperRecalledFromTheHistoryIsWhisperedAgain) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "network_chat_recall";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 44000 + int(getpid() % 300) * 3;
    // A click on the status line starts a line, Up brings back the last line sent, Enter sends it.
    // The line takes its keys at its redraw, every ten frames: the keys come farther apart.
    const std::string recall = ";40:click 400,570;55:key 38;75:key 13";
    // The guest's line tells the host that the guest's chat page stands.
    std::string host =
        kHostIntoBattle + ";await said=1;10:click 400,570;15:text /GUESTPC PSST;20:key 13" + recall;
    host += ";await said=3;5:dump " + out + "/host-whispers.bmp";
    host += ";10:click 400,570;15:text /NOBODY HI;20:key 13" + recall + ";await said=5;5:dump " + out +
            "/host-notices.bmp";
    host += ";10:click 400,570;15:text OK;20:key 13;await said=6;100:close";
    // READY, the two whispers and OK.
    const std::string guest = kGuestIntoBattle +
                              ";60:click 400,570;65:text READY;70:key 13;await said=4;5:dump " + out +
                              "/guest.bmp;25:close";

    const auto [hostExit, guestExit] = PlayRoom(root, base, host, guest);
    EXPECT_EQ(hostExit, 0);
    EXPECT_EQ(guestExit, 0);

    const Frame whispers(root / "host-whispers.bmp"), notices(root / "host-notices.bmp"),
        heard(root / "guest.bmp");
    for (const Frame* f : {&whispers, &notices, &heard})
        ASSERT_TRUE(f->Valid());
    EXPECT_EQ(Census(root / "guest.bmp.txt").mode, 1) << "the battle goes on";
    // The host: GUESTPC: READY, then [TO] GUESTPC: PSST twice.
    EXPECT_GT(kBattleChat.Letters(whispers, 0), kBattleChat.lineLetters) << "the guest's line";
    for (int row : {1, 2})
        EXPECT_TRUE(kBattleChat.Whisper(whispers, row)) << "host row " << row << ": a whisper sent";
    EXPECT_TRUE(kBattleChat.SameRow(whispers, 1, whispers, 2, ChatPage::Yellow)) << "the same whisper again";
    // [TO] HOSTPC: and the notice that NOBODY is no player, twice, on the host alone.
    for (int row : {1, 2})
        EXPECT_TRUE(kBattleChat.Whisper(notices, row)) << "host row " << row << ": the notice";
    EXPECT_TRUE(kBattleChat.SameRow(notices, 1, notices, 2, ChatPage::Yellow));
    EXPECT_FALSE(kBattleChat.SameRow(notices, 2, whispers, 2, ChatPage::Yellow)) << "the notice, not PSST";
    // The guest: [FROM] HOSTPC: PSST twice, then HOSTPC: OK; neither the whisper nor a notice
    // came as a public line.
    for (int row : {0, 1})
        EXPECT_TRUE(kBattleChat.Whisper(heard, row)) << "guest row " << row << ": a whisper received";
    EXPECT_TRUE(kBattleChat.SameRow(heard, 0, heard, 1, ChatPage::Yellow));
    EXPECT_FALSE(kBattleChat.SameRow(heard, 1, whispers, 2, ChatPage::Yellow)) << "as received, not as sent";
    EXPECT_GT(kBattleChat.Letters(heard, 2), kBattleChat.lineLetters) << "the host's OK";
    EXPECT_EQ(kBattleChat.Letters(heard, 2, ChatPage::Yellow), 0);
}

// The guest says three lines too long for a row of the page, each going on in the row below; the
// host answers once after the first. With seven rows of lines in a page of three, the host presses
// the page's back button until it stops: the top rows then show the head and the rest of the
// guest's first line as it stood alone on the page. Forward brings the page back to its newest rows.
TEST(PlayerNetworkChat, ScrollingBackShowsTheHeadOfTheOldestLongLine) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "network_chat_scroll";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 29900 + int(getpid() % 33) * 3;
    // The page's scroll buttons on the strip: back above, forward below.
    const std::string back = "click 248,571", forward = "click 248,589";
    std::string host = kHostIntoBattle + ";await said=1;5:dump " + out + "/first.bmp";
    host += ";10:click 400,570;15:text OK;20:key 13;await said=4;5:dump " + out + "/end.bmp";
    for (int press = 0; press < 6; ++press)
        host += ";" + std::to_string(10 + 5 * press) + ":" + back;
    host += ";45:dump " + out + "/top.bmp";
    for (int press = 0; press < 8; ++press)
        host += ";" + std::to_string(50 + 5 * press) + ":" + forward;
    host += ";95:dump " + out + "/bottom.bmp;100:click 400,570;105:text BYE;110:key 13;200:close";
    std::string guest =
        kGuestIntoBattle + ";60:click 400,570;65:text FIRST_LINE_GOES_ON_PAST_ITS_ROW!;70:key 13";
    guest += ";await said=2;20:click 400,570;25:text SECOND_LINE_ALSO_TAKES_TWO_ROWS!;30:key 13";
    guest += ";60:click 400,570;65:text THIRD_LINE_IS_JUST_AS_LONG_AGAIN!;70:key 13;await said=5;25:close";

    const auto [hostExit, guestExit] = PlayRoom(root, base, host, guest);
    EXPECT_EQ(hostExit, 0);
    EXPECT_EQ(guestExit, 0);

    const Frame first(root / "first.bmp"), end(root / "end.bmp"), top(root / "top.bmp"),
        bottom(root / "bottom.bmp");
    // The host takes its pictures in the order of its steps, and each step waits for the one before:
    // a picture missing beside later ones is one the host could not write (once, a disk filled by
    // another run), and the host's own output says so.
    const auto unwritten = [&] {
        std::istringstream lines(StationFile(root, "HOSTPC", "out.txt"));
        std::string said, line;
        while (std::getline(lines, line))
            if (line.find("could not be written") != std::string::npos) said += line + "\n";
        return said;
    };
    for (const Frame* f : {&first, &end, &top, &bottom})
        ASSERT_TRUE(f->Valid()) << unwritten();
    EXPECT_EQ(Census(root / "top.bmp.txt").mode, 1) << "the battle goes on";
    // The first line alone: its head in the middle row, the rest below it.
    ASSERT_EQ(kBattleChat.Letters(first, 0), 0);
    ASSERT_GT(kBattleChat.Letters(first, 1), 100);
    ASSERT_GT(kBattleChat.Letters(first, 2), 30);
    EXPECT_TRUE(kBattleChat.SameRow(first, 1, top, 0)) << "the first line's head in the top row";
    EXPECT_TRUE(kBattleChat.SameRow(first, 2, top, 1)) << "the rest of it below";
    EXPECT_FALSE(kBattleChat.SameRow(end, 0, top, 0)) << "the page moved";
    for (int row = 0; row < kBattleChat.rows; ++row)
        EXPECT_TRUE(kBattleChat.SameRow(end, row, bottom, row))
            << "row " << row << " back at the newest rows";
}

// Alone in a network battle, the player opens the chat settings by the channel button, then the
// rows chooser by ROWS, and presses on the map outside it: the chooser goes and the settings window
// stands again as it stood, and still answers: ROWS opens the chooser once more.
TEST(PlayerNetworkChat, APressOutsideTheRowsChooserReturnsToTheChatSettings) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "network_chat_settings";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 45000 + int(getpid() % 300) * 3;
    // NEW ROOM, CREATE (a generated map), the first faction, READY and START alone.
    std::string host = NewRoom() + ";await net=33;1500ms:click 275,61;await net=101;" + PickFaction(0) +
                       ";await net=33;1000ms:click 608,460;await ready=1;1000ms:click 494,460;await mode=1";
    const std::string channel = "click 268,590", rows = "click 480,536";
    host +=
        ";20:" + channel + ";35:dump " + out + "/settings.bmp;40:" + rows + ";55:dump " + out + "/rows.bmp";
    host += ";60:click 150,150;75:dump " + out + "/back.bmp;80:" + rows + ";95:dump " + out +
            "/again.bmp;100:close";
    EXPECT_EQ(RunStation(root, base, {"HOSTPC", "127.0.0.1", host, "KARDOL_SEED=0"}), 0);

    const auto windows = [&](const char* name) {
        const Census census(root / (std::string(name) + ".bmp.txt"));
        EXPECT_EQ(census.mode, 1) << name << ": the battle goes on";
        return census.windows;
    };
    const auto stands = [](const std::vector<std::string>& list, const std::string& window) {
        return std::find(list.begin(), list.end(), window) != list.end();
    };
    const std::vector<std::string> settings = windows("settings"), chooser = windows("rows"),
                                   back = windows("back"), again = windows("again");
    ASSERT_TRUE(stands(settings, "Win35Window"));
    ASSERT_TRUE(stands(chooser, "Win36Window"));
    EXPECT_TRUE(stands(chooser, "~Win35Window")) << "the settings hidden behind the chooser";
    EXPECT_TRUE(stands(back, "Win35Window")) << "the settings window stays";
    EXPECT_FALSE(stands(back, "Win36Window")) << "the chooser went";
    EXPECT_FALSE(stands(back, "~Win35Window"));
    EXPECT_TRUE(stands(again, "Win36Window")) << "ROWS answers again";
    // The settings window's place: as it was before the chooser, which looks otherwise.
    const Frame before(root / "settings.bmp"), over(root / "rows.bmp"), after(root / "back.bmp");
    for (const Frame* f : {&before, &over, &after})
        ASSERT_TRUE(f->Valid());
    constexpr Box kSettings{360, 464, 600, 556};
    EXPECT_GT(Changed(before, over, kSettings.x0, kSettings.y0, kSettings.x1, kSettings.y1), 100);
    EXPECT_EQ(Changed(before, after, kSettings.x0, kSettings.y0, kSettings.x1, kSettings.y1), 0);
}

// In the room, before the battle: the guest says a line, which shows on both room chat pages alike.
// The host then whispers to a name nobody has and to the guest: the guest's page keeps only the
// whisper to it, the host's shows both as sent. The guest's last line tells the host it has seen all.
TEST(PlayerNetworkChat, TheRoomsChatCarriesLinesAndWhispersBetweenTheStations) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "network_room_chat";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 31000 + int(getpid() % 33) * 3;
    // NEW ROOM with approval, CREATE, ACCEPT for the guest: both in the room.
    std::string host = NewRoom(kApproval) + ";await net=91;500ms:click 330,328;await net=33";
    host += ";await roomsaid=1;10:dump " + out + "/host-heard.bmp;15:key 13;20:text /NOBODY SECRET;25:key 13";
    host += ";35:text /GUESTPC PSST;40:key 13;await roomsaid=4;10:dump " + out + "/host.bmp;20:close";
    std::string guest = kJoinListedRoom + ";await net=33";
    guest += ";30:dump " + out + "/guest-quiet.bmp;35:key 13;40:text HELLO ROOM;45:key 13";
    guest += ";await roomsaid=2;30:dump " + out + "/guest.bmp;35:text BYE;40:key 13;80:close";

    const auto [hostExit, guestExit] = PlayRoom(root, base, host, guest);
    EXPECT_EQ(hostExit, 0);
    EXPECT_EQ(guestExit, 0);

    const Frame quiet(root / "guest-quiet.bmp"), heard(root / "host-heard.bmp"), hostEnd(root / "host.bmp"),
        guestEnd(root / "guest.bmp");
    for (const Frame* f : {&quiet, &heard, &hostEnd, &guestEnd})
        ASSERT_TRUE(f->Valid());
    EXPECT_EQ(kRoomChat.Lines(quiet), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(kRoomChat.Lines(heard), (std::vector<bool>{true, false, false, false}));
    // GUESTPC:HELLO ROOM, [TO]NOBODY:SECRET, [TO]GUESTPC:PSST, GUESTPC:BYE on the host's page.
    EXPECT_EQ(kRoomChat.Lines(hostEnd), (std::vector<bool>{true, true, true, true}));
    // GUESTPC:HELLO ROOM, [FROM]HOSTPC:PSST on the guest's: the whisper to NOBODY is not kept.
    EXPECT_EQ(kRoomChat.Lines(guestEnd), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(kRoomChat.SameRow(heard, 0, guestEnd, 0)) << "the guest's line alike on both pages";
    EXPECT_TRUE(kRoomChat.SameRow(heard, 0, hostEnd, 0));
    EXPECT_FALSE(kRoomChat.SameRow(hostEnd, 1, guestEnd, 1))
        << "the guest's second row is not the whisper to NOBODY";
    EXPECT_FALSE(kRoomChat.SameRow(hostEnd, 2, guestEnd, 1)) << "sent and received whispers read otherwise";
}

// Pixels bright enough to be a tooltip's letters.
int Letters(const Frame& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb p = f.At(x, y);
            n += p.r > 160 && p.g > 160 && p.b > 120;
        }
    return n;
}

// Both players have said a line; the host rests the pointer on each of the four menu buttons below
// the map in turn. Each tooltip stands in the strip's clear corner before the minimap, as in single
// play, and leaves the two lines on the chat page above the strip as they were.
TEST(PlayerNetworkChat, TheMenuButtonsTooltipsLeaveTheChatLinesReadable) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "network_chat_tooltips";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 27700 + int(getpid() % 33) * 3;
    // MENU, BRIEF, VIEW and LIST; the pointer comes to each from a few pixels off, as a hand does.
    const char* const buttons[4] = {"menu", "brief", "view", "list"};
    const int at[4][2] = {{24, 571}, {66, 571}, {24, 589}, {66, 589}};
    std::string host = kHostIntoBattle + ";await said=1;10:click 400,570;15:text HOST SAYS HI;20:key 13";
    host += ";await said=2;5:dump " + out + "/said.bmp";
    for (int b = 0; b < 4; ++b) {
        const int t = 10 + 30 * b;
        host += ";" + std::to_string(t) + ":move " + std::to_string(at[b][0] - 6) + "," +
                std::to_string(at[b][1] - 4) + ";" + std::to_string(t + 2) + ":move " +
                std::to_string(at[b][0]) + "," + std::to_string(at[b][1]) + ";" + std::to_string(t + 24) +
                ":dump " + out + "/" + buttons[b] + ".bmp";
    }
    // A third line tells the guest that the host has seen all: a station gone is told on the chat
    // page, and a station waits for the other's turns while it is gone.
    host += ";130:click 400,570;135:text DONE;140:key 13;await said=3;25:close";
    const std::string guest =
        kGuestIntoBattle + ";60:click 400,570;65:text GUEST SAYS YO;70:key 13;await said=3;25:close";

    const auto [hostExit, guestExit] = PlayRoom(root, base, host, guest);
    EXPECT_EQ(hostExit, 0);
    EXPECT_EQ(guestExit, 0);

    const Frame said(root / "said.bmp");
    ASSERT_TRUE(said.Valid());
    ASSERT_EQ(kBattleChat.Lines(said), (std::vector<bool>{false, true, true})) << "both lines on the page";
    // The strip's corner before the minimap, where the tooltips of two lines of 16 bytes stand.
    constexpr int kTipLeft = 462, kTipTop = 560, kTipRight = 600, kTipBottom = 600;
    EXPECT_EQ(Letters(said, kTipLeft, kTipTop, kTipRight, kTipBottom), 0) << "nothing written there";
    for (const char* button : buttons) {
        SCOPED_TRACE(button);
        const Frame tip(root / (std::string(button) + ".bmp"));
        ASSERT_TRUE(tip.Valid());
        EXPECT_EQ(Census(root / (std::string(button) + ".bmp.txt")).mode, 1) << "the battle goes on";
        EXPECT_GT(Letters(tip, kTipLeft, kTipTop, kTipRight, kTipBottom), 150) << "the tooltip's two lines";
        for (int row = 1; row < kBattleChat.rows; ++row)
            EXPECT_TRUE(kBattleChat.SameRow(said, row, tip, row)) << "chat row " << row;
    }
    const Frame menu(root / "menu.bmp"), list(root / "list.bmp");
    EXPECT_GT(Changed(menu, list, kTipLeft, kTipTop, kTipRight, kTipBottom), 100) << "LIST says other words";
}

// The colour of a faction window's swatch, in the middle of the row's colour label.
Rgb Swatch(const Frame& picker, int row) {
    return picker.At(290, 126 + 26 * row);
}

// The host takes "藍色" and the guest "紅色", each by its row of the faction window, where each
// name's swatch is of the colour it names. In the battle, which opens on each player's own castle,
// that castle stands in the colour of the swatch he picked, blue for the host and red for the guest,
// and not in the other's.
TEST(PlayerNetworkChat, EachPlayerPlaysInTheColourOfTheSwatchHePicked) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "network_colours";
    fs::remove_all(root);
    const std::string out = root.string();
    const int base = 28800 + int(getpid() % 33) * 3;
    auto pick = [&](const char* name, int row) {
        return "400ms:dump " + out + "/" + name + "-picker.bmp;" + PickFaction(row);
    };
    // The host stays until the guest has seen its own castle.
    const std::string host =
        HostIntoBattle(pick("host", 0)) + ";40:dump " + out + "/host-castle.bmp;400:close";
    const std::string guest =
        GuestIntoBattle(pick("guest", 1)) + ";40:dump " + out + "/guest-castle.bmp;60:close";

    const auto [hostExit, guestExit] = PlayRoom(root, base, host, guest);
    EXPECT_EQ(hostExit, 0);
    EXPECT_EQ(guestExit, 0);

    const Frame hostPicker(root / "host-picker.bmp"), guestPicker(root / "guest-picker.bmp");
    ASSERT_TRUE(hostPicker.Valid());
    ASSERT_TRUE(guestPicker.Valid());
    for (int row = 0; row < 16; ++row) {
        const Rgb c = Swatch(hostPicker, row);
        EXPECT_TRUE(testsupport::kFactionColours[row].Holds(c.r, c.g, c.b))
            << "row " << row << ", " << testsupport::kFactionColours[row].name << ": the swatch is "
            << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(Swatch(guestPicker, row), c) << "both stations show the same swatches";
    }
    const Rgb hostColour = Swatch(hostPicker, 0), guestColour = Swatch(guestPicker, 1);
    struct Side {
        const char* name;
        Rgb own, other;
    };
    for (const Side& side : {Side{"host", hostColour, guestColour}, Side{"guest", guestColour, hostColour}}) {
        SCOPED_TRACE(side.name);
        const Frame castle(root / (std::string(side.name) + "-castle.bmp"));
        ASSERT_TRUE(castle.Valid());
        EXPECT_EQ(Census(root / (std::string(side.name) + "-castle.bmp.txt")).mode, 1);
        // The map above the panels.
        EXPECT_GT(castle.Count(0, 0, 800, 430, side.own), 40) << "the own castle in the colour picked";
        EXPECT_EQ(castle.Count(0, 0, 800, 430, side.other), 0);
    }
}

} // namespace
