// The network screens as the player sees them: the login window, the room list and a room,
// drawn into the frame and written where a person can look at them.
#include "LobbyLayouts.h"
#include "Program/ScreenTestSupport.h"
#include "RoomLoopback.h"
#include "engine/DisplayDevice.h"
#include "engine/ResourceStore.h"
#include "engine/Tools.h"
#include "fuzz/seeds/builders/ArchiveFixtures.h"
#include "gui/GuiPanel.h"
#include "gui/ScreenBackdrop.h"
#include "gui/TextButton.h"
#include "gui/TextLabel.h"
#include "net/MultiCast.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "platform/NetAddress.h"
#include "platform/Present.h"
#include "platform/Time.h"
#include "records/Kingdom.h"
#include "records/TemplateTables.h"
#include "stagefiles/StageWriter.h"
#include "world/RandomMapTables.h"

#include <fstream>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// The caption a text button shows, "" for none.
std::string Caption(Widget* control) {
    const TextButton* b = dynamic_cast<TextButton*>(control);
    return b && b->captionFont && b->captionFont->text ? std::string(b->captionFont->text) : std::string();
}

class LobbyScreensTest : public screentest::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        lobbyfixture::WriteLobbyLayouts();
        session = new Zu_LocalSet(c);
        session->ownName = "HOSTPC";
        hub.stations.resize(1);
        hub.stations[0].session = session;
        hub.stations[0].address = "127.0.0.1";
        link = std::make_unique<RoomLoopback>(hub, 0);
        session->roomLink = link.get();
        std::filesystem::create_directories(OutputFolder());
    }
    void TearDown() override {
        delete session;
        FlushDeferredDeletes();
        ScreenFixture::TearDown();
    }
    static std::filesystem::path OutputFolder() {
        return std::filesystem::path(KARDOL_BINARY_DIR) / "lobby-frames";
    }
    // Draws the frame and keeps it as a picture.
    void Dump(const char* name) {
        c->scene = 100;
        c->DrawFrontEnd();
        EXPECT_TRUE(platform::DumpLastFrame((OutputFolder() / name).string()));
    }
    // Pixels of a rectangle of the last frame that differ from its first one: text drawn there.
    int Marks(int left, int top, int right, int bottom) {
        const platform::PresentedFrame f = platform::LastPresentedFrame();
        auto pixel = [&](int x, int y) { return f.pixels[size_t(y) * size_t(f.width) + size_t(x)]; };
        const uint16_t ground = pixel(left, top);
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += pixel(x, y) != ground;
        return n;
    }
    Zu_LocalSet* session = nullptr;
    RoomLoopbackHub hub;
    std::unique_ptr<RoomLoopback> link;
};

TEST_F(LobbyScreensTest, LoginWindowShowsTheNameAndAMaskedPassword) {
    auto* w = new Win201Window(TheRootWidget, session);
    std::strcpy(w->fields[0], "warlord");
    std::strcpy(w->fields[1], "secret");
    w->Update();
    Dump("login.bmp");
    // Field 0 (at 360, 240) carries the name, field 1 (at 360, 280) six marks.
    EXPECT_GT(Marks(360, 240, 540, 262), 20);
    EXPECT_GT(Marks(360, 280, 540, 302), 20);
    const LabelText* shown = w->labels.TextOf(w->Control(0x201));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text.find("secret"), std::string::npos);
    w->Close(1);
}

// The entry fields of the login and new-room windows are chosen with the mouse: a click on a field
// sends what is typed next into it, and the window shows it there.
TEST_F(LobbyScreensTest, AClickOnAnEntryFieldTakesTheTypedText) {
    const struct {
        const char* name;
        int x, y[2]; // the fields on the screen
    } windows[] = {{"Win201", 400, {250, 290}}, {"Win207", 400, {180, 210}}};
    for (const auto& win : windows) {
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(std::string(win.name) + " field " + std::to_string(n));
            LobbyWindow* w = nullptr;
            std::function<std::string()> typed;
            std::function<void()> update;
            if (std::string(win.name) == "Win201") {
                auto* login = new Win201Window(TheRootWidget, session);
                typed = [login, n] { return login->FieldText(n); };
                update = [login] { login->Update(); };
                w = login;
            } else {
                auto* room = new Win207Window(TheRootWidget, session);
                typed = [room, n] { return room->FieldText(n); };
                update = [room] { room->Update(); };
                w = room;
            }
            Click(win.x, win.y[n]);
            EXPECT_EQ(Zu_Tools::Global().FeedChars("HAN", 3), 1) << "the field takes the keys";
            EXPECT_EQ(typed(), "HAN");
            update();
            Dump("entry.bmp");
            EXPECT_GT(Marks(win.x - 170, win.y[n] - 8, win.x + 170, win.y[n] + 8), 20) << "drawn";
            w->Close(1);
            FlushDeferredDeletes();
            Zu_Tools::Global().AttachBuffer(nullptr, 0, 0);
        }
    }
}

