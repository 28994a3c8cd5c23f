#include "gui/base/opacityPercent.h"

#include <algorithm>
#include <array>

namespace morvane {

namespace {

struct PercentTables {
    std::array<std::uint8_t, 256> toPercent{};
    std::array<std::uint8_t, 101> toByte{};

    PercentTables() {
        for (int b = 0; b < 256; ++b) {
            toPercent[b] = static_cast<std::uint8_t>(100 * b / 255);
            // Ascending bytes: the last one to show a per cent is the largest.
            toByte[toPercent[b]] = static_cast<std::uint8_t>(b);
        }
        toByte[100] = 255;
    }
};

const PercentTables &tables() {
    static const PercentTables t;
    return t;
}

} // namespace

std::int32_t byteToPercent(std::uint8_t value) {
    return tables().toPercent[value];
}

std::uint8_t percentToByte(std::int32_t percent) {
    return tables().toByte[static_cast<std::size_t>(std::clamp(percent, 0, 100))];
}

} // namespace morvane
