/*
 * Checks the platform's AVI and video-decoder layer against movies built in memory by the fixture
 * builder and against movies kept under tests/fixtures. Open reads a video stream's format with
 * two calls, one for the size and one for the bytes. Decode reads one frame's packet and passes it
 * through ICDecompress, and OutputFormat describes the output bitmap that ICLocate and
 * ICDecompress are asked to fill. Each decoder follows the same order: ICLocate,
 * ICM_DECOMPRESS_BEGIN, Decode for each frame, ICM_DECOMPRESS_END, then ICClose.
 */
#include "platform/Avi.h"
#include "fuzz/seeds/builders/MediaFixtures.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Frame f: each pixel's red is 30 * f + x, green 10 * y, blue 200.
uint32_t Gradient(uint32_t f, uint32_t x, uint32_t y) {
    // The channels pack as 0xRRGGBB; frame 1, x 6, y 2 gives red 36, green 20, blue 200, which is
    // 0x2414C8.
    return ((30 * f + x) << 16) | ((10 * y) << 8) | 200;
}

// Starts from the stream's own format, so width and height carry over. The buffer grows to at
// least the V4 header size so the three mask fields exist, and the size field records the grown
// length.
std::vector<uint8_t> OutputFormat(const std::vector<uint8_t>& in, uint16_t bits, uint32_t compression,
                                  uint32_t red, uint32_t green, uint32_t blue) {
    std::vector<uint8_t> out(std::max(in.size(), kBitmapV4HeaderBytes), 0);
    std::copy(in.begin(), in.end(), out.begin());
    WriteLe32(out.data(), kBmiSize, static_cast<uint32_t>(out.size()));
    WriteLe16(out.data(), kBmiBitCount, bits);
    WriteLe32(out.data(), kBmiCompression, compression);
    WriteLe32(out.data(), kBmiRedMask, red);
    WriteLe32(out.data(), kBmiGreenMask, green);
    WriteLe32(out.data(), kBmiBlueMask, blue);
    uint32_t w = ReadLe32(out.data(), kBmiWidth), h = ReadLe32(out.data(), kBmiHeight);
    // Width is rounded up to whole groups of four pixels before bytes per pixel are applied; width
    // 8, height 8 at 16 bits gives 8 * 8 * 16 / 8 = 128 bytes.
    WriteLe32(out.data(), kBmiSizeImage, ((w + 3) & ~3u) * h * bits / 8);
    return out;
}

// Keeps the opened stream with its format and releases the stream when the holder goes out of
// scope, so a failed assertion does not keep it open.
struct Opened {
    PAVISTREAM video = nullptr;
    std::vector<uint8_t> format;
    ~Opened() { AVIStreamRelease(video); }
};

// A null buffer asks only for the format's size. The 40-byte minimum is the size of a
// BITMAPINFOHEADER, the least that the Le32 reads at the kBmi offsets need.
void Open(Opened& o, const std::string& path) {
    ASSERT_EQ(AVIStreamOpenFromFile(&o.video, path.c_str(), streamtypeVIDEO, 0, 0, nullptr), AVIERR_OK);
    int32_t size = 0;
    ASSERT_EQ(AVIStreamReadFormat(o.video, 0, nullptr, &size), AVIERR_OK);
    ASSERT_GE(size, 40);
    o.format.resize(size);
    ASSERT_EQ(AVIStreamReadFormat(o.video, 0, o.format.data(), &size), AVIERR_OK);
}

// in is changed here: its SizeImage is set to this packet's length before decompressing. The
// output holds exactly the SizeImage bytes that OutputFormat worked out.
std::vector<uint8_t> Decode(HIC ic, PAVISTREAM video, std::vector<uint8_t>& in,
                            const std::vector<uint8_t>& out, int frame) {
    std::vector<uint8_t> packet(4096);
    int32_t bytes = 0;
    EXPECT_EQ(AVIStreamRead(video, frame, 1, packet.data(), 4096, &bytes, nullptr), AVIERR_OK);
    WriteLe32(in.data(), kBmiSizeImage, static_cast<uint32_t>(bytes));
    std::vector<uint8_t> pixels(ReadLe32(out.data(), kBmiSizeImage), 0);
    EXPECT_EQ(ICDecompress(ic, 0, in.data(), packet.data(), out.data(), pixels.data()), ICERR_OK);
    return pixels;
}

} // namespace

