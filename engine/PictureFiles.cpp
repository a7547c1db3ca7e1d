/*
 * Loads picture files from disk and hands their bytes to the decoders. Each reader takes the whole
 * file into memory through readWholeFile. It then passes the bytes to DecodeXmpPicture,
 * DecodePsdPicture or DecodeRawPicture, adding the display's 16-bit layout where the decoder needs
 * one. That layout comes from PixelFormat, and while PixelFormat is still 0 it comes out as 5-6-5.
 * The big-endian helpers read straight from an open file handle rather than from memory.
 */
#include "engine/DisplayDevice.h"
#include "engine/PictureReaders.h"
#include "engine/PixelFormat.h"
#include "engine/Tools.h"
#include "platform/Surface.h"

#include <string>
#include <vector>

namespace {

// The whole file, or false when it does not open or reads short.
bool readWholeFile(const std::string& name, std::vector<uint8_t>& out) {
    platform::HFILE f = platform::_lopen(name.c_str(), platform::OF_READ);
    if (f == platform::HFILE_ERROR) return false;
    // Seeking to the end gives the size, and a negative result means the seek failed. The second
    // seek rewinds to the start so the read begins at byte 0.
    int32_t size = platform::_llseek(f, 0, platform::FILE_END);
    bool ok = size >= 0 && platform::_llseek(f, 0, platform::FILE_BEGIN) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        // A short read leaves ok false, so a truncated file gives no picture even though out has
        // already been resized.
        ok = platform::_lread(f, out.data(), static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
    }
    platform::_lclose(f);
    return ok;
}

// Any PixelFormat other than 555, including the 0 it holds before the probe, maps to 5-6-5.
int displayLayout() {
    return PixelFormat == platform::kLayout555 ? platform::kLayout555 : platform::kLayout565;
}

} // namespace

uint32_t ReadBigEndian32(platform::HFILE file) {
    uint8_t b[4] = {};
    // The buffer starts zeroed, so any bytes the read leaves unwritten stay 0.
    platform::_lread(file, b, 4);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

uint16_t ReadBigEndian16(platform::HFILE file) {
    uint8_t b[2] = {};
    platform::_lread(file, b, 2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

std::unique_ptr<StoreImage> ReadXmpPicture(const char* baseName) {
    std::vector<uint8_t> bytes;
    if (!baseName || !readWholeFile(std::string(baseName) + ".xmp", bytes)) return nullptr;
    return DecodeXmpPicture(bytes, displayLayout());
}

std::unique_ptr<StoreImage> ReadPsdPicture(const char* baseName) {
    std::vector<uint8_t> bytes;
    // The name is built once so that both the read and the error log use it.
    const std::string name = std::string(baseName ? baseName : "") + ".psd";
    if (!baseName || !readWholeFile(name, bytes)) return nullptr;
    std::string refusal;
    auto image = DecodePsdPicture(bytes, &refusal);
    // Only a document that was read but then refused is logged; a missing or unreadable file
    // returns null without a log entry.
    if (!image) Zu_Tools::WriteErrorLog(name.c_str(), refusal.c_str(), 0, 0, 0, 0, 1);
    return image;
}

platform::Surface* ReadRawPictureSurface(const char* fileName, int32_t* width, int32_t* height) {
    std::vector<uint8_t> bytes;
    if (!fileName || !readWholeFile(fileName, bytes)) return nullptr;
    return DecodeRawPicture(bytes, displayLayout(), CreateOffscreenSurface, width, height);
}
