/*
 * Keeps a record as one byte block laid out by a field schema. It reads and writes little-endian
 * integers and zero-terminated Big5 text at byte offsets. A record is saved as a u32 length
 * followed by the block, and loaded back keeping whatever fits. It can also be exported as
 * tab-separated text. InitRecord must run first: until then the accessors find no block and return
 * 0, empty or nothing.
 */
#include "records/DataSet.h"

#include "engine/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Only a block the record allocated is freed; storage passed to InitRecord stays with the caller.
DataSet::~DataSet() {
    if (ownsBlock) delete[] block;
}

// A plain record has no children, so the editor's child operations create nothing and change
// nothing.
RootObject* DataSet::NewChild(int) {
    return nullptr;
}

void DataSet::RemoveChild(int, RootObject*) {}

void DataSet::EditorHook(int32_t) {}

// Reports 1 so the editor treats the refresh as done.
int DataSet::RefreshChild(int, RootObject*) {
    return 1;
}

RootObject* DataSet::CreateChild(int) {
    return nullptr;
}

void DataSet::InitRecord(const FieldSchema& recordSchema, const char* const* columnNames, uint32_t bytes,
                         uint8_t* storage) {
    schema = recordSchema;
    names = columnNames;
    // The block is never smaller than the schema. With bytes 0 it takes the schema size; with
    // bytes 64 and a 48-byte schema it takes 64.
    const uint32_t want = std::max(bytes, recordSchema.BlockBytes());
    // Freeing the old owned block first lets InitRecord be called again on the same record.
    if (ownsBlock) delete[] block;
    // Storage is used only when `bytes` already covers the schema. It is zeroed as well, so both
    // paths start from a zeroed block.
    if (storage && want <= bytes) {
        block = storage;
        std::memset(block, 0, want);
        ownsBlock = false;
    } else {
        block = new uint8_t[want]();
        ownsBlock = true;
    }
    blockBytes = want;
}

void DataSet::ClearBlock() {
    if (block) std::memset(block, 0, blockBytes);
}

int DataSet::Save(ByteWriter& out) const {
    out.u32(blockBytes);
    out.bytes(block, blockBytes);
    return 1;
}

// The record is built in memory and written in one call. The result is 1 only when every byte was
// written.
int DataSet::Save(platform::HFILE file) const {
    ByteWriter out;
    Save(out);
    const auto n = static_cast<uint32_t>(out.size());
    return platform::_lwrite(file, out.buffer().data(), n) == n ? 1 : 0;
}

int DataSet::TakeBlock(ByteReader& in, uint32_t length) {
    // Rejects the record before the block is touched. With a 64-byte block, length 100 keeps 64
    // bytes and skips 36; length 40 keeps 40 and leaves the other 24 zero.
    if (length > kMaxRecordBytes || !in.has(length)) return 0;
    const uint32_t keep = std::min(length, blockBytes);
    ClearBlock();
    in.bytes(block, keep);
    in.skip(length - keep);
    return 1;
}

int DataSet::Load(ByteReader& in) {
    const uint32_t length = in.u32();
    // A failed length read returns 0 with the block unchanged.
    return in.ok() ? TakeBlock(in, length) : 0;
}

int DataSet::Load(platform::HFILE file) {
    uint8_t word[4];
    if (platform::_lread(file, word, 4) != 4) return 0;
    // Assembled in little-endian order. The top byte is widened first so the shift stays within
    // unsigned range.
    const uint32_t length =
        word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<uint32_t>(word[3]) << 24);
    if (length > kMaxRecordBytes) return 0;
    // Read whole before the block changes, so a short record leaves it as it was.
    std::vector<uint8_t> bytes(length);
    // A zero length reads nothing and ends with an all-zero block.
    if (length && platform::_lread(file, bytes.data(), length) != length) return 0;
    ByteReader in(bytes.data(), bytes.size());
    const uint32_t keep = std::min(length, blockBytes);
    ClearBlock();
    in.bytes(block, keep);
    return 1;
}

void DataSet::WriteTextHeader(std::string& out) const {
    // The field index picks the column name. A missing name leaves an empty cell, but its tab
    // still keeps the columns aligned.
    schema.ForEach([&](uint32_t i, const SchemaField&) {
        if (names && names[i]) out += names[i];
        out += '\t';
    });
    out += '\n';
}

void DataSet::WriteTextRow(std::string& out) const {
    schema.ForEach([&](uint32_t, const SchemaField& f) {
        // Every field that is not text is printed as a 4-byte integer at its offset.
        if (f.type == kFieldText)
            out += Text(f.offset, f.bytes);
        else
            out += std::to_string(Int(f.offset));
        out += '\t';
    });
    out += '\n';
}

namespace {
int WriteAll(platform::HFILE file, const std::string& text) {
    const auto n = static_cast<uint32_t>(text.size());
    return platform::_lwrite(file, text.data(), n) == n ? 1 : 0;
}
} // namespace

int DataSet::WriteTextHeader(platform::HFILE file) const {
    std::string text;
    WriteTextHeader(text);
    return WriteAll(file, text);
}

int DataSet::WriteTextRow(platform::HFILE file) const {
    std::string text;
    WriteTextRow(text);
    return WriteAll(file, text);
}

int32_t DataSet::Int(uint32_t offset) const {
    // Written as blockBytes - offset < 4 so that offset + 4 cannot overflow. An out-of-range read
    // returns 0, the same as a stored 0.
    if (!block || offset > blockBytes || blockBytes - offset < 4) return 0;
    ByteReader r(block + offset, 4);
    return r.i32();
}

void DataSet::SetInt(uint32_t offset, int32_t value) {
    if (!block || offset > blockBytes || blockBytes - offset < 4) return;
    // Stores the bytes low first, matching Int and the saved file.
    for (int i = 0; i < 4; ++i)
        block[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

std::string_view DataSet::Text(uint32_t offset, uint32_t bytes) const {
    if (!block || offset >= blockBytes) return {};
    bytes = std::min(bytes, blockBytes - offset);
    const char* p = reinterpret_cast<const char*>(block + offset);
    return std::string_view(p, strnlen(p, bytes));
}

// A byte of 0x81 or above takes the next byte with it, unless it is the last byte of the view. For
// "A" plus one double-byte character with max 2, the cut is 1.
size_t Big5Cut(std::string_view text, size_t max) {
    size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        const size_t width = (static_cast<uint8_t>(text[i]) >= 0x81 && i + 1 < text.size()) ? 2 : 1;
        if (i + width > max) break;
        i += width;
    }
    return i;
}

void DataSet::SetText(uint32_t offset, uint32_t bytes, std::string_view text) {
    if (!block || offset >= blockBytes || bytes == 0) return;
    bytes = std::min(bytes, blockBytes - offset);
    // One byte is kept back for the terminator. The whole field is zeroed first, so no tail of an
    // older text remains.
    const size_t n = Big5Cut(text, bytes - 1);
    std::memset(block + offset, 0, bytes);
    std::memcpy(block + offset, text.data(), n);
}

std::string_view DataSet::Caption() const {
    const SchemaField first = schema.Field(0);
    // Records whose first field is not text have no caption.
    if (first.type != kFieldText) return {};
    return Text(first.offset, first.bytes);
}
