#pragma once

// The 20-byte bodies of the long layer commands. They share one frame: the layer or folder
// row (u16) at 0 and a second row, position or mask slot (u16, 0xFFFF for none) at 2; what
// follows depends on the code. Each struct is the one description of its code's bytes;
// recordings hold these layouts, so they never change. All fields are little-endian, unnamed
// bytes zero; decode refuses a body of another length.

#include "core/base/box.h"
#include "core/cmd/layerCommands.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace morvane {

// Every long layer body has this length, whatever its code.
inline constexpr std::size_t kLayerLongBodySize = 20;

// kLayerOffset, kLayerOffsetWithMask, kLayerOffsetSelectedPart, kLayerOffsetFolder and
// kLayerOffsetFolderPart: the offset in pixels (i32 pair) at 4 and three option bytes at 12.
struct LayerOffsetBody {
    static constexpr std::size_t kSize = kLayerLongBodySize;
    std::uint16_t layer = 0;
    std::uint16_t other = 0;
    Point offset;
    std::array<std::uint8_t, 3> options{};

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerOffsetBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerOffsetBody &) const = default;
};

// kLayerMoveToLevel, kLayerMoveFolder and kLayerFolderLevel: the target position at 2, the depth
// (u16) at 4 and a folder's member count (u16) at 6.
struct LayerPlaceBody {
    static constexpr std::size_t kSize = kLayerLongBodySize;
    std::uint16_t layer = 0;
    std::uint16_t other = 0;
    std::uint16_t depth = 0;
    std::uint16_t members = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerPlaceBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerPlaceBody &) const = default;
};

// kLayerResample: the new size (i32 pair) at 4 and the paper's size when it was sent (i32
// pair) at 12.
struct LayerResampleBody {
    static constexpr std::size_t kSize = kLayerLongBodySize;
    std::uint16_t layer = 0;
    std::uint16_t other = 0;
    Size size;
    Size paper;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerResampleBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerResampleBody &) const = default;
};

// kLayerMaskIntoPlane, kLayerRotate, kLayerRefill, kLayerSetColour and kLayerFillPlane:
// one u32 at 4 (a combine mode, the angle's float bits in degrees, a colour, an alpha).
struct LayerValueBody {
    static constexpr std::size_t kSize = kLayerLongBodySize;
    std::uint16_t layer = 0;
    std::uint16_t other = 0;
    std::uint32_t value = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerValueBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerValueBody &) const = default;
};

// kLayerSplitOrCopyByMask, kLayerMerge, kLayerConvert, kLayerColourFromMask
// and kLayerQuarterTurn: two bytes at 4 and 5 (a kind or turn and its option) and a colour
// (u32) at 8.
struct LayerKindBody {
    static constexpr std::size_t kSize = kLayerLongBodySize;
    std::uint16_t layer = 0;
    std::uint16_t other = 0;
    std::uint8_t kind = 0;
    std::uint8_t option = 0;
    std::uint32_t colour = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerKindBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerKindBody &) const = default;
};

} // namespace morvane
