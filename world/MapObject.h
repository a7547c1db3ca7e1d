#pragma once

#include "engine/KeptObjects.h"
#include "gui/RootObject.h"

#include <cstdint>

struct GuiImage;

// An item lying on a unit cell of the battle map: one per cell in the map's object grid, drawn
// with the item's icon and pointed at by the mouse.
class MapObject : public RootObject {
public:
    // The two middle values are passed by droppers and mean nothing here.
    MapObject(int32_t item, int32_t, int32_t, int32_t x, int32_t y);
    // Items are dropped in the battle's steps (a captured general's goods, loot): their storage is
    // kept from the stage's start.
    static void* operator new(std::size_t size) { return KeptObjects<MapObject>::Take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { KeptObjects<MapObject>::Give(p, size); }
    ~MapObject() override;
    MapObject(const MapObject&) = delete;
    MapObject& operator=(const MapObject&) = delete;

    // Draws the icon onto the back surface; (viewLeft, viewTop) is the view's map-pixel origin.
    void Draw(int32_t viewLeft, int32_t viewTop);
    // 1 when the map-pixel point lies on the icon as last drawn and the cell is in sight.
    int HitTest(int32_t px, int32_t py) const;

    // The icon of an item from the item window's icon set, or null.
    static const GuiImage* IconOf(int32_t item);

    int32_t itemId = 1;
    int32_t cellX = 0;
    int32_t cellY = 0; // unit cell row; the map row is 2y
    // Where the item lies for the troops walking past: fixed by its cell, so that neither the icon's
    // picture nor whether it was ever in view decides who takes it.
    int32_t pixelLeft = 0;
    int32_t pixelTop = 0;
    // The icon's box as last drawn, which the pointer meets; the lying box until the first draw.
    int32_t drawnLeft = 0;
    int32_t drawnTop = 0;
    const GuiImage* icon = nullptr;
};
