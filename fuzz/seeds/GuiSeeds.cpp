// Seeds of the ".gui" window layout reader, read back on a headless display.
#include "SeedCorpus.h"

#include "fuzz/seeds/builders/TestDisplay.h"
#include "gui/GuiLayout.h"
#include "tools/gamefiles/GameFileWriters.h"

// Writes three layout seeds, each read back through GuiLayout; the check compares the count of
// non-null elements with the table's count and, where it is asked for, the first element's width.
void WriteGuiSeeds(SeedCorpus& corpus) {
    using gamefiles::LayoutWriter;
    // The display is made before any layout is read; if it fails, Check records that, and the
    // seeds are still written after it.
    TestDisplay display(565);
    corpus.Check(display.ok, "guilayout", "-", "no headless display");
    LayoutWriter endOnly;
    endOnly.End();
    LayoutWriter small;
    // Blocks 0 to 6 get 1+4+2+1+1+1+4 = 14 elements, the count the table expects; 32, the fifth
    // argument here, is the width checked on the first element.
    small.Block(0, 1).Element(10, 10, 42, 34, 32, 24, 0, 0x3B3F);
    small.Block(1, 1);
    // The last argument steps 0x0700, 0x0E00, 0x1500, 0x1C00, so the four elements differ only
    // there.
    for (int n = 0; n < 4; ++n)
        small.Element(2, 2, 10, 8, 8, 6, 7, uint16_t(0x0700 * (n + 1)));
    small.Block(2, 2).Element(2, 10, 30, 14, 0, 0, 100).Element(2, 15, 30, 22, 0, 0, 150);
    small.Block(3, 1).Element(24, 2, 30, 22, 6, 20, 0, 0x52AA);
    small.Block(4, 1).Element(12, 2, 18, 8);
    small.Block(5, 1).Element(0, 0, 4, 4);
    small.Block(6, 1);
    for (int n = 0; n < 4; ++n)
        small.Element(2, 16, 22, 22, 20, 6, 9, uint16_t(0x8000 >> n));
    small.End();
    LayoutWriter odd;
    // Block kind 2 is written twice after block 7. Only the two elements count, so the table
    // expects 2.
    odd.Block(7, 2).Block(2, 1).Element(-5, -5, 5, 5, 2, 1, 150).Block(2, 1).Element(0, 0, 1, 1).End();
    // Each seed reads back with the elements it was written with.
    const struct {
        const char* name;
        const LayoutWriter& writer;
        int elements;
        int firstWidth; // 0: no first picture to look at
    } seeds[] = {{"end", endOnly, 0, 0}, {"window", small, 14, 32}, {"repeated-kinds", odd, 2, 0}};
    for (const auto& seed : seeds) {
        corpus.Write("guilayout", seed.name, seed.writer.Bytes());
        // GuiLayout reads from a path, so the bytes go to a scratch file first.
        GuiLayout layout(corpus.Scratch("seed.gui", seed.writer.Bytes()).c_str());
        int read = 0;
        for (const GuiImage* e : layout.elements)
            read += e != nullptr;
        corpus.Check(read == seed.elements, "guilayout", seed.name, "not every element is read");
        // A firstWidth of 0 skips this check, and elements[0] is tested for null before its width
        // is read.
        if (seed.firstWidth > 0)
            corpus.Check(layout.elements[0] && layout.elements[0]->width == seed.firstWidth, "guilayout",
                         seed.name, "the first picture is not read at its size");
    }
}
