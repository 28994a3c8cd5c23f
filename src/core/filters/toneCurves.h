#pragma once

#include "core/base/pixelMath.h"

#include <cstdint>

namespace morvane {

// Gamma per colour channel in hundredths (100 = 1.00); 2000 marks a channel not built yet.
struct GammaTables {
    std::uint8_t red[256] = {};
    std::uint8_t green[256] = {};
    std::uint8_t blue[256] = {};
    std::int32_t redGamma = 2000;
    std::int32_t greenGamma = 2000;
    std::int32_t blueGamma = 2000;

    // Marks all three channels unset; the tables are built by the next setGamma.
    void reset();
    // Rebuilds each channel whose value changed; true when at least one did.
    bool setGamma(std::int32_t red, std::int32_t green, std::int32_t blue);
};

// One channel's table: value^(gamma / 100) over the ramp; 100 is the identity.
void buildGammaTable(std::int32_t gamma, std::uint8_t table[256]);

// One levels channel: channel (0 all colours, 1 red, 2 green, 3 blue), input range, gamma in
// hundredths, output range. Also the extra data of the levels command.
struct LevelSetting {
    std::int32_t channel = 0;
    std::int32_t inLow = 0;
    std::int32_t gamma = 100;
    std::int32_t inHigh = 255;
    std::int32_t outLow = 0;
    std::int32_t outHigh = 255;
    friend bool operator==(const LevelSetting &, const LevelSetting &) = default;
};

struct LevelTable {
    std::uint8_t table[256] = {};
    LevelSetting setting{0, -1, 100, 255, 0, 255}; // inLow -1 forces the next build

    // False when the setting equals the cached one or is out of range (the table stays).
    bool buildTable(const LevelSetting &s);
};

struct LevelParams {
    LevelTable red, green, blue;

    // Channels 1, 2, 3 with the identity setting, built.
    void reset();
    // Channel 0 (or any other value than 1..3) builds all three records and reports any
    // change; channel 1..3 returns the other two to the identity and reports that channel.
    bool setLevels(const LevelSetting &s);
};

// Saturation and lightness curves over 16-bit values shifted right by 6, and the hue shift of
// the hue/lightness/saturation filter.
struct CurvePair10 {
    std::uint16_t saturationCurve[1024] = {};
    std::uint16_t lightnessCurve[1024] = {};
    std::int16_t hueShift = 0;
    std::int32_t hue = 0;
    std::int32_t saturation = -1; // -1 = unset
    std::int32_t lightness = -1;

    void reset();
    // Stores the hue parameter and its shift h * 32768 / 200 (truncated).
    void setHue(std::int32_t h);
};

// False (curve untouched) for a value outside -100..100.
bool buildSaturationCurve(std::uint16_t curve[1024], std::int32_t value);
bool buildLightnessCurve(std::uint16_t curve[1024], std::int32_t value);

// The levels dialog's histogram of one channel.
struct LevelHistogram {
    std::uint32_t counts[256] = {};
    std::uint32_t minLevel = 0;
    std::uint32_t maxLevel = 0;
    std::uint32_t minCount = 0;
    std::uint32_t maxCount = 0;
    std::uint32_t total = 0;
};

// Refreshes the extremes of a histogram from its counts: the smallest and largest count and
// the first level holding each.
void findLevelExtremes(LevelHistogram &h);

// histograms[3] becomes the saturating sum of red, green and blue (0..2), with its extremes
// (first level on ties) and the sum of the three totals.
void sumLevelHistograms(LevelHistogram histograms[4]);

} // namespace morvane
