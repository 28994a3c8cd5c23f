#pragma once

#include "core/base/box.h"
#include "core/brush/strokePoint.h"

#include <cstdint>

namespace morvane {

class PenTarget;

// What the stroke walk asks of the pen-tip engine: the tip's radius and its scalings, the
// dab's extent, the direction switches, and the drawing of one dab into the stroke's target.
// Radii and factors are 16.16. The stroke context links its pen-tip engine through this; the
// tests link a recorder of dabs.
class StrokeTipEngine {
public:
    virtual ~StrokeTipEngine() = default;

    // The nominal radius: tip size / 100 pixels, or an image tip's zoom in whole pixels.
    virtual std::int32_t tipRadius() const = 0;
    // The radius at the lightest pressure for a nominal radius.
    virtual std::int32_t scaledRadius(std::int32_t radius) const = 0;
    // value x factor >> 16, an image tip using its own scale in place of the value.
    virtual std::int32_t scaleByNib(std::int32_t value, std::int32_t factor) const = 0;
    // A dab's half width and half height in whole pixels.
    virtual Size halfExtentsPixels(std::int32_t radius) const = 0;
    // The tip's option word is set: dabs fade in and out over 0 pixels instead of 5.
    virtual bool fadeOff() const = 0;
    // The tip is not round.
    virtual bool isShaped() const = 0;
    // Dabs turn with the stroke (the follow-direction switch is on and the tip is shaped).
    virtual bool turnsWithStroke() const = 0;
    virtual bool hasImageNib() const = 0;
    // The tip's angle in tenths of a degree.
    virtual std::int32_t tipAngle() const = 0;
    virtual std::uint32_t drawingColor() const = 0;

    virtual void setStampVertical(bool vertical) = 0;
    virtual void setSnap(bool snap) = 0;
    // Makes the target ready for a stroke that starts at the point.
    virtual bool prepareTarget(PenTarget *target, const StrokePoint &first) = 0;
    // Draws one dab: point and density (in the pressure field), radius and angle in degrees.
    virtual bool drawDab(PenTarget *target, const StrokePoint &point, std::int32_t radius,
                         std::int32_t angle, std::uint32_t color) = 0;
};

} // namespace morvane
