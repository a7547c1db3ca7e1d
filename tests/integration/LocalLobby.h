// The local network's lobby and rooms as the network tests walk into them from the main menu, and
// the status line they read off its screens. Each step waits for the screen or the session's state
// it needs.
#pragma once

#include "PlayerRun.h"

#include <algorithm>
#include <string>

namespace player {

// "NETWORK PLAY", "LOCAL NETWORK": the lobby.
inline const std::string kLocalLobby =
    "await scene=0;300ms:click 400,410;await net=71;300ms:click 400,340;await net=11";

// Choices of the new room's window, as steps each ending in ';'.
inline constexpr char kApproval[] = "300ms:click 538,308;";   // the host approves each guest
inline constexpr char kBattleRoom[] = "300ms:click 350,258;"; // a battle room

// Into the lobby, NEW ROOM, the window's `choices`, CREATE.
inline std::string NewRoom(const std::string& choices = "") {
    return kLocalLobby + ";300ms:click 520,565;await net=21;" + choices + "800ms:click 320,410";
}

// Into the lobby and, once a room is listed, a click on its row.
inline const std::string kJoinListedRoom = kLocalLobby + ";await rooms=1;500ms:click 18,83";

// The status line's words, in its panel over the middle of the lobby's and the room's screens.
constexpr Box kStatusLine{200, 220, 585, 246};

// How far the status line's white words reach, in pixels (0 without words).
inline int StatusWidth(const Frame& f) {
    int left = kStatusLine.x1, right = kStatusLine.x0;
    for (int y = kStatusLine.y0; y < kStatusLine.y1; ++y)
        for (int x = kStatusLine.x0; x < kStatusLine.x1; ++x)
            if (const Rgb p = f.At(x, y); p.r == 255 && p.g == 255 && p.b == 255) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right >= left ? right - left + 1 : 0;
}

} // namespace player
