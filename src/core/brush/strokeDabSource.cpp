/*
 * Turns the pen's settings into the numbers that place a stroke's dabs and hands each finished dab
 * to the tip engine. Radii, spacing, scatter and tapers are worked out on request, while drawDab()
 * adds the radius and angle jitter itself. Lengths, pressures and degrees are 16.16 fixed point,
 * so 65536 is one pixel, full pressure or one degree. The random generators live in the pipeline,
 * so their sequences carry on from one short-lived source to the next.
 */
#include "core/brush/strokeDabSource_p.h"

#include "core/base/pixelMath.h"
#include "core/brush/penMethodParams.h"
#include "core/brush/strokePointPipeline.h"
#include "core/brush/strokeTipEngine.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

constexpr std::int32_t kFullTurn = 360 << 16;
constexpr std::int32_t kHalfTurn = 180 << 16;

// Brings an angle back into 0 .. limit with at most one step.
std::int32_t wrapOnce(std::int64_t angle, std::int32_t limit) {
    // One step is enough only for an angle less than one limit outside the range: with 360
    // degrees, 370 becomes 10 and -10 becomes 350.
    if (angle < 0)
        angle += limit;
    else if (angle >= limit)
        angle -= limit;
    return clamp32(angle);
}

// A signed jitter draw: (next >> 16) x 2 - 0xFFFE, from -0xFFFE to 0x10000.
std::int64_t signedDraw(JitterRandom &random) {
    return std::int64_t{random.next() >> 16} * 2 - 0xFFFE;
}

} // namespace

// The pipeline must already have an engine, which is dereferenced here. Colour and parameters are
// copied, so later changes reach only the next source.
StrokeDabSource::StrokeDabSource(StrokePointPipeline &pipeline)
    : state_(pipeline.state()), pipeline_(pipeline), engine_(*pipeline.engine()),
      color_(pipeline.engine()->drawingColor()), params_(pipeline.params()) {}

std::int32_t StrokeDabSource::nominalRadius() const {
    return engine_.tipRadius();
}

std::int32_t StrokeDabSource::minRadius(std::int32_t nominal) const {
    return engine_.scaledRadius(nominal);
}

std::int32_t StrokeDabSource::spacing(std::int32_t radius) const {
    const auto factor =
        static_cast<std::int32_t>(static_cast<float>(params_.spacing) * 0.001f * 65536.0f);
    // The floor of an eighth of a pixel keeps the step above zero even for a spacing of 0.
    return std::max(engine_.scaleByNib(radius, factor), 8192);
}

bool StrokeDabSource::jitterOff() const {
    const PenMethodParams *method = pipeline_.method();
    return !method || method->tipJitterOff != 0;
}

std::int32_t StrokeDabSource::scatter(std::int32_t radius) const {
    if (params_.scatter == 0 || jitterOff())
        return 0;
    return engine_.scaleByNib(
        radius, static_cast<std::int32_t>((std::int64_t{params_.scatter} << 16) / 100));
}

bool StrokeDabSource::jitterPosition(StrokePoint &point, std::int32_t amount) {
    if (amount == 0)
        return false;
    JitterRandom &random = pipeline_.positionRandom();
    // x draws before y, and an amount of 0 draws nothing; changing either would alter the
    // positions of later dabs.
    point.x = clamp32(point.x + ((signedDraw(random) * amount) >> 16));
    point.y = clamp32(point.y + ((signedDraw(random) * amount) >> 16));
    return true;
}

std::int32_t StrokeDabSource::jitterRadius(std::int32_t radius) {
    const std::int32_t a = pipeline_.radiusJitter();
    if (a == 0)
        return radius;
    const std::int64_t draw = std::int64_t{pipeline_.radiusRandom().next() >> 16} + 1;
    // The share to take off the radius, from a percentage: with a = 50 and a draw of 65536, v is
    // 32768 and the radius halves. The result is held to at least about a tenth of a pixel.
    const std::int64_t v = (((draw * (std::int64_t{a} << 16)) >> 16) & ~std::int64_t{0xF}) / 100;
    return static_cast<std::int32_t>(std::max<std::int64_t>(((0x10000 - v) * radius) >> 16, 6553));
}

std::int32_t StrokeDabSource::jitterAngle() {
    const std::int32_t d = pipeline_.angleJitter();
    if (d == 0)
        return 0;
    return clamp32((signedDraw(pipeline_.angleRandom()) * (std::int64_t{d} << 16)) >> 16);
}

