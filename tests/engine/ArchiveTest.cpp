/*
 * Tests the archive reader and writer and the helpers built on them. Each ArchiveTest case writes
 * an archive built by the fixture builders, opens it with Zu_Archive, and checks entries, sizes,
 * names, picture rows, and the records left in the global error list. The fixture clears that list
 * before and after each test, and Records copies it into line and kind pairs for comparison. The
 * last tests run the same reads on a RomImage held in memory and draw a PictureSet whose layers
 * are archives nested inside an archive.
 */
#include "engine/Archive.h"
#include "engine/ErrorList.h"
#include "engine/Lh5.h"
#include "engine/PictureSet.h"
#include "engine/RomImage.h"
#include "engine/RomPicture.h"
#include "engine/RunLength.h"
#include "engine/Tools.h"
#include "fuzz/seeds/builders/ArchiveFixtures.h"
#include "fuzz/seeds/builders/Lh5Encoder.h"
#include "support/ErrorRecords.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using archfix::Bytes;
using platform::OF_READ;
using platform::OF_READWRITE;
using platform::OF_SHARE_DENY_NONE;

// One error-list record, cut down to the two fields the tests compare.
struct Record {
    int32_t line, kind;
};

// Walks the global list from its first record through each next pointer, keeping list order; the
// vector is a copy, so tests call this again after each new failure.
std::vector<Record> Records() {
    std::vector<Record> out;
    for (const ErrorRecord* r = testsupport::FirstErrorRecord(Zu_ErrorList::Global()); r; r = r->next)
        out.push_back({r->line, r->kind});
    return out;
}

class ArchiveTest : public ::testing::Test {
protected:
    // The list is global, so clearing it on both sides keeps one test's records out of the next
    // test's counts.
    void SetUp() override { Zu_ErrorList::Global().Clear(); }
    void TearDown() override { Zu_ErrorList::Global().Clear(); }

    // Opens read-only with shared access; with the defaults of version -1 and no signature, both
    // the version 9 and version 10 layouts open, as the first test shows.
    int OpenRead(Zu_Archive& a, const char* name, int version = -1, const char* signature = nullptr) {
        return a.Open(name, OF_READ, OF_SHARE_DENY_NONE, 0, version, signature);
    }

    testsupport::TempFolder folder;
};

// The file is written as Data/Zu_Test.Rom but opened as data\zu_test.rom, so the lookup must
// ignore case and accept either separator.
TEST_F(ArchiveTest, ReadsBothVersionsByteExact) {
    for (const auto& layout : {archfix::Version9(), archfix::Version10()}) {
        SCOPED_TRACE(int(layout.version));
        archfix::WriteFile("Data/Zu_Test.Rom", archfix::Build(layout));
        Zu_Archive a;
        ASSERT_EQ(OpenRead(a, "data\\zu_test.rom"), 1);
        EXPECT_EQ(a.GetCount(), 5);
        Zu_Archive same; // the header's own version and signature are accepted
        EXPECT_EQ(OpenRead(same, "data\\zu_test.rom", layout.version, layout.signature.c_str()), 1);

        EXPECT_EQ(a.ReadEntry(0, 1), layout.entries[0].data);
        // Mode 1 unpacks, so the packed entry yields its 5000 original bytes; mode 0 on the next
        // line returns the bytes as stored.
        EXPECT_EQ(a.ReadEntry(1, 1), archfix::SampleBytes(5000, 2));
        EXPECT_EQ(a.ReadEntry(1, 0), layout.entries[1].data); // as stored, packed header included
        EXPECT_EQ(a.GetEntrySize(1), 5000u);
        // Entry 2 is empty: reading gives no value, not an empty vector, and its size is 0.
        EXPECT_EQ(a.ReadEntry(2, 1), std::nullopt);
        EXPECT_EQ(a.GetEntrySize(2), 0u);
        EXPECT_EQ(a.ReadEntry(4, 1), archfix::SampleBytes(100, 3));
        EXPECT_EQ(a.GetEntrySize(4), 100u);
        // Indexes 5 and -1 lie outside the five-entry table, on either side.
        EXPECT_EQ(a.ReadEntry(5, 1), std::nullopt);
        EXPECT_EQ(a.ReadEntry(-1, 1), std::nullopt);

        // The fields start at 9 so the failed lookup below shows that it overwrites them with
        // zeros instead of leaving them as they were.
        uint16_t f[4] = {9, 9, 9, 9};
        EXPECT_EQ(a.GetEntryInfo(1, &f[0], &f[1], &f[2], &f[3]), 1);
        EXPECT_EQ((std::vector<uint16_t>{f[0], f[1], f[2], f[3]}), (std::vector<uint16_t>{1, 0, 3, 4}));
        EXPECT_EQ(a.GetEntryInfo(7, &f[0], &f[1], &f[2], &f[3]), 0);
        EXPECT_EQ((std::vector<uint16_t>{f[0], f[1], f[2], f[3]}), (std::vector<uint16_t>{0, 0, 0, 0}));

        // ReadRaw copies the entry's first bytes without unpacking them.
        uint8_t raw[8];
        EXPECT_EQ(a.ReadRaw(0, raw, 8), 8u);
        EXPECT_EQ(std::memcmp(raw, layout.entries[0].data.data(), 8), 0);

        // Starting at 99 shows that a lookup that finds nothing still writes 0 to the size.
        uint32_t size = 99;
        const auto named = a.FindByName("PACKED.dat", &size);
        if (layout.version < 10) {
            EXPECT_EQ(named, std::nullopt); // 16-byte entries carry no names
            EXPECT_EQ(size, 0u);
        } else {
            EXPECT_EQ(named, archfix::SampleBytes(5000, 2));
            EXPECT_EQ(size, 5000u);
        }
        // Names match regardless of case but must match in full; "Packed" without its extension
        // finds nothing.
        EXPECT_EQ(a.FindByName("Packed", &size), std::nullopt);
    }
    EXPECT_TRUE(Records().empty());
}

