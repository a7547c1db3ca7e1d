#pragma once

#include "engine/ByteReader.h"
#include "update/client/UpdateDatagram.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// The update server's half of the datagrams: it reads the client's version and sends the files.
namespace UpdateDatagram {

// The version text of a type-3 datagram (up to its first zero byte).
inline std::optional<std::string> DecodeVersion(const uint8_t* bytes, size_t size) {
    const auto header = DecodeHeader(bytes, size);
    if (!header || header->type != Version || size != kVersionSize) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(bytes + kHeaderSize);
    return std::string(text, strnlen(text, kVersionText));
}

// The name field carries the file-set letter and a backslash before the name.
inline void WriteFileName(ByteWriter& w, char fileSet, const std::string& name) {
    uint8_t field[kNameField] = {};
    field[0] = static_cast<uint8_t>(fileSet);
    field[1] = '\\';
    std::memcpy(field + 2, name.data(), std::min(name.size(), kNameField - 3));
    w.bytes(field, kNameField);
}

inline std::vector<uint8_t> EncodeFileHeader(char fileSet, const std::string& name, uint32_t unpackedSize,
                                             uint32_t packedSize, int32_t checksum) {
    ByteWriter w;
    w.bytes(EncodeHeader(Header{kMarker, FileHeader, static_cast<uint16_t>(kFileHeaderSize), 0, 0}).data(),
            kHeaderSize);
    WriteFileName(w, fileSet, name);
    w.u32(unpackedSize);
    w.u32(packedSize);
    w.i32(checksum);
    return w.buffer();
}

inline std::vector<uint8_t> EncodeFileData(char fileSet, const std::string& name, uint32_t packedFlag,
                                           uint32_t offset, const uint8_t* data, uint32_t count) {
    ByteWriter w;
    w.bytes(EncodeHeader(Header{kMarker, FileData, static_cast<uint16_t>(kFileDataSize), 0, 0}).data(),
            kHeaderSize);
    WriteFileName(w, fileSet, name);
    w.u32(packedFlag);
    w.u32(offset);
    w.u32(count);
    const uint32_t n = std::min(count, kMaxBlock);
    if (n) w.bytes(data, n);
    w.zeros(kFileDataSize - kDataOffset - n);
    return w.buffer();
}

} // namespace UpdateDatagram