TEST_F(LobbyScreensTest, RoomListShowsRoomsGreyWhenStartedAndThePlayers) {
    const char* names[3] = {"HOSTPC", "TIGER", "DRAGON"};
    for (int n = 0; n < 3; ++n) {
        Zu_LocalSet::ListEntry e;
        e.record.SetName(names[n]);
        e.record.SetGameType(n == 1 ? 1 : 0);
        e.record.SetMapIndex(uint32_t(n));
        e.record.SetPlayerCount(uint32_t(n + 1));
        e.record.SetMaxPlayers(4);
        e.record.SetRoomOption(uint32_t(n));
        e.record.SetApproval(uint32_t(n));
        e.record.SetStatus(n == 2 ? 1 : 2);
        session->rooms.push_back(e);
        Zu_LocalSet::ListEntry p;
        p.record.SetName(names[n]);
        p.record.bytes[99] = uint8_t(n * 5);
        p.record.SetStatus(uint32_t(n));
        session->players.push_back(p);
    }
    auto* w = new Win206Window(TheRootWidget, session);
    w->SetScrollRanges(3, 3);
    w->FillRows();
    Dump("roomlist.bmp");
    // The started room is drawn grey, the open ones in the list colour.
    const LabelText* open = w->labels.TextOf(w->Control(0x200 + 4));
    const LabelText* started = w->labels.TextOf(w->Control(0x200 + 16 + 4));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(open->record.r, 225);
    EXPECT_EQ(started->record.r, 150);
    EXPECT_EQ(w->labels.TextOf(w->Control(0x200 + 8 + 0))->text, lobbytext::kBattleNames[1]);
    EXPECT_EQ(w->labels.TextOf(w->Control(0x200 + 1))->text, "1/4");
    // Level byte 10 counts as 8: "1" and the started word.
    EXPECT_EQ(w->labels.TextOf(w->Control(0x200 + 16 + 7))->text,
              std::string("1") + lobbytext::kPlayerStateWords[1]);
    EXPECT_EQ(session->players.back().record.bytes[99], 8);
    // Rows without a room are blank and cannot be chosen.
    EXPECT_EQ(w->Control(0x102 + 3)->enabled, 0);
    EXPECT_EQ(w->Control(0x102 + 2)->enabled, 1);
    EXPECT_GT(Marks(100, 76, 210, 96), 20);
    w->Close(1);
}

