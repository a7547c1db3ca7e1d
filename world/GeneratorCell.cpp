/*
 * Reads 32-byte generator cells and whole source-map grids from a byte stream, and writes one
 * value into a chosen field of every cell of a staggered diamond on a grid. ReadSourceMap checks
 * the header's sizes against the bytes left before it allocates. It then fills the cells in row
 * order through GeneratorCell::Read and moves the grid into the output only after the last cell
 * has read, so any failure leaves the output empty.
 */
#include "world/GeneratorCell.h"

#include "engine/ByteReader.h"

bool GeneratorCell::Read(ByteReader& in) {
    // Fields are read in the file's order and add up to kSize: four u16 (8), 8 bytes, two u16 (4),
    // 6 bytes, one u16 (2) and 4 bytes make 32.
    ground = in.u16();
    layer = in.u16();
    overlay = in.u16();
    object = in.u16();
    in.bytes(bytes8, sizeof bytes8);
    word16 = in.u16();
    word18 = in.u16();
    in.bytes(bytes20, sizeof bytes20);
    word26 = in.u16();
    in.bytes(tail, sizeof tail);
    // One check at the end gives the reader's state after all the reads, so a short record is
    // reported here rather than field by field.
    return in.ok();
}

bool ReadSourceMap(ByteReader& in, GeneratorGrid& out) {
    // Reset first, so every false return below leaves an empty grid.
    out = GeneratorGrid{};
    in.skip(12);
    const uint32_t w = in.u32();
    const uint32_t h = in.u32();
    if (!in.ok()) return false;
    // The size is bounded by the bytes present before anything is allocated.
    const uint64_t count = uint64_t(w) * uint64_t(h);
    // The 0x7FFF caps keep both sizes within int32_t for the casts below and keep count * kSize
    // far from overflowing 64 bits.
    if (w > 0x7FFF || h > 0x7FFF || count * GeneratorCell::kSize > in.remaining()) return false;
    GeneratorGrid grid;
    grid.width = int32_t(w);
    grid.height = int32_t(h);
    grid.cells.resize(size_t(count));
    for (GeneratorCell& cell : grid.cells)
        if (!cell.Read(in)) return false;
    // The grid is built locally and moved out only once every cell has read.
    out = std::move(grid);
    return true;
}

void StampGeneratorDiamond(GeneratorGrid& grid, int32_t x, int32_t y, int32_t n, int32_t operation,
                           uint16_t value) {
    // For n of 1 or more the diamond has 2n - 1 rows, widths 1, 2, .., n, .., 1; for n = 3 that is
    // 1, 2, 3, 2, 1.
    if (n <= 0) return;
    int32_t start = x;
    for (int32_t k = 0; k <= 2 * n - 2; ++k) {
        const int32_t row = y + k;
        if (row >= grid.height) break;
        const int32_t widthOfRow = k < n ? k + 1 : 2 * n - 1 - k;
        // A row above the grid, or one whose first cell lies outside it, is skipped whole, but
        // start still moves below; cells past the right edge are cut off.
        if (row >= 0 && start >= 0 && start < grid.width) {
            for (int32_t i = 0; i < widthOfRow && start + i < grid.width; ++i) {
                GeneratorCell& c = grid.At(start + i, row);
                // Operation 0 sets the obstacle byte, 1..6 set bytes 9..14, 7 and 10 set word26, 8
                // sets layer and overlay; any other number changes nothing. Byte fields keep only
                // the low 8 bits of value.
                switch (operation) {
                case 0:
                    c.obstacle() = uint8_t(value);
                    break;
                case 1:
                case 2:
                case 3:
                case 4:
                case 5:
                case 6:
                    c.Byte(8 + operation) = uint8_t(value);
                    break;
                case 7:
                case 10:
                    c.word26 = value;
                    break;
                case 8:
                    c.layer = value;
                    c.overlay = value;
                    break;
                default:
                    break;
                }
            }
        }
        // Odd and even rows are staggered: the diamond widens leftwards on even rows and narrows
        // from the left on odd ones.
        if ((row & 1) == 0) {
            // The shift depends on the row's parity, not on k. Trace with n = 3, x = 5, y = 0: the
            // starts are 5, 4, 4, 4, 5 for widths 1, 2, 3, 2, 1.
            if (k + 1 < n) --start;
        } else {
            if (k + 1 >= n) ++start;
        }
    }
}
