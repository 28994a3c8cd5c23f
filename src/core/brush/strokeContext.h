#pragma once

#include "core/base/alignedArray.h"
#include "core/base/box.h"
#include "core/brush/bufferedStrokeDrawer.h"
#include "core/brush/matiereToneSpan.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penTipEngine.h"
#include "core/brush/penTipStrokeLink.h"
#include "core/brush/strokeDrawer.h"
#include "core/brush/strokePointPipeline.h"
#include "core/materials/gradMapper.h"

#include <cstdint>
#include <memory>

namespace morvane {

class LayerBase;
class LayerCacheCtx;
class Paper;
class PlaneArrayN;

// The stroke engine of one document: the pen method in force, the pen-tip engine, the
// modulator of dab rows, the point pipeline and the drawer that lands the dabs on a layer.
// A stroke is begin, drawPoints per further point, a final drawPoints, then commitRect.
// Nothing throws; failures are false or -1.
class StrokeContext {
public:
    StrokeContext(Paper *paper, LayerCacheCtx *cache);
    ~StrokeContext();
    StrokeContext(const StrokeContext &) = delete;
    StrokeContext &operator=(const StrokeContext &) = delete;

    bool begin(std::int32_t n, const StrokePoint &first, const StrokeInterpSettings &settings);
    // The dabs placed by this call, or -1.
    std::int32_t drawPoints(std::int32_t n, const StrokePoint &point, bool final);
    // Writes the stroke's area of the layer cache back into layer n.
    bool commitRect(std::int32_t n);
    // Watercolour bleed of the stroke just drawn on layer n (the stroke update box); result
    // receives the area it changed.
    bool applyBleed(std::int32_t n, const Box &bleed, Box &result);

    // The areas the stroke commands redraw, rounded out to even pixel coordinates.
    Box segmentUpdateRect() const;
    Box strokeUpdateRect() const;

    Paper &paper() { return *paper_; }
    LayerCacheCtx &layerCache() { return *cache_; }
    PenMethodObj &penMethod() { return method_; }
    PenTipEngine &engine() { return engine_; }
    MatiereToneSpan &span() { return span_; }
    GradMapper &gradient() { return gradient_; }
    // Binds the gradient mapper to count stops of 32 bytes each with the settings. False, with
    // the mapper and its gradient as they were, when the stops cannot be mapped (not all of
    // them key stops, or no valid run at all).
    bool bindGradient(const std::uint8_t *stops, std::int32_t count, const GradSettings &settings);
    StrokePointPipeline &pipeline() { return pipeline_; }
    bool isOpen() const { return open_; }
    StrokeDrawer *currentDrawer() const { return current_; }

    // What the drawers share while they composite.
    Box &segmentBox() { return segmentBox_; }
    Box &commitBox() { return commitBox_; }
    AlignedArray &rowBuffer() { return rowBuffer_; }
    bool bleeding() const { return bleeding_; }
    const Box &bleedRect() const { return bleedRect_; }
    void setBleedResult(const Box &r) { bleedResult_ = r; }
    // The layer cache holds a copy of the stroke layer's border plane (slot 4).
    bool borderPlane() const { return borderPlane_; }
    // After a direct dab: erases the border-plane copy under the dab and writes that part
    // into the layer's border plane.
    bool mirrorDab();

    // The pixel-undo snapshot of the layer's extra planes that the last stroke changed:
    // renewed for r (the old one is dropped); taken over by the stroke command.
    void recaptureArea(LayerBase *layer, const Box &r);
    void setUndoEnabled(bool enabled) { undoEnabled_ = enabled; }
    bool captured() const { return captured_; }
    const Box &captureRect() const { return captureRect_; }
    std::unique_ptr<PlaneArrayN> takePendingUndo();

private:
    // The drawer for the pen method in force.
    StrokeDrawer *pickDrawer();

    Paper *paper_;
    LayerCacheCtx *cache_;
    PenMethodObj method_;
    // The gradient of the recorded environment; the mapper only points at it.
    GradEntry gradientEntry_;
    GradMapper gradient_;
    bool open_ = false;
    PenTipEngine engine_;
    PenTipStrokeLink link_{engine_};
    MatiereToneSpan span_;
    StrokePointPipeline pipeline_{&link_};
    DirectStrokeDrawer direct_{*this};
    BufferedStrokeDrawer buffered_{*this};
    BorderStrokeDrawer border_{*this};
    StrokeDrawer *current_ = nullptr;
    Box segmentBox_;
    Box commitBox_;
    bool bleeding_ = false;
    Box bleedRect_;
    Box bleedResult_;
    AlignedArray rowBuffer_{1};
    bool borderPlane_ = false;
    bool undoEnabled_ = true;
    bool captured_ = false;
    Box captureRect_;
    std::unique_ptr<PlaneArrayN> pendingUndo_;
};

} // namespace morvane
