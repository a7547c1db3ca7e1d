// Room messages between the stations of a room, with the other station played by the test.
#include "net/RoomMessages.h"
#include "LobbyLayouts.h"
#include "Program/ScreenTestSupport.h"
#include "RoomRecorder.h"
#include "gui/TextButton.h"
#include "net/MultiCast.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "net/lobby/SlotFields.h"
#include "platform/Mutex.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

// Drives one Zu_LocalSet frame by frame on a manual clock, with two player slots already filled.
// The session sends through the RoomRecorder `room`, so each test reads back what was sent and
// which stations were removed.
class RoomMessagesTest : public screentest::ScreenFixture {
protected:
    // TheBattleMap is put aside here and put back in TearDown. The clock is made before the
    // session, so the session's first Run already sees the manual time.
    void SetUp() override {
        ScreenFixture::SetUp();
        // Without a world a started random-map room generates no map (the two-process test does).
        world = TheBattleMap;
        TheBattleMap = nullptr;
        lobbyfixture::WriteLobbyLayouts();
        clock = std::make_unique<platform::ManualClock>(1000000);
        // With roomLink pointing at the recorder, every message the session sends or every station
        // it removes shows up in room.sent or room.removed.
        session = new Zu_LocalSet(c);
        session->roomLink = &room;
        // Slot s gets id s+1. Deliver's `from` uses the same numbers: 1 for the host's station, 2
        // for the guest's, and any other id is unknown to the room.
        for (int s = 0; s < 2; ++s) {
            slotfields::SetId(c->players[s], uint32_t(s + 1));
            slotfields::SetIndex(c->players[s], uint8_t(s));
            slotfields::SetName(c->players[s], s ? "GUESTPC" : "HOSTPC");
        }
        session->room.SetMaxPlayers(4);
        // State 33 is the in-room state most tests start from. The join test shows that other
        // states, such as 11, lead to a different answer.
        session->state = 33;
    }
    // The session is deleted before the deferred deletes are flushed, so windows it queued for
    // deletion are freed while their widgets still exist. The world is put back before the base
    // fixture tears down.
    void TearDown() override {
        delete session;
        FlushDeferredDeletes();
        clock.reset();
        TheBattleMap = world;
        ScreenFixture::TearDown();
    }
    // Sets the role on both the recorder and the controller, so the room link and the session
    // agree on which side this station plays.
    void BeHost(bool host) {
        room.host = host;
        c->isHost = host ? 1 : 0;
    }
    // Each frame moves the clock by 100, so the status-line test's 20 frames make its two seconds.
    // Deferred deletes are flushed so a window a step closed is really gone before the next check.
    void Frame() {
        clock->Advance(100);
        session->Run();
        FlushDeferredDeletes();
    }
    // The message is only queued here. The frame that follows is what handles it, so a test can
    // check the result right after Deliver returns.
    void Deliver(uint32_t from, uint8_t type, const std::vector<uint8_t>& payload) {
        session->DeliverRoomMessage(from, type, payload.data(), payload.size());
        Frame();
    }
    // The record's id is index+1, matching the ids SetUp gives the slots, so a record for slot 1
    // claims the guest's own slot.
    static std::vector<uint8_t> SlotRecord(uint8_t index, uint32_t choice, uint32_t alliance = 0) {
        PlayerSlot s;
        slotfields::SetId(s, index + 1u);
        slotfields::SetIndex(s, index);
        slotfields::SetChoice(s, choice);
        slotfields::SetAlliance(s, alliance);
        return {s.bytes, s.bytes + sizeof s.bytes};
    }

    std::unique_ptr<platform::ManualClock> clock;
    BattleMap* world = nullptr;
    RoomRecorder room;
    Zu_LocalSet* session = nullptr;
};

