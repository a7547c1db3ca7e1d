/*
 * Builds the generator's inputs in memory and writes them to the working folder: a terrain source,
 * a castle source, the attribute tables, and the castle template stage and door files. Both
 * writers emit a 12-byte tag, then the fields of each grid cell or table entry in a fixed order,
 * and the read tests depend on that order. Ground ids encode where a cell came from (terrain piece
 * and strip, castle number, small-place kind and variant), so tests can trace a generated cell
 * back to its source. WriteGeneratorFolder writes all five files under fixed names into the
 * current folder.
 */
#pragma once

// Generator sources and castle templates for the random map tests, built from the formats: a
// terrain source whose ground names its piece and strip, a castle source with eight castles
// (walls, four tower tiles each) and the small places, and a template stage with its gates.

#include "engine/ByteReader.h"
#include "fuzz/seeds/builders/CastleTemplateFixtures.h"
#include "world/GateRecord.h"
#include "world/GeneratorCell.h"
#include "world/TileAttributeTables.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace randommaptest {

// The writers of the files the generator reads: a source map and "kingdom.atr".
inline void WriteSourceMap(ByteWriter& out, const GeneratorGrid& grid) {
    // The layout is the tag, width, height, then every cell in storage order with each field
    // written in this sequence.
    out.bytes("Map     Data", 12);
    out.u32(uint32_t(grid.width));
    out.u32(uint32_t(grid.height));
    for (const GeneratorCell& cell : grid.cells) {
        out.u16(cell.ground);
        out.u16(cell.layer);
        out.u16(cell.overlay);
        out.u16(cell.object);
        out.bytes(cell.bytes8, sizeof cell.bytes8);
        out.u16(cell.word16);
        out.u16(cell.word18);
        out.bytes(cell.bytes20, sizeof cell.bytes20);
        out.u16(cell.word26);
        out.bytes(cell.tail, sizeof cell.tail);
    }
}

inline void WriteTileAttributes(ByteWriter& out, const TileAttributeTables& tables) {
    out.bytes("Attrib  Data", 12);
    // The tables are always written in the order ground, layer, object. Each one is its count
    // followed by a presence flag per entry, and only present entries carry obstacle, unused and
    // colour, so an empty slot costs four bytes.
    for (const auto* table : {&tables.ground, &tables.layer, &tables.object}) {
        out.u32(uint32_t(table->size()));
        for (const auto& entry : *table) {
            out.u32(entry ? 1 : 0);
            if (!entry) continue;
            out.u8(entry->obstacle);
            out.u8(entry->unused);
            out.u16(entry->colour);
        }
    }
}

// Terrain ground of piece p, strip s.
inline uint16_t TerrainGround(int p, int s) {
    // Pieces 0..14 and strips 0..5 span the 300 × 360 terrain source. For example, piece 14 of
    // strip 5 is 100 + 75 + 14 = 189. With p below 15 each pair gets its own id.
    return uint16_t(100 + 15 * s + p);
}
inline uint16_t CastleGround(int t) {
    return uint16_t(300 + t);
}
inline uint16_t SmallGround(int kind, int r) {
    // Kinds and variants 0..3 give ids 4432..4447, all inside DefaultAttributes' range.
    return uint16_t(4432 + 4 * kind + r);
}

using castlefix::Block;
using castlefix::DefaultTemplateCities;
using castlefix::DefaultTemplateGates;
using castlefix::TemplateCity;
using castlefix::TemplateStageBytes;

inline TileAttributeTables DefaultAttributes() {
    TileAttributeTables a;
    a.ground.resize(4520);
    // Every ground id from 90 to 4519 gets an entry whose colour equals its id. That covers the
    // castle background 90, the terrain ids, the castle ids 300..307 and the small-place ids, and
    // a minimap pixel then shows which ground the cell held.
    for (int id = 90; id < 4520; ++id)
        a.ground[size_t(id)] = TileAttribute{0, 0, uint16_t(id)};
    a.layer.resize(4);
    a.layer[1] = TileAttribute{3, 0, 0x1111};
    a.object.resize(0x3004);
    a.object[0x3000] = TileAttribute{1, 0, 0x2222};
    return a;
}

inline GeneratorGrid TerrainSource() {
    GeneratorGrid g;
    g.width = 300;
    g.height = 360;
    g.cells.resize(300 * 360);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.At(x, y).ground = TerrainGround(x / 20, y / 60);
    return g;
}

inline GeneratorGrid CastleSource() {
    GeneratorGrid g;
    g.width = 320;
    g.height = 840;
    g.cells.resize(320 * 840);
    for (auto& c : g.cells)
        c.ground = 90;
    for (int t = 0; t < 8; ++t) {
        // The eight castles sit in two rows of four 80 × 180 frames. Castle 5, for example, has
        // frame origin (80, 180), so its body spans x 100..140 and y 230..310.
        const int fx = 80 * (t % 4), fy = 180 * (t / 4);
        for (int y = 50; y <= 130; ++y)
            for (int x = 20; x <= 60; ++x) {
                GeneratorCell& c = g.At(fx + x, fy + y);
                c.Byte(12) = 1;
                c.ground = CastleGround(t);
                // The body's outline carries object 0x3000, and its four corners also carry
                // overlay 0xE41.
                if (x == 20 || x == 60 || y == 50 || y == 130) c.object = 0x3000;
                if ((x == 20 || x == 60) && (y == 50 || y == 130)) c.overlay = 0xE41;
            }
    }
    for (int kind = 0; kind < 4; ++kind)
        for (int r = 0; r < 4; ++r)
            for (int y = 20; y < 40; ++y)
                for (int x = 5; x < 15; ++x) {
                    // Each small place is a 10 × 20 patch. Kind 3, variant 3 lands at x 85..94 and
                    // y 800..819, still inside the 840 rows.
                    GeneratorCell& c = g.At(20 * (r + 1) + x, 600 + 60 * kind + y);
                    c.Byte(12) = 1;
                    c.ground = SmallGround(kind, r);
                }
    return g;
}

inline void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The file is opened in binary mode so the bytes are written unchanged, and truncation
    // replaces any earlier file of the same name.
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes every source and template into the working folder.
inline void WriteGeneratorFolder() {
    ByteWriter atr;
    WriteTileAttributes(atr, DefaultAttributes());
    // Writes kingdom.atr, ground01, castle01, Castle01.Stg and Castle01.Dor.
    Put("kingdom.atr", atr.buffer());
    ByteWriter ground;
    WriteSourceMap(ground, TerrainSource());
    Put("ground01", ground.buffer());
    ByteWriter castle;
    WriteSourceMap(castle, CastleSource());
    Put("castle01", castle.buffer());
    Put("Castle01.Stg", TemplateStageBytes(DefaultTemplateCities()));
    Put("Castle01.Dor", WriteDoorFile({DefaultTemplateGates()}));
}

} // namespace randommaptest
