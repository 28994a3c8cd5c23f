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
#include <string>

namespace morvane {

// 74 bytes: the coverage image's fields at their places (CoverageImageParams; the combine
// mode at 38 only for the selection), the text's position (16.16, i32 pair) at 30, the pixel
// count (u32) at 62 and again at 66, and the extra data's length, the count rounded up to a
// multiple of 4 (u32), at 70. The pixels are the extra data, rows packed.
struct TextImageBody {
    static constexpr std::size_t kSize = CoverageImageParams::kBodySize;
    static constexpr std::size_t kExtraLengthAt = 70;
    CoverageImageParams image;
    Point position;
    std::uint32_t pixelCount = 0;
    std::uint32_t extraLength = 0;

    std::array<std::uint8_t, kSize> encode() const;
    // The fields as they stand; whether the image fits its data is CoverageImageParams::fits.
    static std::optional<TextImageBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const TextImageBody &) const = default;
};

// A LOGFONTA, 60 bytes: height, width, escapement, orientation and weight (i32) at 0..19;
// italic, underline, strike-out, charset, output precision, clip precision, quality, pitch and
// family (bytes) at 20..27; the face name (CP932, NUL-terminated) in 32 bytes at 28.
struct LogFont {
    static constexpr std::size_t kSize = 60;
    // The face's longest length in bytes, its terminating zero left out.
    static constexpr std::size_t kFaceLimit = 31;
    static constexpr std::uint8_t kShiftJisCharset = 128;
    // Variable pitch in the swiss family.
    static constexpr std::uint8_t kVariableSwiss = 0x22;
    static constexpr std::int32_t kBold = 700;
    static constexpr std::int32_t kNormal = 400;
    // Negative: the character height in pixels; positive: the cell height.
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charset = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    // CP932 bytes, cut by the caller on a character boundary; bytes past kFaceLimit are not
    // written.
    std::string face;

    std::array<std::uint8_t, kSize> encode() const;
};

// The font record of the command environment, 74 bytes: the LOGFONTA at 0, a reserved u16,
// the character and line spacings (u16) at 62 and 64, reserved bytes. The recording keeps it
// beside the text commands; nothing reads it back.
struct FontRecord {
    static constexpr std::size_t kSize = 74;
    LogFont font;
    std::uint16_t charSpacing = 0;
    std::uint16_t lineSpacing = 0;

    std::array<std::uint8_t, kSize> encode() const;
};

} // namespace morvane
