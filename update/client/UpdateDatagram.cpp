/*
 * Reads and writes the update datagrams with ByteReader and ByteWriter. DecodeHeader checks the
 * size and the marker, and each payload decoder then checks the type and the size before reading
 * fields at fixed offsets. Names are read straight from the bytes with a bounded length. Encoders
 * write the header as nine bytes of fields plus three zero bytes, then the payload.
 */
#include "update/client/UpdateDatagram.h"

#include "engine/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace UpdateDatagram {

namespace {

// The name from offset 14, ending at its zero byte or at the end of the 260-byte field.
std::string ReadName(const uint8_t* bytes) {
    const auto* text = reinterpret_cast<const char*>(bytes + kNameText);
    // The limit is 12 + 260 - 14 - 1 = 257 bytes, so the text never reaches the field's last byte
    // at offset 271.
    return std::string(text, strnlen(text, kHeaderSize + kNameField - kNameText - 1));
}

// The size must match exactly, so a 21-byte control datagram is refused.
bool HasType(const uint8_t* bytes, size_t size, uint8_t type, size_t wanted) {
    const auto header = DecodeHeader(bytes, size);
    return header && header->type == type && size == wanted;
}

} // namespace

std::optional<Header> DecodeHeader(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kHeaderSize) return std::nullopt;
    ByteReader r(bytes, size);
    Header h;
    h.marker = r.u8();
    h.type = r.u8();
    h.length = r.u16();
    h.sequence = r.u32();
    h.flags = r.u8();
    // The length word is carried but not compared: each type's own size is checked instead.
    if (!r.ok() || h.marker != kMarker) return std::nullopt;
    return h;
}

std::optional<ControlFields> DecodeControl(const uint8_t* bytes, size_t size) {
    if (!HasType(bytes, size, Control, kControlSize)) return std::nullopt;
    ByteReader r(bytes, size);
    r.seek(kHeaderSize);
    ControlFields c;
    c.code = r.u32();
    c.value = r.u32();
    return c;
}

std::optional<FileHeaderFields> DecodeFileHeader(const uint8_t* bytes, size_t size) {
    if (!HasType(bytes, size, FileHeader, kFileHeaderSize)) return std::nullopt;
    ByteReader r(bytes, size);
    // The fixed fields follow the name field at offset 272: three 4-byte words that end at 284,
    // the type's full size.
    r.seek(kHeaderSize + kNameField);
    FileHeaderFields f;
    f.name = ReadName(bytes);
    f.unpackedSize = r.u32();
    f.packedSize = r.u32();
    f.checksum = r.i32();
    return f;
}

std::optional<FileDataFields> DecodeFileData(const uint8_t* bytes, size_t size) {
    const auto header = DecodeHeader(bytes, size);
    if (!header || header->type != FileData || size < kDataOffset || size > kFileDataSize)
        return std::nullopt;
    ByteReader r(bytes, size);
    r.seek(kHeaderSize + kNameField);
    FileDataFields f;
    f.name = ReadName(bytes);
    f.packedFlag = r.u32();
    f.offset = r.u32();
    f.count = r.u32();
    // Example: a 784-byte datagram carries at most 500 data bytes, so a count of 600 is refused.
    // The data pointer points into the caller's bytes and is valid only as long as they are.
    if (!r.ok() || f.count > kMaxBlock || f.count > size - kDataOffset) return std::nullopt;
    f.data = bytes + kDataOffset;
    return f;
}

std::vector<uint8_t> EncodeHeader(const Header& h) {
    ByteWriter w;
    w.u8(h.marker);
    w.u8(h.type);
    w.u16(h.length);
    w.u32(h.sequence);
    w.u8(h.flags);
    w.zeros(3);
    return w.buffer();
}

std::vector<uint8_t> EncodeAck(uint32_t sequence) {
    return EncodeHeader(Header{kMarker, Ack, static_cast<uint16_t>(kHeaderSize), sequence, kNoAck});
}

std::vector<uint8_t> EncodeVersion(const uint8_t (&text)[kVersionText]) {
    ByteWriter w;
    w.bytes(EncodeHeader(Header{kMarker, Version, static_cast<uint16_t>(kVersionSize), 0, 0}).data(),
            kHeaderSize);
    w.bytes(text, kVersionText);
    return w.buffer();
}

std::vector<uint8_t> EncodeControl(uint32_t code, uint32_t value) {
    ByteWriter w;
    w.bytes(EncodeHeader(Header{kMarker, Control, static_cast<uint16_t>(kControlSize), 0, 0}).data(),
            kHeaderSize);
    w.u32(code);
    w.u32(value);
    return w.buffer();
}

// Each byte is sign-extended before the wrapping add, so bytes 0x01 and 0xFF sum to 0.
int32_t Checksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(data[i])));
    return static_cast<int32_t>(sum);
}

} // namespace UpdateDatagram
