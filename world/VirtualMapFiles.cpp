/*
 * Turns a generated grid into the files a map is saved as: "Virtual.dor", a ".m" file of a 16-byte
 * header and one 16-byte record per cell, and a 160 x 120 minimap of 16-bit colours.
 * SaveVirtualMap fixes the order: old files are deleted, the doors written, city and sub-castle
 * footprints stamped into the grid, the map file streamed, and only then the minimap built.
 * Writing records changes the grid, because each record rewrites its cell's obstacle, so a grid
 * run through the record writers twice no longer holds its footprint value 8. BuildVirtualMapFile
 * makes the same map bytes in one buffer.
 */
#include "world/VirtualMapFiles.h"

#include "engine/ByteReader.h"
#include "platform/Files.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "world/GeneratorCell.h"
#include "world/LargePageAllocator.h"
#include "world/RandomMapRun.h"
#include "world/TileAttributeTables.h"

#include <algorithm>
#include <cstring>

namespace {

// Caps both the pixel width (two pixels a cell) and the rows sampled: a map 1500 cells wide is
// 3000 pixels, clipped to 2296, so cells past column 1147 never reach the minimap.
constexpr int32_t kSourceSide = 2296; // the minimap's drawing surface
constexpr int32_t kMiniWidth = 160, kMiniRows = 120;

// Precedence is layer, then ground only when its obstacle is non-zero, then object whenever it is
// found, even with 0: layer 3, ground 0 and a found object of 0 give 0.
uint8_t CellObstacle(const GeneratorCell& c, const TileAttributeTables& a) {
    uint8_t v = 0;
    if (c.layer != GeneratorCell::kNone)
        if (const TileAttribute* e = TileAttributeTables::Find(a.layer, c.layer)) v = e->obstacle;
    if (const TileAttribute* e = TileAttributeTables::Find(a.ground, c.ground))
        if (e->obstacle != 0) v = e->obstacle;
    if (c.object != GeneratorCell::kNone)
        if (const TileAttribute* e = TileAttributeTables::Find(a.object, c.object)) v = e->obstacle;
    return v;
}

// A city of any kind but 9 gets two diamonds of its kind's size, one a cell to the left and one
// two rows up; every sub-castle gets the same pair at size 7. The 8 passed matches the obstacle
// value PutMapRecord keeps in the file as a footprint.
void StampFootprints(RandomMapRun& run) {
    for (Kingdom* kingdom : StageKingdoms(run.stage)) {
        for (City* city : KingdomCities(*kingdom)) {
            const int32_t x = city->Int(CityLayout::kX), y = city->Int(CityLayout::kY);
            if (city->Kind() != 9) {
                const int32_t size = CityFootprintSize(city->Kind());
                StampGeneratorDiamond(run.grid, x - 1, y, size, 0, 8);
                StampGeneratorDiamond(run.grid, x, y - 2, size, 0, 8);
            }
            // The list hands back stored values as integers; 0 ends the walk.
            for (uintptr_t v = city->subCastles.First(); v != 0; v = city->subCastles.Next()) {
                auto* sub = reinterpret_cast<SubCastle*>(v);
                const int32_t sx = sub->Int(SubCastleLayout::kX), sy = sub->Int(SubCastleLayout::kY);
                StampGeneratorDiamond(run.grid, sx - 1, sy, 7, 0, 8);
                StampGeneratorDiamond(run.grid, sx, sy - 2, 7, 0, 8);
            }
        }
    }
}

bool Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return platform::WriteFileAtomic(name.c_str(), bytes.data(), bytes.size());
}

} // namespace