TEST_F(LobbyScreensTest, RandomMapRoomShowsPlayersFactionsComputersAndTheChosenMap) {
    ASSERT_TRUE(link->Start(true, "127.0.0.1", "HOSTPC"));
    c->isHost = 1;
    session->room.SetMapIndex(2);
    session->room.SetMaxPlayers(4);
    session->room.SetOption(2, 1);
    hub.stations.resize(2);
    PlayerSlot guest;
    slotfields::SetId(guest, 2);
    slotfields::SetName(guest, "GUESTPC");
    slotfields::SetIndex(guest, 1);
    slotfields::SetChoice(guest, 2);
    slotfields::SetAlliance(guest, 1);
    slotfields::SetReady(guest, 1);
    c->players[1] = guest;
    hub.stations[1].started = true;
    hub.stations[1].id = 2;
    slotfields::SetChoice(c->players[0], 1);
    session->state = 33;
    session->win209 = new Win209Window(TheRootWidget, session);
    session->shownMap = 2;
    session->RefreshRoomWindows();
    session->ShowStatus(lobbytext::kChooseFaction);
    Dump("room.bmp");
    // The status line sits 300 pixels above its layout place (520): its text is at 220..256.
    EXPECT_GT(Marks(210, 228, 590, 248), 20);
    Win209Window* w = session->win209;
    auto text = [&](int id) { return Caption(w->Control(id)); };
    EXPECT_EQ(text(0x600), "HOSTPC");
    EXPECT_EQ(text(0x603), "GUESTPC");
    EXPECT_EQ(text(0x605), "1");
    EXPECT_EQ(text(0x601), lobbytext::kFactionColourNames[0]);
    EXPECT_EQ(text(0x604), lobbytext::kFactionColourNames[1]);
    // Slots 2 and 3 of a four-city map play for the computer; slot 4 is empty.
    EXPECT_EQ(text(0x606), lobbytext::kComputer);
    EXPECT_EQ(text(0x609), lobbytext::kComputer);
    EXPECT_EQ(text(0x60c), "");
    EXPECT_EQ(text(0x630), std::string(lobbytext::kRandomMap) + "4" + lobbytext::kCityWord);
    // The ready guest's name is drawn red.
    EXPECT_EQ(dynamic_cast<TextButton*>(w->Control(0x603))->captionFont->g, 100);
    // Option 3's second button is the one pressed.
    EXPECT_EQ(ButtonShownPressed(w->Control(0x102)), 1);
    EXPECT_EQ(ButtonShownPressed(w->Control(0x101)), 0);
    // A shorter message wipes the longer one before it: nothing is left right of its end.
    session->ShowStatus(lobbytext::kChoiceTaken);
    Dump("room-status.bmp");
    EXPECT_GT(Marks(210, 228, 390, 248), 20);
    EXPECT_EQ(Marks(400, 228, 590, 248), 0);
}

} // namespace

namespace {

// Faction n + 1 plays kingdom n + 1, in the colours of nation n + 1: the faction window's swatch and
// the room's show that nation's own colour, whatever the palette made it.
TEST_F(LobbyScreensTest, AFactionsSwatchIsTheOwnColourOfTheNationItPlays) {
    const auto saved = NationColourTable;
    NationColourTable[1][7] = 0xF800; // red
    NationColourTable[2][7] = 0x001F; // blue
    NationColourTable[3][7] = 0x07E0; // green
    ASSERT_TRUE(link->Start(true, "127.0.0.1", "HOSTPC"));
    session->room.SetMapIndex(1);
    session->room.SetMaxPlayers(3);
    auto swatch = [](ScreenWindow* w, int id) {
        const auto* label = dynamic_cast<TextLabel*>(w->Control(id));
        EXPECT_NE(label, nullptr);
        const BarRecord* bar = label ? label->barRecord : nullptr;
        return bar ? std::array<int, 3>{bar->r, bar->g, bar->b} : std::array<int, 3>{-1, -1, -1};
    };
    auto* picker = new Win213Window(TheRootWidget, session);
    EXPECT_EQ(swatch(picker, 0x200), (std::array<int, 3>{248, 0, 0})) << "faction 1 plays nation 1";
    EXPECT_EQ(swatch(picker, 0x201), (std::array<int, 3>{0, 0, 248}));
    EXPECT_EQ(swatch(picker, 0x202), (std::array<int, 3>{0, 252, 0}));
    picker->Close(1);
    FlushDeferredDeletes();

    // The host has taken faction 2: his row of the room shows its swatch.
    slotfields::SetChoice(c->players[0], 2);
    session->state = 33;
    session->win209 = new Win209Window(TheRootWidget, session);
    session->shownMap = 1;
    session->RefreshRoomWindows();
    EXPECT_EQ(swatch(session->win209, 0x200), (std::array<int, 3>{0, 0, 248}));
    NationColourTable = saved;
}

TEST_F(LobbyScreensTest, PickerListsTheFirstSideThenTheRestAndScrollsEachColumnByOne) {
    session->state = 32;
    session->room.SetGameType(1);
    session->win208 = new Win208Window(TheRootWidget, session);
    for (int n = 0; n < 12; ++n)
        session->win208->generals.push_back({"G" + std::to_string(n), n < 8 ? 1u : 2u});
    auto* picker = new Win210Window(TheRootWidget, session);
    session->win210 = picker;
    auto row = [&](int column, int r) {
        static const int ids[2][6] = {{0x202, 0x206, 0x20A, 0x20E, 0x212, 0x216},
                                      {0x203, 0x207, 0x20B, 0x20F, 0x213, 0x217}};
        const LabelText* t = picker->labels.TextOf(picker->Control(ids[column][r]));
        return t ? t->text : std::string();
    };
    EXPECT_EQ(row(0, 0), "G0");
    EXPECT_EQ(row(0, 5), "G5");
    EXPECT_EQ(row(1, 0), "G8");
    EXPECT_EQ(row(1, 3), "G11");
    EXPECT_EQ(row(1, 4), "");
    picker->OnControlClick(picker->Control(0x102), nullptr); // column 0 forward
    picker->OnControlClick(picker->Control(0x103), nullptr); // column 1 forward
    EXPECT_EQ(row(0, 0), "G1");
    EXPECT_EQ(row(1, 0), "G9");
    EXPECT_EQ(row(1, 3), "");
    // A toggle answers 100 + its place: the second column's first row is 106.
    picker->OnControlClick(picker->Control(0x401), nullptr);
    EXPECT_EQ(session->input, 106);
    // That takes the general after the first column's scroll: 106 -> choice 6 + 3 + 1 = 10.
    ASSERT_TRUE(link->Start(true, "127.0.0.1", "HOSTPC"));
    c->isHost = 1;
    session->shownMap = 0;
    session->state = 32;
    session->input = 106;
    session->Run();
    EXPECT_EQ(slotfields::Choice(session->OwnSlot()), 10u);
    EXPECT_EQ(slotfields::Alliance(session->OwnSlot()), 2u);
}

} // namespace

