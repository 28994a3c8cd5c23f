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
// kLayerOffsetFolderPart: the mask at 2 (0xFFFF without one), the offset in pixels (i32 pair)
// at 4 and three option bytes at 12.
struct LayerOffsetBody {
    static constexpr std::size_t kSize = kLayerLongBodySize;
    std::uint16_t layer = 0;
    std::uint16_t other = 0;
    Point offset;
    std::array<std::uint8_t, 3> options{};

    // The first option: a whole layer's moved bounds follow its content's bounds rather than
    // its rectangle; a masked move takes the part outside the mask rather than the selected
    // part.
    bool firstOption() const { return options[0] != 0; }
    // The second makes a moved copy instead of moving.
    bool copy() const { return options[1] != 0; }
    // The third says how a moved part blends back in (values above 1 count as 1).
    std::uint8_t blendKind() const { return options[2] > 1 ? 1 : options[2]; }

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerOffsetBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerOffsetBody &) const = default;
};

// kLayerMoveToLevel, kLayerMoveFolder and kLayerFolderLevel: the target row at 2, the new
// depth (u16) at 4 and a folder's member count (u16) at 6.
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
// one u32 at 4: the combine mode of a mask into the coverage plane (the mask at 2), the
// angle's float bits in degrees, a colour 0x00RRGGBB, or the coverage value 0..255.
struct LayerValueBody {
    static constexpr std::size_t kSize = kLayerLongBodySize;
    std::uint16_t layer = 0;
    std::uint16_t other = 0;
    std::uint32_t value = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerValueBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerValueBody &) const = default;
};

// kLayerSplitOrCopyByMask, kLayerMerge, kLayerConvert, kLayerColourFromMask and
// kLayerQuarterTurn: two bytes at 4 and 5 and a colour (u32) at 8. Per code, kind and option
// are: split the selected part off the layer (1) or copy it (0), and grow the new layer over
// the paper and the mask (0 keeps the layer's size), with the mask at 2; the merge kind (0
// removes the upper layer, 1 keeps it, 2 empties it), with the lower layer at 2; the new
// layer type, and the old picture's luminance as a single-colour layer's coverage; the blend
// mode and opacity of a single-colour layer, with the mask at 2; the quarter turns (the two
// low bits).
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
