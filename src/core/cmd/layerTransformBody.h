#pragma once

// The body of the layer and folder transforms (codes 14, 15, 21, 22 and 52 to 55). It is the
// one description of their bytes, shared by the desktop's sender and the engine's handler;
// recordings hold the layout, so it never changes. All fields are little-endian.

#include "core/base/box.h"
#include "core/paper/transformParams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvane {

// The layer (u16) at 0, the mask (u16, 0xFFFF for the whole layer) at 2, the margin (u16) at
// 4, the interpolation (u32) at 6, the source rectangle (i32 x, y, w, h) at 10 and four
// points (i32 pairs) at 26. A transform through a matrix (122 bytes) has the matrix's six
// doubles at 58 and its two option bytes at 106; a warp onto corners (138 bytes) has eight
// doubles at 58 and the option bytes at 122.
struct LayerTransformBody {
    static constexpr std::size_t kMatrixSize = 122;
    static constexpr std::size_t kCornerSize = 138;
    // Transforms grow their working copy by a couple of pixels; a wider margin comes from a
    // damaged recording.
    static constexpr std::uint16_t kMaxMargin = 256;
    // Source rectangles lie within the 16.16 range of the corners they are mapped onto.
    static constexpr std::int32_t kCoordLimit = 32767;
    std::uint16_t layer = 0;
    std::uint16_t mask = 0xFFFF;
    std::uint16_t margin = 0;
    std::uint32_t interpolation = 0;
    Box rect;
    std::array<Point, 4> points{};
    std::array<double, 6> matrix{};
    // Set for the warp form.
    std::optional<std::array<double, 8>> corners;
    std::array<std::uint8_t, 2> options{};

    std::vector<std::uint8_t> encode() const;
    // By its length; nullopt for another one.
    static std::optional<LayerTransformBody> decode(std::span<const std::uint8_t> body);
    // The fields the paper reads, with the mask as a signed index and the second option
    // limited to 1; nullopt for a mask below -1 (0x8000..0xFFFE), an unknown interpolation, a
    // margin above kMaxMargin, an empty source rectangle or one outside the corner range, a
    // first option above 1, or a matrix form whose matrix holds a value that is not finite.
    std::optional<TransformParams> params() const;
    bool operator==(const LayerTransformBody &) const = default;
};

} // namespace morvane
