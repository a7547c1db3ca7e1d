/*
 * Reads the ground, layer and object tile attribute tables in turn into a fresh set and moves it
 * into the output only when all three parse, so a failure leaves the output empty.
 */
#include "world/TileAttributeTables.h"

#include "engine/ByteReader.h"

namespace {

using Table = std::vector<std::optional<TileAttribute>>;

bool ReadTable(ByteReader& in, Table& table) {
    const uint32_t count = in.u32();
    // Every id takes at least its present flag.
    if (!in.ok() || uint64_t(count) * 4 > in.remaining()) return false;
    table.assign(count, std::nullopt);
    for (uint32_t id = 0; id < count; ++id) {
        if (in.u32() == 0) continue;
        TileAttribute a;
        a.obstacle = in.u8();
        a.unused = in.u8();
        a.colour = in.u16();
        table[id] = a;
    }
    return in.ok();
}

} // namespace

bool ReadTileAttributes(ByteReader& in, TileAttributeTables& out) {
    out = TileAttributeTables{};
    TileAttributeTables t;
    in.skip(12);
    if (!ReadTable(in, t.ground) || !ReadTable(in, t.layer) || !ReadTable(in, t.object)) return false;
    out = std::move(t);
    return true;
}
