#pragma once

#include "core/app/gridSnap.h"
#include "core/app/strokeCommandTarget.h"
#include "core/app/strokeSmoother.h"

#include <cstdint>

namespace morvane {

// The stroke side of a view's brush: opens, continues and closes strokes on the document,
// through the grid snap filter when snapping is on. The filter may hold points back until
// the stroke's direction is known; they are sent, constrained, once it is.
class BrushStroke {
public:
    static constexpr std::int32_t kSmootherCapacity = 100;

    explicit BrushStroke(StrokeCommandTarget *target = nullptr);

    // Where the strokes go from the next begin on; without one every begin is refused. Kept
    // for the whole of an open stroke.
    void setTarget(StrokeCommandTarget *target) { target_ = target; }

    // The stroke setting sent with each begin (its fifth value is replaced by the zoom) and
    // the view's 16.16 display scale.
    void setStrokeSettings(const StrokeFilterParams &settings) { settings_ = settings; }
    void setScale(std::int32_t scale) { scale_ = scale; }

    // Starts a stroke on the layer; false while one is open, without a target or when the
    // document refuses.
    bool beginStroke(std::int32_t layer, const StrokePoint &point);
    // A further point; false when the document refuses or the snap buffer is full.
    bool moveStroke(std::int32_t layer, const StrokePoint &point);
    // A further point from the pointer: a point at the stroke's very first position is not
    // sent. Nothing without an open stroke.
    bool continueStroke(std::int32_t layer, const StrokePoint &point);
    // Closes the stroke at the point.
    bool endStroke(std::int32_t layer, const StrokePoint &point);

    // Snapping: mode and type with the grid frame in paper coordinates; mode 0 switches it
    // off. Nothing while a snapped stroke is open; answers the snap's reset.
    bool setSnapGrid(std::int32_t mode, std::int32_t type, const GridBasis &frame);

    bool isStrokeActive() const { return strokeActive_; }
    bool isFiltered() const { return filteredStroke_; }
    std::int32_t strokeLayer() const { return strokeLayer_; }
    const StrokePoint &strokeStart() const { return strokeStart_; }
    std::int32_t strokeMoves() const { return strokeMoves_; }
    const StrokeSmoother &smoother() const { return smoother_; }

private:
    bool openStroke(std::int32_t layer, const StrokePoint &point);
    bool startSnapFilter(const StrokePoint &point);
    bool flushHeldPoints(std::int32_t layer, bool final);
    bool sendBegin(std::int32_t layer, const StrokePoint &point);
    bool sendMove(std::int32_t layer, const StrokePoint &point);
    StrokePoint constrained(const StrokePoint &point);

    StrokeCommandTarget *target_;
    StrokeFilterParams settings_;
    std::int32_t scale_ = 65536;
    bool strokeActive_ = false;
    bool filteredStroke_ = false;
    std::int32_t strokeLayer_ = -1;
    StrokePoint strokeStart_;
    std::int32_t strokeMoves_ = 0;
    GridSnap gridSnap_;
    PassThroughConstraint passThrough_;
    StrokeSmoother smoother_{kSmootherCapacity};
};

} // namespace morvane
