/*
 * Checks the update client's datagram codec and its file table against byte layouts fixed in the
 * tests. The encoders' output is compared byte by byte, and each decoder is run on datagrams that
 * are slightly broken. The table is then checked to take only headers it can hold and only blocks
 * that fit inside their file. It must also rebuild a run-length packed file from the blocks it
 * stores.
 */
#include "update/client/UpdateDatagram.h"
#include "fuzz/seeds/builders/UpdateServerFrames.h"
#include "tools/gamefiles/GameFileWriters.h"
#include "update/client/UpdateFileTable.h"
#include "update/shared/GameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ud = UpdateDatagram;

namespace {

// Overwrites bytes 2 and 3, the little-endian length word the encoders fill in (20 for a control,
// 12 for an ack). For 294 this writes 0x26 then 0x01, leaving the body as it was.
std::vector<uint8_t> WithLength(std::vector<uint8_t> d, uint16_t length) {
    d[2] = static_cast<uint8_t>(length);
    d[3] = static_cast<uint8_t>(length >> 8);
    return d;
}

TEST(UpdateDatagramTest, LayoutsOfTheFourKinds) {
    const auto control = ud::EncodeControl(ud::kHaveFile, 0x11223344);
    EXPECT_EQ(control, (std::vector<uint8_t>{1, 4, 20, 0, 0, 0, 0,    0,    0,    0,
                                             0, 0, 4,  0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(ud::EncodeAck(0x01020304), (std::vector<uint8_t>{1, 1, 12, 0, 4, 3, 2, 1, 2, 0, 0, 0}));

    // A file header is always 284 bytes. Byte 12 holds the kind letter and byte 13 a backslash,
    // yet decoding still returns the name exactly as it was given.
    const auto header = ud::EncodeFileHeader('A', "Data\\x.evt", 5000, 700, -3);
    ASSERT_EQ(header.size(), 284u);
    EXPECT_EQ(header[12], 'A');
    EXPECT_EQ(header[13], '\\');
    const auto h = ud::DecodeFileHeader(header.data(), header.size());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name, "Data\\x.evt");
    EXPECT_EQ(h->unpackedSize, 5000u);
    EXPECT_EQ(h->packedSize, 700u);
    EXPECT_EQ(h->checksum, -3);

    const std::vector<uint8_t> bytes{9, 8, 7};
    // A data datagram is 1284 bytes whatever its count: a 284-byte head and a 1000-byte block
    // area, here holding only 3 bytes.
    const auto data = ud::EncodeFileData('A', "x", 1, 2000, bytes.data(), 3);
    ASSERT_EQ(data.size(), 1284u);
    const auto d = ud::DecodeFileData(data.data(), data.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "x");
    EXPECT_EQ(d->packedFlag, 1u);
    EXPECT_EQ(d->offset, 2000u);
    EXPECT_EQ(d->count, 3u);
    EXPECT_EQ(std::vector<uint8_t>(d->data, d->data + 3), bytes);

    // Signed bytes, wrapping.
    const std::vector<uint8_t> sum{0xFF, 0x80, 0x7F, 2};
    // Bytes are summed as signed values: -1 - 128 + 127 + 2 gives 0.
    EXPECT_EQ(ud::Checksum(sum.data(), sum.size()), -1 - 128 + 127 + 2);
}

TEST(UpdateDatagramTest, DecodersRefuseWhatDoesNotAddUp) {
    const std::vector<uint8_t> block(1000, 5);
    // Writes `n` into the little-endian count word at bytes 280 and 281 of a full 1284-byte
    // datagram.
    auto count = [&](uint32_t n) {
        auto d = ud::EncodeFileData('A', "x", 0, 0, block.data(), 1000);
        d[280] = static_cast<uint8_t>(n);
        d[281] = static_cast<uint8_t>(n >> 8);
        return d;
    };
    auto shortData = ud::EncodeFileData('A', "x", 0, 0, block.data(), 10);
    // 284 head bytes plus the 10 counted bytes, with nothing after them.
    shortData.resize(294);
    auto header = ud::EncodeFileHeader('A', "x", 1, 0, 0);
    auto unterminated = header;
    std::fill(unterminated.begin() + 12, unterminated.begin() + 272, 'n');
    struct Case {
        const char* label;
        std::vector<uint8_t> datagram;
        bool accepted;
    };
    const Case cases[] = {
        {"block of 1000", count(1000), true},
        {"block of 1001", count(1001), false},
        {"short datagram with a short block", WithLength(shortData, 294), true},
        {"count beyond the datagram", WithLength(count(1000), 1284), true},
        {"length word differs (not compared)", WithLength(count(10), 1283), true},
        {"header one byte long",
         WithLength(
             [&] {
                 auto h = header;
                 h.push_back(0);
                 return h;
             }(),
             285),
         false},
        {"no marker",
         [&] {
             auto h = header;
             h[0] = 0;
             return h;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The kind in byte 1 chooses the decoder, so any case that is not file data goes to the
        // header decoder.
        const bool data = c.datagram.size() >= 2 && c.datagram[1] == ud::FileData;
        const bool ok = data ? ud::DecodeFileData(c.datagram.data(), c.datagram.size()).has_value()
                             : ud::DecodeFileHeader(c.datagram.data(), c.datagram.size()).has_value();
        EXPECT_EQ(ok, c.accepted);
    }
    // A count of 11 in a 294-byte datagram asks for one byte more than it carries.
    auto beyond = WithLength(shortData, 294);
    beyond[280] = 11;
    EXPECT_FALSE(ud::DecodeFileData(beyond.data(), beyond.size()));
    // A name without its zero byte ends inside its field.
    const auto name = ud::DecodeFileHeader(unterminated.data(), unterminated.size());
    ASSERT_TRUE(name);
    // The 'n' fill covers bytes 12 to 271, but only 257 characters come back as the name.
    EXPECT_EQ(name->name, std::string(257, 'n'));
}

TEST(UpdateDatagramTest, FileRecordsTakeOnlyBlocksInsideThemAndCheckTheirContents) {
    const GameFolder nowhere{std::string()};
    UpdateFileTable table;
    std::vector<uint8_t> bytes(1500);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i < 700 ? 0x41 : i);
    // The first 700 bytes repeat one value, which gives the packer a run to shorten.
    const auto packed = *gamefiles::RunLengthBlock(bytes.data(), bytes.size());
    ud::FileHeaderFields f{"p.spr", static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(packed.size()),
                           ud::Checksum(bytes.data(), bytes.size())};
    UpdateFileRecord* r = table.Add(f, nowhere);
    ASSERT_TRUE(r);
    EXPECT_FALSE(table.Add(f, nowhere)) << "a name is announced once";
    // A 2-byte block starting at the last packed offset runs one byte past the packed size.
    EXPECT_FALSE(
        UpdateFileTable::Store(*r, static_cast<uint32_t>(packed.size()) - 1, packed.data(), 2, nullptr));
    // An offset near the top of the 32-bit range must be refused, even though adding the count to
    // it would wrap.
    EXPECT_FALSE(UpdateFileTable::Store(*r, 0xFFFFFFFFu, packed.data(), 2, nullptr));
    EXPECT_FALSE(r->Contents()) << "nothing arrived yet";
    bool fresh = false;
    ASSERT_TRUE(UpdateFileTable::Store(*r, 0, packed.data(), static_cast<uint32_t>(packed.size()), &fresh));
    EXPECT_TRUE(fresh);
    // Storing a range that is already held is accepted, but `fresh` reports that nothing new
    // arrived.
    ASSERT_TRUE(UpdateFileTable::Store(*r, 0, packed.data(), 1, &fresh));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(r->Contents(), bytes);

    struct Refused {
        const char* label;
        ud::FileHeaderFields header;
    };
    const Refused refused[] = {
        {"empty file", {"a", 0, 0, 0}},
        {"over the per-file cap", {"b", UpdateFileTable::kMaxFileSize + 1, 0, 0}},
        {"packed block without codes", {"c", 10, 8, 0}},
        {"climbs out", {"..\\d", 10, 0, 0}},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(table.Add(c.header, nowhere));
    }
    // The total cap holds across files.
    int taken = 0;
    for (int i = 0; i < 10; ++i)
        taken +=
            table.Add({"big" + std::to_string(i), UpdateFileTable::kMaxFileSize, 0, 0}, nowhere) != nullptr;
    // The 1500 bytes of p.spr already count towards the total cap, so one fewer full-size file
    // fits than the ratio of the two caps.
    EXPECT_EQ(taken, static_cast<int>(UpdateFileTable::kMaxTotalSize / UpdateFileTable::kMaxFileSize) - 1);
}

} // namespace
