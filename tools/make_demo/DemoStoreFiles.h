#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demostore {

// "myth.m": the 304 shading masks of the map's cells at the edge of what is seen, 400 weights
// (0..32) each in the diamond's row order. A cell in sight keeps its colours (32) and fades to
// black toward unexplored neighbours; a cell explored but out of sight is drawn at half (16).
std::vector<uint8_t> BlendMasks();

// "Zu_DataS.Rom": an archive whose entry 3 is the session's blob of text items; item 3 names the
// lobby server (this computer, so that no run of the demo reaches out of it).
std::vector<uint8_t> SessionArchive();
constexpr char kLobbyHost[] = "127.0.0.1";

// Writes both, the speech box's faces ("head_l.ani"), the map marks and the map effects into the
// folder; false with the failed name in `error`.
bool WriteStoreFiles(const std::string& folder, std::string& error);

} // namespace demostore
