/*
 * Keeps one projection for each guide of a document's list and plots the projected lines into an
 * overlay image. setList, setMap and setClip supply what usable checks; setList and setMap do not
 * project, so reproject has to follow them. Later edits change list and projections at the same
 * index. Edits end in changed, which resets drawnCount_ and so makes the next render draw.
 */
#include "gui/view/guideOverlay.h"

#include "core/tools/linePlot.h"

#include <QImage>

namespace morvane {

namespace {

bool sameRect(const Rect &a, const Rect &b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

void GuideOverlay::setList(std::vector<GuideLine> *list) {
    projected_.clear();
    list_ = list;
    changed();
}

// Needs a valid map, a list and a clip with positive width and height. The default clip is empty,
// so nothing works before setClip has supplied an area.
bool GuideOverlay::usable() const {
    return mapValid_ && list_ != nullptr && clip_.left < clip_.right && clip_.top < clip_.bottom;
}

bool GuideOverlay::setClip(const Rect &clip) {
    if (sameRect(clip, clip_))
        return false;
    clip_ = clip;
    // Only the clipping is repeated here; the map is not applied again.
    for (ProjectedGuide &p : projected_) {
        p.clip = clip_;
        p.clipToRect();
    }
    changed();
    return true;
}

std::int32_t GuideOverlay::reproject() {
    if (!usable())
        return -1;
    projected_.resize(list_->size());
    for (std::size_t i = 0; i < list_->size(); ++i)
        projected_[i].project((*list_)[i], map_, clip_);
    changed();
    return static_cast<std::int32_t>(projected_.size());
}

bool GuideOverlay::addGuide(const GuideLine &guide) {
    if (!usable())
        return false;
    ProjectedGuide p;
    // Projected before the list grows: push_back may reallocate, which would leave a guide that
    // refers into the list dangling.
    p.project(guide, map_, clip_);
    list_->push_back(guide);
    projected_.resize(list_->size());
    projected_.back() = p;
    changed();
    return true;
}

std::int32_t GuideOverlay::insertGuide(const GuideLine &guide) {
    if (!usable())
        return -1;
    ProjectedGuide p;
    p.project(guide, map_, clip_);
    // Both vectors take the new entry at the front, so indices held from before shift by one:
    // guide 2 becomes guide 3.
    list_->insert(list_->begin(), guide);
    projected_.insert(projected_.begin(), p);
    changed();
    return 1;
}

bool GuideOverlay::removeGuide(std::int32_t index) {
    if (!usable() || index < 0 || static_cast<std::size_t>(index) >= list_->size())
        return false;
    list_->erase(list_->begin() + index);
    // The projections may be fewer than the guides, for example after setList and before
    // reproject, so this index is checked on its own.
    if (static_cast<std::size_t>(index) < projected_.size())
        projected_.erase(projected_.begin() + index);
    changed();
    return true;
}

bool GuideOverlay::allProjected() const {
    // An empty list answers false as well, which makes isReady false when there are no guides.
    return list_ != nullptr && !list_->empty() && list_->size() == projected_.size();
}

std::int32_t GuideOverlay::hitGuide(double x, double y, double tolerance) const {
    if (!usable() || !allProjected())
        return -1;
    return hitGuideList(*list_, x, y, tolerance);
}

std::int32_t GuideOverlay::hitGuideAt(double x, double y, double scale) const {
    double px = 0, py = 0;
    // Writing the test as !(scale > 0) rejects NaN along with zero and negative scales, before the
    // division below.
    if (!usable() || !(scale > 0) || !map_.unmap(x, y, px, py))
        return -1;
    // Turns 5 window pixels into paper pixels: 2.5 at scale 2, 10 at scale 0.5.
    return hitGuide(px, py, 5.0 / scale);
}

bool GuideOverlay::isReady() const {
    return usable() && allProjected();
}

bool GuideOverlay::needsRedraw() const {
    if (!isReady())
        return drawnCount_ >= 0;
    // Changes to the guides or their projections are not compared here; they show only through the
    // -1 that changed leaves in drawnCount_.
    return drawnCount_ < 0 || last_.color != color_ || last_.alpha != alpha_ ||
           !sameRect(last_.clip, clip_);
}

std::int32_t GuideOverlay::render(QImage &image, std::uint32_t flags) {
    if (!isReady() || !isEnabled())
        return -1;
    if (!needsRedraw())
        return drawnCount_;
    if (image.format() != QImage::Format_ARGB32 || image.isNull())
        return -1;
    // An image of its own is cleared here. On a shared target this would wipe out what other
    // drawers have already plotted.
    if ((flags & kSharedTarget) == 0)
        image.fill(0);
    last_.clip = clip_;
    last_.color = color_;
    last_.alpha = alpha_;
    LinePlotContext target;
    target.pixels = reinterpret_cast<std::uint32_t *>(image.bits());
    target.width = image.width();
    target.height = image.height();
    target.stride = static_cast<std::int32_t>(image.bytesPerLine() / 4);
    target.value = overlayPixel(color_, (flags & kOpaquePixels) != 0 ? 255 : alpha_);
    std::int32_t drawn = 0;
    // Projections with a count of 0 are skipped. The result may therefore be 0, which still counts
    // as a finished drawing, unlike -1.
    for (const ProjectedGuide &p : projected_)
        if (p.count > 0)
            drawn += plotLine(target, p.x0, p.y0, p.x1, p.y1) ? 1 : 0;
    drawnCount_ = drawn;
    return drawn;
}

} // namespace morvane
