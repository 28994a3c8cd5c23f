/*
 * Builds lookup tables for gamma, levels, saturation and lightness, and adds up level histograms
 * with their extremes. The table structs keep the parameters next to the bytes built from them, so
 * repeating a call with the same values returns early and reports no change. Resetting gamma only
 * replaces the cached values and leaves the building to the next call, whereas resetting the
 * levels or the saturation and lightness curves builds at once. The levels code gets past its own
 * cache check by storing an input low of -1, which buildTable refuses from callers.
 */
#include "core/filters/toneCurves.h"

#include <cmath>
#include <limits>

namespace morvane {

namespace {

std::uint8_t roundToByte(float v) {
    const float r = std::nearbyint(v); // ties to even in the default rounding mode
    // The clamp comes before the cast because converting a float too large or too small for a byte
    // is undefined.
    return static_cast<std::uint8_t>(r <= 0.0f ? 0.0f : (r >= 255.0f ? 255.0f : r));
}

std::uint32_t addSaturating(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t s = a + b;
    // Unsigned addition wraps, so a sum below one operand reveals an overflow: 0xFFFFFFFF + 2
    // wraps to 1 and is returned as the maximum.
    return s < a ? std::numeric_limits<std::uint32_t>::max() : s;
}

} // namespace

// ---- Gamma -------------------------------------------------------------------------------

void buildGammaTable(std::int32_t gamma, std::uint8_t table[256]) {
    // The identity is written directly, which keeps it exact and avoids 256 calls of pow.
    if (gamma == 100) {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<std::uint8_t>(i);
        return;
    }
    const float x = static_cast<float>(gamma) * 0.01f;
    for (int i = 0; i < 256; ++i)
        table[i] = roundToByte(255.0f * std::pow(unitRampAt(i), x));
}

void GammaTables::reset() {
    redGamma = greenGamma = blueGamma = 2000;
}

bool GammaTables::setGamma(std::int32_t r, std::int32_t g, std::int32_t b) {
    bool changed = false;
    const auto update = [&changed](std::int32_t value, std::int32_t &cached, std::uint8_t *t) {
        if (value == cached)
            return;
        buildGammaTable(value, t);
        cached = value;
        changed = true;
    };
    update(r, redGamma, red);
    update(g, greenGamma, green);
    update(b, blueGamma, blue);
    return changed;
}

// ---- Levels ------------------------------------------------------------------------------

bool LevelTable::buildTable(const LevelSetting &s) {
    // The comparison includes the channel number, so the same ranges under another channel are
    // built again.
    if (s == setting)
        return false;
    if (s.inLow > s.inHigh || s.outLow > s.outHigh || s.inLow < 0 || s.inHigh > 255 ||
        s.outLow < 0 || s.outHigh > 255 || s.gamma < 10 || s.gamma > 1000)
        return false;
    const std::int32_t n = s.inHigh - s.inLow;
    const float step = n > 0 ? static_cast<float>(1.0 / n) : 0.0f;
    // The exponent is the inverse of the gamma, so values above 100 lift the middle tones: with
    // gamma 200 and full ranges, level 64 gives sqrt(64 / 255) * 255, about 127.75, cut to 127.
    const float p = 100.0f / static_cast<float>(s.gamma);
    for (std::int32_t i = 0; i <= s.inLow; ++i)
        table[i] = static_cast<std::uint8_t>(s.outLow);
    // Equal input limits are allowed: n is then 0, the curve loop is skipped, and the shared level
    // ends as outHigh because this loop overwrites the one before.
    for (std::int32_t i = s.inHigh; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(s.outHigh);
    const float span = static_cast<float>(s.outHigh - s.outLow);
    for (std::int32_t k = 1; k < n; ++k) {
        const float c = std::pow(static_cast<float>(k) * step, p);
        table[s.inLow + k] = static_cast<std::uint8_t>(
            static_cast<std::int32_t>(span * c + static_cast<float>(s.outLow)));
    }
    setting = s;
    return true;
}

void LevelParams::reset() {
    LevelTable *records[3] = {&red, &green, &blue};
    for (int k = 0; k < 3; ++k) {
        records[k]->setting.inLow = -1;
        records[k]->buildTable(LevelSetting{k + 1, 0, 100, 255, 0, 255});
    }
}

bool LevelParams::setLevels(const LevelSetting &s) {
    LevelTable *records[3] = {&red, &green, &blue};
    if (s.channel < 1 || s.channel > 3) {
        bool changed = false;
        // buildTable stands to the left of the || so that a change in one record does not skip
        // building the next.
        for (LevelTable *r : records)
            changed = r->buildTable(s) || changed;
        return changed;
    }
    for (int k = 0; k < 3; ++k) {
        if (k + 1 == s.channel)
            continue;
        records[k]->setting.inLow = -1;
        records[k]->buildTable(LevelSetting{k + 1, 0, 100, 255, 0, 255});
    }
    return records[s.channel - 1]->buildTable(s);
}

// ---- Hue, lightness and saturation curves --------------------------------------------------

bool buildSaturationCurve(std::uint16_t curve[1024], std::int32_t v) {
    if (v < -100 || v > 100)
        return false;
    const std::int32_t b = 5 * v / 2;
    if (b < 0) {
        // Negative values lower the slope: v = -100 gives b = -250 and a top of 1535.
        const std::int32_t top = 65535 + 256 * b;
        for (std::int32_t i = 0; i < 1024; ++i)
            curve[i] = static_cast<std::uint16_t>(i * top / 1023);
    } else {
        // Positive values steepen the ramp until it clips: v = 100 gives c = 23, so entries from
        // 23 up hold 65535. That is the smallest c, so the division never meets zero.
        const std::int32_t c = 1023 - 4 * b;
        for (std::int32_t k = 0; k < 1024; ++k)
            curve[k] = static_cast<std::uint16_t>(k < c ? k * 65535 / c : 65535);
    }
    return true;
}

bool buildLightnessCurve(std::uint16_t curve[1024], std::int32_t v) {
    if (v < -100 || v > 100)
        return false;
    const float e = 1.0f - 0.006f * static_cast<float>(v < 0 ? -v : v);
    const float x1 = 1.0f / e, x2 = e;
    // p + q is 1023 for every accepted v, so the two halves fill the table exactly and join at
    // entry p with 32768. v = 100 gives p = 112 and exponents 2.5 and 0.4; v = -100 keeps the
    // exponents and moves the joint to 912.
    const std::int32_t p = 512 - 4 * v, q = 511 + 4 * v;
    for (std::int32_t i = 0; i <= p; ++i)
        curve[i] = static_cast<std::uint16_t>(
            std::pow(static_cast<float>(i) / static_cast<float>(p), x1) * 32768.0f);
    for (std::int32_t j = 1; j <= q; ++j)
        curve[p + j] = static_cast<std::uint16_t>(
            std::pow(static_cast<float>(j) / static_cast<float>(q), x2) * 32767.0f + 32768.0f);
    return true;
}

void CurvePair10::reset() {
    hue = 0;
    hueShift = 0;
    saturation = lightness = -1;
    if (buildSaturationCurve(saturationCurve, 0))
        saturation = 0;
    if (buildLightnessCurve(lightnessCurve, 0))
        lightness = 0;
}

void CurvePair10::setHue(std::int32_t h) {
    hue = h;
    hueShift = static_cast<std::int16_t>(static_cast<std::int64_t>(h) * 32768 / 200);
}

// ---- Histograms ----------------------------------------------------------------------------

void findLevelExtremes(LevelHistogram &h) {
    h.minLevel = h.maxLevel = 0;
    // Seeding with level 0 makes a flat histogram, an all-zero one included, report level 0 for
    // both extremes.
    h.minCount = h.maxCount = h.counts[0];
    for (std::uint32_t i = 1; i < 256; ++i) {
        if (h.counts[i] < h.minCount) {
            h.minCount = h.counts[i];
            h.minLevel = i;
        }
        if (h.counts[i] > h.maxCount) {
            h.maxCount = h.counts[i];
            h.maxLevel = i;
        }
    }
}

void sumLevelHistograms(LevelHistogram h[4]) {
    LevelHistogram &sum = h[3];
    for (int i = 0; i < 256; ++i)
        sum.counts[i] =
            addSaturating(addSaturating(h[0].counts[i], h[1].counts[i]), h[2].counts[i]);
    findLevelExtremes(sum);
    sum.total = h[0].total + h[1].total + h[2].total;
}

} // namespace morvane
