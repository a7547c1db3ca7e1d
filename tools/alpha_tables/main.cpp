// make_alpha_tables: writes the blend tables AlphaTable5 and AlphaTable6 as an assembly file of
// read-only data for the game to link. Their values do not depend on the display, so the game
// maps them from its program file instead of computing them into fresh memory at every start.
#include <cstdio>

namespace {

// (a * (256 - alpha) + b * alpha) / 256 for every a, b below `levels` and every alpha, entry
// [a][b][alpha] at a * levels * 256 + b * 256 + alpha.
bool WriteTable(std::FILE* out, const char* name, unsigned levels) {
    const unsigned long bytes = static_cast<unsigned long>(levels) * levels * 256;
    std::fprintf(out, "\t.globl %s\n\t.type %s, @object\n\t.size %s, %lu\n\t.balign 64\n%s:\n", name, name,
                 name, bytes, name);
    for (unsigned a = 0; a < levels; ++a)
        for (unsigned b = 0; b < levels; ++b)
            for (unsigned alpha = 0; alpha < 256; alpha += 32) {
                std::fputs("\t.byte ", out);
                for (unsigned k = 0; k < 32; ++k)
                    std::fprintf(out, k ? ",%u" : "%u", (a * (256 - (alpha + k)) + b * (alpha + k)) / 256);
                std::fputc('\n', out);
            }
    return !std::ferror(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_alpha_tables OUTPUT.S\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "make_alpha_tables: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fputs("/* Written by make_alpha_tables. */\n\t.section .rodata\n", out);
    bool ok = WriteTable(out, "AlphaTable5", 32) && WriteTable(out, "AlphaTable6", 64);
    std::fputs("\t.section .note.GNU-stack,\"\",@progbits\n", out);
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "make_alpha_tables: writing %s failed\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
