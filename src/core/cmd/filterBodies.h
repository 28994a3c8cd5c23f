#pragma once

// The body of the filter group and the parameters it carries. The structs are the one
// description of their bytes, shared by the desktop's senders and the engine's handler;
// recordings hold these layouts, so they never change. All fields are little-endian.

#include "core/base/box.h"
#include "core/paper/layers/layerFilter.h" // the group's codes, LayerFilterCode

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvane {

// A code the filter group carries: every filter code but the reserved 11.
constexpr bool isFilterCode(std::int32_t code) {
    return code >= 0 && code <= kFilterLastCode && code != kFilterReserved11;
}

// The bytes of parameters a filter code reads from the front of its extra data, whole i32
// values: 0 for the filters that take none, -1 for a code the group does not carry.
constexpr std::int32_t filterParamsLength(std::int32_t code) {
    switch (code) {
    case kFilterHls:
    case kFilterGammaCode:
        return 12;
    case kFilterBrightContrast:
        return 8;
    case kFilterLevelsCode:
        return 24;
    case kFilterMosaicCode:
        return 20;
    case kFilterSharpenStrength:
    case kFilterBlurRadius:
    case kFilterMedianCode:
        return 4;
    case kFilterGreyscaleCode:
    case kFilterNegativeCode:
    case kFilterEdge:
    case kFilterSharpenCode:
    case kFilterStrongSharpen:
    case kFilterBlur1:
    case kFilterBlur2:
    case kFilterMirrorVertical:
    case kFilterMirrorHorizontal:
        return 0;
    default:
        return -1;
    }
}

// Every filter command, 46 bytes: the layer's row (u16) at 0, the mask slot (i16) at 2, the
// rectangle the filter is limited to (x, y, w, h; i32 each, all zero for the whole layer) at
// 6, the strength in per mille (u32) at 22 and the extra data's length (u32) at 42.
struct FilterBody {
    static constexpr std::size_t kSize = 46;
    static constexpr std::size_t kExtraLengthAt = 42;
    std::uint16_t layer = 0;
    std::int16_t maskIndex = 0;
    Box rect;
    // Always full: no filter reads it.
    std::uint32_t strength = 1000;
    std::uint32_t extraLength = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<FilterBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const FilterBody &) const = default;
};

// A filter's parameters: its values in order, i32 each. A filter reads the values it needs
// from the front; bytes after the last whole value are not read.
struct FilterValuesExtra {
    std::vector<std::int32_t> values;

    std::vector<std::uint8_t> encode() const;
    static FilterValuesExtra decode(std::span<const std::uint8_t> extra);
    bool operator==(const FilterValuesExtra &) const = default;
};

} // namespace morvane
