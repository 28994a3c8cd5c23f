#pragma once

#include <cstdint>

namespace morvane {

class PenTarget;
class PenTipEngine;
struct PenDab;
struct PenDabPoint;

// Watercolour (kind 1): each dab samples the canvas under it, mixes it into the paint the
// brush carries and paints the mix. The target's channel values 0, 1 and 2 hold the brush
// colour, the carried colour and the sampled canvas colour.
bool watercolourPrepare(PenTipEngine &engine, const PenDabPoint &first);
bool watercolourDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target);

// Clear watercolour (kind 9): the watercolour dab is painted into a copy of the canvas around
// the dab, which is blurred by the transparency level and painted back through the stamp.
bool clearWatercolourPrepare(PenTipEngine &engine, const PenDabPoint &first);
bool clearWatercolourDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target);

// Channel value 2: the average of the opaque canvas pixels at the dab centre and at the
// sample half extents left, right, above and below it (the brush colour when none is opaque).
void sampleCanvas(PenTipEngine &engine, PenTarget &target, const PenDab *dab);
// The dab colour from the carried paint, the brush (or jittered dab) colour and the canvas.
std::uint32_t mixWatercolour(PenTipEngine &engine, PenTarget &target, const PenDab &dab);

} // namespace morvane
