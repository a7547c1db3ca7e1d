/*
 * Checks the stage record file and the slot label file inside a temporary folder. Each test builds
 * or writes a file, reads it into a fixed-size table and writes it back. The tests cover
 * byte-exact round trips, how short or missing files fill the tables, and that a failed write
 * leaves nothing on disk.
 */
#include "Program/StageRecords.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Byte i is (seed + 7*i) cut to eight bits, so neighbouring bytes differ and any shifted or
// dropped byte breaks a comparison. For example, seed 3 gives 3, 10, 17 and so on.
std::string Pattern(size_t n, uint8_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + i * 7);
    return s;
}

} // namespace

TEST(StageRecords, RecordFileRoundTripsByteExact) {
    testsupport::TempFolder folder;
    const std::string original = Pattern(940, 3);
    testsupport::TempFolder::Write("RecordData.sav", original);
    StageRecordTable records{};
    // The read must accept a file of exactly this size, because the written copy is compared with
    // it whole.
    ASSERT_TRUE(ReadStageRecordFile("RecordData.sav", records));
    ASSERT_TRUE(WriteStageRecordFile("RecordData.sav", records));
    EXPECT_EQ(testsupport::TempFolder::Read("RecordData.sav"), original);
    // The write goes through a .tmp companion, which must not remain after a successful write.
    EXPECT_FALSE(std::filesystem::exists("RecordData.sav.tmp"));
}

TEST(StageRecords, LabelFileRoundTripsByteExactWhenTextsEnd) {
    testsupport::TempFolder folder;
    SlotLabelTable labels{};
    labels[5].inUse = 2;
    labels[5].spare = 9;
    labels[5].number = 0x1234;
    std::strcpy(labels[5].text1, "\xA5\xAA\xA4\xFD"); // 全王
    std::strcpy(labels[5].text2, "Liu Bei");
    labels[5].value1 = 210;
    labels[5].value2 = 7;
    labels[5].value3 = 0xFFFFFFFF;
    ASSERT_TRUE(WriteSlotLabelFile("RecordLabel.sav", 42, labels));
    const std::string written = testsupport::TempFolder::Read("RecordLabel.sav");
    // 900 bytes fits a 4-byte count plus 16 labels of 56 bytes, since 4 + 16*56 = 900.
    ASSERT_EQ(written.size(), 900u);
    EXPECT_EQ(static_cast<uint8_t>(written[0]), 42);
    // Label 5 starts at 4 + 5*56 = 284. Its number's low byte 0x34 sits two bytes in, after inUse
    // and spare, so the number is stored little-endian.
    EXPECT_EQ(static_cast<uint8_t>(written[4 + 5 * 56 + 2]), 0x34);

    uint32_t count = 0;
    SlotLabelTable back{};
    ASSERT_TRUE(ReadSlotLabelFile("RecordLabel.sav", count, back));
    EXPECT_EQ(count, 42u);
    ASSERT_TRUE(WriteSlotLabelFile("RecordLabel.sav", count, back));
    // Read then rewrite must reproduce the file exactly. This holds because both texts end inside
    // their fields.
    EXPECT_EQ(testsupport::TempFolder::Read("RecordLabel.sav"), written);
}

TEST(StageRecords, ShortAndMissingFilesLeaveZerosAndEndTexts) {
    testsupport::TempFolder folder;
    // A label file cut inside label 0's first text, whose bytes run to the end of the field.
    std::string shortLabels(4 + 4 + 20, 'A');
    // The count is the little-endian word 3.
    shortLabels[0] = 3;
    shortLabels[1] = shortLabels[2] = shortLabels[3] = 0;
    testsupport::TempFolder::Write("RecordLabel.sav", shortLabels);
    uint32_t count = 99;
    SlotLabelTable labels{};
    labels[1].inUse = 1;
    labels[1].value3 = 77;
    ASSERT_TRUE(ReadSlotLabelFile("RecordLabel.sav", count, labels));
    EXPECT_EQ(count, 3u);
    // Twenty 'A' bytes follow label 0's first four bytes, yet the text reads as 19 characters
    // because the reader ends it inside its field.
    EXPECT_EQ(std::strlen(labels[0].text1), 19u);
    EXPECT_EQ(labels[0].text2[0], 0);
    // Labels past the short file's end are zeroed by the read, not kept from before it.
    EXPECT_EQ(labels[1].inUse, 0);
    EXPECT_EQ(labels[1].value3, 0u);

    // A record file of one and a half records: the rest reads as zeros.
    testsupport::TempFolder::Write("RecordData.sav", Pattern(30, 1));
    StageRecordTable records{};
    records[2].won = 1;
    ASSERT_TRUE(ReadStageRecordFile("RecordData.sav", records));
    // Record 0 lies wholly in the 30 bytes and keeps pattern data.
    EXPECT_NE(records[0].year, 0);
    // The cut falls inside record 1's actOption, so its upper half reads as zero.
    EXPECT_EQ(records[1].actOption & 0xFFFF0000, 0);
    EXPECT_EQ(records[1].won, 0);
    // Record 2 lies wholly past the end of the file, so its earlier won flag is cleared.
    EXPECT_EQ(records[2].won, 0);

    // Missing files: counts and won flags clear, other fields stay.
    std::filesystem::remove("RecordLabel.sav");
    std::filesystem::remove("RecordData.sav");
    labels[4].inUse = 1;
    labels[4].value1 = 5;
    records[7] = StageRecord{1, 2, 1, 1, 300};
    EXPECT_FALSE(ReadSlotLabelFile("RecordLabel.sav", count, labels));
    EXPECT_FALSE(ReadStageRecordFile("RecordData.sav", records));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(labels[4].inUse, 0);
    EXPECT_EQ(labels[4].value1, 5u);
    EXPECT_EQ(records[7].won, 0);
    EXPECT_EQ(records[7].bestScore, 300);
}

TEST(StageRecords, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    testsupport::TempFolder folder;
    StageRecordTable records{};
    EXPECT_FALSE(WriteStageRecordFile("nofolder/RecordData.sav", records));
    // A failed write must not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists("nofolder"));
}