TEST_F(ArchiveTest, OpenChecksFileVersionAndSignature) {
    archfix::WriteFile("v9.rom", archfix::Build(archfix::Version9()));
    Zu_Archive a;
    EXPECT_EQ(OpenRead(a, "missing.rom"), 0);
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].line, 34);
    EXPECT_EQ(Records()[0].kind, Zu_ErrorList::KindOpen);

    Zu_ErrorList::Global().Clear();
    // Demanding version 10 from a version-9 file fails and leaves exactly one version record.
    EXPECT_EQ(OpenRead(a, "v9.rom", 10), 0);
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].line, 46);
    EXPECT_EQ(Records()[0].kind, Zu_ErrorList::KindVersion);
    // A file of another version is refused but stays open with its table.
    EXPECT_TRUE(a.IsOpen());
    EXPECT_EQ(a.GetCount(), 5);

    Zu_ErrorList::Global().Clear();
    EXPECT_EQ(OpenRead(a, "v9.rom", 9, "zudata9"), 0); // the signature is case-sensitive
    EXPECT_TRUE(a.IsOpen());
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(OpenRead(a, "missing.rom"), 0); // a failed open leaves nothing of the file before
    EXPECT_FALSE(a.IsOpen());
    // After the failed open, reads give nothing.
    EXPECT_EQ(a.ReadEntry(0, 1), std::nullopt);
    Zu_ErrorList::Global().Clear();
    // With the signature in its exact case, the same file opens.
    EXPECT_EQ(OpenRead(a, "v9.rom", 9, "ZuData9"), 1);
    EXPECT_EQ(a.GetCount(), 5);

    // The reader can be reused for another file.
    archfix::WriteFile("v10.rom", archfix::Build(archfix::Version10()));
    EXPECT_EQ(OpenRead(a, "v10.rom"), 1);
    // Read with the old file's 16-byte entries, the table would give neither data nor names.
    uint32_t size = 0;
    // The mixed-case name finds the packed entry, which comes back unpacked.
    EXPECT_EQ(a.FindByName("packed.DAT", &size), archfix::SampleBytes(5000, 2));
    EXPECT_EQ(a.ReadEntry(4, 1), archfix::SampleBytes(100, 3));
}

