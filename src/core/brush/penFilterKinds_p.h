#pragma once

#include <cstdint>

namespace morvane {

class PenTarget;
class PenTipEngine;
struct PenDab;
struct PenDabPoint;
struct PenKindState;

// Filter (kind 10): the canvas under each dab is filtered (by the choice in the low byte of
// option 6: sharpen, median, contrast, gamma, gamma per channel, colour adjustment, grey,
// gamma in HLS) and painted back through the stamp.
bool filterPrepare(PenTipEngine &engine, const PenDabPoint &first);
bool filterDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target);

// Colour-component replacement (kind 11): the hue, saturation or lightness of the canvas
// under each dab (options 0, 1, 2 switch them on) becomes the brush colour's.
bool colourComponentPrepare(PenTipEngine &engine, const PenDabPoint &first);
bool colourComponentDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target);

// The filter choices' table builders; each also sets the engine's margin.
// The 3 x 3 sharpen kernel for a strength 1..50 (clamped); answers the strength value used.
std::int32_t buildSharpenKernel(PenTipEngine &engine, std::int32_t strength);
bool prepareContrast(PenTipEngine &engine, std::int32_t brightness, std::int32_t contrast);
bool prepareGamma(PenTipEngine &engine, std::int32_t gamma);
bool prepareGammaRGB(PenTipEngine &engine, std::int32_t red, std::int32_t green, std::int32_t blue);
bool prepareHLS(PenTipEngine &engine, std::int32_t hue, std::int32_t saturation,
                std::int32_t lightness);
bool prepareGammaHLS(PenTipEngine &engine, std::int32_t saturation, std::int32_t lightness);

} // namespace morvane
