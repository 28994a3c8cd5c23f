#include "core/brush/penBufPlaneBGRA8Flat_p.h"

#include "core/base/planeKinds.h"

namespace morvane {

bool PenBufPlaneBGRA8Flat::acceptsSource() const {
    return source_ && source_->kind() == kPlaneArray4Kind;
}

bool PenBufPlaneBGRA8Flat::loadFromSource() {
    const auto &from = static_cast<const PlaneArrayN &>(*source_);
    Box inside = rect;
    // Where the buffer reaches beyond the source it reads as transparent black, never as what
    // an earlier dab left there; a buffer wholly beyond it (a stroke begun beside the paper)
    // is all transparent black, and the stroke goes on.
    if (!intersectBox(inside, from.box()))
        return fillPlanes(0, 0xF);
    if (loader_ && !loader_->loadArea(inside))
        return false;
    if (!(inside == rect) && !fillPlanes(0, 0xF))
        return false;
    return planes_.copyFrom(inside.position(), from, inside);
}

} // namespace morvane
