/*
 * Plays FLI and FLC animations held wholly in memory, decoding one frame at a time into an 8-bit
 * indexed image and a 256-entry RGB palette. Open checks the 128-byte header and copies the file.
 * NextFrame walks top-level chunks from the saved offset and hands each frame chunk to
 * DecodeFrame, which dispatches its sub-chunks to the colour and pixel decoders. Decoders change
 * only what their data names, so each frame builds on the one before. Past the header's frame
 * count, playback rewinds and loops.
 */
#include "engine/FlicPlayer.h"

#include "engine/ByteReader.h"
#include "engine/ResourceStoreFiles.h"

#include <algorithm>

namespace {

constexpr uint16_t kFrameChunk = 0xF1FA;
constexpr uint16_t kPrefixChunk = 0xF100;
enum : uint16_t {
    COLOR_256 = 4,
    DELTA_FLC = 7,
    COLOR_64 = 11,
    DELTA_FLI = 12,
    BLACK = 13,
    BYTE_RUN = 15,
    FLI_COPY = 16,
    PSTAMP = 18,
};

// The size of the chunk at `at` cut to the `available` bytes. A chunk may claim the pad byte that
// rounds it to an even size where the file ends without it (so some writers end their last frame).
bool ChunkSize(const uint8_t* at, size_t available, size_t& size) {
    // With 99 bytes left, a claim of 99 or less is taken as is. A claim of 100 is even and one
    // byte over, so it becomes 99. Claims of 101 or 102 are refused, as is any claim under the
    // 6-byte header.
    if (available < 6) return false;
    const uint32_t claimed =
        uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    if (claimed < 6) return false;
    if (claimed <= available) {
        size = claimed;
        return true;
    }
    if (claimed - available != 1 || (claimed & 1)) return false;
    size = available;
    return true;
}

} // namespace

bool FlicPlayer::Open(const char* path) {
    std::vector<uint8_t> bytes;
    return ReadGameFile(path, bytes) && Open(bytes);
}

bool FlicPlayer::Open(std::span<const uint8_t> bytes) {
    *this = FlicPlayer();
    ByteReader h(bytes);
    // The header opens with a u32 file size, skipped here, then the magic, frame count, width and
    // height.
    h.u32();
    const uint16_t magic = h.u16();
    const uint16_t frames = h.u16();
    const uint16_t width = h.u16();
    const uint16_t height = h.u16();
    if (!h.ok() || bytes.size() < 128 || (magic != 0xAF11 && magic != 0xAF12)) return false;
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    file_.assign(bytes.begin(), bytes.end());
    width_ = width;
    height_ = height;
    frames_ = frames;
    firstFrame_ = 128;
    // Only the 0xAF12 form stores the first frame's offset at byte 80. An offset inside the header
    // or past the file's end falls back to 128.
    if (magic == 0xAF12) {
        ByteReader o(bytes);
        o.seek(80);
        const uint32_t oframe1 = o.u32();
        if (oframe1 >= 128 && oframe1 < bytes.size()) firstFrame_ = oframe1;
    }
    next_ = firstFrame_;
    frame_.assign(size_t(width_) * height_, 0);
    return true;
}

void FlicPlayer::Rewind() {
    next_ = firstFrame_;
    current_ = 0;
}

bool FlicPlayer::TakePaletteChanged() {
    const bool changed = paletteChanged_;
    paletteChanged_ = false;
    return changed;
}

void FlicPlayer::SaveFrame() {
    saved_ = frame_;
}

void FlicPlayer::RestoreFrame() {
    if (saved_.size() == frame_.size()) frame_ = saved_;
}

bool FlicPlayer::NextFrame() {
    if (file_.empty()) return false;
    if (current_ >= frames_) Rewind();
    for (;;) {
        if (next_ + 6 > file_.size()) return false;
        ByteReader c(file_.data() + next_, file_.size() - next_);
        c.u32();
        const uint16_t type = c.u16();
        size_t size = 0;
        if (!ChunkSize(file_.data() + next_, file_.size() - next_, size)) return false;
        const std::span<const uint8_t> chunk(file_.data() + next_, size);
        // next_ advances by the chunk's own size, so a frame that fails to decode still leaves the
        // next call at the following chunk.
        next_ += size;
        // A prefix chunk is stepped over without counting as a frame; any type other than a frame
        // chunk ends playback.
        if (type == kPrefixChunk) continue;
        if (type != kFrameChunk) return false;
        ++current_;
        return DecodeFrame(chunk);
    }
}

bool FlicPlayer::DecodeFrame(std::span<const uint8_t> chunk) {
    ByteReader in(chunk);
    // The frame chunk's header is 16 bytes: size and type, the sub-chunk count, then 8 skipped
    // bytes.
    in.skip(6);
    const uint16_t count = in.u16();
    in.skip(8);
    if (!in.ok()) return false;
    for (int i = 0; i < count; ++i) {
        const size_t at = in.pos();
        in.u32();
        const uint16_t type = in.u16();
        size_t size = 0;
        if (!in.ok() || !ChunkSize(chunk.data() + at, chunk.size() - at, size)) return false;
        // Each decoder sees the sub-chunk without its 6-byte header. The seek below moves by the
        // claimed size, however much the decoder read.
        const std::span<const uint8_t> data = chunk.subspan(at + 6, size - 6);
        bool ok = true;
        switch (type) {
        case COLOR_256:
            ok = Colours(data, 0);
            break;
        case COLOR_64:
            ok = Colours(data, 2);
            break;
        case DELTA_FLC:
            ok = DeltaFlc(data);
            break;
        case DELTA_FLI:
            ok = DeltaFli(data);
            break;
        case BLACK:
            std::fill(frame_.begin(), frame_.end(), uint8_t(0));
            break;
        case BYTE_RUN:
            ok = ByteRun(data);
            break;
        case FLI_COPY:
            if (data.size() < frame_.size()) return false;
            std::copy(data.begin(), data.begin() + ptrdiff_t(frame_.size()), frame_.begin());
            break;
        case PSTAMP:
        default:
            break;
        }
        if (!ok) return false;
        in.seek(at + size);
    }
    return true;
}

