/*
 * Assembles little-endian RIFF media for decoder tests: WAVE files, AVI files with uncompressed
 * video, optional PCM audio and an idx1 index, plus a run of silent MPEG audio frames. Open writes
 * a chunk tag and a zero size and returns the size's position. Close later patches that size with
 * the body length and pads to an even length, so each Open is matched by a Close in nesting order.
 * The outer RIFF size is patched last with Set32. WaveShape and AviShape choose the sizes and can
 * make some header fields disagree with the bytes written.
 */
#include "fuzz/seeds/builders/MediaFixtures.h"

#include "engine/ByteReader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fixtures {
namespace {

// Copies the tag's first four characters, with no terminator.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// Low byte first, as RIFF fields are little-endian.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Starts a chunk (or a LIST/RIFF with its type) and returns where its size goes.
size_t Open(std::vector<uint8_t>& out, const char* id, const char* type = nullptr) {
    PutTag(out, id);
    size_t at = out.size();
    Put32(out, 0);
    if (type) PutTag(out, type);
    return at;
}

// The size counts the bytes after the size field, any type tag included, and excludes the pad
// byte. For example, a chunk whose size sits at 4 and that has 10 body bytes ends at 18 and gets
// 18 - 4 - 4 = 10.
void Close(std::vector<uint8_t>& out, size_t at) {
    Set32(out, at, static_cast<uint32_t>(out.size() - at - 4));
    if (out.size() & 1) out.push_back(0);
}

} // namespace

std::vector<uint8_t> MakeWave(const WaveShape& s) {
    std::vector<uint8_t> out;
    size_t riff = Open(out, "RIFF", "WAVE");
    if (s.listFirst) {
        size_t list = Open(out, "LIST", "INFO");
        Close(out, list);
    }
    PutTag(out, "fmt ");
    Put32(out, s.fmtSize);
    Put16(out, s.formatTag);
    Put16(out, s.channels);
    Put32(out, s.rate);
    // Byte rate and block align follow from the shape: 8000 * 1 * 16 / 8 = 16000 and 1 * 16 / 8 =
    // 2 for the defaults.
    Put32(out, s.rate * s.channels * s.bits / 8);
    Put16(out, s.channels * s.bits / 8);
    Put16(out, s.bits);
    // Zero bytes fill a format chunk declared larger than 16, two of them for the default 18; a
    // declared size under 16 still gets all 16 bytes written.
    for (uint32_t i = 16; i < s.fmtSize; ++i)
        out.push_back(0);
    if (s.withData) {
        PutTag(out, "data");
        // A non-negative declaredDataSize replaces the true length in the size field only;
        // dataBytes bytes are still written.
        Put32(out, s.declaredDataSize >= 0 ? static_cast<uint32_t>(s.declaredDataSize) : s.dataBytes);
        for (uint32_t i = 0; i < s.dataBytes; ++i)
            out.push_back(static_cast<uint8_t>(i * 7));
        if (out.size() & 1) out.push_back(0);
    }
    // Set directly rather than through Close, so the file gets no extra pad byte at the end.
    Set32(out, riff, static_cast<uint32_t>(out.size() - riff - 4));
    return out;
}

std::vector<uint8_t> MakeSilentMp3(int frames) {
    std::vector<uint8_t> out;
    for (int i = 0; i < frames; ++i) {
        const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0xC0};
        out.insert(out.end(), header, header + 4);
        // Each frame is 417 bytes: 144 * 128000 / 44100 rounded down, with no padding slot.
        out.insert(out.end(), 417 - 4, 0); // empty side information and main data decode to silence
    }
    return out;
}

