/*
 * Turns pointer points into begin, move and end commands on a StrokeCommandTarget. With snapping
 * on, the begin may be postponed: openStroke starts the smoother, moveStroke feeds it until it is
 * engaged, and flushHeldPoints then sends the begin and the held points in one go. After that,
 * further points pass through the constraint one at a time. The flag filteredStroke_ selects
 * between the direct and the snapped path and also locks the grid settings.
 */
#include "core/app/brushStroke.h"

namespace morvane {

// The smoother is given the address of a member, so both constraints are declared before smoother_
// and outlive it.
BrushStroke::BrushStroke(StrokeCommandTarget *target) : target_(target) {
    smoother_.setConstraint(&passThrough_);
    smoother_.begin();
}

StrokePoint BrushStroke::constrained(const StrokePoint &point) {
    StrokePoint p = point;
    smoother_.constraint()->apply(p);
    return p;
}

bool BrushStroke::sendBegin(std::int32_t layer, const StrokePoint &point) {
    target_->prepareStrokeRedraw(scale_);
    StrokeFilterParams params = settings_;
    // The 16.16 scale becomes whole percent, rounded down: 98304 (1.5) gives 150. The product is
    // taken in 64 bits because it would overflow 32 bits from a scale of about 328.
    params.extra = static_cast<std::int32_t>((std::int64_t{scale_} * 100) >> 16);
    return target_->cmdStrokeBegin(layer, point, params);
}

bool BrushStroke::sendMove(std::int32_t layer, const StrokePoint &point) {
    if (!target_->cmdStrokeMove(layer, point))
        return false;
    ++strokeMoves_;
    return true;
}

bool BrushStroke::beginStroke(std::int32_t layer, const StrokePoint &point) {
    if (strokeActive_ || target_ == nullptr)
        return false;
    // The state below is set only after this succeeds, so a refused begin leaves no stroke open.
    if (!openStroke(layer, point))
        return false;
    strokeActive_ = true;
    strokeMoves_ = 0;
    strokeLayer_ = layer;
    strokeStart_ = point;
    return true;
}

bool BrushStroke::openStroke(std::int32_t layer, const StrokePoint &point) {
    if (!startSnapFilter(point))
        return sendBegin(layer, point);
    // If the smoother is not engaged yet, nothing is sent and the stroke still counts as open;
    // flushHeldPoints sends the begin later.
    if (smoother_.isEngaged() && !sendBegin(layer, smoother_.currentPoint()))
        return false;
    filteredStroke_ = true;
    return true;
}

bool BrushStroke::startSnapFilter(const StrokePoint &point) {
    if (filteredStroke_ || !smoother_.isEnabled() || smoother_.constraint() == nullptr)
        return false;
    smoother_.constraint()->setZoom(static_cast<float>(scale_) / 65536.0f);
    smoother_.start(point);
    return true;
}

bool BrushStroke::continueStroke(std::int32_t layer, const StrokePoint &point) {
    // The comparison is with the raw first point for the whole stroke, so coming back to exactly
    // that position later is dropped too.
    if (!strokeActive_ || (point.x == strokeStart_.x && point.y == strokeStart_.y))
        return false;
    return moveStroke(layer, point);
}

bool BrushStroke::moveStroke(std::int32_t layer, const StrokePoint &point) {
    if (!filteredStroke_)
        return sendMove(layer, point);
    if (smoother_.isEngaged())
        return sendMove(layer, constrained(point));
    if (!smoother_.addPoint(point, false))
        return false;
    // True without a command means that the point was only held back.
    return smoother_.isEngaged() ? flushHeldPoints(layer, false) : true;
}

bool BrushStroke::flushHeldPoints(std::int32_t layer, bool final) {
    if (!smoother_.isEngaged())
        return false;
    if (!sendBegin(layer, smoother_.currentPoint()))
        return false;
    const std::int32_t count = smoother_.bufferedCount();
    if (count == 0)
        return true;
    const StrokePoint *held = smoother_.heldPoints();
    // The last held point is left out because it may have to close the stroke: with three held, 0
    // and 1 go as moves and 2 as the end or a third move.
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        if (!sendMove(layer, held[i]))
            return false;
    }
    if (final) {
        strokeActive_ = false;
        return target_->cmdStrokeEnd(layer, held[count - 1]);
    }
    return sendMove(layer, held[count - 1]);
}

bool BrushStroke::endStroke(std::int32_t layer, const StrokePoint &point) {
    if (!filteredStroke_) {
        strokeActive_ = false;
        return target_->cmdStrokeEnd(layer, point);
    }
    // Cleared before any exit below, since a set flag would block setSnapGrid and keep the next
    // stroke from being snapped.
    filteredStroke_ = false;
    if (smoother_.isEngaged()) {
        strokeActive_ = false;
        return target_->cmdStrokeEnd(layer, constrained(point));
    }
    if (!smoother_.addPoint(point, true)) {
        strokeActive_ = false;
        return false;
    }
    return flushHeldPoints(layer, true);
}

bool BrushStroke::setSnapGrid(std::int32_t mode, std::int32_t type, const GridBasis &frame) {
    if (filteredStroke_)
        return false;
    const bool valid = gridSnap_.configure(mode, type, frame);
    smoother_.reset();
    smoother_.setConstraint(&gridSnap_);
    smoother_.setEnabled(mode != kSnapOff && smoother_.begin() && smoother_.isReady());
    return valid;
}

} // namespace morvane
