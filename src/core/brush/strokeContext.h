#pragma once

#include "core/base/alignedArray.h"
#include "core/base/box.h"
#include "core/brush/matiereToneSpan.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penTipEngine.h"
#include "core/brush/penTipStrokeLink.h"
#include "core/brush/strokeDrawer.h"
#include "core/brush/strokePointPipeline.h"
#include "core/materials/gradMapper.h"

#include <cstdint>

namespace morvane {

class LayerCacheCtx;
class Paper;

// The stroke engine of one document: the pen method in force, the pen-tip engine, the
// modulator of dab rows, the point pipeline and the drawer that lands the dabs on a layer.
// A stroke is begin, drawPoints per further point, a final drawPoints, then commitRect.
// Nothing throws; failures are false or -1.
class StrokeContext {
public:
    StrokeContext(Paper *paper, LayerCacheCtx *cache);
    StrokeContext(const StrokeContext &) = delete;
    StrokeContext &operator=(const StrokeContext &) = delete;

    bool begin(std::int32_t n, const StrokePoint &first, const StrokeInterpSettings &settings);
    // The dabs placed by this call, or -1.
    std::int32_t drawPoints(std::int32_t n, const StrokePoint &point, bool final);
    // Writes the stroke's area of the layer cache back into layer n.
    bool commitRect(std::int32_t n);

    // The areas the stroke commands redraw, rounded out to even pixel coordinates.
    Box segmentUpdateRect() const;
    Box strokeUpdateRect() const;

    Paper &paper() { return *paper_; }
    LayerCacheCtx &layerCache() { return *cache_; }
    PenMethodObj &penMethod() { return method_; }
    PenTipEngine &engine() { return engine_; }
    MatiereToneSpan &span() { return span_; }
    GradMapper &gradient() { return gradient_; }
    StrokePointPipeline &pipeline() { return pipeline_; }
    bool isOpen() const { return open_; }
    StrokeDrawer *currentDrawer() const { return current_; }

private:
    // The drawer for the pen method in force; null for the kinds it cannot draw yet.
    StrokeDrawer *pickDrawer();

    Paper *paper_;
    LayerCacheCtx *cache_;
    PenMethodObj method_;
    GradMapper gradient_;
    bool open_ = false;
    PenTipEngine engine_;
    PenTipStrokeLink link_{engine_};
    MatiereToneSpan span_;
    StrokePointPipeline pipeline_{&link_};
    DirectStrokeDrawer direct_{*this};
    StrokeDrawer *current_ = nullptr;
    Box segmentBox_;
    Box commitBox_;
    AlignedArray rowBuffer_{1};
};

} // namespace morvane
