/*
 * Drives UpdateTransport directly over loopback UDP, with two peer sockets: one acts as the server
 * and one as a stranger. The fixture opens the transport, sends one version datagram and
 * acknowledges it. This teaches the server peer the client's address in self_ and leaves the send
 * queue empty for each test. The tests then check resend timing against a manual clock,
 * acknowledgement matching, which received datagrams are kept and acknowledged, and failure to
 * open.
 */
#include "update/client/UpdateTransport.h"
#include "fuzz/seeds/builders/UpdateServerFrames.h"
#include "platform/Time.h"
#include "tests/support/seams/SocketSeams.h"
#include "update/client/UpdateDatagram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
namespace ud = UpdateDatagram;

namespace {

// A peer socket on loopback that plays the server (or a stranger).
class Peer {
public:
    Peer() {
        socket_.Open();
        // 0x7F000001 is 127.0.0.1. Port 0 lets the system choose a free port, which Port()
        // reports.
        socket_.Bind(0x7F000001, 0);
        socket_.SetNonBlocking(true);
    }
    uint16_t Port() const { return platform::UdpSocketProbe::LocalPort(socket_); }
    void SendTo(const std::vector<uint8_t>& datagram, const SocketAddress& to) {
        socket_.SendTo(datagram.data(), datagram.size(), to, 0);
    }
    // The next datagram within a short wait.
    std::optional<std::vector<uint8_t>> Next(SocketAddress* from = nullptr) {
        // Gives up after 200 ms, so a datagram that never comes reads as nullopt.
        if (!socket_.WaitReadable(200)) return std::nullopt;
        std::vector<uint8_t> buffer(2048);
        SocketAddress sender;
        // A negative count is treated like no datagram.
        const int n = socket_.ReceiveFrom(buffer.data(), buffer.size(), &sender);
        if (n < 0) return std::nullopt;
        if (from) *from = sender;
        buffer.resize(static_cast<size_t>(n));
        return buffer;
    }

private:
    UdpSocket socket_;
};

uint32_t SequenceOf(const std::vector<uint8_t>& d) {
    // Dereferences the decode without checking, so callers pass only datagrams with a valid
    // header.
    return ud::DecodeHeader(d.data(), d.size())->sequence;
}

class UpdateTransportTest : public ::testing::Test {
protected:
    UpdateTransportTest() : clock_(50000, 0) {
        setenv("KARDOL_UPDATE_PORT", std::to_string(server_.Port()).c_str(), 1);
        EXPECT_EQ(transport_.Open(0, 1, "127.0.0.1"), 1);
        // The client's socket gets its port with its first datagram, as the server learns it.
        uint8_t version[ud::kVersionText] = {'2', '.', '0', '2', 'T'};
        transport_.Send(ud::EncodeVersion(version), 0);
        // Queued datagrams go out only when ResendDue runs.
        transport_.ResendDue();
        const auto hello = server_.Next(&self_);
        EXPECT_TRUE(hello && ud::DecodeVersion(hello->data(), hello->size()) == "2.02T");
        // The acknowledgement names the hello's own sequence, which is what removes it from the
        // queue.
        if (hello) server_.SendTo(ud::EncodeAck(SequenceOf(*hello)), self_);
        Settle();
        EXPECT_TRUE(transport_.SendQueueEmpty());
    }
    ~UpdateTransportTest() override { unsetenv("KARDOL_UPDATE_PORT"); }

    // Lets the transport read what waits for it.
    void Settle() {
        // Waits up to 200 ms for something to arrive, then calls Receive a fixed 20 times to take
        // what is waiting.
        transport_.MainSocket().WaitReadable(200);
        for (int i = 0; i < 20; ++i)
            transport_.Receive();
    }

