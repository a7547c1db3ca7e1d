// A chat page of the network screens as the tests read it off a frame dump: rows of 18 pixels from
// its top, the newest line at the bottom, a said line's letters pale, a whisper's yellow (the game's
// own notices are blue).
#pragma once

#include "PlayerRun.h"

#include <vector>

namespace player {

struct ChatPage {
    static constexpr int kRowHeight = 18;
    int left, right, top, rows;
    int lineLetters; // pale pixels that make a row hold a line

    static bool Pale(Rgb p) { return p.r > 190 && p.g > 190 && p.b > 190; }
    // A whisper's letters, sent or received, are yellow.
    static bool Yellow(Rgb p) { return p.r > 190 && p.g > 190 && p.b > 60 && p.b < 150; }

    // The pale pixels of one row, or those `lit` tells.
    int Letters(const Frame& f, int row, bool (*lit)(Rgb) = Pale) const {
        int n = 0;
        const int y0 = top + row * kRowHeight;
        for (int y = y0; y < y0 + kRowHeight; ++y)
            for (int x = left; x < right; ++x)
                n += lit(f.At(x, y));
        return n;
    }

    // Whether a row holds a whisper: yellow letters and no pale ones.
    bool Whisper(const Frame& f, int row) const {
        return Letters(f, row, Yellow) > lineLetters && Letters(f, row) == 0;
    }

    // Rows holding a line, top to bottom.
    std::vector<bool> Lines(const Frame& f) const {
        std::vector<bool> held;
        for (int row = 0; row < rows; ++row)
            held.push_back(Letters(f, row) > lineLetters);
        return held;
    }

    // Whether row `a` of one frame shows the same letters as row `b` of another.
    bool SameRow(const Frame& f, int a, const Frame& g, int b, bool (*lit)(Rgb) = Pale) const {
        for (int dy = 0; dy < kRowHeight; ++dy)
            for (int x = left; x < right; ++x)
                if (lit(f.At(x, top + a * kRowHeight + dy)) != lit(g.At(x, top + b * kRowHeight + dy)))
                    return false;
        return true;
    }
};

// The lobby's page, where a room's stands too: four rows.
constexpr ChatPage kLobbyChat{116, 414, 480, 4, 60}, kRoomChat = kLobbyChat;
// The battle's, above the status line: three rows, each as wide as its label (a short piece of a
// long line stands at the row's left end).
constexpr ChatPage kBattleChat{116, 414, 498, 3, 100};

} // namespace player
