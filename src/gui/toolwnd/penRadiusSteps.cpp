/*
 * Steps a radius by amounts that grow with it, and converts between slider positions and sizes.
 * The two slider functions must stay inverse to each other: with a maximum of 200 pixels both keep
 * 20 units per position above size 400.
 */
#include "gui/toolwnd/penRadiusSteps_p.h"

#include "core/base/appLimits.h"

#include <algorithm>
#include <iterator>

namespace morvane {

namespace {

// The boundaries between step sizes and the step below each (the last is above 5000).
struct StepBand {
    std::int32_t upTo;
    std::int32_t step;
};
constexpr StepBand kBands[] = {{100, 20}, {200, 50}, {1000, 100}, {2000, 250}, {5000, 500}};
constexpr std::int32_t kTopStep = 1000;
constexpr std::int32_t kMinRadius = 10;

// On a boundary the direction picks the band: from 100, up gives 50 and down gives 20, so 100 to
// 150 and back retraces itself.
std::int32_t stepAt(std::int32_t r, bool up) {
    for (std::size_t i = 0; i < std::size(kBands); ++i) {
        const StepBand &band = kBands[i];
        if (r < band.upTo)
            return band.step;
        if (r == band.upTo)
            return up ? (i + 1 < std::size(kBands) ? kBands[i + 1].step : kTopStep) : band.step;
    }
    return kTopStep;
}

} // namespace

std::int32_t stepRadius(std::int32_t radius, bool up, std::int32_t speed, std::int32_t maximum) {
    std::int32_t step = stepAt(radius, up);
    if (speed == 0)
        step /= 2;
    else if (speed == 2)
        step *= 2;
    std::int32_t next = up ? (radius == kMinRadius ? step : radius + step) : radius - step;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(next, kMinRadius, std::max(kMinRadius, maximum));
}

std::int32_t sliderPosToSize(std::int32_t p, std::int32_t maxRadiusPixels) {
    if (p <= 0)
        return 1;
    if (p <= 20)
        return 5 * p;
    if (p <= 50)
        return 10 * p - 100;
    // Neighbouring segments meet at their limits: position 80 gives 1000 here and by the next
    // formula.
    if (p <= 80 || maxRadiusPixels == 200)
        return 20 * p - 600;
    if (p <= 105)
        return 40 * p - 2200;
    if (p <= 130)
        return 80 * p - 6400;
    if (p <= 150)
        return 200 * p - 22000;
    return 400 * p - 52000;
}

std::int32_t sizeToBarPos(std::int32_t v, std::int32_t maxRadiusPixels) {
    // Inverts 20 * p - 600: size 1000 gives 600 / 20 + 50 = 80. Sizes between positions round
    // down.
    if (maxRadiusPixels == 200 && v > 400)
        return (v - 400) / 20 + 50;
    return sizeToSliderPos(v);
}

} // namespace morvane
