#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

// One colour of the palette: bytes blue, green, red, tag (the value reads 0xTTRRGGBB).
struct PaletteEntry {
    std::uint32_t color = 0;
    std::string name; // UTF-8, empty when unnamed
    friend bool operator==(const PaletteEntry &, const PaletteEntry &) = default;
};

// The palette of named colours shown by the palette window, with the folder and filter
// indexes of its dialogs.
class ColorPalette {
public:
    ColorPalette(std::int32_t cellWidth, std::int32_t cellHeight, std::int32_t columns,
                 std::int32_t rows)
        : cellWidth(cellWidth), cellHeight(cellHeight), columns(columns), rows(rows) {}

    // Gives the palette the 256 default colours: red changes fastest through the levels 0, 63,
    // 95 .. 255, then green likewise, then blue through 0, 127, 191, 255. Returns 256.
    std::int32_t fillDefault();
    // The first entry whose four bytes equal the colour, or -1.
    std::int32_t find(std::uint32_t color) const;

    std::vector<PaletteEntry> entries;
    std::int32_t cellWidth;
    std::int32_t cellHeight;
    std::int32_t columns;
    std::int32_t rows;
    std::string folder;
    std::int32_t openFilter = 1;
    std::int32_t saveFilter = 1;
    bool modified = false;
};

} // namespace morvane
