#pragma once

#include <string>

// The demo folder's help lines ("HelpMessage.txt") and game parameters ("Cg001.wz").
namespace demohelp {

// The 77 help lines the tooltips show by number: the Chinese name and the English one in the first
// 16 bytes (the tooltip's first row), what it does in the next 16. Numbers no window asks for stay
// empty.
std::string HelpMessages();

// Frames per game day by speed 0..10, as the demo's parameter table gives them: the campaign takes
// them whole, every other kind of battle a quarter of them. Up to speed 6, where the stage list's
// battles start, they are the built-in ones; above it the days shorten faster, so that a campaign
// day at the top speeds passes in seconds rather than the quarter of a minute.
constexpr int kSpeeds = 11;
constexpr int kDayFrames[kSpeeds] = {400, 360, 320, 280, 240, 200, 180, 110, 70, 40, 20};

// The parameter table: every line keeps the game's built-in values but the day period.
std::string GameParameters();

} // namespace demohelp
