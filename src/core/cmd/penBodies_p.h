#pragma once

// The bodies of the definition packets that carry the brush and its pen tip (the codes are in
// definitionBodies.h). Each body struct is the one description of its record's bytes; the
// layouts are part of every recording written so far, so they never change; decode refuses a
// body of the wrong length. penRecords.h turns them into the brush and tip of the engine.
//
// All fields are little-endian. Bytes a layout leaves unnamed are written as zero and ignored
// when read.

#include "core/cmd/cmdContextRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace morvane {

// kDefinitionDensityCurve, 14 bytes: the tip's density curve: its type at 0 and its two
// parameters (u16) at 2 and 4.
struct DensityCurveBody {
    static constexpr std::size_t kSize = 14;
    static constexpr CtxRec kRecord = CtxRec::DensityCurve;
    std::uint8_t type = 0;
    std::uint16_t first = 0;
    std::uint16_t second = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<DensityCurveBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const DensityCurveBody &) const = default;
};

// kDefinitionTipSize, 18 bytes: the tip's size in hundredths of a pixel, its low half (u16) at
// 0 and its high half at 8; the size ratio and the aspect (per mille) at 2 and 4 and the angle
// (tenths of a degree) at 6, u16 each.
struct TipSizeBody {
    static constexpr std::size_t kSize = 18;
    static constexpr CtxRec kRecord = CtxRec::TipSize;
    std::uint32_t size = 0;
    std::uint16_t ratio = 0;
    std::uint16_t aspect = 0;
    std::uint16_t angle = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<TipSizeBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const TipSizeBody &) const = default;
};

// kDefinitionPenShape, 14 bytes: the tip's type at 0 (0 generated, 1 image), flags at 1, its
// zoom (u16) at 2, its serial (u32, the id in the pen-tip map) at 6 and, for an image tip, the
// image's width and height (u16) at 10 and 12. An image tip's image follows the body unless
// the map holds it already.
struct PenShapeBody {
    static constexpr std::size_t kSize = 14;
    static constexpr CtxRec kRecord = CtxRec::PenShape;
    static constexpr std::uint8_t kImageType = 1;
    // An image tip whose image is valid.
    static constexpr std::uint8_t kHasImage = 0x1;
    // The map holds the image already, so none is sent.
    static constexpr std::uint8_t kCached = 0x2;
    std::uint8_t type = 0;
    std::uint8_t flags = 0;
    std::uint16_t zoom = 0;
    std::uint32_t serial = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    bool isImageTip() const { return type == kImageType && (flags & kHasImage); }
    bool cached() const { return (flags & kCached) != 0; }
    // An image tip whose image follows the body.
    bool sendsImage() const { return isImageTip() && !cached(); }

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<PenShapeBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const PenShapeBody &) const = default;
};

// kDefinitionTipOption, 14 bytes: the tip's three option flags as bits 0 to 2 of a u16 at 0,
// and the integer parts of its edge threshold and of its further option value at 2 and 3.
struct TipOptionBody {
    static constexpr std::size_t kSize = 14;
    static constexpr CtxRec kRecord = CtxRec::TipOption;
    std::array<bool, 3> flags{};
    std::uint8_t edgeThreshold = 0;
    std::uint8_t optionValue = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<TipOptionBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const TipOptionBody &) const = default;
};

// kDefinitionPenKind, 14 bytes: the brush's packed kind block at 0, the eight bytes brush files
// store (unpackPenMethodParams reads them).
struct PenKindBody {
    static constexpr std::size_t kSize = 14;
    static constexpr CtxRec kRecord = CtxRec::PenKind;
    std::array<std::uint8_t, 8> kindBlock{};

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<PenKindBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const PenKindBody &) const = default;
};

// kDefinitionPenStrength, 18 bytes: the brush's four strength values (i32) at 0, 4, 8 and 12.
struct PenStrengthBody {
    static constexpr std::size_t kSize = 18;
    static constexpr CtxRec kRecord = CtxRec::PenStrength;
    std::array<std::int32_t, 4> strengths{};

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<PenStrengthBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const PenStrengthBody &) const = default;
};

// kDefinitionPenOption, 14 bytes: the brush's fifteen option bytes: 0 to 5 as bits 0, 1, 8,
// 9, 10 and 12 of a u16 at 0 (each 0 or 1), 6 to 13 at 2 and 14 at 10.
struct PenOptionBody {
    static constexpr std::size_t kSize = 14;
    static constexpr CtxRec kRecord = CtxRec::PenOption;
    // Option bytes 0 to 5 are flags: any value but 0 travels as 1.
    static constexpr std::size_t kFlagCount = 6;
    std::array<std::uint8_t, 15> options{};

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<PenOptionBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const PenOptionBody &) const = default;
};

// kDefinitionStrokeParam, 18 bytes: the brush's stroke values (u16 each): flags at 0 (bit 0
// pressure drives the radius, bit 1 the density, bit 8 the tip turns with the stroke), then
// density, scatter, pressure gamma, spacing, start taper and end taper at 2 to 12.
struct StrokeParamBody {
    static constexpr std::size_t kSize = 18;
    static constexpr CtxRec kRecord = CtxRec::StrokeParam;
    static constexpr std::uint16_t kPressureRadius = 0x1;
    static constexpr std::uint16_t kPressureDensity = 0x2;
    static constexpr std::uint16_t kRotateWithStroke = 0x100;
    std::uint16_t flags = 0;
    std::uint16_t density = 0;
    std::uint16_t scatter = 0;
    std::uint16_t gamma = 0;
    std::uint16_t spacing = 0;
    std::uint16_t startTaper = 0;
    std::uint16_t endTaper = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<StrokeParamBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const StrokeParamBody &) const = default;
};

} // namespace morvane
