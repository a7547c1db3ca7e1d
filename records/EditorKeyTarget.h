#pragma once

#include "world/GeneratorCell.h"

#include <cstdint>

// The editor's tool view as the stage editor uses it: where it looks on the map, how big the map
// and its minimap frame are, and the editing map itself (the grid of editor cells that the
// foundation fill, the resize and the castle-template keys work on). Its own key handlers do
// nothing.
struct EditorKeyTarget {
    int32_t minimapWidth = 0, minimapHeight = 0;
    int32_t viewColumn = 0, viewRow = 0;
    int32_t mapWidth = 0, mapHeight = 0;
    int32_t redraw = 0;
    GeneratorGrid grid;
};

// A cell of the editing map as the editor makes it: the ground tile, no layer, overlay or
// object, and the editor's defaults in bytes 10 and 16 to 24.
GeneratorCell NewEditorCell(uint16_t ground);
