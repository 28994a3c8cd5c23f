#pragma once

#include "core/brush/strokePenTarget.h"

namespace morvane {

class Channel;

// A stroke target whose stamp is an 8-bit image from its owner's list instead of the
// engine's stamp (the watercolour-with-border kind draws its border through it).
class ImageStampPenTarget : public StrokePenTarget {
public:
    explicit ImageStampPenTarget(StrokeTargetOwner *owner)
        : StrokePenTarget(owner, kImageStampTargetKind) {}

    bool containsPoint(Point p) const override;
    void stampBox(Point &min, Point &max) const override;
    const std::uint8_t *stampRow(Point p, std::int32_t count, std::int32_t &step) override;
    bool drawDab() override;

    // Takes image index of the owner's list: its rectangle and first plane; false, with the
    // rectangle cleared, when the image is missing.
    bool setStampImage(std::int32_t index);
    // Takes a rectangle and plane directly.
    void setStampSource(const Box &rect, Channel *plane);
    void setOffset(Point offset) { offset_ = offset; }
    const Box &stampRect() const { return stampRect_; }

private:
    Channel *stampPlane_ = nullptr;
    Box stampRect_{};
    Point offset_{};
};

} // namespace morvane
