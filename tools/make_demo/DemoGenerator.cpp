#include "DemoGenerator.h"

#include "DemoBytes.h"
#include "DemoCastle.h"
#include "DemoGates.h"

#include "engine/ByteReader.h"
#include "world/DiamondWalk.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

struct Bytes : ByteWriter {
    void text(const char* s, size_t n) { bytes(s, n); }
    // A block: its length and bytes with the given words set (offset, value).
    void block(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
        std::vector<uint8_t> body(size, 0);
        for (auto [at, v] : words)
            demobytes::Set32(body, at, uint32_t(v));
        u32(uint32_t(size));
        bytes(body.data(), body.size());
    }
};

struct Cell {
    uint16_t ground = 0, layer = 0xFFFF, overlay = 0xFFFF, object = 0xFFFF;
    uint8_t obstacle = 0, drawn = 0;
};

struct Grid {
    int w, h;
    std::vector<Cell> cells;
    Grid(int w, int h) : w(w), h(h), cells(size_t(w) * h) {}
    Cell& at(int x, int y) { return cells[size_t(y) * w + x]; }
    void write(Bytes& out) const {
        out.text("Map     Data", 12);
        out.u32(w);
        out.u32(h);
        for (const Cell& c : cells) {
            out.u16(c.ground);
            out.u16(c.layer);
            out.u16(c.overlay);
            out.u16(c.object);
            out.u8(c.obstacle);
            out.zeros(3);
            out.u8(c.drawn);
            out.zeros(3);
            out.u16(0xFFFF);
            out.u16(0xFFFF);
            out.u8(0);
            out.u8(77);
            out.zeros(10);
        }
    }
};

uint16_t Rgb(int r, int g, int b) {
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Ground ids: 90..98 bare earth, 100 + 15 strip + piece the terrain pieces, 300 + t castle ground,
// 4432.. the small places; layer 200.. woods; objects 0x3000 walls.
// A generated map takes a cell's obstacle from its tiles' attributes, not from the drawing's own
// byte, and lets troops stand on the wall objects 0x3000..0x3003: the forecourts' walls carry this
// one, which blocks.
constexpr uint16_t kForecourtWallObject = 0x3004;
Bytes Attributes() {
    Bytes out;
    out.text("Attrib  Data", 12);
    auto table = [&](uint32_t count, auto entry) {
        out.u32(count);
        for (uint32_t id = 0; id < count; ++id) {
            int obstacle = -1;
            uint16_t colour = 0;
            entry(id, obstacle, colour);
            out.u32(obstacle >= 0 ? 1 : 0);
            if (obstacle < 0) continue;
            out.u8(uint32_t(obstacle));
            out.u8(0);
            out.u16(colour);
        }
    };
    table(4520, [](uint32_t id, int& obstacle, uint16_t& colour) {
        if (id >= 90 && id <= 98)
            obstacle = 0, colour = Rgb(150, 120, 70);
        else if (id >= 100 && id < 190) {
            const int strip = int(id - 100) / 15;
            obstacle = strip % 2 ? 0 : 0;
            colour = strip / 2 == 0   ? Rgb(60, 160, 60)
                     : strip / 2 == 1 ? Rgb(190, 180, 110)
                                      : Rgb(200, 200, 210);
            if ((id - 100) % 15 == 14) obstacle = 1, colour = Rgb(40, 80, 200); // water
        } else if (id >= 300 && id < 308)
            obstacle = 0, colour = Rgb(120, 110, 100);
        else if (id >= 4432)
            obstacle = 0, colour = Rgb(150, 90, 40);
    });
    table(210, [](uint32_t id, int& obstacle, uint16_t& colour) {
        if (id >= 200) obstacle = 2, colour = Rgb(20, 90, 30);
    });
    table(kForecourtWallObject + 1, [](uint32_t id, int& obstacle, uint16_t& colour) {
        if (id >= 0x3000) obstacle = 1, colour = Rgb(90, 90, 90);
    });
    return out;
}

Bytes Terrain() {
    Grid g(300, 360);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            const int piece = x / 20, strip = y / 60;
            Cell& c = g.at(x, y);
            c.ground = uint16_t(100 + 15 * strip + piece);
            // A copse in the middle of every third piece.
            const int dx = x % 20 - 10, dy = (y % 60 - 30) / 3;
            if (piece % 3 == 1 && dx * dx + dy * dy < 16) c.layer = uint16_t(200 + strip);
        }
    Bytes out;
    g.write(out);
    return out;
}

// The first of the 32 wall tiles a castle of the smallest size is drawn with.
constexpr uint16_t kSmallCastleWall = 0x3B70;

