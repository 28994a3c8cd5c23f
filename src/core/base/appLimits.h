#pragma once

#include <cstdint>

namespace morvane {

// Limits that the ini file can change at start-up and that the brush engine, the pen windows
// and the view read. The values here are the built-in ones that hold until then.
struct AppLimits {
    std::int32_t ghostIgnorePeriod = 40;     // ms within which the brush ghost is not redrawn
    std::int32_t ghostIgnoreSizeMouse = 80;  // ghost size threshold with the mouse
    std::int32_t ghostIgnoreSizeTablet = 40; // the same with the tablet
    std::int32_t maxBrushRadius = 500;       // pixels
    std::int32_t maxBrushRadiusHundredths = 50000;
    std::int32_t maxBrushRadiusSliderPos = 135;
    std::int32_t penTipSizeMax = 512;
    std::int32_t penTipParamMax = 500;
    std::int32_t paperMaxW = 12000;
    std::int32_t paperMaxH = 12000;
};

AppLimits &appLimits();

// Settles the brush radius limit and the bounds that follow from it; returns the radius after
// clamping to 200..1600 and rounding down to its step (8 up to 400, 20 up to 800, 40 above).
std::int32_t applyBrushRadiusMax(std::int32_t radius);

// The pen window's slider position of a size in tenths of a pixel.
std::int32_t sizeToSliderPos(std::int32_t tenths);

constexpr std::int32_t toFixed16(std::int32_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16);
}

// A paper size in a unit: 0 pixels, 1 millimetres, 2 inches.
struct NewPaperParams {
    std::int32_t unit = 0;
    std::int32_t dpi = 72;
    float width = 640.0f;
    float height = 480.0f;

    // Unit 0..2, dpi 36..1200, both sides between 8 pixels and the largest paper width,
    // converted to the unit at that dpi.
    void clamp();
};

// Pixels p at d dpi in the unit (single precision, the pixel count truncated first).
float pixelsToUnit(float p, std::int32_t unit, std::int32_t dpi);

struct PaperSizeLimits {
    std::int32_t minWidth = 8;
    std::int32_t maxWidth = 12000;
    std::int32_t minHeight = 8;
    std::int32_t maxHeight = 12000;
    std::int32_t minDpi = 36;
    std::int32_t maxDpi = 1200;

    struct Range {
        float min;
        float max;
    };
    // The width and height limits in the unit at d dpi.
    void toUnit(std::int32_t unit, std::int32_t dpi, Range &width, Range &height) const;
    // Clamps unit, dpi and both sides (against the width limits); returns the new width.
    float clampSize(NewPaperParams &size) const;
};

// The process-wide paper limits; the ini file may raise or lower the maxima at start-up.
PaperSizeLimits &paperLimits();

} // namespace morvane
