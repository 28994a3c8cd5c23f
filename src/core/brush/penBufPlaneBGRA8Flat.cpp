#include "core/brush/penBufPlaneBGRA8Flat_p.h"

#include "core/base/planeKinds.h"
#include "core/paper/layers/cacheTiles.h"

namespace morvane {

bool PenBufPlaneBGRA8Flat::acceptsSource() const {
    return tiles_ ? !tiles_->rect().isEmpty() : source_ && source_->kind() == kPlaneArray4Kind;
}

bool PenBufPlaneBGRA8Flat::load() {
    if (!tiles_)
        return PenBufPlaneBGRA8::load();
    return planes_.isValid() && acceptsSource() && planes_.rect == rect && loadFromSource();
}

bool PenBufPlaneBGRA8Flat::loadFromSource() {
    Box inside = rect;
    // Where the buffer reaches beyond the source it reads as transparent black, never as what
    // an earlier dab left there; a buffer wholly beyond it (a stroke begun beside the paper)
    // is all transparent black, and the stroke goes on.
    if (!intersectBox(inside, tiles_ ? tiles_->rect() : source_->box()))
        return fillPlanes(0, 0xF);
    if (loader_ && !loader_->loadArea(inside))
        return false;
    if (!(inside == rect) && !fillPlanes(0, 0xF))
        return false;
    if (tiles_)
        return tiles_->copyTo(planes_, inside);
    return planes_.copyFrom(inside.position(), static_cast<const PlaneArrayN &>(*source_), inside);
}

} // namespace morvane