TEST(AviTest, StreamFactsComeFromTheFileHeader) {
    testsupport::TempFolder folder{testsupport::TempFolder::Stay};
    fixtures::AviShape shape;
    shape.rate = 15000;
    shape.scale = 1000;
    shape.frames = 5;
    shape.pixel = Gradient;
    std::string path = folder.Put("Movie/Clip.avi", fixtures::MakeAvi(shape));
    Opened o;
    // The file was stored as Movie/Clip.avi, so this path, with backslashes and different case,
    // expects lookup to ignore both.
    Open(o, (folder.str() + "\\MOVIE\\clip.AVI").c_str());
    AVISTREAMINFO info;
    ASSERT_EQ(AVIStreamInfo(o.video, &info, sizeof info), AVIERR_OK);
    EXPECT_EQ(info.fccType, streamtypeVIDEO);
    EXPECT_EQ(info.dwRate, 15000u);
    EXPECT_EQ(info.dwScale, 1000u);
    EXPECT_EQ(info.dwLength, 5u);
    // One 8 by 8 frame at 24 bits: 8 * 8 * 3 = 192 bytes.
    EXPECT_EQ(info.dwSuggestedBufferSize, 8u * 8u * 3u);
    EXPECT_EQ(AVIStreamLength(o.video), 5);
    EXPECT_EQ(ReadLe32(o.format.data(), kBmiWidth), 8u);
    EXPECT_EQ(ReadLe16(o.format.data(), kBmiBitCount), 24);
    PAVISTREAM audio = nullptr;
    // The movie has no sound stream, so asking for one fails and the out pointer stays null.
    EXPECT_NE(AVIStreamOpenFromFile(&audio, path.c_str(), streamtypeAUDIO, 0, 0, nullptr), AVIERR_OK);
    EXPECT_EQ(audio, nullptr);
    PAVISTREAM none = nullptr;
    EXPECT_NE(
        AVIStreamOpenFromFile(&none, (folder.str() + "/nothing.avi").c_str(), streamtypeVIDEO, 0, 0, nullptr),
        AVIERR_OK);
}