Size StrokeDabSource::halfExtent(std::int32_t radius) const {
    return engine_.halfExtentsPixels(radius);
}

std::int32_t StrokeDabSource::taperLength(std::int32_t eighths) const {
    if (eighths <= 0)
        return 0;
    const std::int32_t scaled =
        engine_.scaleByNib(nominalRadius(), clamp32(std::int64_t{eighths} << 16));
    // Dividing after the scaling keeps the fractions; a taper that is on spans at least 3 pixels.
    return std::max(scaled / 8, 0x30000);
}

bool StrokeDabSource::fadeOff() const {
    return engine_.fadeOff();
}

bool StrokeDabSource::followsDirection() const {
    return engine_.turnsWithStroke();
}

std::int32_t StrokeDabSource::densityAt(std::int32_t pressure) const {
    const PenMethodParams *method = pipeline_.method();
    const std::int32_t m = method ? method->minDensity : 0;
    if (m == 0)
        return pressure;
    // Maps pressure onto the range from the minimum to full: with a minimum of 25 %, c is 16384,
    // so pressure 0 gives 16384, 32768 gives 40960 and 65536 stays.
    const std::int32_t c = (m << 16) / 100;
    return clamp32(c + ((std::int64_t{0x10000 - c} * pressure) >> 16));
}

std::int32_t StrokeDabSource::applyGamma(std::int32_t pressure, std::int32_t gamma) {
    if (pressure == 0x10000 || gamma == 100)
        return pressure;
    const float base = static_cast<float>(pressure) / 65536.0f;
    return truncToInt32(std::pow(base, static_cast<float>(gamma) * 0.01f) * 65536.0f);
}

std::int32_t StrokeDabSource::floorRadius(std::int32_t e) {
    // The pieces join without a jump: up to 2 pixels the radius itself, at most 0.75; up to 22
    // pixels 0.75 plus a sixteenth of the excess over 2, so 10 gives 1.25; beyond that 2.
    if (e <= 0x20000)
        return e < 0xC000 ? e : 0xC000;
    if (e <= 0x160000)
        return 0xC000 + (e - 0x20000) / 16;
    return 0x20000;
}

bool StrokeDabSource::drawDab(StrokePoint dab, std::int32_t radius, const DabDirection &direction) {
    const std::int32_t a = jitterAngle();
    const std::int32_t r = jitterRadius(radius);
    // Density counts in thousandths, so 500 halves the pressure; dab is a copy and the caller's
    // point keeps its own.
    dab.pressure = clamp32(std::int64_t{params_.density} * dab.pressure / 1000);
    engine_.setStampVertical(state_.mostlyVertical != 0);
    engine_.setSnap(direction.snap != 0);

    const double tipAngle = engine_.tipAngle() * 0.1;
    std::int32_t angle;
    if (direction.previous) {
        const std::int64_t dx = std::int64_t{direction.x} - direction.previous->x;
        const std::int64_t dy = std::int64_t{direction.y} - direction.previous->y;
        double motion;
        if (dy == 0)
            motion = dx >= 0 ? 0.0 : 180.0;
        else if (dx == 0)
            motion = dy > 0 ? 90.0 : 270.0;
        else {
            motion = std::atan2(static_cast<float>(dy), static_cast<float>(dx)) * 180.0f *
                     0.3183098861837907;
            if (motion < 0.0)
                motion += 360.0;
        }
        angle = truncToInt32((tipAngle + motion) * 65536.0);
        if (engine_.hasImageNib()) {
            if (a != 0)
                angle = wrapOnce(std::int64_t{angle} + a, kFullTurn);
        } else {
            // A half turn leaves an ellipse unchanged, so a tip without an image drops one: 45
            // degrees of tip plus 200 of motion becomes 65.
            if (angle >= kHalfTurn)
                angle -= kHalfTurn;
            if (a != 0)
                angle = wrapOnce(std::int64_t{angle} + a, kHalfTurn);
        }
    } else if (a != 0) {
        angle = wrapOnce(truncToInt32(a + tipAngle * 65536.0), kFullTurn);
    } else {
        angle = truncToInt32(tipAngle * 65536.0);
    }
    return engine_.drawDab(pipeline_.target(), dab, r, angle, color_);
}

} // namespace morvane
