#pragma once

// The bodies of the stroke groups (begin, points, end and bleed) and the point they carry.
// Each struct is the one description of its bytes, shared by the desktop's senders and the
// engine's handlers; recordings hold these layouts, so they never change. All fields are
// little-endian.

#include "core/base/strokeInterpType.h"
#include "core/brush/strokePoint.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvane {

// The bytes of a stroke point: the extra data of every live stroke command and the unit of the
// recorded point chunks, x, y and pressure (16.16, i32 each).
struct StrokePointExtra {
    static constexpr std::size_t kSize = 12;

    static std::array<std::uint8_t, kSize> encode(const StrokePoint &point);
    // Writes the point at out, which holds kSize bytes: the chunks pack many in one block.
    static void write(std::uint8_t *out, const StrokePoint &point);
    static std::optional<StrokePoint> decode(std::span<const std::uint8_t> bytes);
};

// The random values a textured stroke begins with, so a replay draws the same grain.
struct StrokeSeeds {
    std::uint32_t texture = 0;
    std::uint32_t span = 0;
    bool operator==(const StrokeSeeds &) const = default;
};

// Every stroke command's body, 10 bytes: the layer (u16) at 0, the interpolation setting's
// type, sub, opt0 and opt1 (their low bytes) at 2..5 and its fifth value (u16) at 6. A begin
// of code 1 (18 bytes) adds the texture's seed (u32) at 10 and the span's random state (u32)
// at 14. Points and ends carry type 255 and otherwise zero.
struct StrokeBeginBody {
    static constexpr std::size_t kSize = 10;
    static constexpr std::size_t kSeededSize = 18;
    // The setting type that keeps the previous stroke's setting.
    static constexpr std::int32_t kKeepSetting = kStrokeKeepSetting;
    std::uint16_t layer = 0;
    StrokeInterpSettings setting;
    std::optional<StrokeSeeds> seeds;

    // The body of a further point or of the end on the given layer.
    static StrokeBeginBody point(std::int32_t layer);
    // kSize bytes, or kSeededSize with seeds.
    std::vector<std::uint8_t> encode() const;
    static std::optional<StrokeBeginBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const StrokeBeginBody &other) const;
};

} // namespace morvane
