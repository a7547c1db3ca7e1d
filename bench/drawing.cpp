/*
 * Measures drawing into 16-bit 800 x 600 frames. A plain memcpy gives the baseline. It is compared
 * with the colour-keyed blit (zero source pixels leave the destination untouched), the same keyed
 * copy as a scalar loop, and each available row routine. The keyed cases write into rows padded by
 * eight pixels and report throughput as the frame's 960000 bytes per iteration. A further case
 * draws a twenty-character Big5 line at three font sizes.
 */
#include "engine/PixelFormat.h"
#include "engine/PixelRoutines.h"
#include "engine/SurfaceText.h"
#include "platform/Surface.h"

#include "FrameCopyRatio.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 800, kH = 600;

std::vector<uint16_t> frameSource() {
    std::vector<uint16_t> src(kW * kH);
    for (int i = 0; i < kW * kH; ++i)
        src[i] = (i % 7 == 0) ? 0 : static_cast<uint16_t>(i * 2654435761u >> 16);
    return src;
}

// Twenty Big5 characters.
std::string big5Line() {
    std::string s;
    for (int i = 0; i < 20; ++i) {
        // Lead bytes cycle through 0xA4..0xAB, and trail bytes rise by three from 0x40 to 0x79 at
        // i = 19.
        s.push_back(static_cast<char>(0xA4 + i % 8));
        s.push_back(static_cast<char>(0x40 + i * 3));
    }
    return s;
}

void FrameMemcpy(benchmark::State& state) {
    std::vector<uint16_t> src = frameSource(), dst(kW * kH);
    for (auto _ : state) {
        // The size is multiplied by 2 because each pixel is two bytes.
        std::memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::DoNotOptimize(dst.data());
        // ClobberMemory makes the stores count as observed, so the copy cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(FrameMemcpy);

void KeyedBlitFullFrame(benchmark::State& state) {
    std::vector<uint16_t> src = frameSource();
    const int pitch = kW + 8; // padded rows, as the back surface has them
    std::vector<uint16_t> dst(pitch * kH);
    for (auto _ : state) {
        // The destination view carries the padded pitch, while the source rows are packed at kW.
        BlitColorKeyed16({dst.data(), pitch, kW, kH}, 0, 0, {src.data(), kW, kW, kH}, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(KeyedBlitFullFrame);

// The keyed copy as a plain loop of selects, as it was written before the masked stores: the
// former figure, measured in the same run.
void KeyedBlitFormerLoop(benchmark::State& state) {
    std::vector<uint16_t> src = frameSource();
    const int pitch = kW + 8;
    std::vector<uint16_t> dst(pitch * kH);
    for (auto _ : state) {
        for (int r = 0; r < kH; ++r) {
            const uint16_t* s = src.data() + r * kW;
            uint16_t* d = dst.data() + r * pitch;
            for (int c = 0; c < kW; ++c)
                d[c] = s[c] != 0 ? s[c] : d[c];
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(KeyedBlitFormerLoop);

// Each way of making the keyed rows the processor has (0 the plain loop, 1 AVX2, 2 masked
// stores): the copy above uses the last of them that this processor offers.
void KeyedBlitRowsEachWay(benchmark::State& state) {
    const auto kind = static_cast<KeyedRowKind>(state.range(0));
    // Kinds the processor lacks are reported as skipped rather than measured.
    if (!KeyedRowAvailable(kind)) {
        state.SkipWithError("not on this processor");
        return;
    }
    std::vector<uint16_t> src = frameSource();
    const int pitch = kW + 8;
    std::vector<uint16_t> dst(pitch * kH);
    for (auto _ : state) {
        for (int r = 0; r < kH; ++r)
            CopyKeyedRow16(kind, dst.data() + r * pitch, src.data() + r * kW, kW);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(KeyedBlitRowsEachWay)->ArgName("way")->Arg(0)->Arg(1)->Arg(2);

void Big5LineOfTwenty(benchmark::State& state) {
    auto* surface =
        new platform::Surface(kW, kH, platform::kLayout565, kW * 2 + 16, platform::DDSCAPS_OFFSCREENPLAIN);
    // The palette entry is set before the colour tables are built; 0xF0 is the colour passed to
    // the draw call.
    Palette16[0xF0] = 0xFFFF;
    BuildColourTables();
    Big5BitmapFont font;
    const std::string line = big5Line();
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        font.fontSize = size;
        font.DrawSurfaceText(10, 100, line.c_str(), surface, 0xF0);
    }
    // No byte count is set, so this case reports only time per line.
    surface->Release();
}
BENCHMARK(Big5LineOfTwenty)->Arg(12)->Arg(16)->Arg(24);

} // namespace

KARDOL_BENCH_MAIN()
