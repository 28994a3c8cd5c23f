#include "core/app/colorPalette.h"

namespace morvane {

std::int32_t ColorPalette::fillDefault() {
    entries.clear();
    entries.reserve(256);
    const auto level = [](std::uint32_t step, std::uint32_t size) {
        return step != 0 ? size * step + size - 1 : 0u;
    };
    for (std::uint32_t i = 0; i < 4; ++i)
        for (std::uint32_t j = 0; j < 8; ++j)
            for (std::uint32_t k = 0; k < 8; ++k)
                entries.push_back({level(k, 32) << 16 | level(j, 32) << 8 | level(i, 64), {}});
    modified = false;
    return 256;
}

std::int32_t ColorPalette::find(std::uint32_t color) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].color == color)
            return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace morvane
