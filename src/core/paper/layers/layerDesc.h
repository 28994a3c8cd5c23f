#pragma once

#include "core/base/box.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

// The last of the layer blend modes (0..22); a paper file holds no other.
inline constexpr std::uint8_t kLastLayerBlendMode = 22;

struct PaperLimits;

// The flat description from which a layer or folder is made: the 54-byte body of the
// add-layer command, also written into scripts. Its byte layout is fixed (packed,
// little-endian); the name slot at 46 is never trusted: a recorded name travels as the
// command's extra data and is taken from there.
struct LayerDesc {
    static constexpr std::size_t kSize = 54;
    // Flags.
    static constexpr std::uint32_t kVisible = 0x1;
    static constexpr std::uint32_t kAlphaProtect = 0x2;
    static constexpr std::uint32_t kClipping = 0x4;
    static constexpr std::uint32_t kSingleColor = 0x200;
    static constexpr std::uint32_t kFolder = 0x1000;
    static constexpr std::uint32_t kCollapsed = 0x2000;
    static constexpr std::uint32_t kAlphaFromImage = 0x20000;

    std::uint16_t index = 0; // the new row goes directly above this row
    std::uint8_t colorBits = 0;
    std::uint8_t alphaBits = 0;
    Box rect;
    std::uint8_t blendMode = 0;
    std::uint8_t opacity = 255;
    std::uint16_t depth = 0;
    std::uint32_t flags = kVisible;
    std::uint32_t color = 0; // 0x00BBGGRR
    std::string name;        // UTF-8; empty for the default name
    // A canvas read back from a paper file: the paper's size changes can have made it as
    // large as a block image holds, beyond what a command may ask for. Not in the body.
    bool storedCanvas = false;
    // The caller writes the whole image next, then makes the preview (updatePreview) and
    // updates the thumbnail over the layer's rectangle (a file's planes): the preview is
    // neither made nor reduced from the neutral image first. Not in the body.
    bool imageFollows = false;

    // Reads a body of `size` bytes and the name from `extra` (CP932 text of `extraSize`
    // bytes, up to its first zero byte). False when the body is shorter than kSize.
    bool read(const std::uint8_t *data, std::size_t size, const std::uint8_t *extra,
              std::size_t extraSize);
    // Writes the kSize bytes of the body; the name slot is written as zero.
    void write(std::uint8_t *data) const;
    // The name as CP932 bytes, for the command's extra data.
    std::string nameExtraData() const;

    // The fields that do not depend on the list: blend mode 0..23 and, for layers, a canvas
    // of a size the paper limits allow whose edges stay within the limits' reach (a stored
    // canvas: one a block image can hold).
    bool isSane(const PaperLimits &limits) const;
};

} // namespace morvane
