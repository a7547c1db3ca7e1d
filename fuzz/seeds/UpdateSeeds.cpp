// The update datagram target's seeds: {u16 length, datagram} records of a small transfer.
#include "SeedCorpus.h"

#include "fuzz/seeds/builders/UpdateServerFrames.h"
#include "tools/gamefiles/GameFileWriters.h"
#include "update/client/UpdateDatagram.h"
#include "update/client/UpdateFileTable.h"
#include "update/shared/GameFolder.h"

#include <algorithm>

namespace ud = UpdateDatagram;

void WriteUpdateSeeds(SeedCorpus& corpus) {
    // Byte i is i*13 taken mod 256, for example 20 gives 260, kept as 4. It has no runs, so it is
    // sent unpacked.
    std::vector<uint8_t> plain(1200);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 13);
    // Runs, so that packing pays.
    std::vector<uint8_t> runs(1200);
    // Byte i is i/50, giving 24 runs of 50 bytes, 0 to 23.
    for (size_t i = 0; i < runs.size(); ++i)
        runs[i] = static_cast<uint8_t>(i / 50);
    // The run-length form of runs. Its size goes into the header next to the full 1200, and at
    // most 1000 of its bytes go into the one data block.
    const auto packed = *gamefiles::RunLengthBlock(runs.data(), runs.size());
    const int32_t sum = ud::Checksum(plain.data(), plain.size());
    uint8_t version[ud::kVersionText] = {'1', '.', '0', '1', 't'};
    // Three transfers. The first is a plain file as a header, a 1000-byte block at 0, a 200-byte
    // block at 1000, and then all-sent. The second is a packed file's header and first block. The
    // third is version, current and an ack.
    const std::vector<std::vector<uint8_t>> seeds[] = {
        {ud::EncodeFileHeader('A', "plain.dat", 1200, 0, sum),
         ud::EncodeFileData('A', "plain.dat", 0, 0, plain.data(), 1000),
         ud::EncodeFileData('A', "plain.dat", 0, 1000, plain.data() + 1000, 200),
         ud::EncodeControl(ud::kAllSent, 0)},
        {ud::EncodeFileHeader('A', "p.spr", 1200, static_cast<uint32_t>(packed.size()),
                              ud::Checksum(runs.data(), runs.size())),
         ud::EncodeFileData('A', "p.spr", 1, 0, packed.data(),
                            static_cast<uint32_t>(std::min<size_t>(packed.size(), 1000)))},
        {ud::EncodeVersion(version), ud::EncodeControl(ud::kCurrent, 0), ud::EncodeAck(3)},
    };
    int n = 0;
    for (const auto& seed : seeds) {
        const std::string name = "seed" + std::to_string(n++);
        std::vector<uint8_t> bytes;
        for (const auto& d : seed) {
            // Length as a little-endian u16, low byte first: 300 bytes gives 0x2C then 0x01. Every
            // datagram must also pass DecodeHeader on its own.
            bytes.push_back(static_cast<uint8_t>(d.size()));
            bytes.push_back(static_cast<uint8_t>(d.size() >> 8));
            bytes.insert(bytes.end(), d.begin(), d.end());
            corpus.Check(ud::DecodeHeader(d.data(), d.size()).has_value(), "updatedatagram", name,
                         "the reader refuses a datagram");
        }
        corpus.Write("updatedatagram", name, bytes);
    }
    // The first transfer's blocks make the file whole again.
    const GameFolder nowhere{std::string()};
    UpdateFileTable table;
    const auto header = ud::DecodeFileHeader(seeds[0][0].data(), seeds[0][0].size());
    UpdateFileRecord* r = header ? table.Add(*header, nowhere) : nullptr;
    bool stored = r != nullptr;
    // Stores the first transfer's blocks, at offsets 0 and 1000, into the added record, stopping
    // at the first one that fails to decode or store.
    for (int i = 1; stored && i <= 2; ++i) {
        const auto block = ud::DecodeFileData(seeds[0][i].data(), seeds[0][i].size());
        stored = block && UpdateFileTable::Store(*r, block->offset, block->data, block->count, nullptr);
    }
    // The stored contents must equal the original 1200 bytes exactly.
    corpus.Check(stored && r->Contents() == plain, "updatedatagram", "seed0",
                 "the transfer does not make the file");
}
