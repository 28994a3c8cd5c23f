#pragma once

#include <cstdint>

namespace morvane {

// The painting routine a brush's kind selects (`PenMethodParams::kind`).
enum PenKind : std::int32_t {
    kPenKindPen = 0, // pen or airbrush, by the pen flag
    kPenKindWatercolour = 1,
    kPenKindBlur = 2,
    kPenKindEraser = 3,
    kPenKindPull = 4,
    kPenKindFinger = 5,
    kPenKindBurn = 6,  // variant 1 dodges
    kPenKindBleed = 7, // watercolour that can bleed after the stroke
    kPenKindBorderPen = 8,
    kPenKindClearWatercolour = 9,
    kPenKindFilter = 10,
    kPenKindChannelReplace = 11,
};

// The variant of kPenKindWatercolour that paints with a border.
inline constexpr std::uint8_t kWatercolourBorderVariant = 1;

} // namespace morvane
