#pragma once

// The codes of the definition group and the bodies of its packets: the records of the command
// environment (paper limits, tools, materials, colours, gradient, text) that a recording
// carries, each written when it changed, ahead of the command that first runs with it. The
// pen records are in penBodies_p.h. Each body struct is the one description of its record's
// bytes: the contexts keep the bytes as they were recorded and read and write them through
// these. The layouts are part of every recording, script and paper file written so far, so
// they never change; decode refuses a body of the wrong length.
//
// All fields are little-endian. Bytes a layout leaves unnamed are written as zero and ignored
// when read.

#include "core/base/box.h"
#include "core/cmd/cmdContextRecords.h"
#include "core/materials/materialParamRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace morvane {

enum DefinitionCode : std::uint8_t {
    // A definition without a body or a record.
    kDefinitionEmpty = 0,
    kDefinitionVersion = 1,
    kDefinitionPaperLimits = 2,
    kDefinitionLayerState = 7,
    kDefinitionToolWord = 8,
    kDefinitionPaperTone = 9,
    kDefinitionMatiereTone = 10,
    // The pattern's material record alone; the rest of the pattern record becomes zero.
    kDefinitionPatternShort = 11,
    kDefinitionFont = 12,
    kDefinitionText = 13,
    kDefinitionPattern = 14,
    kDefinitionColour = 16,
    kDefinitionGradient = 17,
    kDefinitionDensityCurve = 20,
    kDefinitionTipSize = 24,
    kDefinitionTipOption = 25,
    kDefinitionPenShape = 26,
    kDefinitionPenKind = 32,
    kDefinitionPenStrength = 33,
    kDefinitionPenOption = 34,
    kDefinitionStrokeParam = 40,
};

// kDefinitionVersion, 16 bytes: four version numbers (u16) at 0 and a build value (u32) at 8.
struct VersionBody {
    static constexpr std::size_t kSize = 16;
    static constexpr CtxRec kRecord = CtxRec::Version;
    std::array<std::uint16_t, 4> numbers{};
    std::uint32_t build = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<VersionBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const VersionBody &) const = default;
};

// kDefinitionPaperLimits, 22 bytes: the largest paper width and height (u16) at 0 and 2 and
// the largest brush size (u16) at 4.
struct PaperLimitsBody {
    static constexpr std::size_t kSize = 22;
    static constexpr CtxRec kRecord = CtxRec::PaperLimits;
    std::uint16_t maxWidth = 0;
    std::uint16_t maxHeight = 0;
    std::uint16_t maxBrushSize = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<PaperLimitsBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const PaperLimitsBody &) const = default;
};

// kDefinitionLayerState, 18 bytes: the matiere tone's combine mode at 0 and, at 1, 1 when the
// active layer is a single-colour layer.
struct LayerStateBody {
    static constexpr std::size_t kSize = 18;
    static constexpr CtxRec kRecord = CtxRec::LayerState;
    std::uint8_t combineMode = 0;
    bool singleColour = false;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<LayerStateBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const LayerStateBody &) const = default;
};

// kDefinitionToolWord, 2 bytes: the tool flags (u16).
struct ToolWordBody {
    static constexpr std::size_t kSize = 2;
    static constexpr CtxRec kRecord = CtxRec::ToolWord;
    // The document's selection is enabled.
    static constexpr std::uint16_t kSelection = 0x1;
    // The main frame's paper tone, matiere tone and pattern holders are in use.
    static constexpr std::uint16_t kPaperTone = 0x10;
    static constexpr std::uint16_t kMatiereTone = 0x20;
    static constexpr std::uint16_t kPattern = 0x40;
    static constexpr std::uint16_t kAll = kSelection | kPaperTone | kMatiereTone | kPattern;
    std::uint16_t word = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<ToolWordBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const ToolWordBody &) const = default;
};

// kDefinitionPaperTone, kDefinitionMatiereTone and kDefinitionPatternShort, 26 bytes: a
// material record, which names no object (a tone: kind 2, its image in no map) or an object
// whose image travels through one of the context's maps (a texture, kind 1, or a pattern,
// kind 3). A tone's parameters (a ToneRec) follow the body of the two tone codes; an object's
// image follows unless the map has it already (the cached flag).
struct MaterialBody {
    static constexpr std::size_t kSize = MaterialRec::kSize;
    MaterialRec material;

    // Kind 2, flags 1, zoom 100: the record of no object.
    static MaterialBody none();
    // A tone, or no object.
    bool isTone() const;
    // An object of the kind (PatternParams::kTexture or kPattern) whose image is in a map.
    bool isMapped(std::int32_t kind) const;
    // A mapped image that the map does not hold yet, so the image follows the body.
    bool sendsImage() const;
    bool cached() const { return (material.flags & MaterialRec::kCached) != 0; }

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<MaterialBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const MaterialBody &other) const { return encode() == other.encode(); }
};

// kDefinitionPattern, 74 bytes: the pattern record (PatternRec): its material record, then the
// pattern block.
struct PatternBody {
    static constexpr std::size_t kSize = PatternRec::kSize;
    static constexpr CtxRec kRecord = CtxRec::Pattern;
    PatternRec pattern;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<PatternBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const PatternBody &other) const { return encode() == other.encode(); }
};

// kDefinitionText, 6 bytes: the byte length (u16) at 0 of the text that follows as extra data:
// its CP932 bytes, a terminating zero and zeros up to a multiple of 4.
struct TextBody {
    static constexpr std::size_t kSize = 6;
    static constexpr std::size_t kByteLengthAt = 0;
    static constexpr CtxRec kRecord = CtxRec::Text;
    std::uint16_t byteLength = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<TextBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const TextBody &) const = default;
};

// kDefinitionColour, 14 bytes: the foreground and background colours at 2 and 6 and the
// neutral colour of the active layer's blend mode at 10 (0x00RRGGBB, u32 each).
struct ColourBody {
    static constexpr std::size_t kSize = 14;
    static constexpr CtxRec kRecord = CtxRec::Color;
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    std::uint32_t neutral = 0;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<ColourBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const ColourBody &) const = default;
};

// kDefinitionGradient, 26 bytes: the type, back-and-forth flag and repeat method (bytes) at 0,
// 1 and 2, the repeat count (u16) at 4, the start and end points (16.16, i32 pairs) at 8 and
// 16 and, at 24, the number of 32-byte colour stops (u16) that follow as extra data: 0 when
// the stops did not change.
struct GradientBody {
    static constexpr std::size_t kSize = 26;
    static constexpr std::size_t kStopCountAt = 24;
    static constexpr CtxRec kRecord = CtxRec::Gradient;
    std::uint8_t type = 0;
    std::uint8_t backAndForth = 0;
    std::uint8_t repeatMethod = 0;
    std::uint16_t repeatCount = 0;
    Point start;
    Point end;
    std::uint16_t stopCount = 0;

    // Everything but the stop count is the same.
    bool sameSettings(const GradientBody &other) const;

    std::array<std::uint8_t, kSize> encode() const;
    static std::optional<GradientBody> decode(std::span<const std::uint8_t> body);
    bool operator==(const GradientBody &) const = default;
};

} // namespace morvane
