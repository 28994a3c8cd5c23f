#pragma once

#include "core/brush/imageStampPenTarget.h"
#include "core/brush/singlePlanePenTarget.h"
#include "core/brush/strokeDrawer.h"

namespace morvane {

struct PenDab;

// Pens with the stroke buffer (kind 0 pen, kind 7 watercolour with bleed, kind 8 pen with
// border): the dabs only gather coverage in W0, which keeps the larger of its value and each
// dab's coverage. After every walk the coverage of the changed rectangle is blended once onto
// the layer's own pixels, so overlapping dabs never darken one another: the stroke's opacity is
// that of a single dab. Kind 7 spreads the coverage into bleed (W1) first; kind 8 also writes
// the layer's border plane.
class BufferedStrokeDrawer : public StrokeDrawer, public StrokeTargetOwner {
public:
    explicit BufferedStrokeDrawer(StrokeContext &context);

    PenTarget &target() override { return buffer_; }
    bool bind(std::int32_t n) override;
    bool commit(std::int32_t n, std::int32_t &dabs, bool final) override;
    // Points the stroke-buffer target at the cache's copy of layer n's border plane (W4), where
    // each dab of a direct stroke erases the border under it.
    bool bindBorderMirror(std::int32_t n);

    void afterDab(StrokePenTarget &) override {}
    PlaneArrayN *stampImage(std::int32_t index) override;

    SinglePlanePenTarget &bufferTarget() { return buffer_; }

private:
    bool openPlanes(std::int32_t n, std::int32_t kind);
    bool bleedSlotsKept(std::int32_t n) const;
    bool commitPen(std::int32_t n, std::int32_t &dabs, bool final);
    bool commitBleed(std::int32_t n, std::int32_t &dabs, bool final);
    bool commitBleedRect(std::int32_t n, std::int32_t spread, std::int32_t blur);
    bool eraseBorderUnderStroke(std::int32_t source, Box &r, bool final);
    bool spreadBleed(std::int32_t n, Box &r);
    bool blurCoverage(std::int32_t n, std::int32_t f, std::int32_t source, std::int32_t scratch,
                      Box &r, std::int32_t kind);
    // Refreshes r of the cache image from the layer and draws the coverage plane over it with
    // the pen kind's draw routine.
    bool land(Box r, bool markCoverage);
    // The kind 7 target drawing the plane of its stamp image over r at full pressure.
    bool prepareStampDab(const Box &r, PenDab &dab);

    DirectStrokeDrawer direct_;
    SinglePlanePenTarget buffer_;
    ImageStampPenTarget stamp_{this};
    PenColors colours_{0, 0xFFFFFF, 0xFFFFFF};
};

} // namespace morvane
