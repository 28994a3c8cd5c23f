#include "core/brush/strokeContext.h"

#include "core/brush/strokeDabSource.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

namespace morvane {

namespace {

// The rectangle rounded out to even coordinates, united with the extra box when it is not
// empty.
Box evenArea(const Rect &r, const Box &extra) {
    const Box area = Box::fromRect(roundOutEven(r));
    return extra.w > 0 && extra.h > 0 ? unionOfBoxes(area, extra) : area;
}

} // namespace

StrokeContext::StrokeContext(Paper *paper, LayerCacheCtx *cache)
    : paper_(paper), cache_(cache), span_(&method_.params, &gradient_, nullptr) {
    span_.selectRowOps();
}

StrokeDrawer *StrokeContext::pickDrawer() {
    const PenMethodParams &p = method_.params;
    // Pen methods with the stroke buffer and watercolour with border land through their own
    // compositing, which this engine does not have yet.
    if (p.penFlag != 0 || (p.kind == 1 && p.variant == 1))
        return nullptr;
    return &direct_;
}

bool StrokeContext::begin(std::int32_t n, const StrokePoint &first,
                          const StrokeInterpSettings &settings) {
    pipeline_.setSettings(settings);
    pipeline_.setParams(StrokeParams::fromMethod(method_.params));
    pipeline_.setMethod(&method_.params);
    pipeline_.setLastDabCount(0);
    const std::int32_t count = paper_->layers().count();
    if (n >= 0 && n <= count - 1)
        pipeline_.setLayerIndex(n);
    else if (n < 0)
        pipeline_.setLayerIndex(paper_->currentLayer());
    engine_.applyMethod(method_);
    span_.selectRowOps();
    current_ = pickDrawer();
    if (!current_ || !current_->bind(n))
        return false;
    if (!pipeline_.start(&current_->target(), first))
        return false;
    segmentBox_ = {};
    commitBox_ = {};
    const PlaneArray4 &image = cache_->flatCache();
    if (cache_->cachedLayer() < 0 || !image.isValid())
        return false;
    const std::uint64_t need = 2 * static_cast<std::uint64_t>(image.box().w) + 256;
    if (rowBuffer_.count() < need && !rowBuffer_.resize(need))
        return false;
    open_ = true;
    return true;
}

std::int32_t StrokeContext::drawPoints(std::int32_t n, const StrokePoint &point, bool final) {
    segmentBox_ = {};
    if (!pipeline_.addPoint(point) || !pipeline_.strategy() || !current_)
        return -1;
    std::int32_t dabs = 0;
    {
        StrokeDabSource source(pipeline_);
        StrokeStrategy &strategy = *pipeline_.strategy();
        dabs = final ? strategy.finish(source) : strategy.walk(source);
    }
    pipeline_.setLastDabCount(dabs);
    if (!current_->commit(n, dabs, final))
        return -1;
    if (final)
        open_ = false;
    return dabs;
}

bool StrokeContext::commitRect(std::int32_t n) {
    const Box area = strokeUpdateRect();
    LayerList &layers = paper_->layers();
    if (n != cache_->cachedLayer() || n < 0 || n >= layers.count())
        return false;
    LayerBase *layer = layers.at(n);
    if (!layer || layer->type() < 1 || layer->type() > 3)
        return false;
    if (!cache_->fetchLayerRect(layer, area))
        return false;
    layer->updateThumbnail(area);
    return true;
}

Box StrokeContext::segmentUpdateRect() const {
    return evenArea(pipeline_.state().segmentRect, segmentBox_);
}

Box StrokeContext::strokeUpdateRect() const {
    return evenArea(pipeline_.state().strokeRect, commitBox_);
}

} // namespace morvane
