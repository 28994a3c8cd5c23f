#pragma once

#include <cstdint>

namespace morvane {

class PenShapeStamp;
class PenTarget;

// The drawing colours of a pen-tip engine, 0x00RRGGBB.
struct PenColors {
    std::uint32_t foreground = 0x000000;
    std::uint32_t background = 0xFFFFFF;
    std::uint32_t neutral = 0xFFFFFF;
    friend bool operator==(const PenColors &, const PenColors &) = default;
};

// The brush settings a dab target keeps while a stroke runs, copied from the engine.
struct PenTargetSettings {
    std::int32_t kind = 0;
    std::uint8_t variant = 0;
    std::uint8_t flags = 0;
    // The first int, the blend mode (0..22) and the colour-rounding option (0..2).
    std::int32_t ints[3] = {1, 0, 0};
    std::uint8_t keepAlpha = 0;   // the alpha plane stays unchanged
    std::uint8_t noModeColor = 0; // the colour planes stay unchanged
    std::int32_t strength[4] = {};
    std::uint8_t options[8] = {};
    std::int32_t extraInt = 0;
    std::uint16_t extraWord = 0;
    std::uint8_t extraByte = 0;

    std::int32_t blendMode() const { return ints[1]; }
    std::int32_t colorRounding() const { return ints[2]; }
    friend bool operator==(const PenTargetSettings &, const PenTargetSettings &) = default;
};

// The side of the pen-tip engine that its dab targets see: the state a target takes over
// when a stroke begins and the per-kind routines a target runs for each dab. The pen-tip
// engine derives from it and keeps these fields current.
class PenEngineLink {
public:
    // Entries of the burn and dodge curve table (16.16 values, the last exactly 65536).
    static constexpr std::int32_t kCurveTableLength = 16384;

    virtual ~PenEngineLink() = default;

    // Draws the current dab of the engine's pen kind into target; false ends the dab.
    virtual bool drawKindDab(PenTarget &target) = 0;
    // Draws the current dab with the generic routine of every kind (coverage only).
    virtual bool drawGenericDab(PenTarget &target) = 0;
    // Jitters the current dab's colour from its base colour when jitter is on.
    virtual void jitterDabColor() = 0;

    PenColors colors;
    PenTargetSettings settings;
    // 1: the targets paint a grey value into their fourth plane.
    std::int32_t greyMode = 0;
    // The colour can change between dabs (jitter is on and the kind allows it).
    bool colorJitterPossible = false;
    // The kind's built-in descriptor allows blend modes.
    bool kindAllowsModes = false;
    // The current stamp (the engine's own or a cached one).
    PenShapeStamp *stamp = nullptr;
    // The tip's size in hundredths of a pixel.
    std::int32_t sizeHundredths = 1000;
    // kCurveTableLength entries, or null before burn and dodge set it.
    const std::int32_t *curveTable = nullptr;
};

} // namespace morvane
