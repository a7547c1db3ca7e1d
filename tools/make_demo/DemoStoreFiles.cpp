#include "DemoStoreFiles.h"

#include "DemoBytes.h"
#include "DemoEffects.h"
#include "DemoMapMarks.h"
#include "DemoSpeechPortrait.h"

#include "tools/gamefiles/GameFileWriters.h"
#include "world/TileRenderer.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace demostore {

namespace {

constexpr int kMasks = 304, kShapes = 16, kCellWidth = 40, kCellHeight = 20;
constexpr int kFull = 32, kHalf = 16;

// The eight neighbours in the renderer's order (top, upper-left, upper-right, left, right,
// lower-left, lower-right, bottom), as screen offsets of their centres.
constexpr int kToward[8][2] = {{0, -20}, {-20, -10}, {20, -10}, {-40, 0},
                               {40, 0},  {-20, 10},  {20, 10},  {0, 20}};

// The neighbours a shape has dark: those dark in every neighbourhood the renderer gives that shape.
std::array<uint8_t, kShapes> DarkSides() {
    std::array<uint8_t, kShapes> clear;
    clear.fill(0xFF);
    for (int m = 0; m < 256; ++m)
        clear[EdgeShape(uint8_t(m))] &= uint8_t(m);
    std::array<uint8_t, kShapes> dark;
    for (int s = 0; s < kShapes; ++s)
        dark[size_t(s)] = uint8_t(~clear[size_t(s)]);
    return dark;
}

// How far toward the dark sides a pixel of the cell lies: 0 in the half away from them, rising to
// 1 at the edge or corner it shares with one.
double Fade(uint8_t darkSides, double x, double y) {
    if (darkSides == 0xFF) return 1; // a cell with dark all round is dark whole
    double fade = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(darkSides >> i & 1)) continue;
        const double dx = kToward[i][0], dy = kToward[i][1];
        const double along = (x * dx + y * dy) / (dx * dx + dy * dy) + 0.5; // 1 at the shared edge
        fade = std::max(fade, std::clamp((along - 0.5) * 2, 0.0, 1.0));
    }
    return fade;
}

} // namespace

std::vector<uint8_t> BlendMasks() {
    const std::array<uint8_t, kShapes> dark = DarkSides();
    std::vector<uint8_t> b;
    b.reserve(size_t(kMasks) * 400);
    for (int m = 0; m < kMasks; ++m)
        for (int r = 0; r < kCellHeight; ++r) {
            const int count = r < kCellHeight / 2 ? 2 + 4 * r : 2 + 4 * (kCellHeight - 1 - r);
            for (int i = 0; i < count; ++i) {
                const double x = (kCellWidth - count) / 2 + i + 0.5 - kCellWidth / 2.0;
                const double y = r + 0.5 - kCellHeight / 2.0;
                double w;
                if (m < 16) // in sight, beside unexplored cells
                    w = kFull * (1 - Fade(dark[size_t(m)], x, y));
                else if (m < 32) // explored, out of sight
                    w = kHalf * (1 - Fade(dark[size_t(m - 16)], x, y));
                else if (m < 48) // in sight, beside explored cells
                    w = kFull - kHalf * Fade(dark[size_t(m - 32)], x, y);
                else // in sight, beside both
                    w = std::min(kFull - kHalf * Fade(dark[size_t((m - 48) / 16)], x, y),
                                 kFull * (1 - Fade(dark[size_t((m - 48) % 16)], x, y)));
                b.push_back(uint8_t(w + 0.5));
            }
        }
    return b;
}

std::vector<uint8_t> SessionArchive() {
    // The blob: word 0 the index's offset; the index {start, end, count, four item offsets}; then
    // the items, each a zero-ended text on a word boundary. Only item 3 is read.
    const std::string items[4] = {"", "", "", kLobbyHost};
    constexpr uint32_t kIndex = 4, kItems = kIndex + 12 + 16;
    std::vector<uint8_t> blob(kItems, 0);
    demobytes::Set32(blob, 0, kIndex);
    demobytes::Set32(blob, kIndex, kIndex + 12);
    demobytes::Set32(blob, kIndex + 4, kIndex + 12 + 16);
    demobytes::Set32(blob, kIndex + 8, 4);
    for (int i = 0; i < 4; ++i) {
        demobytes::Set32(blob, kIndex + 12 + 4 * size_t(i), uint32_t(blob.size()));
        blob.insert(blob.end(), items[i].begin(), items[i].end());
        blob.resize((blob.size() + 4) & ~size_t(3), 0);
    }
    // Header: four entries, version 10, 40-byte entries; entries 0..2 hold nothing, entry 3 the
    // blob as it is (not packed).
    constexpr size_t kEntries = 4, kEntrySize = 40, kData = 16 + kEntries * kEntrySize;
    // Sized whole first: g++ 12 misreads an append past the header as an overflow.
    std::vector<uint8_t> rom(kData + blob.size(), 0);
    rom[0] = rom[2] = kEntries;
    rom[4] = 10;
    rom[5] = kEntrySize;
    const char signature[] = "ZuRom";
    std::copy(signature, signature + sizeof signature - 1, rom.begin() + 6);
    for (size_t e = 0; e < kEntries; ++e)
        demobytes::Set32(rom, 16 + e * kEntrySize, uint32_t(kData));
    demobytes::Set32(rom, 16 + 3 * kEntrySize + 4, uint32_t(blob.size()));
    std::copy(blob.begin(), blob.end(), rom.begin() + kData);
    return rom;
}

bool WriteStoreFiles(const std::string& folder, std::string& error) {
    const std::filesystem::path root(folder);
    for (const auto& [name, bytes] :
         {std::pair{"myth.m", BlendMasks()}, std::pair{"Zu_DataS.Rom", SessionArchive()},
          std::pair{"head_l.ani", demospeech::SpeechPortraits()}})
        if (!gamefiles::WriteBytes((root / name).string(), bytes)) return error = name, false;
    for (const auto& [name, bytes] : demomarks::MapMarks())
        if (!gamefiles::WriteBytes((root / name).string(), bytes)) return error = name, false;
    for (const auto& [name, bytes] : demoeffects::MapEffects())
        if (!gamefiles::WriteBytes((root / name).string(), bytes)) return error = name, false;
    if (!gamefiles::WriteBytes((root / "Begin.ani").string(), demoeffects::StartBanners()))
        return error = "Begin.ani", false;
    return true;
}

} // namespace demostore
