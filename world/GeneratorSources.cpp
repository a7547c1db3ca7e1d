/*
 * Loads the generator's inputs in order: the tile attributes from "kingdom.atr", then the terrain
 * grid "ground01", then the castle grid "castle01". Each step runs only after the one before it
 * has succeeded, and each success is recorded in its own flag. Sources from an earlier load are
 * freed first. The grids are read whole into large-page storage and parsed by ReadSourceMap.
 */
#include "world/GeneratorSources.h"

#include "engine/ByteReader.h"
#include "engine/ResourceStoreFiles.h"
#include "platform/Files.h"
#include "world/LargePageAllocator.h"

#include <vector>

namespace {

// The whole file as ReadGameFile reads it, into storage of large pages: the source maps are
// megabytes.
bool ReadGrid(const char* name, GeneratorGrid& grid) {
    using namespace platform;
    const HFILE f = _lopen(name, OF_READ);
    if (f == HFILE_ERROR) return false;
    // The size comes from seeking to the end. It is checked against kMaxGameFileSize before any
    // storage is taken, and the file is rewound before reading.
    const int32_t size = _llseek(f, 0, FILE_END);
    std::vector<uint8_t, LargePageAllocator<uint8_t>> bytes;
    bool ok = size >= 0 && size_t(size) <= kMaxGameFileSize && _llseek(f, 0, FILE_BEGIN) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        // An empty file makes no read call and is left for ReadSourceMap to judge.
        ok = size == 0 || _lread(f, bytes.data(), uint32_t(size)) == uint32_t(size);
    }
    // Once opened, the file is closed on every path before returning.
    _lclose(f);
    if (!ok) return false;
    ByteReader in(bytes.data(), bytes.size());
    return ReadSourceMap(in, grid);
}

} // namespace

void LoadGeneratorSources(GeneratorSources& sources) {
    // The flags go back to false first, so a failed step leaves its flag and every later flag
    // false.
    FreeGeneratorSources(sources);
    std::vector<uint8_t> bytes;
    if (!ReadGameFile("kingdom.atr", bytes)) return;
    ByteReader in(bytes.data(), bytes.size());
    sources.attributesLoaded = ReadTileAttributes(in, sources.attributes);
    if (!sources.attributesLoaded) return;
    sources.terrainLoaded = ReadGrid("ground01", sources.terrain);
    if (!sources.terrainLoaded) return;
    // A missing castle grid still leaves the attributes and terrain marked as loaded.
    sources.castleLoaded = ReadGrid("castle01", sources.castle);
}

void FreeGeneratorSources(GeneratorSources& sources) {
    sources = GeneratorSources{};
}

bool LoadCastleTileSet(GeneratorGrid& castle) {
    // Reads into the caller's grid, apart from any GeneratorSources.
    return ReadGrid("castle01", castle);
}