TEST(AviTest, FramesDecodeBottomUpInEachOutputLayoutAndInAnyOrder) {
    testsupport::TempFolder folder{testsupport::TempFolder::Stay};
    fixtures::AviShape shape;
    shape.pixel = Gradient;
    Opened o;
    Open(o, folder.Put("c.avi", fixtures::MakeAvi(shape)));
    struct Layout {
        uint16_t bits;
        uint32_t compression, r, g, b;
    };
    const Layout layouts[] = {{16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F},
                              {16, BI_BITFIELDS, 0x7C00, 0x03E0, 0x001F},
                              {24, BI_RGB, 0, 0, 0},
                              {8, BI_RGB, 0, 0, 0}};
    for (const Layout& l : layouts) {
        std::vector<uint8_t> in = o.format;
        std::vector<uint8_t> out = OutputFormat(in, l.bits, l.compression, l.r, l.g, l.b);
        HIC ic = ICLocate(ICTYPE_VIDEO, 0, in.data(), out.data(), ICMODE_DECOMPRESS);
        ASSERT_NE(ic, nullptr) << l.bits;
        ICSendMessage(ic, ICM_DECOMPRESS_BEGIN, 0, 0);
        // The frames go out of order, so each decode must stand alone and not lean on the frame
        // before it.
        for (int frame : {0, 1, 3, 2}) {
            std::vector<uint8_t> pixels = Decode(ic, o.video, in, out, frame);
            // The buffer holds eight rows, so each row is an eighth of its size.
            int stride = static_cast<int>(pixels.size() / 8);
            // Screen row 2 is buffer row 5; check pixel x = 6 there.
            const uint8_t* p = pixels.data() + stride * 5;
            uint32_t red = 30 * frame + 6, green = 20, blue = 200;
            if (l.bits == 24) {
                EXPECT_EQ(p[6 * 3 + 0], blue);
                EXPECT_EQ(p[6 * 3 + 1], green);
                EXPECT_EQ(p[6 * 3 + 2], red);
            } else if (l.bits == 16) {
                uint16_t v = static_cast<uint16_t>(p[12] | (p[13] << 8));
                // Frame 1 in 5-6-5: red 36 & 0xF8 = 0x20 << 8 = 0x2000, green 20 & 0xFC = 0x14 <<
                // 3 = 0xA0, blue 200 >> 3 = 0x19, giving 0x20B9. In 5-5-5 the same pixel gives
                // 0x1000 | 0x40 | 0x19 = 0x1059.
                uint16_t want = l.r == 0xF800 ? ((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3)
                                              : ((red & 0xF8) << 7) | ((green & 0xF8) << 2) | (blue >> 3);
                EXPECT_EQ(v, want) << "frame " << frame << " layout " << l.r;
            } else {
                // The 8-bit output is only checked for being non-zero.
                EXPECT_GT(p[6], 0);
            }
        }
        ICSendMessage(ic, ICM_DECOMPRESS_END, 0, 0);
        ICClose(ic);
    }
    // Output layouts the decoder cannot make are refused.
    std::vector<uint8_t> in = o.format;
    // These masks give 4 bits per channel, matching neither 5-6-5 nor 5-5-5.
    std::vector<uint8_t> odd = OutputFormat(in, 16, BI_BITFIELDS, 0xF00, 0xF0, 0xF);
    EXPECT_EQ(ICLocate(ICTYPE_VIDEO, 0, in.data(), odd.data(), ICMODE_DECOMPRESS), nullptr);
    std::vector<uint8_t> wide = OutputFormat(in, 32, BI_RGB, 0, 0, 0);
    EXPECT_EQ(ICLocate(ICTYPE_VIDEO, 0, in.data(), wide.data(), ICMODE_DECOMPRESS), nullptr);
    int32_t bytes = 0;
    // Even with no buffer to fill, a read at frame 9 must report an error.
    EXPECT_NE(AVIStreamRead(o.video, 9, 1, nullptr, 0, &bytes, nullptr), AVIERR_OK);
}

TEST(AviTest, SoundComesAsSixteenBitPcmFromSampleZero) {
    testsupport::TempFolder folder{testsupport::TempFolder::Stay};
    fixtures::AviShape shape;
    shape.withAudio = true;
    shape.audioChannels = 2;
    shape.audioSamples = 800;
    std::string path = folder.Put("s.avi", fixtures::MakeAvi(shape));
    PAVISTREAM audio = nullptr;
    ASSERT_EQ(AVIStreamOpenFromFile(&audio, path.c_str(), streamtypeAUDIO, 0, 0, nullptr), AVIERR_OK);
    uint8_t wfx[kWaveFormatExBytes];
    int32_t size = sizeof wfx;
    ASSERT_EQ(AVIStreamReadFormat(audio, 0, wfx, &size), AVIERR_OK);
    EXPECT_EQ(ReadLe16(wfx, kWfxFormatTag), 1);
    EXPECT_EQ(ReadLe16(wfx, kWfxChannels), 2);
    EXPECT_EQ(ReadLe32(wfx, kWfxSamplesPerSec), 8000u);
    // Two channels of 16-bit samples make 4 bytes per sample frame, so 800 samples read as 3200
    // bytes.
    EXPECT_EQ(ReadLe16(wfx, kWfxBlockAlign), 4);
    EXPECT_EQ(AVIStreamLength(audio), 800);
    std::vector<uint8_t> pcm(800 * 4);
    int32_t bytes = 0, samples = 0;
    ASSERT_EQ(AVIStreamRead(audio, 0, 800, pcm.data(), static_cast<int32_t>(pcm.size()), &bytes, &samples),
              AVIERR_OK);
    EXPECT_EQ(samples, 800);
    EXPECT_EQ(bytes, 3200);
    // Byte offset 4 is the third 16-bit value, index 2, the first channel of sample 1.
    EXPECT_EQ(ReadLe16(pcm.data(), 4), 600); // the fixture writes 300 * i per value
    AVIStreamRelease(audio);
}

// The demuxer hands out no packet for an empty chunk (FFmpeg writes one where a frame repeats
// the one before): the stream tells it from the end of the file. Read in any order, frames 5 to 8
// give no bytes and only a frame past the twentieth chunk gives AVIERR_NODATA, also in the copy
// FFmpeg wrote to a pipe, whose header counts 1,073,741,824 frames and which has no index.
TEST(AviTest, AnEmptyChunkReadsAsNoBytesAndOnlyPastTheLastChunkIsNoData) {
    for (const char* file : {"ffmpeg_msvideo1_gaps.avi", "ffmpeg_msvideo1_gaps_pipe.avi"}) {
        SCOPED_TRACE(file);
        Opened o;
        Open(o, std::string(KARDOL_SOURCE_DIR) + "/tests/fixtures/" + file);
        std::vector<int> order;
        // First every frame in order, up to two frames past the last chunk.
        for (int f = 0; f <= 21; ++f)
            order.push_back(f);
        // Then a jump back and forth, so a read never depends on where the reads before it left
        // off.
        for (int f : {7, 15, 5, 20, 3, 9, 8, 21, 0, 6, 19})
            order.push_back(f);
        std::vector<uint8_t> packet(4096);
        for (int f : order) {
            // Starting at -1, a read that never sets the count fails the byte check.
            int32_t bytes = -1;
            const HRESULT read = AVIStreamRead(o.video, f, 1, packet.data(), 4096, &bytes, nullptr);
            if (f >= 20) {
                EXPECT_EQ(read, AVIERR_NODATA) << f;
                continue;
            }
            EXPECT_EQ(read, AVIERR_OK) << f;
            EXPECT_EQ(bytes, f >= 5 && f <= 8 ? 0 : 18) << f;
        }
    }
}

// An MS Video 1 movie as FFmpeg writes it: colours of the eight-colour blocks carry a mark in
// bit 15, which a 5-5-5 pixel must not keep (the colour tables read such pixels as black).
TEST(AviTest, MsVideo1FramesComeOutAsPlainPixelsInBothLayouts) {
    testsupport::TempFolder folder{testsupport::TempFolder::Stay};
    Opened o;
    Open(o, std::string(KARDOL_SOURCE_DIR) + "/tests/fixtures/ffmpeg_msvideo1.avi");
    ASSERT_EQ(ReadLe32(o.format.data(), kBmiWidth), 16u);
    struct Layout {
        uint32_t r, g, b;
        uint16_t orange, blue, white, black;
    };
    // The same four colours, written in each layout's bit packing; in the 5-6-5 row, bit 15 is the
    // top of red.
    const Layout layouts[] = {{0x7C00, 0x03E0, 0x001F, 0x7D86, 0x1A1F, 0x7FFF, 0x0000},
                              {0xF800, 0x07E0, 0x001F, 0xFB06, 0x341F, 0xFFDF, 0x0000}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.r);
        std::vector<uint8_t> in = o.format;
        std::vector<uint8_t> out = OutputFormat(in, 16, BI_BITFIELDS, l.r, l.g, l.b);
        HIC ic = ICLocate(ICTYPE_VIDEO, 0, in.data(), out.data(), ICMODE_DECOMPRESS);
        ASSERT_NE(ic, nullptr);
        ICSendMessage(ic, ICM_DECOMPRESS_BEGIN, 0, 0);
        std::vector<uint8_t> pixels = Decode(ic, o.video, in, out, 0);
        // 16 pixels by 8 rows at 2 bytes each, which makes a row 32 bytes.
        ASSERT_EQ(pixels.size(), 16u * 8u * 2u);
        // Screen row y is buffer row 7 - y.
        auto at = [&](int x, int y) {
            const uint8_t* p = pixels.data() + (7 - y) * 32 + x * 2;
            return static_cast<uint16_t>(p[0] | (p[1] << 8));
        };
        // Only the 5-5-5 layout has a spare bit 15, so only there must every pixel come out with
        // it clear.
        if (l.r == 0x7C00)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    EXPECT_EQ(at(x, y) & 0x8000, 0) << x << "," << y;
        EXPECT_EQ(at(0, 0), l.orange);
        EXPECT_EQ(at(12, 2), l.blue);
        EXPECT_EQ(at(0, 4), l.white);
        EXPECT_EQ(at(1, 5), l.black);
        ICSendMessage(ic, ICM_DECOMPRESS_END, 0, 0);
        ICClose(ic);
    }
}