namespace {

// The map file's 16-byte record of a cell; the cell keeps the obstacle its tiles give it.
void PutMapRecord(GeneratorCell& c, const TileAttributeTables& attributes, uint8_t* out) {
    // The file byte is chosen before the grid cell is rewritten. For the wall objects
    // 0x3000..0x3003 only the file gets 255; the grid keeps the obstacle of the tiles.
    uint8_t obstacle;
    if (c.obstacle() == 8) {
        obstacle = 8;
        c.obstacle() = 1;
    } else {
        c.obstacle() = CellObstacle(c, attributes);
        obstacle = c.object >= 0x3000 && c.object <= 0x3003 ? 255 : c.obstacle();
    }
    // Bytes 0..7 are ground, layer and overlay ids, low byte first, then a zero word; bytes 8..15
    // follow below, two of them always 0 and one the obstacle chosen above.
    for (const uint16_t v : {c.ground, c.layer, c.overlay, uint16_t(0)}) {
        out[0] = uint8_t(v);
        out[1] = uint8_t(v >> 8);
        out += 2;
    }
    out[0] = c.Byte(10);
    out[1] = obstacle;
    out[2] = c.Byte(12);
    out[3] = c.Byte(13);
    out[4] = 0;
    out[5] = c.Byte(21);
    out[6] = 0;
    out[7] = 0;
}

// Width and height go out as 32-bit values, low byte first, then the 8 characters of the tag with
// no terminator: 16 bytes in all.
void PutMapHeader(const GeneratorGrid& grid, uint8_t* out) {
    for (const uint32_t v : {uint32_t(grid.width), uint32_t(grid.height)})
        for (int i = 0; i < 4; ++i)
            *out++ = uint8_t(v >> (8 * i));
    std::memcpy(out, "Hello1.0", 8);
}

// The map file written a slice of records at a time: the largest map's file is tens of
// megabytes, which need not be held whole.
bool WriteVirtualMapFile(const std::string& name, GeneratorGrid& grid,
                         const TileAttributeTables& attributes) {
    platform::AtomicFile file(name.c_str());
    // Each early return below leaves Commit uncalled.
    if (file.handle() == platform::HFILE_ERROR) return false;
    // 8192 records of 16 bytes make one reused buffer; the header borrows its first 16 bytes
    // before the first slice overwrites them.
    constexpr size_t kSlice = 8192;
    std::vector<uint8_t> slice(kSlice * 16);
    PutMapHeader(grid, slice.data());
    if (platform::_lwrite(file.handle(), slice.data(), 16) != 16) return false;
    for (size_t at = 0; at < grid.cells.size(); at += kSlice) {
        // The last slice may be short: 20000 cells go out as 8192, 8192 and 3616 records.
        const size_t count = std::min(kSlice, grid.cells.size() - at);
        for (size_t i = 0; i < count; ++i)
            PutMapRecord(grid.cells[at + i], attributes, slice.data() + 16 * i);
        if (platform::_lwrite(file.handle(), slice.data(), uint32_t(16 * count)) != uint32_t(16 * count))
            return false;
    }
    return file.Commit();
}

} // namespace

// Same layout as the streamed file, cell i at offset 16 + 16 * i, and it rewrites the cells'
// obstacles just as the streamed writer does.
std::vector<uint8_t> BuildVirtualMapFile(GeneratorGrid& grid, const TileAttributeTables& attributes) {
    std::vector<uint8_t> bytes(16 + grid.cells.size() * 16);
    PutMapHeader(grid, bytes.data());
    for (size_t i = 0; i < grid.cells.size(); ++i)
        PutMapRecord(grid.cells[i], attributes, bytes.data() + 16 + 16 * i);
    return bytes;
}

