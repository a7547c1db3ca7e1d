#pragma once
// For the readers that take a file name: each input is written to one file in a folder of the
// target's own, made once per run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

inline bool WriteFuzzInputFile(const char* target, const char* file, const uint8_t* data, size_t size) {
    static const bool ready = [target] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("kardol-fuzz-" + std::string(target) + "-XXXXXX"))
                .string();
        if (!::mkdtemp(pattern.data())) return false;
        std::filesystem::current_path(pattern);
        return true;
    }();
    if (!ready) return false;
    std::FILE* f = std::fopen(file, "wb");
    if (!f) return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}