// An uncompressed movie of 8-bit colour-table pixels as FFmpeg writes it (rawvideo, pal8): its
// left half orange (252, 108, 0), its right half green-blue (36, 216, 170). Each output layout
// shows the table's colours; the 8-bit output, a matte, their brightness.
TEST(AviTest, PalettedFramesComeOutInTheirTablesColours) {
    Opened o;
    Open(o, std::string(KARDOL_SOURCE_DIR) + "/tests/fixtures/ffmpeg_pal8.avi");
    ASSERT_EQ(ReadLe16(o.format.data(), kBmiBitCount), 8);
    struct Layout {
        uint16_t bits;
        uint32_t compression, r, g, b;
    };
    const Layout layouts[] = {
        {16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F},
        {16, BI_BITFIELDS, 0x7C00, 0x03E0, 0x001F},
        {24, BI_RGB, 0, 0, 0},
        {8, BI_RGB, 0, 0, 0},
    };
    struct Rgb {
        int r, g, b;
    };
    const Rgb orange{252, 108, 0}, greenBlue{36, 216, 170};
    // The pixel's channels, each to within its last bit.
    auto shows = [](const Layout& l, const std::vector<uint8_t>& p, Rgb want) {
        // A 24-bit pixel is read in blue, green, red order. The slack is step + 4: 6 for 24 bits
        // and 12 for 16 bits, where dropped low bits are shifted back in as zeros.
        int r = 0, g = 0, b = 0, step = 1;
        if (l.bits == 24) {
            b = p[0], g = p[1], r = p[2], step = 2;
        } else {
            const int v = p[0] | (p[1] << 8);
            const bool is565 = l.r == 0xF800;
            // A 5-bit channel shifted left by 3 tops out at 248; orange's red 252 becomes 31 << 3
            // = 248, 4 off.
            r = ((v >> (is565 ? 11 : 10)) & 31) << 3;
            g = is565 ? ((v >> 5) & 63) << 2 : ((v >> 5) & 31) << 3;
            b = (v & 31) << 3;
            step = 8;
        }
        return std::abs(r - want.r) <= step + 4 && std::abs(g - want.g) <= step + 4 &&
               std::abs(b - want.b) <= step + 4;
    };
    for (const Layout& l : layouts) {
        // Gives each layout its own trace number; 5-6-5 is 16 * 100000 + 0xF800 = 1663488.
        SCOPED_TRACE(l.bits * 100000 + l.r);
        std::vector<uint8_t> in = o.format;
        std::vector<uint8_t> out = OutputFormat(in, l.bits, l.compression, l.r, l.g, l.b);
        // The file's picture is top-down, the output bottom-up.
        const size_t bytes = l.bits / 8, stride = (16 * bytes + 3) & ~size_t(3);
        // A positive height of 8 asks for a bottom-up output, and the size field is reset from the
        // padded stride to match.
        WriteLe32(out.data(), kBmiHeight, 8);
        WriteLe32(out.data(), kBmiSizeImage, static_cast<uint32_t>(stride * 8));
        HIC ic = ICLocate(ICTYPE_VIDEO, 0, in.data(), out.data(), ICMODE_DECOMPRESS);
        ASSERT_NE(ic, nullptr);
        ICSendMessage(ic, ICM_DECOMPRESS_BEGIN, 0, 0);
        const std::vector<uint8_t> first = Decode(ic, o.video, in, out, 0);
        // The colours stay for the frames after the first.
        const std::vector<uint8_t> later = Decode(ic, o.video, in, out, 5);
        ICSendMessage(ic, ICM_DECOMPRESS_END, 0, 0);
        ICClose(ic);
        ASSERT_EQ(first.size(), stride * 8);
        EXPECT_EQ(later, first);
        // Screen row y is buffer row 7 - y.
        auto at = [&](int x, int y) {
            const uint8_t* p = first.data() + (7 - y) * stride + x * bytes;
            return std::vector<uint8_t>(p, p + bytes);
        };
        if (l.bits == 8) {
            // 0.299 * R + 0.587 * G + 0.114 * B gives about 139 for orange and about 157 for
            // green-blue, the two targets here.
            EXPECT_NEAR(at(2, 2)[0], 139, 12) << "orange's brightness";
            EXPECT_NEAR(at(13, 2)[0], 157, 12) << "green-blue's brightness";
            EXPECT_NE(at(2, 2), at(13, 2));
            continue;
        }
        for (int y : {2, 6}) {
            EXPECT_TRUE(shows(l, at(2, y), orange)) << y;
            EXPECT_TRUE(shows(l, at(13, y), greenBlue)) << y;
        }
    }
}
