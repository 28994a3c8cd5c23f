/*
 * Adapts a pen-tip engine to the interface through which a stroke walk asks about its tip and
 * draws with it. Each query goes to the engine when it is called and no engine value is cached
 * here, so a change in the engine shows at once. Stroke points are turned into the engine's own
 * dab points on their way in. The engine is held by reference, so it must outlive the link.
 */
#include "core/brush/penTipStrokeLink.h"

#include "core/brush/penTipEngine.h"

namespace morvane {

std::int32_t PenTipStrokeLink::tipRadius() const {
    return engine_.tipRadius();
}

std::int32_t PenTipStrokeLink::scaledRadius(std::int32_t radius) const {
    return engine_.scaledRadius(radius);
}

std::int32_t PenTipStrokeLink::scaleByNib(std::int32_t value, std::int32_t factor) const {
    return engine_.scaleByNib(value, factor);
}

Size PenTipStrokeLink::halfExtentsPixels(std::int32_t radius) const {
    const Point p = engine_.halfExtentsPixels(radius);
    // The engine gives the half extents as a point; only the type changes here, not the unit.
    return {p.x, p.y};
}

bool PenTipStrokeLink::fadeOff() const {
    return engine_.stampOptions().binLevel != 0;
}

bool PenTipStrokeLink::isShaped() const {
    return engine_.isShaped();
}

bool PenTipStrokeLink::turnsWithStroke() const {
    return engine_.turnsWithStroke();
}

bool PenTipStrokeLink::hasImageNib() const {
    return engine_.imageTip() != nullptr;
}

std::int32_t PenTipStrokeLink::tipAngle() const {
    return engine_.shapeValues().angle;
}

std::uint32_t PenTipStrokeLink::drawingColor() const {
    return engine_.colors.foreground;
}

void PenTipStrokeLink::setSnap(bool snap) {
    engine_.setSnap(snap);
}

bool PenTipStrokeLink::prepareTarget(PenTarget *target, const StrokePoint &first) {
    return engine_.prepareTarget(target, PenDabPoint::fixed(first.x, first.y, first.pressure));
}

bool PenTipStrokeLink::drawDab(PenTarget *target, const StrokePoint &point, std::int32_t radius,
                               std::int32_t angle, std::uint32_t color) {
    return engine_.drawDab(target, PenDabPoint::fixed(point.x, point.y, point.pressure), radius,
                           angle, color);
}

} // namespace morvane