namespace {

TEST_F(LobbyScreensTest, CampaignRoomShowsBattlesGeneralsSidesAndThePicker) {
    ASSERT_TRUE(link->Start(true, "127.0.0.1", "HOSTPC"));
    c->isHost = 1;
    hub.stations.resize(2);
    hub.stations[1].started = true;
    hub.stations[1].id = 2;
    session->state = 32;
    session->room.SetGameType(1);
    session->room.SetMapIndex(1);
    session->room.SetOption(0, 2);
    session->room.SetOption(1, 1);
    session->win208 = new Win208Window(TheRootWidget, session);
    // Eight generals a side, as the battles have them.
    const char* names[16] = {"LIU", "GUAN",   "ZHANG", "ZHAO", "MA",     "HUANG", "WEI", "JIANG",
                             "CAO", "XIAHOU", "XU",    "DIAN", "ZHANG2", "SIMA",  "GUO", "XUN"};
    for (int n = 0; n < 16; ++n)
        session->win208->generals.push_back({names[n], n < 8 ? 1u : 2u});
    slotfields::SetChoice(c->players[0], 2);
    slotfields::SetAlliance(c->players[0], 1);
    PlayerSlot guest;
    slotfields::SetId(guest, 2);
    slotfields::SetName(guest, "GUESTPC");
    slotfields::SetIndex(guest, 1);
    slotfields::SetChoice(guest, 11);
    slotfields::SetAlliance(guest, 2);
    slotfields::SetReady(guest, 1);
    c->players[1] = guest;
    session->win210 = new Win210Window(TheRootWidget, session);
    session->shownMap = 1;
    session->RefreshRoomWindows();
    Dump("room-campaign.bmp");
    Win208Window* w = session->win208;
    auto text = [&](int id) { return Caption(w->Control(id)); };
    // Slot s shows its name on 0x602 + 2s and its general on 0x603 + 2s.
    EXPECT_EQ(text(0x602), "HOSTPC");
    EXPECT_EQ(text(0x603), "GUAN");
    EXPECT_EQ(text(0x604), "GUESTPC");
    EXPECT_EQ(text(0x605), "XU");
    EXPECT_EQ(text(0x606), "");
    // The chosen battle on the caption, in red in the list; the second victory condition.
    EXPECT_EQ(text(0x622), lobbytext::kBattleNames[1]);
    EXPECT_EQ(dynamic_cast<TextButton*>(w->Control(0x624))->captionFont->r, 255);
    EXPECT_EQ(dynamic_cast<TextButton*>(w->Control(0x623))->captionFont->r, 120);
    EXPECT_EQ(text(0x626), lobbytext::kVictoryLines[2]);
    // The ready guest in red; the sides' bars blue (side 1) and red (side 2).
    EXPECT_EQ(dynamic_cast<TextButton*>(w->Control(0x604))->captionFont->g, 100);
    const platform::PresentedFrame f = platform::LastPresentedFrame();
    auto bar = [&](int slot) {
        const Widget* label = w->Control(0x202 + slot);
        const Rect& r = label->rect;
        return f.pixels[size_t(r.top + 2) * 800 + size_t(r.left + 2)];
    };
    auto rgb = [](int r, int g, int b) { return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); };
    EXPECT_EQ(bar(0), rgb(10, 10, 255));
    EXPECT_EQ(bar(1), rgb(255, 10, 10));
    // Option 1's third button is drawn pressed, the others of its group alike and normal.
    auto face = [&](int id) {
        const Rect& r = w->Control(id)->rect;
        return f.pixels[size_t(r.top + 8) * 800 + size_t(r.left + 8)];
    };
    EXPECT_NE(face(0x103), face(0x102));
    EXPECT_EQ(face(0x101), face(0x102));
    EXPECT_EQ(face(0x104), face(0x102));
    // The side's first and second leaders above the slots.
    EXPECT_EQ(dynamic_cast<TextButton*>(w->Control(0x600)) ? text(0x600) : "", "LIU");
    EXPECT_EQ(text(0x601), "CAO");
    // The picker: side 1 in the first column, the others in the second.
    const LabelText* first = session->win210->labels.TextOf(session->win210->Control(0x202));
    const LabelText* second = session->win210->labels.TextOf(session->win210->Control(0x203));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->text, "LIU");
    EXPECT_EQ(second->text, "CAO");
}

