// Seeds of the room stream reader and the game command target: whole streams of frames.
#include "SeedCorpus.h"

#include "fuzz/seeds/builders/NetFrames.h"
#include "net/room/NetPacket.h"
#include "net/room/NetPeer.h"
#include "net/room/PacketAssembler.h"

namespace {

// Concatenates the parts in order; an empty list gives an empty vector.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Every frame of the stream is taken whole by the reader.
size_t FramesIn(const std::vector<uint8_t>& stream) {
    // A fresh assembler for each stream, so no earlier stream's partial frame carries over.
    PacketAssembler inbox;
    size_t at = 0, frames = 0;
    while (at < stream.size()) {
        // Feed returns how many bytes it took, and at moves on by that much.
        at += netfix::Feed(inbox, stream.data() + at, stream.size() - at);
        // If the assembler is not complete after a feed, the stream ended inside a frame, and the
        // whole stream counts as 0.
        if (inbox.state() != PacketAssembler::State::Complete) return 0;
        NetPacketView view;
        if (!ParseNetPacket(inbox.Frame(), inbox.FrameSize(), view)) return 0;
        ++frames;
        // Next clears the finished frame before the next bytes are fed.
        inbox.Next();
    }
    return frames;
}

} // namespace

// Each stream's frames must all be taken by FramesIn before its seeds are written.
void WriteNetStreamSeeds(SeedCorpus& corpus) {
    using netfix::Frame;
    using netfix::OrderPayload;
    using netfix::U32;
    // A 148-byte zeroed slot with three bytes set: 2 at offset 0, 'B' at 4 and 1 at 132.
    std::vector<uint8_t> slot(148, 0);
    slot[0] = 2;
    slot[4] = 'B';
    slot[132] = 1;
    NetPeer peer;
    peer.id = 3;
    CopyText(peer.name, sizeof peer.name, "Cy");
    CopyText(peer.ip, sizeof peer.ip, "127.0.0.3");
    const std::vector<uint8_t> name(128, 'a');
    const std::vector<std::vector<uint8_t>> streams = {
        Join({Frame(1, 1, 0, name), Frame(1, 2, 0, {2, 0, 0, 0, 1, 0, 0, 0})}),
        Join({Frame(1, 4, 0, slot), Frame(1, 5, 0, EncodeNetPeer(peer))}),
        Join({Frame(1, 6, 0, U32(3)), Frame(1, 8, 0, U32(2)), Frame(1, 10, 0, U32(2)),
              Frame(1, 12, 0, U32(1))}),
        Join({Frame(2, 1, 1, OrderPayload(1, 2, 3)), Frame(2, 64, 2, {}), Frame(2, 80, 3, {})}),
        Join({Frame(2, 65, 1, Join({U32(2), U32(4000)})), Frame(2, 66, 2, U32(2)), Frame(0x20, 17, 0, slot)}),
        Join({Frame(2, 80, 2, {}), Frame(2, 80, 1, {}), Frame(2, 80, 4, {})}),
    };
    int n = 0;
    for (const auto& stream : streams) {
        const std::string seed = "seed" + std::to_string(n);
        // FramesIn returns 0 on any failure, so a count above 0 means every frame parsed.
        corpus.Check(FramesIn(stream) > 0, "netframing", seed + ".bin",
                     "the reader does not take every frame");
        // The framing target reads its chunk sizes from the first byte, the command target its role.
        const std::vector<uint8_t> chunked = Prefixed({static_cast<uint8_t>(n * 7)}, stream);
        // The first byte is n * 7, so streams 0 to 5 lead with 0, 7, 14, 21, 28 and 35.
        corpus.Write("netframing", seed + ".bin", chunked);
        // Each stream is written twice for the command target, as seedN-0.bin and seedN-1.bin.
        for (uint8_t role : {0, 1}) {
            const std::vector<uint8_t> bytes = Prefixed({role}, stream);
            corpus.Write("gamecommand", seed + "-" + std::to_string(role) + ".bin", bytes);
        }
        ++n;
    }
}
