#pragma once

// The codes of the paper group and the bodies of its commands. Each body struct is the one
// description of its bytes: the desktop fills one and sends its encoding, the handlers decode
// it. The layouts are part of every recording, script and paper file written so far, so they
// never change; decode refuses a body of the wrong length.
//
// All fields are little-endian. Bytes a layout leaves unnamed are written as zero and ignored
// when read.

#include "core/base/box.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace morvane {

enum PaperCode : std::uint8_t {
    kPaperNew = 0,
    kPaperFromBitmap = 1,
    kPaperLoad = 2,
    kPaperFromClip = 3,
    kPaperLoadPsd = 4,
    kPaperColour = 6,
    kPaperResolution = 7,
    kPaperCanvasSize = 8,
    kPaperResample = 9,
    kPaperTrim = 10,
    kPaperCropAll = 11,
    kPaperColourToLayer = 15,
    kPaperVisibility = 16,
    // Reserved in the recording (14-byte bodies) without a command behind them.
    kPaperReserved20 = 20,
    kPaperReserved21 = 21,
    kPaperLayerToSelection = 22,
    kPaperSelectionToLayer = 23,
    // Marks without a body: the start of a session and the end of a saved recording.
    kPaperSessionBegin = 254,
    kPaperRecordingEnd = 255,
};

// kPaperNew, 44 bytes: the size at 0 and again at 8 (the canvas the paper shows), the
// resolution (u16) at 16, the form byte at 18 (0: no image follows) and the flags at 19.
struct NewPaperBody {
    static constexpr std::size_t kSize = 44;
    Size size;
    std::uint16_t dpi = 0;
    // Without it a new paper ends the recording so far: a new document starts.
    bool keepRecording = false;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<NewPaperBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const NewPaperBody &) const = default;
};

// The paper commands of 14-byte bodies. Their fields share the block but not one layout.

// kPaperColour: the colour (0x00RRGGBB in its low 24 bits) at 2.
struct PaperColourBody {
    static constexpr std::size_t kSize = 14;
    std::uint32_t colour = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<PaperColourBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const PaperColourBody &) const = default;
};

// kPaperResolution: dots per inch (u16) at 0.
struct PaperResolutionBody {
    static constexpr std::size_t kSize = 14;
    std::uint16_t dpi = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<PaperResolutionBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const PaperResolutionBody &) const = default;
};

// kPaperCropAll: the current layer's row (i16) at 2, kept for the undo record.
struct CropAllBody {
    static constexpr std::size_t kSize = 14;
    std::int16_t currentRow = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<CropAllBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const CropAllBody &) const = default;
};

// kPaperColourToLayer: no fields; the 14 bytes are zero.
struct ColourToLayerBody {
    static constexpr std::size_t kSize = 14;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<ColourToLayerBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const ColourToLayerBody &) const = default;
};

// kPaperLayerToSelection: how the layer combines with the selection (u16) at 0, the layer's
// row (i16) at 2 and the mask slot (i16) at 4.
struct LayerToSelectionBody {
    static constexpr std::size_t kSize = 14;
    std::uint16_t combineMode = 0;
    std::int16_t row = 0;
    std::int16_t maskIndex = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerToSelectionBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerToSelectionBody &) const = default;
};

// kPaperSelectionToLayer: the row the layer goes above (i16) at 2, the mask slot (i16) at 4,
// the new layer's blend mode at 6 and opacity at 7, and its colour at 10.
struct SelectionToLayerBody {
    static constexpr std::size_t kSize = 14;
    std::int16_t row = 0;
    std::int16_t maskIndex = 0;
    std::uint8_t blendMode = 0;
    std::uint8_t opacity = 0;
    std::uint32_t colour = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<SelectionToLayerBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const SelectionToLayerBody &) const = default;
};

// kPaperCanvasSize, kPaperResample and kPaperTrim, 26 bytes: a u16 at 0 (the anchor of a
// canvas size, 0..8 in reading order; 1 for a trim from the margin dialog), where the old
// origin lands (a trim's; i32 pair) at 2, and the new size (i32 pair) at 10.
struct PaperGeometryBody {
    static constexpr std::size_t kSize = 26;
    std::uint16_t anchor = 0;
    Point origin;
    Size size;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<PaperGeometryBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const PaperGeometryBody &) const = default;
};

// kPaperVisibility, 18 bytes: the current row (u16) at 0, a value (u16) at 2, the number of
// layers (u16) at 6 and the extra data's length (u16) at 8, the flags padded to four bytes.
struct VisibilityBody {
    static constexpr std::size_t kSize = 18;
    static constexpr std::size_t kExtraLengthAt = 8;
    std::uint16_t currentRow = 0;
    std::uint16_t value = 0;
    std::uint16_t layerCount = 0;
    std::uint16_t extraLength = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<VisibilityBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const VisibilityBody &) const = default;
};

} // namespace morvane