// A battle's stage file for map row `row`: kingdoms 1..names.size() named so, those of the given
// ids run by the computer (kind 2).
void WriteBattleStage(int row, const std::vector<std::string>& names, std::initializer_list<int> computer) {
    static const char* const files[] = {"stage56.stg", "stage57.stg", "stage58.stg"};
    Zu_StageSet* kept = TheBattleMap->stageSet;
    auto* battle = new Zu_StageSet;
    TheBattleMap->stageSet = battle;
    for (size_t i = 0; i < names.size(); ++i) {
        auto* k = new Kingdom;
        k->nationIndex = int32_t(i + 1);
        k->SetInt(KingdomLayout::kNation, int32_t(i + 1));
        int kind = 1;
        for (int id : computer)
            if (id == int(i + 1)) kind = 2;
        k->SetInt(KingdomLayout::kNationKind, kind);
        k->SetText(KingdomLayout::kName, 20, names[i].c_str());
        battle->AddKingdom(k);
    }
    StageWriter out;
    out.u32(1);
    TemplateTables().WriteMainFile(out);
    const std::vector<uint8_t> bytes = out.bytes();
    std::ofstream(files[row], std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    TheBattleMap->stageSet = kept;
    delete battle;
}

// A battle room reads its battle's stage when its map is shown: its generals are the stage's
// kingdoms by id (the first eight in the picker's first column), and it takes as many players as
// the stage has sides, so a third player gets in.
TEST_F(LobbyScreensTest, CampaignRoomListsTheStageGeneralsAndTakesAPlayerForEverySide) {
    std::vector<std::string> names;
    for (int n = 1; n <= 10; ++n)
        names.push_back("K" + std::to_string(n));
    WriteBattleStage(2, names, {3});

    ASSERT_TRUE(link->Start(true, "127.0.0.1", "HOSTPC"));
    c->isHost = 1;
    session->state = 32;
    session->room.SetGameType(1);
    session->room.SetMaxPlayers(2);
    session->room.SetMapIndex(2);
    session->win208 = new Win208Window(TheRootWidget, session);
    session->win210 = new Win210Window(TheRootWidget, session);
    // The room's data arrived with a battle the windows do not show yet.
    session->RefreshRoomWindows();
    Dump("room-campaign-stage.bmp");

    Win208Window* w = session->win208;
    EXPECT_EQ(session->room.MaxPlayers(), 9u) << "ten kingdoms, one of them the computer's";
    ASSERT_EQ(w->generals.size(), 16u);
    EXPECT_EQ(w->generals[0].name, "K1");
    EXPECT_EQ(w->generals[2].name, "") << "the computer's kingdom is nobody's choice";
    EXPECT_EQ(w->generals[9].name, "K10");
    EXPECT_EQ(w->generals[10].name, "");
    auto text = [&](int id) { return Caption(w->Control(id)); };
    EXPECT_EQ(text(0x600), "K1");
    EXPECT_EQ(text(0x601), "K9");
    auto picker = [&](int id) {
        const LabelText* t = session->win210->labels.TextOf(session->win210->Control(id));
        return t ? t->text : std::string();
    };
    EXPECT_EQ(picker(0x202), "K1");
    EXPECT_EQ(picker(0x206), "K2");
    EXPECT_EQ(picker(0x203), "K9");
    EXPECT_EQ(picker(0x207), "K10");
    // A choice shows the general of that kingdom in the own row.
    slotfields::SetChoice(c->players[0], 9);
    session->RefreshRoomWindows();
    EXPECT_EQ(text(0x603), "K9");

    // Two players are in: a third, seeing the room in its list, joins it.
    Zu_LocalSet third(c);
    third.ownName = "THIRDPC";
    hub.stations.resize(2);
    hub.stations[1].session = &third;
    hub.stations[1].address = "127.0.0.2";
    RoomLoopback thirdLink(hub, 1);
    third.roomLink = &thirdLink;
    lobby::RoomRecord seen = session->room;
    seen.SetPlayerCount(2);
    seen.SetHost({platform::ParseDottedAddress("127.0.0.1"), 0});
    third.rooms.push_back({seen, 0, 0});
    third.state = 11;
    third.input = 256; // the first row of the room list
    third.Run();
    EXPECT_NE(third.state, 11) << "the third player was turned away";
}

} // namespace

