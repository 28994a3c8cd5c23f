/*
 * Gives stroke filters a zeroed point buffer of fixed capacity; begin() must succeed before
 * isReady() can be true.
 */
#include "core/app/strokePointFilter.h"

namespace morvane {

void StrokePointFilter::reset() {
    total_ = 0;
    buffered_ = 0;
}

bool StrokePointFilter::begin() {
    reset();
    points_.release();
    return points_.allocZeroed(capacity_);
}

bool StrokePointFilter::isReady() const {
    return points_.data() != nullptr && points_.count() >= buffered_;
}

} // namespace morvane