TEST_F(ArchiveTest, RefusesCorruptArchives) {
    const archfix::Layout layout = archfix::Version10();
    const Bytes good = archfix::Build(layout);
    // Byte position of table entry i in the built file; its first four bytes hold the data offset
    // and the next four the size, which is how the cases below change them.
    auto entry = [&](size_t i) { return archfix::EntryAt(layout, i); };
    // Returns a changed copy of the good file, so each case starts from intact bytes.
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
        int badEntry; // entry that must read as none (and size 0)
    };
    const uint32_t fileSize = static_cast<uint32_t>(good.size());
    Bytes badLh5 = good;
    {
        // Break the first pt table of the packed entry: 20 lengths where 19 exist.
        const size_t data = good[entry(1)] | (good[entry(1) + 1] << 8);
        badLh5[data + 12 + 2] = 0xA0;
    }
    // The first four cases break the header or table, so the open must fail with one record. The
    // rest damage a single entry, so the open succeeds, that entry reads as none, and entry 3
    // still reads.
    const Case cases[] = {
        {"header cut short", Bytes(good.begin(), good.begin() + 10), false, -1},
        {"table cut short", Bytes(good.begin(), good.begin() + 16 + 40 * 5 - 1), false, -1},
        {"entry size below 16", with([](Bytes& b) { b[5] = 8; }), false, -1},
        {"count past the file", with([](Bytes& b) { b[0] = 0xFF, b[1] = 0xFF; }), false, -1},
        {"offset past the end", with([&](Bytes& b) { archfix::PutU32(b, entry(0), fileSize); }), true, 0},
        {"size past the end", with([&](Bytes& b) { archfix::PutU32(b, entry(0) + 4, fileSize); }), true, 0},
        {"offset and size wrap", with([&](Bytes& b) {
             // 0xFFFFFFF0 + 0x20 wraps in 32 bits to 0x10, which lies inside the file; the entry
             // must still read as none, so the bounds test cannot rely on the wrapped sum.
             archfix::PutU32(b, entry(0), 0xFFFFFFF0u);
             archfix::PutU32(b, entry(0) + 4, 0x20);
         }),
         true, 0},
        {"packed entry shorter than its header",
         with([&](Bytes& b) { archfix::PutU32(b, entry(1) + 4, 11); }), true, 1},
        {"packed size past the cap", with([&](Bytes& b) {
             const size_t data = b[entry(1)] | (b[entry(1) + 1] << 8);
             archfix::PutU32(b, data + 4, 0x7FFFFFFF);
         }),
         true, 1},
        {"stored method claims more than it holds", with([&](Bytes& b) {
             // Entry 4 holds 100 stored bytes, so 101 claims one byte more than it has.
             const size_t data = b[entry(4)] | (b[entry(4) + 1] << 8);
             archfix::PutU32(b, data + 4, 101);
         }),
         true, 4},
        {"bad lh5 table", badLh5, true, 1},
        {"file cut inside the last entry", Bytes(good.begin(), good.end() - 1), true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        archfix::WriteFile("bad.rom", c.file);
        Zu_ErrorList::Global().Clear();
        Zu_Archive a;
        ASSERT_EQ(OpenRead(a, "bad.rom"), c.opens ? 1 : 0);
        if (!c.opens) {
            EXPECT_FALSE(a.IsOpen());
            // A refused open leaves exactly one record, whichever check refused it.
            EXPECT_EQ(Records().size(), 1u);
            continue;
        }
        EXPECT_EQ(a.ReadEntry(c.badEntry, 1), std::nullopt);
        // Only the stream is broken in this case, while the table and header stay intact, so only
        // the read is expected to fail.
        if (std::strcmp(c.name, "bad lh5 table") != 0) {
            EXPECT_EQ(a.GetEntrySize(c.badEntry), 0u);
        }
        // The other entries still read.
        EXPECT_EQ(a.ReadEntry(3, 1), layout.entries[3].data);
    }

    // Every truncation of the file either fails to open or reads within bounds.
    for (size_t n = 0; n < good.size(); n += 13) {
        // Cuts at steps of 13 bytes across the whole file; every cut that still opens must return
        // entries whose length equals their reported size.
        archfix::WriteFile("cut.rom", Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(n)));
        Zu_Archive a;
        if (!OpenRead(a, "cut.rom")) continue;
        for (int i = 0; i < a.GetCount(); ++i) {
            const auto data = a.ReadEntry(i, 1);
            // Entry 2 is the empty one and is left out of the comparison.
            if (data && i != 2) {
                EXPECT_EQ(data->size(), a.GetEntrySize(i));
            }
        }
    }
}

