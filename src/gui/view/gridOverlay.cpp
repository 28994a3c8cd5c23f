/*
 * Projects a grid from paper to window coordinates and plots its two line families into a 32-bit
 * image. project rebuilds lines_ from a paper frame and a map, and isVisible decides whether the
 * result can be drawn or hit. render records the type, colour, alpha and frame it drew in last_
 * and the number of lines in drawnCount_; needsRedraw compares the current state with these.
 */
#include "gui/view/gridOverlay.h"

#include "core/tools/linePlot.h"

#include <QImage>

namespace morvane {

namespace {

bool isZero(FloatPair p) {
    return p.x == 0.0f && p.y == 0.0f;
}

// Compares the floats exactly, without a tolerance, so even a tiny shift of the origin or an axis
// counts as a new frame.
bool sameFrame(const GridBasis &a, const GridBasis &b) {
    return a.width == b.width && a.height == b.height && a.origin.x == b.origin.x &&
           a.origin.y == b.origin.y && a.axisX.x == b.axisX.x && a.axisX.y == b.axisX.y &&
           a.axisY.x == b.axisY.x && a.axisY.y == b.axisY.y;
}

std::int32_t plotFamily(const GridLineFamily &family, const LinePlotContext &target) {
    if (!family.valid())
        return 0;
    std::int32_t drawn = 0;
    for (const GridSegment &s : family.segments())
        drawn += plotLine(target, s.x0, s.y0, s.x1, s.y1) ? 1 : 0;
    return drawn;
}

} // namespace

void GridOverlay::reset() {
    paperFrame_ = GridBasis{};
    lines_.clear();
    builtType_ = 0;
}

bool GridOverlay::project(const GridBasis &paperFrame, std::int32_t type,
                          const PaperWindowMap &map) {
    paperFrame_ = paperFrame;
    paperFrame_.setAxes(paperFrame.axisX, paperFrame.axisY);
    lines_.clear();
    builtType_ = 0;
    if (type == 0) {
        reset();
        return false;
    }
    // Both axes must be non-zero, but one non-zero side is enough for the size. On this exit the
    // lines are already cleared and builtType_ is 0, while the paper frame stays stored.
    if (isZero(paperFrame_.axisX) || isZero(paperFrame_.axisY) ||
        (paperFrame_.width == 0 && paperFrame_.height == 0))
        return false;
    const GridBasis window = map.mapBasis(paperFrame_);
    if (!lines_.setAxes(window.axisX, window.axisY, window.origin, window.width, window.height) ||
        !lines_.build(type))
        return false;
    // Set once the build succeeds, so builtType_ can be non-zero even when isVisible then answers
    // false because no line can be drawn.
    builtType_ = type;
    return isVisible();
}

bool GridOverlay::isVisible() const {
    const GridBasis &w = lines_.frame();
    return lines_.type() != 0 && !isZero(paperFrame_.axisX) && !isZero(paperFrame_.axisY) &&
           (paperFrame_.width != 0 || paperFrame_.height != 0) && !isZero(w.axisX) &&
           !isZero(w.axisY) && (w.width != 0 || w.height != 0) && lines_.hasLines();
}

bool GridOverlay::hitIntersection(FloatPair point, std::int32_t *u, std::int32_t *v) const {
    return isVisible() && lines_.hitIntersection(point, u, v);
}

bool GridOverlay::needsRedraw() const {
    // A grid that can no longer be drawn still needs a redraw if an earlier drawing is on record,
    // so that its old lines get cleared away.
    if (!isReady())
        return drawnCount_ >= 0;
    return drawnCount_ < 0 || last_.type != lines_.type() ||
           !sameFrame(last_.frame, lines_.frame()) || last_.color != color_ ||
           last_.alpha != alpha_;
}

std::int32_t GridOverlay::render(QImage &image, std::uint32_t flags) {
    if (!isReady() || !isEnabled())
        return -1;
    // Leaves the image untouched when nothing changed. A caller that has cleared the image must
    // call invalidate first, as OverlayCanvas::render does, or the lines would be missing.
    if (!needsRedraw())
        return drawnCount_;
    last_.type = lines_.type();
    last_.color = color_;
    last_.alpha = alpha_;
    last_.frame = lines_.frame();
    if (image.format() != QImage::Format_ARGB32 || image.isNull())
        return -1;
    LinePlotContext target;
    target.pixels = reinterpret_cast<std::uint32_t *>(image.bits());
    target.width = image.width();
    target.height = image.height();
    // The stride is counted in 4-byte pixels, while bytesPerLine counts bytes.
    target.stride = static_cast<std::int32_t>(image.bytesPerLine() / 4);
    target.value = overlayPixel(color_, (flags & kOpaquePixels) != 0 ? 255 : alpha_);
    drawnCount_ = plotFamily(lines_.family1(), target) + plotFamily(lines_.family2(), target);
    return drawnCount_;
}

} // namespace morvane