bool FlicPlayer::Colours(std::span<const uint8_t> data, int shift) {
    ByteReader in(data);
    const uint16_t packets = in.u16();
    int index = 0;
    for (int p = 0; p < packets; ++p) {
        // Each packet skips some entries and then sets n of them, where a count byte of 0 means
        // all 256.
        index += in.u8();
        int n = in.u8();
        if (n == 0) n = 256;
        if (!in.ok()) return false;
        for (int k = 0; k < n; ++k, ++index) {
            uint8_t rgb[3];
            if (!in.bytes(rgb, 3)) return false;
            // Entries past 255 are read and dropped. A shift of 2 scales the 64-level form to
            // bytes, so 63 becomes 252.
            if (index < 256)
                for (int j = 0; j < 3; ++j)
                    palette_[3 * index + j] = uint8_t(rgb[j] << shift);
        }
    }
    paletteChanged_ = true;
    return true;
}

bool FlicPlayer::DeltaFlc(std::span<const uint8_t> data) {
    ByteReader in(data);
    // The line count covers only lines that carry packets; skip words and last-pixel words change
    // y or the row without using one up.
    int lines = in.u16();
    int y = 0;
    while (lines > 0 && in.ok()) {
        if (y >= height_) return false;
        const int16_t op = in.i16();
        if (!in.ok()) return false;
        if ((op & 0xC000) == 0xC000) { // lines to skip
            // op is negative here, so subtracting it moves down; 0xFFFE is -2 and skips two lines.
            y -= op;
            continue;
        }
        uint8_t* row = frame_.data() + size_t(y) * width_;
        if ((op & 0xC000) == 0x8000) { // the last pixel of the line
            row[width_ - 1] = uint8_t(op);
            continue;
        }
        int x = 0;
        // Each packet skips some columns. A positive count then copies that many two-pixel words,
        // and a negative count repeats one word; pixels past the right edge are dropped.
        for (int p = 0; p < op; ++p) {
            x += in.u8();
            const int8_t n = int8_t(in.u8());
            if (!in.ok()) return false;
            if (n > 0) {
                for (int k = 0; k < n; ++k) {
                    const uint8_t a = in.u8(), b = in.u8();
                    if (!in.ok()) return false;
                    if (x < width_) row[x] = a;
                    if (x + 1 < width_) row[x + 1] = b;
                    x += 2;
                }
            } else {
                const uint8_t a = in.u8(), b = in.u8();
                if (!in.ok()) return false;
                for (int k = 0; k < -n; ++k) {
                    if (x < width_) row[x] = a;
                    if (x + 1 < width_) row[x + 1] = b;
                    x += 2;
                }
            }
        }
        ++y;
        --lines;
    }
    return in.ok();
}

bool FlicPlayer::DeltaFli(std::span<const uint8_t> data) {
    ByteReader in(data);
    int y = in.u16();
    const int lines = in.u16();
    for (int l = 0; l < lines; ++l, ++y) {
        const int packets = in.u8();
        if (!in.ok() || y >= height_) return false;
        uint8_t* row = frame_.data() + size_t(y) * width_;
        int x = 0;
        for (int p = 0; p < packets; ++p) {
            x += in.u8();
            const int8_t n = int8_t(in.u8());
            if (!in.ok()) return false;
            // The signs run opposite to ByteRun: here a positive count copies literal bytes and a
            // negative one repeats a single byte.
            if (n >= 0) {
                for (int k = 0; k < n; ++k, ++x) {
                    const uint8_t v = in.u8();
                    if (x < width_) row[x] = v;
                }
            } else {
                const uint8_t v = in.u8();
                for (int k = 0; k < -n; ++k, ++x)
                    if (x < width_) row[x] = v;
            }
            if (!in.ok()) return false;
        }
    }
    return true;
}

bool FlicPlayer::ByteRun(std::span<const uint8_t> data) {
    ByteReader in(data);
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = frame_.data() + size_t(y) * width_;
        in.u8(); // packet count: the line's width decides
        int x = 0;
        // Runs go on until the row is full. On a width of 4, the bytes 3, 7, -1, 9 give 7, 7, 7,
        // 9.
        while (x < width_) {
            const int8_t n = int8_t(in.u8());
            if (!in.ok()) return false;
            if (n > 0) {
                const uint8_t v = in.u8();
                for (int k = 0; k < n && x < width_; ++k)
                    row[x++] = v;
            } else {
                // A literal run that overhangs the edge is still read to its end, so the next line
                // starts at the right byte.
                for (int k = 0; k < -n; ++k) {
                    const uint8_t v = in.u8();
                    if (x < width_) row[x++] = v;
                }
            }
            if (!in.ok()) return false;
        }
    }
    return true;
}
