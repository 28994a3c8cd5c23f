#pragma once

#include "core/app/strokeCommandTarget.h"

namespace morvane {

class CZarelDoc;

// A view's strokes as its document's stroke commands: the filter settings go into the begin
// packet, and the zoom the view paints at sets how often the document redraws.
class DocStrokeSender : public StrokeCommandTarget {
public:
    explicit DocStrokeSender(CZarelDoc &doc) : doc_(doc) {}
    bool cmdStrokeBegin(std::int32_t layer, const StrokePoint &point,
                        const StrokeFilterParams &params) override;
    bool cmdStrokeMove(std::int32_t layer, const StrokePoint &point) override;
    bool cmdStrokeEnd(std::int32_t layer, const StrokePoint &point) override;
    void prepareStrokeRedraw(std::int32_t scale) override;

private:
    CZarelDoc &doc_;
};

} // namespace morvane
