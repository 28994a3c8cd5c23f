#pragma once

#include "core/base/strokeFilterParams.h"
#include "core/brush/strokePoint.h"

#include <cstdint>

namespace morvane {

// Where a view's brush strokes go: the document's three stroke commands. Each answers false
// when the document refused the command.
class StrokeCommandTarget {
public:
    virtual ~StrokeCommandTarget() = default;
    virtual bool cmdStrokeBegin(std::int32_t layer, const StrokePoint &point,
                                const StrokeFilterParams &params) = 0;
    virtual bool cmdStrokeMove(std::int32_t layer, const StrokePoint &point) = 0;
    virtual bool cmdStrokeEnd(std::int32_t layer, const StrokePoint &point) = 0;
    // Before each begin: restart the stroke redraw counter and take the view's 16.16 scale.
    virtual void prepareStrokeRedraw(std::int32_t scale) = 0;
};

} // namespace morvane
