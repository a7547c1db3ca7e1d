/*
 * Checks that ByteReader decodes little-endian values and reports reads past the end, and that
 * ByteWriter output reads back the same.
 */
#include "engine/ByteReader.h"
#include "fuzz/seeds/builders/PatchField.h"

#include <gtest/gtest.h>

TEST(ByteReader, ReadsLittleEndianAndFailsPastTheEnd) {
    const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u32(), 0x04030201u);
    // The bytes 0xFF 0xFF read as a signed 16-bit value give -1.
    EXPECT_EQ(r.i16(), -1);
    EXPECT_TRUE(r.ok());
    // No bytes remain, so the read yields 0 and ok turns false.
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_FALSE(r.ok());
    // Position 7 lies past the 6-byte buffer.
    EXPECT_FALSE(r.seek(7));
}

TEST(ByteWriter, RoundTripsThroughTheReader) {
    ByteWriter w;
    w.u32(0xDEADBEEF);
    w.i16(-2);
    w.u8(7);
    // Overwrites the first four bytes, so the reader sees 42 in place of 0xDEADBEEF.
    bytefix::PatchU32(w, 0, 42);
    ByteReader r(w.buffer().data(), w.size());
    EXPECT_EQ(r.u32(), 42u);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u8(), 7);
    EXPECT_EQ(r.remaining(), 0u);
}