    ManualClock clock_;
    Peer server_;
    Peer stranger_;
    UpdateTransport transport_;
    SocketAddress self_;
};

TEST_F(UpdateTransportTest, QueuedDatagramsGoOutAtOnceAndAgainEveryFiveSecondsUntilAcknowledged) {
    transport_.Send(ud::EncodeControl(ud::kClientEnd, 0), 0);
    // ResendDue returns how many datagrams it sent. A second call at the same time sends nothing.
    EXPECT_EQ(transport_.ResendDue(), 1);
    EXPECT_EQ(transport_.ResendDue(), 0);
    SocketAddress from;
    const auto first = server_.Next(&from);
    ASSERT_TRUE(first);
    EXPECT_EQ(from, self_);
    const auto control = ud::DecodeControl(first->data(), first->size());
    ASSERT_TRUE(control);
    EXPECT_EQ(control->code, ud::kClientEnd);

    clock_.Advance(4999);
    EXPECT_EQ(transport_.ResendDue(), 0);
    // 4999 ms is too early and 5000 ms is due, so the interval is exactly 5 seconds.
    clock_.Advance(1);
    EXPECT_EQ(transport_.ResendDue(), 1);
    const auto again = server_.Next();
    ASSERT_TRUE(again);
    EXPECT_EQ(SequenceOf(*again), SequenceOf(*first));

    // Only the destination's acknowledgement of that very sequence removes the entry.
    stranger_.SendTo(ud::EncodeAck(SequenceOf(*first)), self_);
    // Both of these are ignored: the right sequence from the wrong sender, and the wrong sequence
    // from the right one.
    server_.SendTo(ud::EncodeAck(SequenceOf(*first) + 1), self_);
    Settle();
    EXPECT_EQ(transport_.sendQueue.GetCount(), 1);
    server_.SendTo(ud::EncodeAck(SequenceOf(*first)), self_);
    Settle();
    EXPECT_TRUE(transport_.SendQueueEmpty());
}

TEST_F(UpdateTransportTest, SendOnceLeavesTheQueueAndUnansweredDatagramsAreResentWithoutLimit) {
    transport_.Send(ud::EncodeControl(ud::kHaveFile, 7), ud::kSendOnce);
    EXPECT_EQ(transport_.ResendDue(), 1);
    EXPECT_TRUE(transport_.SendQueueEmpty());
    EXPECT_TRUE(server_.Next());

    transport_.Send(ud::EncodeControl(ud::kClientEnd, 0), 0);
    int sends = 0;
    // Forty rounds, each one resend interval apart, give forty sends. There is no retry cap that
    // drops the entry.
    for (int i = 0; i < 40; ++i) {
        sends += transport_.ResendDue();
        clock_.Advance(UpdateTransport::kResendMs);
    }
    EXPECT_EQ(sends, 40);
    EXPECT_FALSE(transport_.SendQueueEmpty());
}

TEST_F(UpdateTransportTest, ReceivedDatagramsAreCheckedKeptAndAcknowledged) {
    auto control = [](uint32_t seq, uint8_t flags) {
        auto d = ud::EncodeControl(ud::kAllSent, 0);
        // Writes the sequence and flags into the header bytes of an all-sent control datagram.
        d[4] = static_cast<uint8_t>(seq);
        d[8] = flags;
        return d;
    };
    struct Case {
        const char* label;
        std::vector<uint8_t> datagram;
        bool fromStranger;
        bool kept;
        bool acknowledged;
    };
    auto lying = control(3, 0);
    // Changes only the length word, which the transport does not compare with the real size.
    lying[2] = 21;
    auto noMarker = control(4, 0);
    noMarker[0] = 2;
    const Case cases[] = {
        {"plain", control(1, 0), false, true, true},
        {"do not acknowledge", control(2, ud::kNoAck), false, true, false},
        {"length word differs (not compared)", lying, false, true, true},
        {"no marker", noMarker, false, false, false},
        {"shorter than a header", std::vector<uint8_t>(11, 1), false, false, false},
        {"empty", {}, false, false, false},
        {"from a stranger", control(5, 0), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        (c.fromStranger ? stranger_ : server_).SendTo(c.datagram, self_);
        Settle();
        // The caller owns the returned entry and deletes it below.
        UpdateTransport::Received* got = transport_.TakeReceived();
        EXPECT_EQ(got != nullptr, c.kept);
        if (got) {
            EXPECT_EQ(got->datagram, c.datagram);
        }
        delete got;
        const auto ack = (c.fromStranger ? stranger_ : server_).Next();
        EXPECT_EQ(ack.has_value(), c.acknowledged);
        if (ack) {
            const auto header = ud::DecodeHeader(ack->data(), ack->size());
            ASSERT_TRUE(header);
            EXPECT_EQ(header->type, ud::Ack);
            EXPECT_EQ(header->length, 12);
            EXPECT_EQ(header->sequence, SequenceOf(c.datagram));
            // The acknowledgement carries kNoAck, so it is not itself acknowledged.
            EXPECT_EQ(header->flags, ud::kNoAck);
        }
    }
}

TEST_F(UpdateTransportTest, AServerThatCannotBeFoundMakesOpenFail) {
    UpdateTransport other;
    // An empty server address makes Open return 0, set lastError and leave the socket closed.
    EXPECT_EQ(other.Open(0, 1, ""), 0);
    EXPECT_NE(other.lastError, 0u);
    EXPECT_FALSE(other.MainSocket().IsOpen());
}

} // namespace
