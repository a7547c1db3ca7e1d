/*
 * Draws the minimap onto a locked surface of 2-byte pixels. It copies a 160 by 120 background
 * picture to (25, 27), puts a 3 by 3 dot for each visible field troop, and outlines the main view
 * in white. The dots and the frame use the same offsets as the map's place in the picture, so they
 * line up with its cells. The other methods clear the marks picture to the darkest colour and mark
 * every city's cell in the map view. They also restore city marks from a saved picture of the same
 * size.
 */
#include "Program/GameController.h"

#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "engine/PixelFormat.h"
#include "engine/ResourceStore.h"
#include "platform/Surface.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPictureLeft = 25;
constexpr int kPictureTop = 27;
constexpr int kLine = 160;
constexpr int kLines = 120;

// A locked surface of 2-byte pixels; Put drops any point outside it, so dots and frame lines near
// an edge are clipped.
struct Target {
    uint8_t* bits;
    int32_t pitch, width, height;
    void Put(int32_t x, int32_t y, uint16_t colour) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        // memcpy writes the colour's two bytes at any byte offset in the row.
        std::memcpy(bits + size_t(y) * size_t(pitch) + size_t(x) * 2, &colour, 2);
    }
};

bool HiddenKind(int32_t kind) {
    return kind == 17 || kind == 14 || kind == 13 || kind == 9;
}

// A troop gets a dot only if it is in play, not garrisoned, not in state 13, inside the valid
// bounds, not in ambush, of a shown officer kind, and on a cell with sightCount above 1. Rows are
// doubled, so cellY 10 is tested as map row 20.
bool Dotted(const Troop& t, const BattleMap& map, int32_t player) {
    if (t.outOfPlay || t.garrison != 0 || t.state == 13) return false;
    const CellBounds& b = map.validBounds;
    if (t.cellX < b.left || t.cellX >= b.right || 2 * t.cellY < b.top || 2 * t.cellY >= b.bottom)
        return false;
    if (t.OfficerValue(OfficerLayout::kAmbush) != 0 || HiddenKind(t.OfficerKind())) return false;
    // A troop with relation 3 to the player is also hidden when status bit 0x2000 is set or its
    // officer kind is 8.
    if (KingdomRelation(t.owner, player) == 3 && ((t.statusBits & 0x2000) || t.OfficerKind() == 8))
        return false;
    const MapCell* cell = const_cast<BattleMap&>(map).CellAt(t.cellX, 2 * t.cellY);
    return cell && cell->sightCount > 1;
}

// A selected troop and the view frame are white, a troop just hit blinks red.
uint16_t MinimapSelectionColour() {
    return PackRgb16(255, 255, 255);
}

uint16_t MinimapBlinkColour() {
    return PackRgb16(255, 0, 0);
}

// Bounds the lock retries while the surface is still drawing or is lost.
constexpr int kLockAttempts = 1000;

} // namespace

