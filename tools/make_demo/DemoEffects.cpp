#include "DemoEffects.h"

#include "DemoPictures.h"

#include "tools/gamefiles/GameFileWriters.h"

#include <algorithm>

namespace demoeffects {

namespace {

uint16_t C(Colour c) {
    return Rgb565(c.r, c.g, c.b);
}

gamefiles::AniFrameSpec MaskedFrame(const DemoPicture& p) {
    std::vector<uint8_t> mask(p.pixels.size());
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = p.pixels[i] ? 255 : 0;
    return {0, 0, p.width, p.height, p.pixels, mask};
}

template <typename Draw>
std::vector<uint8_t> Animation(int width, int height, int frames, Draw draw) {
    std::vector<gamefiles::AniFrameSpec> out;
    for (int f = 0; f < frames; ++f) {
        DemoPicture p(width, height);
        draw(p, f);
        out.push_back(MaskedFrame(p));
    }
    return gamefiles::AniFile(out);
}

// One tongue of flame standing on (cx, base), `size` pixels high: a red body, an orange heart and a
// yellow core, swaying and flickering with the frame.
void Flame(DemoPicture& p, int cx, int base, int size, int f) {
    static constexpr int kSway[6] = {0, 1, 2, 1, 0, -1};
    static constexpr int kLift[6] = {0, 2, 4, 3, 1, 2};
    const int height = size + kLift[f % 6];
    const int wide = size / 3;
    const struct {
        Colour colour;
        int shrink;
    } layers[3] = {{kFlameRed, 0}, {kFlameOrange, wide / 3 + 1}, {kFlameYellow, 2 * wide / 3 + 1}};
    for (const auto& layer : layers) {
        // Discs up the tongue, narrowing to its tip and leaning with the sway.
        for (int step = 0; step < height; step += 2) {
            const int r = (wide - layer.shrink) * (height - step) / height;
            if (r <= 0) break;
            const int x = cx + kSway[f % 6] * step / std::max(height / 3, 1);
            p.Disc(x, base - wide - step + layer.shrink, r, C(layer.colour));
        }
    }
}

std::vector<uint8_t> Fire(int width, int height, std::vector<std::pair<int, int>> tongues) {
    return Animation(width, height, 6, [&](DemoPicture& p, int f) {
        // Tongues out of step, so that a fire of several never flickers as one.
        for (size_t i = 0; i < tongues.size(); ++i)
            Flame(p, tongues[i].first, height - 2, tongues[i].second, f + int(i) * 2);
    });
}

// A blast at (125, 60), the city's middle: a white flash swells into a fireball, which breaks into
// smoke.
std::vector<uint8_t> Blast() {
    return Animation(250, 120, 8, [](DemoPicture& p, int f) {
        const int r = 10 + 7 * f;
        if (f < 5) {
            p.Disc(125, 60, r, C(kFlameRed));
            p.Disc(125, 60, r * 3 / 4, C(kFlameOrange));
            p.Disc(125, 60, r / 2, C(kFlameYellow));
            p.Disc(125, 60, std::max(r / 4 - f, 2), C(kBlastWhite));
        } else {
            for (int i = 0; i < 8; ++i) {
                static constexpr int kDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
                static constexpr int kDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
                p.Disc(125 + kDx[i] * r * 2 / 3, 60 + kDy[i] * r / 3, 12 - f, C(kSmoke));
            }
            p.Disc(125, 60, 14 - 2 * (f - 5), C(kFlameOrange));
        }
    });
}

// The taker's flag over a city: a pole standing at (153, 148) and a gold banner waving from its top,
// long enough to be seen (it plays once).
std::vector<uint8_t> Flag() {
    return Animation(306, 160, 32, [](DemoPicture& p, int f) {
        p.Fill(151, 60, 155, 150, C(kFlagPole));
        p.Disc(153, 58, 4, C(kFlameYellow));
        static constexpr int kWave[8] = {0, 2, 3, 2, 0, -2, -3, -2};
        for (int x = 0; x < 60; ++x) {
            const int dy = kWave[(f + x / 8) % 8];
            p.Fill(155 + x, 64 + dy, 156 + x, 94 + dy, C(kFlagGold));
        }
        // A red border along the banner's fly.
        for (int x = 52; x < 60; ++x) {
            const int dy = kWave[(f + x / 8) % 8];
            p.Fill(155 + x, 64 + dy, 156 + x, 94 + dy, C(kFlameRed));
        }
    });
}

// An arrow rising over the general's head, with its words under it.
std::vector<uint8_t> LevelUp() {
    return Animation(72, 60, 24, [](DemoPicture& p, int f) {
        const int top = 28 - f;
        const uint16_t c = C(kLevelUp);
        for (int i = 0; i < 10; ++i)
            p.Fill(36 - i, top + i, 36 + i + 1, top + i + 1, c);
        p.Fill(32, top + 10, 41, top + 20, c);
        p.CentredText(0, 50, 72, 59, "LV UP", 1, Rgb565(255, 255, 255));
    });
}

// A wrapped box that bobs over the unit given it.
std::vector<uint8_t> Gift() {
    return Animation(68, 40, 8, [](DemoPicture& p, int f) {
        static constexpr int kBob[8] = {0, 1, 2, 3, 3, 2, 1, 0};
        const int top = 14 - kBob[f];
        p.Fill(22, top, 46, top + 20, C(kGiftBox));
        p.Fill(32, top, 36, top + 20, C(kFlameYellow));
        p.Fill(22, top + 8, 46, top + 12, C(kFlameYellow));
        p.Disc(30, top - 3, 3, C(kFlameYellow));
        p.Disc(38, top - 3, 3, C(kFlameYellow));
    });
}

// The pennant over a unit that carries an item under escort.
std::vector<uint8_t> Pennant() {
    return Animation(72, 60, 6, [](DemoPicture& p, int f) {
        p.Fill(30, 8, 32, 46, C(kFlagPole));
        const int reach = 24 + (f % 3) * 2;
        for (int x = 0; x < reach; ++x) {
            const int half = 10 * (reach - x) / reach;
            p.Fill(32 + x, 18 - half, 33 + x, 18 + half + 1, C(kPennant));
        }
    });
}

// A plus rising from a healed unit, a minus sinking from a wounded one.
std::vector<uint8_t> Sign(Colour colour, bool plus) {
    return Animation(32, 40, 8, [colour, plus](DemoPicture& p, int f) {
        const int cy = plus ? 28 - 2 * f : 10 + 2 * f;
        p.Fill(6, cy - 2, 26, cy + 2, C(colour));
        if (plus) p.Fill(14, cy - 10, 18, cy + 10, C(colour));
    });
}

// A ring of dots turning round the unit's feet, in the status's colour.
std::vector<uint8_t> Status(Colour colour, int dots) {
    return Animation(40, 24, 8, [colour, dots](DemoPicture& p, int f) {
        static constexpr int kX[8] = {20, 31, 36, 31, 20, 9, 4, 9};
        static constexpr int kY[8] = {3, 5, 12, 19, 21, 19, 12, 5};
        for (int i = 0; i < dots; ++i) {
            const int at = (f + i * 8 / dots) % 8;
            p.Disc(kX[at], kY[at], 2, C(colour));
        }
    });
}

// Streaks of rain falling slant across a patch of the map, `drops` of them; each frame moves them
// down and a little to the left, so that the patch's frames run on as falling rain.
std::vector<uint8_t> Rain(int drops) {
    return Animation(160, 160, 4, [drops](DemoPicture& p, int f) {
        for (int i = 0; i < drops; ++i) {
            // Spread over the patch by a fixed step, not in rows.
            const int x = (i * 67 + 13) % 150 + 6;
            const int y = (i * 41 + 12 * f) % 150;
            for (int s = 0; s < 10; ++s)
                p.Fill(x - s / 3, y + s, x - s / 3 + 1, y + s + 1, C(kRain));
        }
    });
}

// Flakes of snow drifting down a patch of the map.
std::vector<uint8_t> Snow() {
    return Animation(160, 160, 4, [](DemoPicture& p, int f) {
        static constexpr int kDrift[4] = {0, 1, 0, -1};
        for (int i = 0; i < 30; ++i) {
            const int x = (i * 53 + 7) % 150 + 5 + kDrift[(f + i) % 4];
            const int y = (i * 37 + 6 * f) % 152 + 4;
            p.Fill(x - 1, y, x + 2, y + 1, C(kSnow));
            p.Fill(x, y - 1, x + 1, y + 2, C(kSnow));
        }
    });
}

} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> MapEffects() {
    return {
        {"fire.ani", Fire(40, 48, {{20, 36}})},
        {"s_fire.ani", Fire(40, 48, {{20, 36}})},
        {"m_fire.ani", Fire(64, 72, {{22, 48}, {42, 40}})},
        {"b_fire.ani", Fire(96, 100, {{26, 60}, {50, 78}, {72, 56}})},
        {"bomb1.ani", Blast()},
        {"Winning.ani", Flag()},
        {"LvUp.ani", LevelUp()},
        {"Gift.ani", Gift()},
        {"Order.ani", Pennant()},
        {"AddHp.ani", Sign(kHealing, true)},
        {"DecHp.ani", Sign(kWound, false)},
        {"Special00.ani", Status(kStatus[0], 2)},
        {"Special01.ani", Status(kStatus[1], 3)},
        {"Special02.ani", Status(kStatus[2], 4)},
        {"rain(less).ani", Rain(12)},
        {"rain(middle).ani", Rain(24)},
        {"rain(large).ani", Rain(40)},
        {"Snow.ani", Snow()},
    };
}

std::vector<uint8_t> StartBanners() {
    std::vector<gamefiles::AniFrameSpec> frames;
    for (int stage = kFirstCampaignStage; stage < kFirstCampaignStage + kStartBanners; ++stage) {
        const int act = (stage - kFirstCampaignStage) / 12 + 1,
                  battle = (stage - kFirstCampaignStage) % 12 + 1;
        DemoPicture p(kBannerWidth, kBannerHeight, Rgb565(24, 20, 40));
        p.Frame(0, 0, kBannerWidth, kBannerHeight, 2, C(kBannerGold));
        p.CentredText(0, 6, kBannerWidth, 26,
                      "ACT " + std::to_string(act) + "  BATTLE " + std::to_string(battle), 2, C(kBannerGold));
        p.CentredText(0, 30, kBannerWidth, 50, "BEGIN", 2, Rgb565(255, 255, 255));
        gamefiles::AniFrameSpec f = MaskedFrame(p);
        // The band lets the battle show through; its frame and words stand solid.
        const uint16_t band = Rgb565(24, 20, 40);
        for (size_t i = 0; i < f.mask.size(); ++i)
            f.mask[i] = f.pixels[i] == band ? 160 : 255;
        frames.push_back(f);
    }
    return gamefiles::AniFile(frames);
}

} // namespace demoeffects