// The host already holds choice 1 in slot 0. Each row sends a slot record (type 17) and counts
// broadcasts (26) and refusals (27).
TEST_F(RoomMessagesTest, HostTakesAFreeChoiceRefusesAHeldOneAndIgnoresForeignSlots) {
    BeHost(true);
    slotfields::SetChoice(c->players[0], 1);
    struct Case {
        const char* what;
        uint32_t from;
        std::vector<uint8_t> payload;
        uint32_t choiceAfter; // of slot 1
        int broadcasts;
        int refusals;
    };
    // The rows share state and run in order. After "free choice", slot 1 holds 3, so every later
    // row expects 3 again, which shows that it changed nothing.
    const Case cases[] = {
        {"free choice", 2, SlotRecord(1, 3), 3, 1, 0},
        {"held by the host", 2, SlotRecord(1, 1), 3, 0, 1},
        {"the host's slot, from the guest", 2, SlotRecord(0, 4), 3, 0, 0},
        {"unknown sender", 9, SlotRecord(1, 4), 3, 0, 0},
        {"choice out of range", 2, SlotRecord(1, 17), 3, 0, 0},
        {"alliance out of range", 2, SlotRecord(1, 4, 8), 3, 0, 0},
        {"one byte short", 2, std::vector<uint8_t>(147), 3, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Clearing what was sent lets Count see only this row's messages.
        room.sent.clear();
        Deliver(k.from, 17, k.payload);
        EXPECT_EQ(slotfields::Choice(c->players[1]), k.choiceAfter);
        EXPECT_EQ(room.Count(26), k.broadcasts);
        EXPECT_EQ(room.Count(27), k.refusals);
        // No row may touch the host's own choice, whatever slot or sender it names.
        EXPECT_EQ(slotfields::Choice(c->players[0]), 1u);
    }
}

// A refusal (type 27) from the host for the guest's slot clears both its choice and its ready
// flag. The extra frame gives the status panel time to appear.
TEST_F(RoomMessagesTest, ClientWhoseChoiceWasTakenLosesItAndIsTold) {
    BeHost(false);
    slotfields::SetChoice(c->players[1], 2);
    slotfields::SetReady(c->players[1], 1);
    Deliver(1, 27, SlotRecord(1, 2));
    Frame();
    EXPECT_EQ(slotfields::Choice(c->players[1]), 0u);
    EXPECT_EQ(slotfields::Ready(c->players[1]), 0u);
    ASSERT_NE(session->statusPanel, nullptr);
    // Control 0x200 is the panel's text label. It must hold the "choice taken" text.
    EXPECT_EQ(session->statusPanel->labels.TextOf(session->statusPanel->Control(0x200))->text,
              lobbytext::kChoiceTaken);
}

// Outside the room (state 11), a join request (type 20) is answered at once to the asking station
// with 25 in the word at offset 12, and the state does not move.
TEST_F(RoomMessagesTest, JoinRequestOutsideARoomIsAnsweredBusy) {
    BeHost(true);
    session->state = 11;
    Deliver(3, 20, std::vector<uint8_t>(16));
    Frame();
    ASSERT_EQ(room.Count(20), 1);
    EXPECT_EQ(room.sent[0].to, 3u);
    EXPECT_EQ(lobby::GetU32(room.sent[0].payload.data(), 12), 25u);
    EXPECT_EQ(session->state, 11);
    // In the room the host is asked instead.
    session->state = 33;
    // The waiting room window must exist for the host to be asked. The request then moves the
    // session to state 91 with window 211 open, and remembers the asking station.
    session->win209 = new Win209Window(TheRootWidget, session);
    Deliver(3, 20, std::vector<uint8_t>(16));
    Frame();
    EXPECT_EQ(session->state, 91);
    EXPECT_NE(session->win211, nullptr);
    EXPECT_EQ(session->waitingPeer, 3u);
}

// The host's answer goes to the asking station; a refused one also loses its place in the room,
// whether or not it leaves by itself. Silence counts as a refusal.
TEST_F(RoomMessagesTest, AStationTheHostRefusesLosesItsPlaceInTheRoom) {
    // Each row gives the input the host gives to the question, the answer word expected at offset
    // 12 (21 accept, 22 refuse), and whether station 3 loses its place.
    const struct {
        const char* what;
        int input; // the question's answer, -1 none
        uint32_t answer;
        bool removed;
    } cases[] = {{"accepted", 200, 21, false}, {"refused", 201, 22, true}, {"unanswered", -1, 22, true}};
    BeHost(true);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        room.sent.clear();
        room.removed.clear();
        session->state = 33;
        // A fresh window each round, since the end of the loop closes the previous one.
        session->win209 = new Win209Window(TheRootWidget, session);
        Deliver(3, 20, std::vector<uint8_t>(16));
        Frame();
        ASSERT_EQ(session->state, 91);
        if (t.input >= 0) {
            session->input = t.input;
            Frame();
        } else {
            // With no input, frames run until the state leaves 91, for at most 200 frames (20000
            // clock units). The question's timeout must fall inside that span for the case to
            // pass.
            for (int n = 0; n < 200 && session->state == 91; ++n)
                Frame();
        }
        EXPECT_EQ(session->state, 33);
        ASSERT_EQ(room.Count(20), 1);
        // Only one type-20 message may be sent, so the first one found is the answer to check.
        const auto answer =
            std::find_if(room.sent.begin(), room.sent.end(), [](auto& m) { return m.type == 20; });
        EXPECT_EQ(answer->to, 3u);
        EXPECT_EQ(lobby::GetU32(answer->payload.data(), 12), t.answer);
        EXPECT_EQ(room.removed, t.removed ? std::vector<uint32_t>{3} : std::vector<uint32_t>{});
        // The window is closed and flushed so the next row starts from a clean state 33 with no
        // leftover window.
        session->win209->Close(1);
        session->win209 = nullptr;
        FlushDeferredDeletes();
    }
}