TEST_F(ArchiveTest, ReadsPictureRowsIntoAPitch) {
    archfix::WriteFile("pic.rom", archfix::Build(archfix::Version10()));
    Zu_Archive a;
    ASSERT_EQ(OpenRead(a, "pic.rom"), 1);
    int w = -1, h = -1;
    EXPECT_EQ(a.ReadPictureSize(3, &w, &h), 1);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(a.ReadPictureSize(0, &w, &h), 0); // text: its "size" would run past the entry
    // A failed size read writes zeros to both outputs.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    struct Case {
        int convert;
        std::vector<uint16_t> expected;
    };
    // The pitch is 10 bytes, which is 5 pixels, so each 3-pixel row leaves two pad values
    // untouched.
    const uint16_t pad = 0xABCD;
    // Convert 0 copies the rows unchanged. Convert 1 maps 5-6-5 to 5-5-5 by dropping green's low
    // bit, so 0x0020 becomes 0 and 0xFFFF becomes 0x7FFF, while 0x07E0 becomes the last argument,
    // here 0.
    const Case cases[] = {
        {0, {0x07E0, 0xFFFF, 0x0020, pad, pad, 0xF800, 0x07E0, 0x001F, pad, pad}},
        {1, {0x0000, 0x7FFF, 0x0000, pad, pad, 0x7C00, 0x0000, 0x001F, pad, pad}},
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> surface(10, pad); // pitch of 5 pixels
        EXPECT_EQ(a.ReadPictureRows(3, reinterpret_cast<uint8_t*>(surface.data()), 3, 2, 10, c.convert, 0),
                  1);
        EXPECT_EQ(surface, c.expected);
    }
    EXPECT_TRUE(Records().empty());

    // A third row is not there: one record, the missing row zeroed.
    std::vector<uint16_t> surface(9, pad);
    // The pitch is 6 bytes, so rows sit back to back. The third row is missing: the call returns
    // 0, zeroes that row, and leaves one read record.
    EXPECT_EQ(a.ReadPictureRows(3, reinterpret_cast<uint8_t*>(surface.data()), 3, 3, 6, 0, 0), 0);
    EXPECT_EQ(surface, (std::vector<uint16_t>{0x07E0, 0xFFFF, 0x0020, 0xF800, 0x07E0, 0x001F, 0, 0, 0}));
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].line, 100);
    EXPECT_EQ(Records()[0].kind, Zu_ErrorList::KindRead);
}

TEST_F(ArchiveTest, PictureEntriesReadStoredOrPacked) {
    const Bytes picture = archfix::Picture(2, 2, {0x07E0, 0x1234, 0xFFFF, 0x0001});
    archfix::Layout layout;
    layout.entries = {archfix::Stored(picture), archfix::Packed(picture),
                      archfix::Stored(Bytes(picture.begin(), picture.end() - 2))};
    archfix::WriteFile("pics.rom", archfix::Build(layout));
    Zu_Archive a;
    ASSERT_EQ(OpenRead(a, "pics.rom"), 1);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        // Clearing the global header first shows that ReadRomPicture copies the picture's 16-byte
        // header there as well as into p.
        std::memset(Zu_Tools::Global().pictureHeader, 0, 16);
        RomPicture p;
        ASSERT_TRUE(ReadRomPicture(a, index, p));
        EXPECT_EQ(p.width, 2);
        EXPECT_EQ(p.height, 2);
        EXPECT_EQ(std::memcmp(p.header, picture.data(), 16), 0);
        EXPECT_EQ(std::memcmp(Zu_Tools::Global().pictureHeader, picture.data(), 16), 0);
        std::vector<uint16_t> rows(6, 0x5555);
        // The pitch of 6 bytes holds 3 slots for a 2-pixel row, so every third slot keeps 0x5555;
        // 0x1234 converts to 0x0914 as green 17 becomes 8.
        EXPECT_EQ(ReadRomPictureRows(a, index, p, reinterpret_cast<uint8_t*>(rows.data()), 6, 1, 0), 1);
        EXPECT_EQ(rows, (std::vector<uint16_t>{0, 0x0914, 0x5555, 0x7FFF, 0x0001, 0x5555}));
    }
    RomPicture p;
    EXPECT_FALSE(ReadRomPicture(a, 2, p)); // one pixel short
    // Index 3 is past the three entries.
    EXPECT_FALSE(ReadRomPicture(a, 3, p));
}

