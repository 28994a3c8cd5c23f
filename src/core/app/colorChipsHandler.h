#pragma once

#include <array>
#include <cstdint>

namespace morvane {

class ColorSlots;

// The foreground and background chips of the colour windows: two overlapping chips, with the
// defaults zone below and the swap zone to the right.
class ColorChipsHandler {
public:
    static constexpr std::int32_t kWidth = 42;
    static constexpr std::int32_t kHeight = 32;
    struct ChipRect {
        std::int32_t x, y, width, height;
        bool contains(std::int32_t px, std::int32_t py) const {
            return px >= x && py >= y && px < x + width && py < y + height;
        }
    };
    static constexpr ChipRect kChipA{0, 0, 31, 23};
    static constexpr ChipRect kChipB{11, 9, 31, 23};

    explicit ColorChipsHandler(ColorSlots &colours) : slots_(colours) {}

    // 0 chip A, 1 chip B (the front chip is tested first), else 3 swap on the right half,
    // 2 defaults on the left.
    std::int32_t zoneAt(std::int32_t x, std::int32_t y) const;
    // A left press in a zone; the default pairs are COLORREF values (red in the low byte).
    // Answers whether the press was handled.
    bool onLeftDown(std::int32_t zone, bool ctrl, bool shift,
                    const std::array<std::uint32_t, 3> &fgDefaults,
                    const std::array<std::uint32_t, 3> &bgDefaults);

private:
    ColorSlots &slots_;
};

// The tooltip of a zone; the chip texts follow the chip that shows the foreground.
const char *colorChipsTooltip(std::int32_t zone, std::uint8_t frontIsA);

} // namespace morvane
