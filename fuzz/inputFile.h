#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace morvane {

// Writes a fuzz input to path for the readers that take a file name; false when it could not
// be written whole.
inline bool writeInputFile(const char *path, const std::uint8_t *data, std::size_t size) {
    std::FILE *f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool whole = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}

} // namespace morvane