std::vector<uint8_t> BuildVirtualMinimap(const GeneratorGrid& grid, const TileAttributeTables& attributes) {
    // The picture is two pixels a cell, odd rows shifted by one, on a surface the map is clipped
    // to; a cell without attributes takes the colour of the last cell before it that has them.
    // Only the surface's sampled pixels are worked out: the rows sampled, and for each the colour
    // carried into it from the rows before.
    const int32_t regionW = std::min(2 * grid.width, kSourceSide);
    const int32_t regionH = std::min(grid.height, kSourceSide);
    // Ground when the cell has no layer, else the layer; a found object replaces either. A null
    // answer means the cell takes the colour carried from before it.
    auto entry = [&](const GeneratorCell& c) {
        const TileAttribute* e = c.layer == GeneratorCell::kNone
                                     ? TileAttributeTables::Find(attributes.ground, c.ground)
                                     : TileAttributeTables::Find(attributes.layer, c.layer);
        if (c.object != GeneratorCell::kNone)
            if (const TileAttribute* o = TileAttributeTables::Find(attributes.object, c.object)) e = o;
        return e;
    };
    ByteWriter out;
    out.buffer().reserve(size_t(kMiniWidth) * kMiniRows * 2);
    // One colour per cell of the row last sampled, reused while consecutive minimap rows map to
    // the same grid row.
    std::vector<uint16_t> rowColours(size_t(std::max(grid.width, 0)));
    uint16_t carried = 0; // the colour after the last row worked out
    int32_t doneRows = 0; // rows before this one are accounted in `carried`
    int32_t sampledRow = -1;
    for (int32_t y = 0; y < kMiniRows; ++y) {
        // An empty grid gives a picture of 160 x 120 zero colours.
        if (regionW <= 0 || regionH <= 0) {
            for (int32_t x = 0; x < kMiniWidth; ++x)
                out.u16(0);
            continue;
        }
        // With regionH 100, rows y = 0, 1, 2, 3 map to sy = 0, 0, 1, 2: a repeated sy reuses
        // rowColours. With regionH above 120, rows are skipped, and the backward scan below brings
        // in their colour.
        const int32_t sy = y * regionH / kMiniRows;
        if (sy != sampledRow) {
            // The colour carried into row sy: the last cell with attributes in the rows between.
            uint16_t colour = carried;
            // Scanning from row sy - 1 back to doneRows, right to left, the first cell with
            // attributes is the last one in reading order; when none has any, the colour carried
            // from earlier rows stands. sy never decreases, so no row is scanned twice.
            for (int32_t r = sy - 1, found = 0; r >= doneRows && !found; --r)
                for (int32_t x = grid.width - 1; x >= 0; --x)
                    if (const TileAttribute* e = entry(grid.At(x, r))) {
                        colour = e->colour;
                        found = 1;
                        break;
                    }
            for (int32_t x = 0; x < grid.width; ++x) {
                if (const TileAttribute* e = entry(grid.At(x, sy))) colour = e->colour;
                rowColours[size_t(x)] = colour;
            }
            carried = colour;
            doneRows = sy + 1;
            sampledRow = sy;
        }
        for (int32_t x = 0; x < kMiniWidth; ++x) {
            const int32_t sx = x * regionW / kMiniWidth;
            // Even rows take cell sx / 2; odd rows are shifted, taking (sx - 1) / 2 with pixel 0
            // on cell 0. Pixel 4 is cell 2 on an even row and cell 1 on an odd one. regionW is at
            // most twice the width, so the index stays inside the row.
            const int32_t cell = (sy & 1) ? (sx == 0 ? 0 : (sx - 1) / 2) : sx / 2;
            out.u16(rowColours[size_t(cell)]);
        }
    }
    return std::move(out.buffer());
}

// Gates and field units are dropped only when all three files were written; on any failure they
// stay. A door-file failure returns before the footprints are stamped, leaving the grid unchanged.
bool SaveVirtualMap(RandomMapRun& run, const std::string& name) {
    const std::string mapName = name + ".m";
    const std::string miniName = name + ".x";
    for (const std::string& old : {std::string("Virtual.dor"), mapName, miniName})
        platform::DeleteFile(old.c_str());
    if (!Write("Virtual.dor", WriteDoorFile(run.gates))) return false;
    StampFootprints(run);
    if (!WriteVirtualMapFile(mapName, run.grid, run.sources.attributes)) return false;
    if (!Write(miniName, BuildVirtualMinimap(run.grid, run.sources.attributes))) return false;
    for (auto& gates : run.gates)
        gates.clear();
    for (Kingdom* kingdom : StageKingdoms(run.stage)) {
        // First is read again after each removal, so the loop takes every field unit off the list
        // before deleting it.
        for (uintptr_t v = kingdom->fieldUnits.First(); v != 0; v = kingdom->fieldUnits.First()) {
            kingdom->fieldUnits.RemoveCurrent();
            delete reinterpret_cast<Troop*>(v);
        }
    }
    return true;
}