Bytes Castles() {
    Grid g(320, 840);
    for (auto& c : g.cells)
        c.ground = 90;
    for (int t = 0; t < 8; ++t) {
        const int fx = 80 * (t % 4), fy = 180 * (t / 4);
        const int half = 22 + 2 * (t % 4); // larger castles for richer levels
        for (int y = 90 - 2 * half; y <= 90 + 2 * half; ++y)
            for (int x = 40 - half; x <= 40 + half; ++x) {
                Cell& c = g.at(fx + x, fy + y);
                c.drawn = 1;
                c.ground = uint16_t(300 + t);
                const bool edge =
                    x == 40 - half || x == 40 + half || y == 90 - 2 * half || y == 90 + 2 * half;
                // The walls carry the small castle's tiles, which a rise moves to the next size's.
                if (edge) c.object = 0x3000, c.layer = uint16_t(kSmallCastleWall + (x + y) % 32);
                const bool corner =
                    (x == 40 - half || x == 40 + half) && (y == 90 - 2 * half || y == 90 + 2 * half);
                if (corner) c.overlay = 0xE41;
            }
        // The demo's castle pictures on the city's area, whose top cell is the city's cell.
        WalkDiamond(fx + 40, fy + 90, democastle::CastleSide(1 + t % 4),
                    [&](int32_t x, int32_t y, int32_t, int32_t i, int32_t, int32_t k) {
                        if (const uint16_t sprite =
                                democastle::CastleSprite(democastle::CastleSide(1 + t % 4), i, k))
                            g.at(x, y).overlay = sprite;
                    });
        // A forecourt before each lower wall, where the castle's two gates stand.
        for (int direction = 0; direction < 2; ++direction)
            for (const democastle::ForecourtCell& f : democastle::Forecourt(direction)) {
                int x = 0, y = 0;
                democastle::CastleCell(fx + 40, fy + 90, f.u, f.w, x, y);
                Cell& c = g.at(x, y);
                if (f.sprite != 0) c.overlay = f.sprite;
                if (f.blocks) {
                    c.obstacle = democastle::kBlocked;
                    c.object = kForecourtWallObject;
                }
            }
    }
    for (int kind = 0; kind < 4; ++kind)
        for (int r = 0; r < 4; ++r)
            for (int y = 20; y < 40; ++y)
                for (int x = 5; x < 15; ++x) {
                    Cell& c = g.at(20 * (r + 1) + x, 600 + 60 * kind + y);
                    c.drawn = 1;
                    c.ground = uint16_t(4432 + 4 * kind + r);
                }
    Bytes out;
    g.write(out);
    return out;
}

constexpr int32_t kEmptyPlot = -1;

// City block words: index 20, kind 24, x 72, y 76.
void City(Bytes& out, int index, int kind, int x, int y, int subs, int sites) {
    out.block(392, {{20, index}, {24, kind}, {28, 1}, {72, x}, {76, y}});
    out.block(932, {{684, subs}, {688, sites}});
    out.u32(0); // officers
    for (int s = 0; s < subs; ++s) {
        out.u32(56);
        out.u32(0);
        Bytes body;
        body.block(56, {{20, 1}, {24, 5}, {28, x + 12}, {32, y + 30}});
        out.bytes(body.buffer().data() + 4, body.size() - 4);
    }
    // A building under way before the keep, then empty plots behind it, away from the gates, that
    // the castle's owner builds on as it grows.
    for (int s = 0; s < sites; ++s) {
        out.u32(20);
        out.u32(uint32_t(s == 0 ? x - 8 : x - 24 + 16 * s));
        out.u32(uint32_t(s == 0 ? y + 16 : y - 16));
        out.u32(s == 0 ? 3 : uint32_t(kEmptyPlot));
        out.u32(0);
        out.u32(0);
    }
}

Bytes TemplateStage() {
    Bytes out;
    out.u32(1);
    out.block(80, {});
    out.block(64, {});
    out.u32(0);
    out.block(100, {{20, 1}});
    const int cities = 8 + 4 * 4;
    out.block(1116, {{0, cities}});
    out.u32(0);
    for (int t = 0; t < 8; ++t)
        City(out, t + 1, 0, 80 * (t % 4) + 40, 180 * (t / 4) + 90, 1, 3);
    const int kinds[4] = {6, 2, 3, 10}, bases[4] = {30, 46, 62, 78};
    for (int k = 0; k < 4; ++k)
        for (int r = 0; r < 4; ++r)
            City(out, bases[k] + r, kinds[k], 20 * (r + 1) + 10, 600 + 60 * k + 30, 0, 0);
    return out;
}

Bytes TemplateGates() {
    Bytes out;
    out.text("Door    Data", 12);
    out.u32(92);
    out.u32(16);
    for (int t = 0; t < 8; ++t) {
        const int cx = 80 * (t % 4) + 40, cy = 180 * (t / 4) + 90;
        // One gate in each lower wall of the demo's castle drawn on the city's area.
        for (int side = 0; side < 2; ++side) {
            std::vector<int32_t> w(23, 0);
            demogates::GateCentre(cx, cy, side, w[0], w[1]);
            w[2] = side;
            w[20] = cx;
            w[21] = cy;
            w[22] = side;
            for (int32_t v : w)
                out.u32(uint32_t(v));
        }
    }
    return out;
}

} // namespace

bool WriteDemoGenerator(const std::string& folder, std::string& error) {
    const std::pair<const char*, Bytes> files[] = {
        {"kingdom.atr", Attributes()},     {"ground01", Terrain()},           {"castle01", Castles()},
        {"Castle01.Stg", TemplateStage()}, {"Castle01.Dor", TemplateGates()},
    };
    for (const auto& [name, bytes] : files) {
        std::ofstream f(folder + "/" + name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.buffer().data()), std::streamsize(bytes.size()));
        if (!f) {
            error = name;
            return false;
        }
    }
    return true;
}