TEST_F(ArchiveTest, WriterResizesEntriesAndMovesTheirData) {
    archfix::Layout layout;
    layout.entries = {archfix::Stored(archfix::SampleBytes(50, 1), "a"),
                      archfix::Stored(archfix::SampleBytes(60, 2), "b"),
                      archfix::Stored(archfix::SampleBytes(70, 3), "c")};
    archfix::WriteFile("w.rom", archfix::Build(layout));
    std::vector<Bytes> expected = {layout.entries[0].data, layout.entries[1].data, layout.entries[2].data};

    Zu_Archive a;
    ASSERT_EQ(a.Open("w.rom", OF_READWRITE, OF_SHARE_DENY_NONE, 0, -1, nullptr), 1);
    expected[0] = archfix::SampleBytes(500, 4); // grow the first: the others move up
    ASSERT_EQ(a.ResizeEntry(0, 500), 1);
    ASSERT_EQ(a.WriteEntryData(0, expected[0].data()), 1);
    expected[1] = archfix::SampleBytes(10, 5); // shrink the middle: the last moves down
    ASSERT_EQ(a.ResizeEntry(1, 10), 1);
    ASSERT_EQ(a.WriteEntryData(1, expected[1].data()), 1);
    // A new entry past the end grows the table, which must not cover the first entry's data.
    expected.push_back({});
    expected.push_back(archfix::SampleBytes(33, 6));
    ASSERT_EQ(a.ResizeEntry(4, 33), 1);
    ASSERT_EQ(a.WriteEntryData(4, expected[4].data()), 1);
    a.Close();

    Zu_Archive b;
    ASSERT_EQ(OpenRead(b, "w.rom"), 1);
    ASSERT_EQ(b.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // An empty expected entry must read as none.
        if (expected[static_cast<size_t>(i)].empty())
            EXPECT_EQ(b.ReadEntry(i, 1), std::nullopt);
        else
            EXPECT_EQ(b.ReadEntry(i, 1), expected[static_cast<size_t>(i)]);
    }
    uint32_t size = 0;
    // Names stay with their entries after the data has moved.
    EXPECT_EQ(b.FindByName("B", &size), expected[1]);
    EXPECT_EQ(b.ResizeEntry(0, 5), 0); // a read-only handle refuses the writes
}

TEST(RomImage, OffersTheReaderOperationsOnMemory) {
    const archfix::Layout layout = archfix::Version10();
    RomImage image;
    // Attach checks the buffer as a whole archive before any entry can be read.
    ASSERT_TRUE(image.Attach(archfix::Build(layout)));
    EXPECT_EQ(image.GetCount(), 5);
    EXPECT_EQ(image.CopyEntry(1, 1), archfix::SampleBytes(5000, 2));
    EXPECT_EQ(image.CopyEntry(1, 0), layout.entries[1].data);
    EXPECT_EQ(image.GetEntrySize(1), 5000u);
    EXPECT_EQ(image.CopyEntry(2, 1), std::nullopt);
    int w = 0, h = 0;
    EXPECT_EQ(image.ReadPictureSize(3, &w, &h), 1);
    // 32 means a width of 3 and a height of 2.
    EXPECT_EQ(w * 10 + h, 32);
    std::vector<uint16_t> rows(8, 1);
    // The pitch is 8 bytes, so the fourth slot of each row keeps 1; 0x1111 replaces each 0x07E0
    // pixel.
    EXPECT_EQ(image.ReadPictureRows(3, reinterpret_cast<uint8_t*>(rows.data()), 3, 2, 8, 1, 0x1111), 1);
    EXPECT_EQ(rows, (std::vector<uint16_t>{0x1111, 0x7FFF, 0, 1, 0x7C00, 0x1111, 0x001F, 1}));
    uint16_t info[4];
    EXPECT_EQ(image.GetEntryInfo(0, &info[0], &info[1], &info[2], &info[3]), 1);
    EXPECT_EQ(info[2] + info[3] * 10, 21);

    const Bytes patch = {'x', 'y', 'z'};
    EXPECT_EQ(image.OverwriteEntry(0, patch.data(), 3), 1);
    EXPECT_EQ(image.OverwriteEntry(0, patch.data(), 301), 0); // larger than the entry
    uint8_t first[4] = {};
    EXPECT_EQ(image.CopyFirst(0, first, 4), 4u);
    EXPECT_EQ(std::memcmp(first, "xyz", 3), 0);
    // The overwrite changed only the first three bytes; the fourth is unchanged.
    EXPECT_EQ(first[3], layout.entries[0].data[3]);

    Bytes bad = archfix::Build(layout);
    // Cut to 40 bytes, the table is incomplete; the failed attach leaves the image empty and
    // unreadable.
    bad.resize(40);
    EXPECT_FALSE(image.Attach(bad));
    EXPECT_EQ(image.GetCount(), 0);
    EXPECT_EQ(image.CopyEntry(0, 1), std::nullopt);
}