TEST_F(RoomMessagesTest, MessagesOfTheOtherRoleChangeNothing) {
    // A client never takes slot records or rejoin requests; a host never takes room records.
    BeHost(false);
    // The guest ignores a slot record (17) and a rejoin request (19): nothing is sent and slot 0
    // keeps choice 0.
    Deliver(1, 17, SlotRecord(0, 5));
    Deliver(1, 19, std::vector<uint8_t>(16));
    EXPECT_TRUE(room.sent.empty());
    EXPECT_EQ(slotfields::Choice(c->players[0]), 0u);
    BeHost(true);
    // A room record claiming the game has started, sent to the host by the guest (id 2), must
    // neither start the game nor change the host's own room record.
    lobby::RoomRecord forged;
    forged.SetStateCode(lobby::kRoomStarted);
    Deliver(2, 16, {forged.bytes.begin(), forged.bytes.end()});
    Deliver(2, 26, SlotRecord(0, 5));
    EXPECT_EQ(session->state, 33);
    EXPECT_EQ(session->room.StateCode(), 0u);
    EXPECT_EQ(slotfields::Choice(c->players[0]), 0u);
}

// A started room record whose option 2 lies outside its table (7) is dropped. The state stays 33
// and the controller does not go networked.
TEST_F(RoomMessagesTest, StartWithOptionsOutsideTheirTablesDoesNotStart) {
    BeHost(false);
    session->win209 = new Win209Window(TheRootWidget, session);
    lobby::RoomRecord r = session->room;
    r.SetStateCode(lobby::kRoomStarted);
    r.SetOption(2, 7);
    Deliver(1, 16, {r.bytes.begin(), r.bytes.end()});
    Frame();
    EXPECT_EQ(session->state, 33);
    EXPECT_EQ(c->networked, 0);
    // With a valid option and a seed, the same record starts the game (state 50). Deliver's own
    // frame is enough here.
    r.SetOption(2, 3);
    r.SetSeed(4321);
    Deliver(1, 16, {r.bytes.begin(), r.bytes.end()});
    EXPECT_EQ(session->state, 50);
    EXPECT_EQ(c->syncRandom, 4321u);
    // The option is looked up in its table rather than copied, so option value 3 becomes 13 in
    // netOptions.
    EXPECT_EQ(c->netOptions[2], 13);
}

// The guest names itself GUESTPC, so only whispers addressed "/GUESTPC" are kept. Lines from its
// own slot id 2 are dropped as echoes.
TEST_F(RoomMessagesTest, ChatKeepsOnlyWhispersForThisStationAndTheLast20Lines) {
    BeHost(false);
    session->ownName = "GUESTPC";
    auto* chat = new Win212Window(TheRootWidget, session);
    session->win212 = chat;
    auto line = [](uint32_t slot, const std::string& text) {
        lobby::ChatRecord r;
        r.SetSlotId(slot);
        r.SetName("HOSTPC");
        r.SetText(text);
        return std::vector<uint8_t>(r.bytes.begin(), r.bytes.end());
    };
    Deliver(1, 24, line(1, "/SOMEONE psst"));
    Deliver(1, 24, line(2, "my own line comes back"));
    EXPECT_EQ(chat->total, 0u);
    // A whisper for this station is stored as kind 1 with its "/name " prefix removed, and the
    // page shows it with the sender's name.
    Deliver(1, 24, line(1, "/GUESTPC psst"));
    ASSERT_EQ(chat->total, 1u);
    EXPECT_EQ(chat->ring[0].kind, 1u);
    EXPECT_EQ(chat->ring[0].record.Text(), "psst");
    ASSERT_NE(chat->page, nullptr);
    const LabelText* shown = chat->page->labels.TextOf(chat->page->Control(0x200));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "[FROM]HOSTPC:psst");
    // The ring holds 20 records. The 21st record wraps around to index 0, so `total` keeps
    // counting while `filled` stops at 20.
    for (int n = 0; n < 20; ++n)
        chat->AddChatRecord(lobby::ChatRecord(), 2);
    EXPECT_EQ(chat->total, 21u);
    EXPECT_EQ(chat->filled, 20u);
    EXPECT_EQ(chat->ring[0].kind, 0u); // the whisper's slot was overwritten
    EXPECT_EQ(chat->scroll, 17);
}

