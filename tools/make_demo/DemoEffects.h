#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demoeffects {

// The map effects the battle draws from the effect cache: the fires ("fire.ani", "s_fire.ani",
// "m_fire.ani" over a castle whose garrison is beaten down, "b_fire.ani"), a city's blast
// ("bomb1.ani"), a taken city's flag ("Winning.ani"), the level-up arrow ("LvUp.ani"), a gift
// ("Gift.ani"), an escorted item's pennant ("Order.ani"), healing and wounding ("AddHp.ani",
// "DecHp.ani"), the three status marks ("Special00.ani" to "Special02.ani"), and the weather: rain
// in three strengths ("rain(less).ani", "rain(middle).ani", "rain(large).ani") and "Snow.ani".
// {file name, bytes}.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MapEffects();

// "Begin.ani": the campaign's start banner, one frame per campaign stage from the act's first (stage
// 11 is frame 0), drawn over the battle's first moments. A gold frame around the act and the
// battle's number and "BEGIN" on a dark band the battle shows through.
std::vector<uint8_t> StartBanners();
constexpr int kFirstCampaignStage = 11, kStartBanners = 26;
constexpr int kBannerWidth = 500, kBannerHeight = 56;

// The colours the checks look for.
struct Colour {
    uint8_t r, g, b;
};
constexpr Colour kFlameYellow{255, 232, 88};
constexpr Colour kFlameOrange{248, 140, 16};
constexpr Colour kFlameRed{224, 56, 16};
constexpr Colour kBlastWhite{255, 252, 216};
constexpr Colour kSmoke{120, 112, 104};
constexpr Colour kFlagGold{240, 184, 40};
constexpr Colour kFlagPole{136, 88, 40};
constexpr Colour kBannerGold{248, 208, 72};
constexpr Colour kLevelUp{80, 224, 248};
constexpr Colour kGiftBox{200, 40, 96};
constexpr Colour kPennant{168, 72, 224};
constexpr Colour kHealing{120, 252, 144};
constexpr Colour kWound{252, 88, 136};
constexpr Colour kRain{176, 196, 232};
constexpr Colour kSnow{244, 244, 252};
constexpr Colour kStatus[3] = {{192, 96, 252}, {80, 148, 252}, {144, 220, 56}};

} // namespace demoeffects