namespace {

// The host's new room tells it what to do next for two seconds; then the line leaves the screen,
// not only the panel's flags.
TEST_F(LobbyScreensTest, TheRoomsOpeningHintStaysTwoSecondsThenLeavesTheScreen) {
    platform::ManualClock clock(1000000);
    session->onlineFlag = 1; // no datagram link: the room alone
    session->state = 30;
    session->Run();
    ASSERT_EQ(session->state, 33);
    ASSERT_NE(session->statusPanel, nullptr);
    auto run = [&](int steps) {
        for (int n = 0; n < steps; ++n) {
            clock.Advance(100);
            session->Run();
            FlushDeferredDeletes();
        }
    };
    // The status line's place on the screen, over the room's rows.
    auto line = [] {
        const platform::PresentedFrame f = platform::LastPresentedFrame();
        std::vector<uint16_t> pixels;
        for (int y = 220; y < 256; ++y)
            for (int x = 200; x < 600; ++x)
                pixels.push_back(f.pixels[size_t(y) * size_t(f.width) + size_t(x)]);
        return pixels;
    };
    run(15);
    Dump("room-hint-1.5s.bmp");
    const std::vector<uint16_t> shown = line();
    run(6);
    EXPECT_FALSE(session->statusShown);
    Dump("room-hint-2.1s.bmp");
    const std::vector<uint16_t> hidden = line();
    // The room as it is drawn without any status panel: the hint was there at 1.5 s, and the
    // hidden line left nothing behind.
    session->UpdateStatus(1);
    Dump("room-no-hint.bmp");
    const std::vector<uint16_t> none = line();
    EXPECT_FALSE(shown == none);
    EXPECT_TRUE(hidden == none);
}

TEST_F(LobbyScreensTest, NetworkScreensAreDrawnOverTheLobbyPictureUntilTheGameStarts) {
    const uint16_t colour = 0x4A69;
    const archfix::Bytes picture = archfix::Picture(800, 600, std::vector<uint16_t>(800 * 600, colour));
    // The archive may hold the picture as it is or packed; the entry's flags tell which.
    for (const archfix::Entry& entry : {archfix::Stored(picture), archfix::Packed(picture)}) {
        SCOPED_TRACE(entry.flags);
        archfix::Layout rom;
        rom.entries = {entry};
        archfix::WriteFile("Zu_DataC.Rom", archfix::Build(rom));
        delete session;
        session = new Zu_LocalSet(c);
        hub.stations[0].session = session;
        ASSERT_NE(session->lobbyPicture, nullptr);
        session->Run();
        ASSERT_NE(session->win74, nullptr);
        Dump("choice.bmp");
        const platform::PresentedFrame f = platform::LastPresentedFrame();
        auto pixel = [&](int x, int y) { return f.pixels[size_t(y) * 800 + size_t(x)]; };
        // Around the connection choice (200..600, 200..400) the lobby picture shows; inside, the window.
        EXPECT_EQ(pixel(10, 10), colour);
        EXPECT_EQ(pixel(700, 500), colour);
        EXPECT_NE(pixel(210, 210), colour);
        // When the game starts the picture goes and the store holds it no more.
        session->CloseAll();
        EXPECT_EQ(session->lobbyPicture, nullptr);
        EXPECT_EQ(ScreenBackdropFlag, 0);
        EXPECT_EQ(FullScreenPanelSurface, nullptr);
    }
}

// The room chat shows its log on the page of its rows ("Win01_4.gui"), drawn over the chat window;
// its page button takes the page away and brings it back with the log.
TEST_F(LobbyScreensTest, RoomChatLogLiesOnItsFourRowPageWhichThePageButtonToggles) {
    session->state = 33;
    auto* chat = new Win212Window(TheRootWidget, session);
    session->win212 = chat;
    for (int n = 0; n < 5; ++n) {
        lobby::ChatRecord r;
        r.SetName("TIGER");
        r.SetText("line " + std::to_string(n));
        chat->AddChatRecord(r, 2);
    }
    auto rowText = [&](int row) {
        const LabelText* shown =
            chat->page ? chat->page->labels.TextOf(chat->page->Control(0x200 + row)) : nullptr;
        return shown ? shown->text : std::string("-");
    };
    ASSERT_NE(chat->page, nullptr);
    EXPECT_EQ(chat->page->Control(0x204), nullptr); // four rows
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(rowText(row), "TIGER:line " + std::to_string(row + 1));
    const Rect place = chat->page->panel->rect;
    const int pageWidth = place.right - place.left;
    // Pixel (x, y) of the screen, and of a layout's picture at the same screen point.
    auto screen = [](int x, int y) {
        return platform::LastPresentedFrame().pixels[size_t(y) * 800 + size_t(x)];
    };
    auto pictureAt = [](const char* file, int width, int left, int top, int x, int y) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const size_t at = 36 + 2 * (size_t(y - top) * size_t(width) + size_t(x - left));
        return bytes.size() < at + 2 ? uint16_t(0)
                                     : uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
    };
    const int px = place.left + 1, py = place.top + 1;
    Dump("room-chat-page.bmp");
    EXPECT_EQ(screen(px, py), pictureAt("Win01_4.gui", pageWidth, place.left, place.top, px, py));
    EXPECT_NE(screen(px, py), pictureAt("Win212.gui", 420, 0, 440, px, py));
    // Row 0's text is drawn in its well.
    EXPECT_GT(Marks(place.left + 6, place.top + 4, place.right - 6, place.top + 22), 20);
    GuiPanel* shownPage = chat->page->panel;
    EXPECT_TRUE(TheResourceStore->drawList->Contains(reinterpret_cast<uintptr_t>(shownPage)));

