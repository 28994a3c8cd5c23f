#pragma once

// The bodies of the selection group's commands (its codes, SelectionCode, sit beside the
// paper's selection operations, which take them). Each body struct is the one description of
// its bytes: the desktop's senders and tools fill one and send its encoding, the handler
// decodes it. Recordings hold these layouts, so they never change; decode refuses a body of
// any other length. All fields are little-endian; bytes a layout leaves unnamed are written
// as zero and ignored when read.

#include "core/base/box.h"
#include "core/cmd/textBodies.h"
#include "core/paper/masks/selectionOps.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace morvane {

// Every selection body but the rename's and the text's opens with a head (SelectionParams):
// the layer (u16) at 0, the mask (u16) at 2, the combine mode at 4 and a flag byte at 5 (no
// antialiasing for the shapes).

// The commands on one mask (select all, deselect, delete, invert, from luminance, opacity or
// transparency, crop to the paper), 6 bytes: the head alone.
struct SelectionBody {
    static constexpr std::size_t kSize = 6;
    SelectionParams head;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<SelectionBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const SelectionBody &) const = default;
};

// kMaskToNew, kMaskOnto, kMaskMove and kSelectGrow, 18 bytes: the head, two u16 values at 6
// and 8 (source and target slot; the grow's radii, as i16) and a flag byte at 10 (1: grow).
struct MaskPairBody {
    static constexpr std::size_t kSize = 18;
    SelectionParams head;
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::uint8_t flag = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<MaskPairBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const MaskPairBody &) const = default;
};

// kSelectOffset, 18 bytes: the head and the offset in pixels (i32 pair) at 6.
struct SelectionOffsetBody {
    static constexpr std::size_t kSize = 18;
    SelectionParams head;
    Point offset;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<SelectionOffsetBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const SelectionOffsetBody &) const = default;
};

// kMaskRename, 22 bytes: the mask (u16) at 0; the name travels beside the command, and the
// recording keeps its padded length (u32) in the name slot at 6.
struct MaskRenameBody {
    static constexpr std::size_t kSize = 22;
    static constexpr std::size_t kNameSlotAt = 6;
    std::uint16_t mask = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<MaskRenameBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const MaskRenameBody &) const = default;
};

// kSelectBox and kSelectEllipse, 22 bytes: the head and two corners (16.16, i32 pairs) at 6
// and 14.
struct SelectionShapeBody {
    static constexpr std::size_t kSize = 22;
    SelectionParams head;
    Point first;
    Point second;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<SelectionShapeBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const SelectionShapeBody &) const = default;
};

// kSelectPolygon and kSelectFree, 10 bytes: the head and the number of points (u32) at 6;
// the points are the extra data.
struct SelectionPolygonBody {
    static constexpr std::size_t kSize = 10;
    static constexpr std::size_t kPointCountAt = 6;
    SelectionParams head;
    std::uint32_t count = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<SelectionPolygonBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const SelectionPolygonBody &) const = default;
};

// kSelectSeed and kSelectColourRange, 26 bytes: the head, the antialias switch (u16, bit 0)
// at 6, the tolerance (u16) at 8, what the search looks at (0..2, one byte) at 10, the
// reference layer's row (i16) at 12 and the seed (16.16, i32 pair) at 14.
struct SelectionSeedBody {
    static constexpr std::size_t kSize = 26;
    SelectionParams head;
    std::uint16_t antialias = 0;
    std::uint16_t tolerance = 0;
    std::uint8_t target = 0;
    std::uint16_t referenceRow = 0;
    Point seed;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<SelectionSeedBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const SelectionSeedBody &) const = default;
};

// The one pairing of the selection codes with their bodies: calls f(std::type_identity<Body>{})
// with the body struct the code takes and returns its result, or none for a code with no
// command. The handler decodes by it and the recording's reader measures by it.
template <class R, class F> constexpr R withSelectionBody(std::uint8_t code, F &&f, R none = R{}) {
    switch (code) {
    case kSelectAll:
    case kSelectNone:
    case kSelectDeleteMask:
    case kSelectInvert:
    case kSelectFromLuminance:
    case kSelectFromOpacity:
    case kSelectCropToPaper:
    case kSelectFromTransparency:
        return f(std::type_identity<SelectionBody>{});
    case kMaskToNew:
    case kMaskOnto:
    case kMaskMove:
    case kSelectGrow:
        return f(std::type_identity<MaskPairBody>{});
    case kSelectOffset:
        return f(std::type_identity<SelectionOffsetBody>{});
    case kMaskRename:
        return f(std::type_identity<MaskRenameBody>{});
    case kSelectBox:
    case kSelectEllipse:
        return f(std::type_identity<SelectionShapeBody>{});
    case kSelectPolygon:
    case kSelectFree:
        return f(std::type_identity<SelectionPolygonBody>{});
    case kSelectSeed:
    case kSelectColourRange:
        return f(std::type_identity<SelectionSeedBody>{});
    case kSelectText:
        return f(std::type_identity<TextImageBody>{});
    default:
        return none;
    }
}

// Whether a selection code names a command (0 to 13, 16 to 21 and 24).
constexpr bool isSelectionCode(std::int32_t code) {
    return code >= 0 && code <= UINT8_MAX &&
           withSelectionBody(
               static_cast<std::uint8_t>(code), [](auto) { return true; }, false);
}

} // namespace morvane