std::vector<uint8_t> MakeAvi(const AviShape& s) {
    const uint32_t bytesPerPixel = s.bits / 8;
    // Rows are padded to four bytes: width 8 at 24 bits is 24 bytes, while width 5 is 15 bytes
    // rounded up to 16.
    const uint32_t stride = (s.width * bytesPerPixel + 3) & ~3u;
    const uint32_t frameBytes = stride * s.height;
    // Rounded up so the audio fits into the frames: 800 samples over 4 frames is 200 each, and 801
    // would give 201; no frames gives 0.
    const uint32_t samplesPerFrame = s.frames ? (s.audioSamples + s.frames - 1) / s.frames : 0;
    std::vector<uint8_t> out;
    size_t riff = Open(out, "RIFF", "AVI ");
    size_t hdrl = Open(out, "LIST", "hdrl");
    size_t avih = Open(out, "avih");
    // Microseconds per frame: 1000000 * 1 / 10 = 100000 for the defaults; a zero rate writes 0.
    Put32(out, s.rate ? static_cast<uint32_t>(1000000ull * s.scale / s.rate) : 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0x10); // has index
    Put32(out, s.frames);
    Put32(out, 0);
    Put32(out, s.withAudio ? 2 : 1);
    Put32(out, frameBytes);
    Put32(out, s.width);
    Put32(out, s.height);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    Close(out, avih);

    size_t strl = Open(out, "LIST", "strl");
    size_t strh = Open(out, "strh");
    PutTag(out, "vids");
    Put32(out, 0); // handler: uncompressed
    Put32(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, s.scale);
    Put32(out, s.rate);
    Put32(out, 0);
    Put32(out, s.frames);
    // A zero suggestedBufferSize falls back to one frame's bytes, and a zero sizeImage does the
    // same in the format chunk below.
    Put32(out, s.suggestedBufferSize ? s.suggestedBufferSize : frameBytes);
    Put32(out, 0xFFFFFFFF);
    Put32(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint16_t>(s.width));
    Put16(out, static_cast<uint16_t>(s.height));
    Close(out, strh);
    size_t strf = Open(out, "strf");
    Put32(out, 40);
    Put32(out, s.width);
    Put32(out, s.height);
    Put16(out, 1);
    Put16(out, s.bits);
    Put32(out, 0); // BI_RGB
    Put32(out, s.sizeImage ? s.sizeImage : frameBytes);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    Close(out, strf);
    Close(out, strl);

    if (s.withAudio) {
        // Two bytes per sample and channel, as the audio here is always 16-bit.
        const uint32_t block = 2u * s.audioChannels;
        size_t astrl = Open(out, "LIST", "strl");
        size_t ah = Open(out, "strh");
        PutTag(out, "auds");
        Put32(out, 0);
        Put32(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put32(out, 0);
        Put32(out, 1);
        Put32(out, s.audioRate);
        Put32(out, 0);
        Put32(out, s.audioSamples);
        Put32(out, s.audioRate * block);
        Put32(out, 0xFFFFFFFF);
        Put32(out, block);
        for (int i = 0; i < 4; ++i)
            Put16(out, 0);
        Close(out, ah);
        size_t af = Open(out, "strf");
        Put16(out, 1);
        Put16(out, s.audioChannels);
        Put32(out, s.audioRate);
        Put32(out, s.audioRate * block);
        Put16(out, block);
        Put16(out, 16);
        Put16(out, 0);
        Close(out, af);
        Close(out, astrl);
    }
    Close(out, hdrl);

    struct Entry {
        const char* id;
        uint32_t offset, size;
    };
    std::vector<Entry> index;
    size_t movi = Open(out, "LIST", "movi");
    const size_t moviData = movi + 4; // idx1 offsets count from the "movi" tag
    uint32_t audioLeft = s.audioSamples;
    for (uint32_t f = 0; f < s.frames; ++f) {
        size_t chunk = Open(out, "00db");
        const bool empty = s.empty && s.empty(f);
        // chunk is the size field and chunk - 4 is the tag, measured from the movi tag, so a frame
        // directly after that tag is at offset 4. Empty frames are indexed with size 0.
        index.push_back({"00db", static_cast<uint32_t>(chunk - 4 - moviData), empty ? 0 : frameBytes});
        for (uint32_t row = 0; row < (empty ? 0 : s.height); ++row) {
            // Rows go out bottom-up, while pixel() is asked in top-down coordinates.
            uint32_t y = s.height - 1 - row; // bottom-up
            size_t rowStart = out.size();
            for (uint32_t x = 0; x < s.width; ++x) {
                uint32_t c = s.pixel ? s.pixel(f, x, y) : 0;
                uint8_t r = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8),
                        b = static_cast<uint8_t>(c);
                if (s.bits == 24) {
                    out.push_back(b);
                    out.push_back(g);
                    out.push_back(r);
                } else {
                    // Five bits per channel with red highest and the top bit clear.
                    Put16(out, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                }
            }
            while (out.size() - rowStart < stride)
                out.push_back(0);
        }
        Close(out, chunk);
        if (s.withAudio && audioLeft) {
            // The last audio chunk may be shorter than the others; once the samples run out, no
            // more audio chunks follow.
            uint32_t n = std::min(samplesPerFrame, audioLeft);
            audioLeft -= n;
            size_t a = Open(out, "01wb");
            index.push_back({"01wb", static_cast<uint32_t>(a - 4 - moviData), n * 2u * s.audioChannels});
            // Samples are i * 300 kept to 16 bits, interleaved across channels.
            for (uint32_t i = 0; i < n * s.audioChannels; ++i)
                Put16(out, (i * 300) & 0xFFFF);
            Close(out, a);
        }
    }
    Close(out, movi);
    size_t idx1 = Open(out, "idx1");
    for (const Entry& e : index) {
        PutTag(out, e.id);
        Put32(out, 0x10);
        Put32(out, e.offset);
        Put32(out, e.size);
    }
    Close(out, idx1);
    Set32(out, riff, static_cast<uint32_t>(out.size() - riff - 4));
    return out;
}

} // namespace fixtures