// A layer block whose entry 2 holds one 3x1 frame with the given colour indexes.
Bytes LayerBlock(uint8_t a, uint8_t b, uint8_t c) {
    Bytes frames = {1, 0, 0, 0, 3, 0, 1, 0, a, b, c};
    archfix::Layout layer;
    layer.version = 9;
    // Entry 2 is packed, so the layer's frame passes through the unpacking path.
    layer.entries = {archfix::Empty(), archfix::Stored({0}), archfix::Packed(frames)};
    return archfix::Build(layer);
}

TEST(PictureSet, DrawsItsLayersDoubledInTheFixedOrder) {
    testsupport::TempFolder folder;
    Bytes palette(768);
    // 256 three-byte palette entries; i*7 wraps modulo 256.
    for (size_t i = 0; i < 768; ++i)
        palette[i] = static_cast<uint8_t>(i * 7);
    archfix::Layout layout;
    layout.entries.push_back(archfix::Stored(palette));
    // Pixel 0: every layer paints, the last drawn (6) wins. Pixel 1: layers 0 and 4 only; 4 is never
    // drawn. Pixel 2: only layer 5, never drawn.
    const uint8_t first[7] = {10, 11, 12, 13, 14, 15, 16};
    // The layers become entries 1 to 7, after the palette at entry 0.
    for (int layer = 0; layer < 7; ++layer)
        layout.entries.push_back(archfix::Stored(LayerBlock(first[layer],
                                                            layer == 0   ? 20
                                                            : layer == 4 ? 24
                                                                         : 0,
                                                            layer == 5 ? 25 : 0)));
    archfix::WriteFile("layers.rom", archfix::Build(layout));

    PictureSet set;
    ASSERT_TRUE(set.Load("layers.rom", 0));
    EXPECT_EQ(set.GetLayerCount(), 7);
    EXPECT_EQ(set.GetFrameCount(3), 1);
    const auto colours = Zu_Tools::PaletteTo16(palette.data(), 0);
    const uint16_t bg = 0x4242;
    std::vector<uint16_t> surface(8 * 2, bg); // 8 wide, 2 high; drawn at (1, 1): the doubled row is clipped
    // Drawn doubled at (1, 1) with a pitch of 16 bytes, only the first of each pixel's two rows
    // fits. Row 1 becomes bg, then layer 6's colour 16 twice, then layer 0's colour 20 twice,
    // since layer 4 is not drawn, then bg for pixel 2, whose only painter is layer 5.
    set.Draw(0, reinterpret_cast<uint8_t*>(surface.data()), 16, 8, 2, 1, 1);
    const uint16_t c6 = colours[16], c0 = colours[20];
    std::vector<uint16_t> expected(8, bg);
    for (uint16_t p : {bg, c6, c6, c0, c0, bg, bg, bg})
        expected.push_back(p);
    EXPECT_EQ(surface, expected);
    // Frame 1 does not exist, so the surface stays as it was.
    set.Draw(1, reinterpret_cast<uint8_t*>(surface.data()), 16, 8, 2, 0, 0); // no such frame: nothing
    EXPECT_EQ(surface, expected);
    // A failed load returns false.
    EXPECT_FALSE(set.Load("missing.rom", 0));
}

} // namespace
