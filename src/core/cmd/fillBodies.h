#pragma once

// The bodies of the fill group's commands (its codes, FillCode, sit beside the paper's area
// fill, which takes them). Each body struct is the one description of its bytes: the
// desktop's senders and tools fill one and send its encoding, the handler decodes it.
// Recordings hold these layouts, so they never change; decode refuses a body of any other
// length. All fields are little-endian; every body opens with the fill head (FillParams, 22
// bytes) and bytes a layout leaves unnamed are zero.

#include "core/base/box.h"
#include "core/cmd/textBodies.h"
#include "core/paper/shapes/areaFill.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace morvane {

// kFillSelection and kEraseSelection, 22 bytes: the head alone.
struct FillBody {
    static constexpr std::size_t kSize = FillParams::kHeadSize;
    FillParams head;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<FillBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const FillBody &) const = default;
};

// kFillBox, kFillEllipse and kFillGradient, 38 bytes: the head and two corners (16.16, i32
// pairs) at 22 and 30; the gradient's are its rectangle's.
struct FillShapeBody {
    static constexpr std::size_t kSize = 38;
    FillParams head;
    Point first;
    Point second;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<FillShapeBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const FillShapeBody &) const = default;
};

// kFillPolygon and kFillFree, 26 bytes: the head and the number of points (u32) at 22; the
// points are the extra data.
struct FillPolygonBody {
    static constexpr std::size_t kSize = 26;
    static constexpr std::size_t kPointCountAt = FillParams::kHeadSize;
    FillParams head;
    std::uint32_t count = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<FillPolygonBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const FillPolygonBody &) const = default;
};

// kFillSeed and kFillColourRange, 42 bytes: the head, the antialias switch (u16, bit 0) at
// 22, the tolerance (u16) at 24, what the search looks at (u16, 0..2) at 26, the reference
// layer's row (i16) at 28 and the seed (16.16, i32 pair) at 30.
struct FillSeedBody {
    static constexpr std::size_t kSize = 42;
    FillParams head;
    std::uint16_t antialias = 0;
    std::uint16_t tolerance = 0;
    std::uint16_t target = 0;
    std::uint16_t referenceRow = 0;
    Point seed;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<FillSeedBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const FillSeedBody &) const = default;
};

// The one pairing of the fill codes with their bodies: calls f(std::type_identity<Body>{}) with
// the body struct the code takes and returns its result, or none for a code with no command.
// The handler decodes by it and the recording's reader measures by it.
template <class R, class F> constexpr R withFillBody(std::uint8_t code, F &&f, R none = R{}) {
    switch (code) {
    case kFillBox:
    case kFillEllipse:
    case kFillGradient:
        return f(std::type_identity<FillShapeBody>{});
    case kFillPolygon:
    case kFillFree:
        return f(std::type_identity<FillPolygonBody>{});
    case kFillSeed:
    case kFillColourRange:
        return f(std::type_identity<FillSeedBody>{});
    case kFillSelection:
    case kEraseSelection:
        return f(std::type_identity<FillBody>{});
    case kFillText:
        return f(std::type_identity<TextImageBody>{});
    default:
        return none;
    }
}

// Whether a fill code names a command (0 to 8 and 16).
constexpr bool isFillCode(std::int32_t code) {
    return code >= 0 && code <= UINT8_MAX &&
           withFillBody(
               static_cast<std::uint8_t>(code), [](auto) { return true; }, false);
}

} // namespace morvane