// No ownName is set here, yet the sent record carries GUESTPC, the name in the guest's slot.
TEST_F(RoomMessagesTest, OwnWhisperIsLoggedToItsTargetAndSentWhole) {
    BeHost(false);
    auto* chat = new Win212Window(TheRootWidget, session);
    session->win212 = chat;
    std::strcpy(chat->field, "/HOSTPC meet at dawn");
    // Send logs the whisper locally as kind 3 under the target's name, with the prefix removed,
    // but sends the full typed line with this station's name and slot id.
    chat->Send();
    ASSERT_EQ(chat->total, 1u);
    EXPECT_EQ(chat->ring[0].kind, 3u);
    EXPECT_EQ(chat->ring[0].record.Name(), "HOSTPC");
    EXPECT_EQ(chat->ring[0].record.Text(), "meet at dawn");
    ASSERT_EQ(room.Count(24), 1);
    lobby::ChatRecord sent;
    ASSERT_TRUE(lobby::ChatRecord::Decode(room.sent[0].payload.data(), room.sent[0].payload.size(), &sent));
    EXPECT_EQ(sent.Text(), "/HOSTPC meet at dawn");
    EXPECT_EQ(sent.Name(), "GUESTPC");
    EXPECT_EQ(sent.SlotId(), 2u);
    // A name longer than the record's name field is no whisper target.
    std::strcpy(chat->field, "/ABCDEFGHIJKLMNOPQ hi");
    chat->Send();
    EXPECT_EQ(chat->ring[1].kind, 0u);
}

// At 100 per frame, the line is still shown after 19 frames (1900) and gone after 22 (2200).
TEST_F(RoomMessagesTest, StatusLineStaysTwoSecondsUnlessTheStateMoves) {
    session->state = 11;
    session->ShowStatus("one");
    Frame();
    EXPECT_TRUE(session->statusPanel->shown);
    for (int n = 0; n < 18; ++n)
        Frame();
    EXPECT_TRUE(session->statusPanel->shown);
    for (int n = 0; n < 3; ++n)
        Frame();
    EXPECT_FALSE(session->statusPanel->shown);
    session->ShowStatus("two");
    // A state change before the next frame hides the line at once, well before its two seconds.
    session->state = 12;
    Frame();
    EXPECT_FALSE(session->statusPanel->shown);
}

} // namespace

namespace {

// NetLobbyNotify reaches the session through TheLocalSet, which the assertion checks. On the host,
// event 16 for peer 2 removes that station from the room.
TEST_F(RoomMessagesTest, PeerLeavingTheHostIsRemovedAndTheHostLeavingClosesTheRoom) {
    ASSERT_EQ(TheLocalSet, session);
    BeHost(true);
    NetLobbyNotify(16, 2);
    Frame();
    EXPECT_EQ(room.removed, std::vector<uint32_t>{2});
    BeHost(false);
    session->win209 = new Win209Window(TheRootWidget, session);
    // On a client, event 17 from the host (id 1) closes the room. The three frames let the window
    // close and the state drop to 10 or 11.
    NetLobbyNotify(17, 1);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(session->win209, nullptr);
    EXPECT_TRUE(session->state == 10 || session->state == 11) << session->state;
}

} // namespace

