#pragma once

#include "core/brush/strokeTipEngine.h"

namespace morvane {

class PenTipEngine;

// The stroke walk's view of a pen-tip engine.
class PenTipStrokeLink : public StrokeTipEngine {
public:
    explicit PenTipStrokeLink(PenTipEngine &engine) : engine_(engine) {}

    std::int32_t tipRadius() const override;
    std::int32_t scaledRadius(std::int32_t radius) const override;
    std::int32_t scaleByNib(std::int32_t value, std::int32_t factor) const override;
    Size halfExtentsPixels(std::int32_t radius) const override;
    // A tip with an edge threshold is drawn hard-edged, so its dabs do not fade.
    bool fadeOff() const override;
    bool isShaped() const override;
    bool turnsWithStroke() const override;
    bool hasImageNib() const override;
    std::int32_t tipAngle() const override;
    std::uint32_t drawingColor() const override;
    // The engine's stamps have no orientation of their own; the flag is kept for them.
    void setStampVertical(bool vertical) override { vertical_ = vertical; }
    void setSnap(bool snap) override;
    bool prepareTarget(PenTarget *target, const StrokePoint &first) override;
    bool drawDab(PenTarget *target, const StrokePoint &point, std::int32_t radius,
                 std::int32_t angle, std::uint32_t color) override;

    bool stampVertical() const { return vertical_; }

private:
    PenTipEngine &engine_;
    bool vertical_ = false;
};

} // namespace morvane
