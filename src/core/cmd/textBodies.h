#pragma once

// The body of the text commands (the fill group's kFillText, the selection group's
// kSelectText) and the font record the recording keeps beside them. Each struct is the one
// description of its bytes, shared by the desktop's text sender and the engine; recordings
// hold these layouts, so they never change. All fields are little-endian.

#include "core/base/box.h"
#include "core/paper/shapes/areaFill.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace morvane {

// 74 bytes: the coverage image's fields at their places (CoverageImageParams; the combine
// mode at 38 only for the selection), the text's position (16.16, i32 pair) at 30, the pixel
// count (u32) at 62 and again at 66, and the extra data's length, the count rounded up to a
// multiple of 4 (u32), at 70. The pixels are the extra data, rows packed.
struct TextImageBody {
    static constexpr std::size_t kSize = CoverageImageParams::kBodySize;
    CoverageImageParams image;
    Point position;
    std::uint32_t pixelCount = 0;
    std::uint32_t extraLength = 0;

    std::array<std::uint8_t, kSize> encode() const;
    // The fields as they stand; whether the image fits its data is CoverageImageParams::fits.
    static std::optional<TextImageBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const TextImageBody &) const = default;
};

// The font record of the command environment, 74 bytes: the LOGFONTA (60 bytes) at 0, a
// reserved u16, the character and line spacings (u16) at 62 and 64, reserved bytes.
struct FontRecord {
    static constexpr std::size_t kSize = 74;
    static constexpr std::size_t kLogFontSize = 60;
    std::array<std::uint8_t, kLogFontSize> logFont{};
    std::uint16_t charSpacing = 0;
    std::uint16_t lineSpacing = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<FontRecord> decode(std::span<const std::uint8_t> record);
    bool operator==(const FontRecord &) const = default;
};

} // namespace morvane