    // The page button, clicked in the window: no page, and the chat window's own picture shows.
    Click(400, 580);
    EXPECT_EQ(chat->rows, 0);
    EXPECT_EQ(chat->page, nullptr);
    EXPECT_FALSE(TheResourceStore->drawList->Contains(reinterpret_cast<uintptr_t>(shownPage)));
    FlushDeferredDeletes();
    Dump("room-chat-no-page.bmp");
    for (const auto& [x, y] : {std::pair{px, py}, std::pair{place.left + 40, place.top + 12}})
        EXPECT_EQ(screen(x, y), pictureAt("Win212.gui", 420, 0, 440, x, y)) << x << "," << y;

    // Again: the page comes back with the same rows.
    Click(400, 580);
    ASSERT_NE(chat->page, nullptr);
    EXPECT_EQ(chat->rows, 4);
    EXPECT_EQ(rowText(3), "TIGER:line 4");
    Dump("room-chat-page-again.bmp");
    EXPECT_EQ(screen(px, py), pictureAt("Win01_4.gui", pageWidth, place.left, place.top, px, py));

    // The window's close takes its page with it.
    shownPage = chat->page->panel;
    session->win212 = nullptr;
    chat->Close(1);
    EXPECT_FALSE(TheResourceStore->drawList->Contains(reinterpret_cast<uintptr_t>(shownPage)));
    FlushDeferredDeletes();
}

} // namespace
