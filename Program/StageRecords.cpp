/*
 * Reads and writes two fixed-size record files: a label file of 900 bytes (a 4-byte counter, then
 * 16 labels of 56 bytes) and a stage file of 940 bytes (47 records of five 32-bit integers). The
 * readers load up to that size, pad a short file with zeros and parse it field by field through
 * ByteReader. The writers build the same layout in a ByteWriter and pass the whole buffer to one
 * atomic file write.
 */
#include "Program/StageRecords.h"

#include "engine/ByteReader.h"
#include "platform/Files.h"

#include <algorithm>
#include <vector>

namespace {

// A file of at most `limit` bytes, read whole; false when it cannot be opened.
bool ReadWhole(const char* path, std::vector<uint8_t>& out, size_t limit) {
    platform::HFILE f = platform::_lopen(path, platform::OF_READ);
    if (f == platform::HFILE_ERROR) return false;
    // The buffer starts at the full limit so _lread can fill it, then shrinks to the count read; a
    // failed read leaves it empty while the function still reports the file as present.
    out.assign(limit, 0);
    const uint32_t got = platform::_lread(f, out.data(), static_cast<uint32_t>(limit));
    platform::_lclose(f);
    out.resize(got == static_cast<uint32_t>(platform::HFILE_ERROR) ? 0 : got);
    return true;
}

bool WriteReplacing(const char* path, const std::vector<uint8_t>& bytes) {
    return platform::WriteFileAtomic(path, bytes.data(), bytes.size());
}

// A text field read from a file keeps at most its size less one byte, so it always ends.
void ReadText(ByteReader& r, char (&field)[20]) {
    r.bytes(field, sizeof field);
    field[sizeof field - 1] = 0;
}

} // namespace

bool ReadSlotLabelFile(const char* path, uint32_t& count, SlotLabelTable& labels) {
    std::vector<uint8_t> bytes;
    // The limit is 4 + 16 × 56 = 900 bytes, and nothing past it is read. On a missing file only
    // inUse is cleared; the other label fields keep whatever they held.
    if (!ReadWhole(path, bytes, 4 + SlotLabelCount * SlotLabelSize)) {
        count = 0;
        for (SaveSlotLabel& l : labels)
            l.inUse = 0;
        return false;
    }
    // Bytes the file does not have read as zeros.
    bytes.resize(std::max<size_t>(bytes.size(), 4 + SlotLabelCount * SlotLabelSize), 0);
    ByteReader r(bytes.data(), bytes.size());
    count = r.u32();
    // Each label takes 1 + 1 + 2 + 20 + 20 + 4 + 4 + 4 = 56 bytes, matching SlotLabelSize, so
    // sixteen of them end exactly at byte 900.
    for (SaveSlotLabel& l : labels) {
        l.inUse = r.u8();
        l.spare = r.u8();
        l.number = r.u16();
        ReadText(r, l.text1);
        ReadText(r, l.text2);
        l.value1 = r.u32();
        l.value2 = r.u32();
        l.value3 = r.u32();
    }
    return true;
}

bool ReadStageRecordFile(const char* path, StageRecordTable& records) {
    std::vector<uint8_t> bytes;
    // The stage file holds 47 records of 20 bytes, 940 bytes in all; a missing file resets only
    // each won field.
    if (!ReadWhole(path, bytes, StageRecordCount * StageRecordSize)) {
        for (StageRecord& s : records)
            s.won = 0;
        return false;
    }
    bytes.resize(std::max<size_t>(bytes.size(), StageRecordCount * StageRecordSize), 0);
    ByteReader r(bytes.data(), bytes.size());
    for (StageRecord& s : records) {
        s.year = r.i32();
        s.month = r.i32();
        s.actOption = r.i32();
        s.won = r.i32();
        s.bestScore = r.i32();
    }
    return true;
}

// Field order and widths here must match ReadSlotLabelFile, so a label written and read back comes
// out unchanged.
void WriteSlotLabel(ByteWriter& w, const SaveSlotLabel& l) {
    w.u8(l.inUse);
    w.u8(l.spare);
    w.u16(l.number);
    w.bytes(l.text1, sizeof l.text1);
    w.bytes(l.text2, sizeof l.text2);
    w.u32(l.value1);
    w.u32(l.value2);
    w.u32(l.value3);
}

bool WriteSlotLabelFile(const char* path, uint32_t count, const SlotLabelTable& labels) {
    ByteWriter w;
    w.u32(count);
    for (const SaveSlotLabel& l : labels)
        WriteSlotLabel(w, l);
    return WriteReplacing(path, w.buffer());
}

// Writes 47 × 20 = 940 bytes in the order ReadStageRecordFile reads them.
bool WriteStageRecordFile(const char* path, const StageRecordTable& records) {
    ByteWriter w;
    for (const StageRecord& s : records) {
        w.i32(s.year);
        w.i32(s.month);
        w.i32(s.actOption);
        w.i32(s.won);
        w.i32(s.bestScore);
    }
    return WriteReplacing(path, w.buffer());
}