void GameController::DrawMiniMap(platform::Surface* surface) {
    if (!surface || !TheBattleMap || !TheBattleMap->HasCells()) return;
    platform::DDSURFACEDESC2 desc;
    // The lock is tried again while the surface is busy or lost (then restored); a lock that can
    // never succeed gives up rather than hold the frame forever.
    platform::HRESULT r = platform::DDERR_GENERIC;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        r = surface->Lock(nullptr, &desc, platform::DDLOCK_WAIT);
        // A lost surface that restores is retried; one that fails to restore ends the loop with
        // the lost code, and nothing is drawn.
        if (r == platform::DDERR_SURFACELOST && surface->Restore() == platform::DD_OK) continue;
        if (r != platform::DDERR_WASSTILLDRAWING) break;
    }
    if (r != platform::DD_OK) return;
    const Target out{static_cast<uint8_t*>(desc.lpSurface), desc.lPitch, int32_t(desc.dwWidth),
                     int32_t(desc.dwHeight)};
    // A nonzero minimapToggle shows image 1, the marks picture that ClearMinimapMarks fills;
    // otherwise image 2 is shown.
    const uint8_t* picture = minimapImages[minimapToggle ? 1 : 2];
    // On a surface narrower than 185 pixels the rows are cut to what fits; a width of 0 or less
    // copies nothing.
    const int32_t copyWidth = std::min(kLine, out.width - kPictureLeft);
    if (picture && copyWidth > 0)
        for (int32_t r = 0; r < kLines && kPictureTop + r < out.height; ++r)
            std::memcpy(out.bits + size_t(kPictureTop + r) * size_t(out.pitch) + kPictureLeft * 2,
                        picture + size_t(r) * kLine * 2, size_t(copyWidth) * 2);

    const BattleMap& map = *TheBattleMap;
    // Without a map view, the battle map's size and the full 160 by 120 picture are used, with no
    // offset.
    const int32_t mapW = gameScreen ? gameScreen->mapWidth : map.width;
    const int32_t mapH = gameScreen ? gameScreen->mapHeight : map.rows;
    const int32_t miniW = gameScreen ? gameScreen->minimapWidth : kLine;
    const int32_t miniH = gameScreen ? gameScreen->minimapHeight : kLines;
    // A map of another shape than the picture sits centred in it: dots and the view frame take
    // the same place as the map's cells in the picture.
    const int32_t offX = gameScreen ? gameScreen->minimapLeft : 0;
    const int32_t offY = gameScreen ? gameScreen->minimapTop : 0;
    // Keeps a whole 3-pixel dot inside both the map area and the picture. Example: offX 10 and
    // miniW 140 give min(150, 160) - 3 = 147.
    const int32_t lastDotX = std::max(offX, std::min(offX + miniW, kLine) - 3);
    const int32_t lastDotY = std::max(offY, std::min(offY + miniH, kLines) - 3);
    const uint16_t selectionColour = MinimapSelectionColour();
    const uint16_t blinkColour = MinimapBlinkColour();
    Zu_StageSet* stage = CurrentStageSet();
    if (stage && stage->kingdoms && mapW > 0 && mapH > 0) {
        const int32_t player = PlayerKingdom();
        LinkList& kingdoms = *stage->kingdoms;
        for (int k = 0; k < kingdoms.GetCount(); ++k) {
            Kingdom* kingdom = reinterpret_cast<Kingdom*>(kingdoms.GetAt(k));
            for (int i = 0; i < kingdom->fieldUnits.GetCount(); ++i) {
                Troop* t = reinterpret_cast<Troop*>(kingdom->fieldUnits.GetAt(i));
                if (!t || !Dotted(*t, map, player)) continue;
                // Example: cellX 50 on a map 200 wide, with miniW 160, gives 50 * 160 / 200 = 40,
                // plus offX.
                const int32_t dx = std::min(offX + t->cellX * miniW / mapW, lastDotX);
                const int32_t dy = std::min(offY + 2 * t->cellY * miniH / mapH, lastDotY);
                uint16_t colour = t->selected ? selectionColour : kingdom->ownColour;
                // A nonzero hitNotice counts up on each drawing: 2 to 7 draw red, 8 to 17 draw
                // white, and after 17 it returns to 0, ending the blink.
                if (t->hitNotice != 0) {
                    ++t->hitNotice;
                    colour = t->hitNotice < 8 ? blinkColour : selectionColour;
                    if (t->hitNotice > 16) t->hitNotice = 0;
                }
                for (int32_t y = 0; y < 3; ++y)
                    for (int32_t x = 0; x < 3; ++x)
                        out.Put(kPictureLeft + dx + x, kPictureTop + dy + y, colour);
            }
        }
    }

    if (gameScreen && mapW > 0 && mapH > 0) {
        const MapView& v = *gameScreen;
        const int32_t frameW = v.minimapBlockX, frameH = v.minimapBlockY;
        // The frame starts at the view origin scaled to the minimap; if its right or bottom edge
        // would reach the edge, it is moved back to end there.
        int32_t left = v.viewX * miniW / mapW, right = left + frameW;
        if (right >= miniW) {
            right = miniW;
            left = right - frameW;
        }
        int32_t top = v.viewY * miniH / mapH, bottom = top + frameH;
        if (bottom >= miniH) {
            bottom = miniH;
            top = bottom - frameH;
        }
        const int32_t x0 = kPictureLeft + offX, y0 = kPictureTop + offY;
        for (int32_t i = 0; i < frameW; ++i) {
            out.Put(x0 + left + i, y0 + top, selectionColour);
            out.Put(x0 + left + i, y0 + bottom, selectionColour);
        }
        for (int32_t i = 0; i < frameH; ++i) {
            out.Put(x0 + left, y0 + top + i, selectionColour);
            out.Put(x0 + right, y0 + top + i, selectionColour);
        }
    }
    surface->Unlock(nullptr);
}

// Fills the 160 by 120 marks picture with the store's darkest colour, or 0 without a resource
// store, and keeps that colour in minimapCover.
void GameController::ClearMinimapMarks() {
    uint8_t* marks = minimapImages[1];
    if (!marks) return;
    const uint16_t background = TheResourceStore ? TheResourceStore->darkest : 0;
    for (int p = 0; p < kLine * kLines; ++p)
        std::memcpy(marks + 2 * p, &background, 2);
    minimapCover = background;
}

void GameController::PlotCityMarks() {
    Zu_StageSet* stage = CurrentStageSet();
    if (!gameScreen || !stage || !stage->kingdoms) return;
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
        for (City* city : ListValues<City>(k->cities))
            if (city != groupTargetA) gameScreen->MarkObjectCell(city, 0);
    if (groupTargetA) gameScreen->MarkObjectCell(static_cast<City*>(groupTargetA), 1);
}

void GameController::RestoreCityMarks(std::span<const uint8_t> savedMarks) {
    Zu_StageSet* stage = CurrentStageSet();
    // Only a saved picture of exactly 160 * 120 * 2 = 38400 bytes is accepted.
    if (!gameScreen || !stage || !stage->kingdoms || savedMarks.size() != size_t(kLine) * kLines * 2) return;
    // A city gets minimapMark 1 only when neither of its mark fields is set and the map view finds
    // its mark shown in the saved picture.
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
        for (City* city : ListValues<City>(k->cities))
            if (!city->markedCity && !city->minimapMark && gameScreen->MarkShownIn(city, savedMarks.data()))
                city->minimapMark = 1;
}
