/*
 * Maps 16.16 points relative to the dab centre onto pixels of a borrowed 8-bit plane. The plane,
 * its rectangle and the offset are set before drawing, and the box, the point test and the row
 * lookup all work from these three. A null plane always comes with an empty rectangle, so no point
 * falls inside it.
 */
#include "core/brush/imageStampPenTarget.h"

#include "core/base/channel.h"
#include "core/base/planeArray.h"

namespace morvane {

namespace {

// The stamp pixel of a 16.16 point relative to the dab centre, plus the offset.
Point stampPixel(Point p, Point offset) {
    // The shift floors, so a coordinate of -1 lands in pixel -1 and not in pixel 0, which keeps
    // pixels equally wide on both sides of the centre.
    return {(p.x >> 16) + offset.x, (p.y >> 16) + offset.y};
}

bool inside(const Box &r, Point p) {
    return p.x >= r.x && p.y >= r.y && p.x - r.x < r.w && p.y - r.y < r.h;
}

// 16.16 of a pixel coordinate; image coordinates stay below 32768.
std::int32_t toFixed(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16);
}

} // namespace

bool ImageStampPenTarget::containsPoint(Point p) const {
    return stampPlane_ && inside(stampRect_, stampPixel(p, offset_));
}

void ImageStampPenTarget::stampBox(Point &min, Point &max) const {
    // Inverse of stampPixel: with x 0, width 10 and offset 5 the box runs from -5 to 5 pixels, the
    // maximum being exclusive.
    min = {toFixed(std::int64_t{stampRect_.x} - offset_.x),
           toFixed(std::int64_t{stampRect_.y} - offset_.y)};
    max = {toFixed(std::int64_t{stampRect_.x} + stampRect_.w - offset_.x),
           toFixed(std::int64_t{stampRect_.y} + stampRect_.h - offset_.y)};
}

const std::uint8_t *ImageStampPenTarget::stampRow(Point p, std::int32_t, std::int32_t &step) {
    step = 1;
    const Point at = stampPixel(p, offset_);
    if (!stampPlane_ || !stampPlane_->isValid() || !inside(stampRect_, at))
        return nullptr;
    return stampPlane_->getPixelPtr(at.x - stampRect_.x, at.y - stampRect_.y);
}

// Names PenPlaneTarget outright, so an override in StrokePenTarget would be passed over.
bool ImageStampPenTarget::drawDab() {
    return PenPlaneTarget::drawDab();
}

bool ImageStampPenTarget::setStampImage(std::int32_t index) {
    PlaneArrayN *image = owner_ ? owner_->stampImage(index) : nullptr;
    Channel *plane = image ? image->entryAt(0) : nullptr;
    if (!plane) {
        setStampSource({}, nullptr);
        return false;
    }
    setStampSource(image->box(), plane);
    return true;
}

void ImageStampPenTarget::setStampSource(const Box &rect, Channel *plane) {
    stampRect_ = plane ? rect : Box{};
    stampPlane_ = plane;
}

} // namespace morvane
