#pragma once

#include <cstdint>
#include <vector>

class LinkList;

// The camp stage ("stage06.stg", "Bandit Camp") with the borderland's folk around it: the hills
// keep a den that sends out a band at its own pace and a recruiting post that fills Cliff Fort's
// reserve every month; the Hill Bandits, the people's kingdom, keep to a hideout where persons live;
// the Cave Folk hold a cave the stage start garrisons; every castle keeps an inn where wanderers
// stop; blue and red each send a raw captain into the fight; and red's scout and a second watch of
// blue's lie by Cliff Fort's roads.
namespace demofrontier {

constexpr int kDenSide = 3, kBanditSide = 4, kCaveSide = 5;
// The city ids a fresh stage gives them: cities are numbered kingdom by kingdom, in list order.
constexpr int kPostId = 5, kDenId = 6, kHideoutId = 7, kCaveId = 8;
constexpr int kFortId = 3; // Cliff Fort, the post's castle
constexpr int kNewcomerLevel = 1;
constexpr const char* kNewcomers[] = {"Tian Yu", "Kou Bin"};
// Cliff Fort's captains waiting inside, who ride out once the fort has risen a size; the hills'
// captains close in on a city only when this many advance together, half of the fort's six.
constexpr const char* kFortCaptains[] = {"Shi Kan", "Wen Pu", "Tao Qian", "Mi Fang", "Zang Ba", "Hou Cheng"};
constexpr int kAdvanceMuster = 3;
// Blue's archer captain, keeping watch by the hills' road.
constexpr const char* kLookout = "Han Dang";
constexpr int kLookoutX = 51, kLookoutY = 38;
// Red's archer scout in the brush by the north-west road out of Cliff Fort: red keeps no watch
// beyond its bows, so he stands until a captain on his rounds passes within their reach.
constexpr const char* kScout = "Jiang Qin";
constexpr int kScoutX = 39, kScoutY = 39;
// Blue's second archer, keeping watch east of the road north from Hill Post, as far as his bows reach.
constexpr const char* kRoadWatch = "Ding Feng";
constexpr int kRoadWatchX = 61, kRoadWatchY = 50;
// Blue's newcomer carries on his belt a whistle that calls a cave beast (template row 432) to his side.
constexpr int kWhistle = 281, kWhistleBeast = 432;

// Names the whistle in the item table.
void StockWhistle(std::vector<uint8_t>& items);

// The camp's own rework, then the frontier's additions.
void ReworkCampAsFrontier(LinkList& events);

} // namespace demofrontier