namespace {

// Whether another thread (the room's receive thread) can take "NetMutex" within a moment.
bool OtherThreadTakesNetMutex() {
    bool taken = false;
    std::thread other([&] {
        platform::HANDLE m = platform::CreateMutexA(nullptr, 0, "NetMutex");
        taken = platform::WaitForSingleObject(m, 300) == platform::WAIT_OBJECT_0;
        if (taken) platform::ReleaseMutex(m);
        platform::CloseHandle(m);
    });
    other.join();
    return taken;
}

// A room whose start and close wait for the receive thread, as the TCP room's do.
class ReceiveThreadRoom : public RoomRecorder {
public:
    // The probe runs inside the session's own call into the room, so it shows whether the session
    // had let go of the mutex at that moment.
    bool Start(bool asHost, const std::string& a, const std::string& n) override {
        startFreed = OtherThreadTakesNetMutex();
        return RoomRecorder::Start(asHost, a, n);
    }
    // Only probes; the recorder's Close is not called.
    void Close() override { closeFreed = OtherThreadTakesNetMutex(); }
    bool startFreed = false;
    bool closeFreed = false;
};

// The receive thread writes the slots under "NetMutex": a step of the session control waits for
// it and then shows what was written, never a slot half-written.
TEST_F(RoomMessagesTest, StepWaitsForTheRoomMutexBeforeItReadsTheSlots) {
    // The receiver takes the mutex, holds it for 200 ms, writes choice 2 into the guest's slot,
    // and only then lets go.
    BeHost(true);
    session->win209 = new Win209Window(TheRootWidget, session);
    session->shownMap = 0;
    std::atomic<bool> held{false};
    std::thread receiver([&] {
        platform::HANDLE m = platform::CreateMutexA(nullptr, 0, "NetMutex");
        platform::WaitForSingleObject(m, platform::INFINITE);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        slotfields::SetChoice(c->players[1], 2);
        platform::ReleaseMutex(m);
        platform::CloseHandle(m);
    });
    // The main thread waits until the receiver holds the mutex. Otherwise the frame could take the
    // mutex first and read the slot before the write.
    while (!held)
        std::this_thread::yield();
    session->PostEvent(Zu_LocalSet::kEventSlots, 0);
    Frame();
    receiver.join();
    // The guest's faction button (0x604) names the colour written under the mutex.
    const TextButton* b = dynamic_cast<TextButton*>(session->win209->Control(0x604));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->captionFont, nullptr);
    ASSERT_NE(b->captionFont->text, nullptr);
    // Choice 2 is expected to show the second entry of kFactionColourNames.
    EXPECT_STREQ(b->captionFont->text, lobbytext::kFactionColourNames[1]);
}

// Opening and closing the TCP room wait for its receive thread: the session control lets the
// mutex go meanwhile, and holds it again afterwards.
TEST_F(RoomMessagesTest, RoomStartAndCloseLetTheReceiveThreadTakeTheMutex) {
    // With onlineFlag set and state 30, the next frame starts the room through the probe. The
    // state reaches 33 after that start.
    ReceiveThreadRoom probe;
    session->roomLink = &probe;
    session->onlineFlag = 1;
    session->state = 30;
    Frame();
    EXPECT_TRUE(probe.startFreed);
    EXPECT_EQ(session->state, 33);
    // Two frames are needed for the close event to close the window and leave state 33.
    session->PostEvent(Zu_LocalSet::kEventClose, 0);
    Frame();
    Frame();
    EXPECT_TRUE(probe.closeFreed);
    EXPECT_EQ(session->win209, nullptr);
    EXPECT_NE(session->state, 33);
    // The probe lives on this test's stack, while TearDown deletes the session later. Pointing the
    // link back at the fixture's recorder keeps the session from reaching a destroyed object.
    session->roomLink = &room;
}

} // namespace

namespace {

// Returns the whole file as text, or an empty string if the file cannot be opened.
std::string ErrorLog() {
    std::ifstream in("Error.lst", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The controller's network error word is logged once by the next step and cleared.
TEST_F(RoomMessagesTest, NetworkErrorWordIsLoggedOnceAndCleared) {
    // The first frame must log the word and clear it. The second frame checks that a cleared word
    // is not logged again.
    c->netErrorWord = 10054;
    Frame();
    EXPECT_EQ(c->netErrorWord, 0);
    Frame();
    const std::string log = ErrorLog();
    const std::string line = "Zu_LocalControl,ErrorCode=,364,10054,0,0";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    // Searching again from just past the first match catches a second copy of the line.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos);
}

} // namespace
