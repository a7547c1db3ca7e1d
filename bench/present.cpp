// Putting one 800 x 600 frame on the screen as the game does every frame: full screen, stretched
// to SDL's dummy display (1024 x 768) by the software renderer, the renderer a machine without
// graphics acceleration gets. Against the former way in the same run: a 16-bit texture that the
// renderer converts and stretches itself, pixel by pixel.
#include "platform/Present.h"

#include "FrameCopyRatio.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kW = 800, kH = 600;

const std::vector<uint16_t>& Frame() {
    static const std::vector<uint16_t> frame = [] {
        std::vector<uint16_t> f(size_t(kW) * kH);
        for (size_t i = 0; i < f.size(); ++i)
            f[i] = uint16_t(i * 2654435761u >> 13);
        return f;
    }();
    return frame;
}

void UseDummyDisplay() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("KARDOL_HEADLESS");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
}

void PresentFullScreen(benchmark::State& state) {
    UseDummyDisplay();
    platform::Presenter& presenter = platform::GetPresenter();
    if (presenter.IsHeadless()) {
        state.SkipWithError("no SDL video here");
        return;
    }
    presenter.SetFullScreen(true, kW, kH);
    for (auto _ : state)
        presenter.Present(Frame().data(), kW, kH, kW * 2, 565);
}
BENCHMARK(PresentFullScreen)->Unit(benchmark::kMicrosecond);

void PresentFullScreenFormer(benchmark::State& state) {
    UseDummyDisplay();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video here");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("former", 0, 0, kW, kH, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, kW, kH)
                 : nullptr;
    if (!texture) {
        state.SkipWithError("no SDL renderer here");
    } else {
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_RenderSetLogicalSize(renderer, kW, kH);
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, Frame().data(), kW * 2);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(PresentFullScreenFormer)->Unit(benchmark::kMicrosecond);

} // namespace

KARDOL_BENCH_MAIN()
