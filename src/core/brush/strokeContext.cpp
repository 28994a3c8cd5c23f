#include "core/brush/strokeContext.h"

#include "core/brush/penKind.h"
#include "core/brush/strokeDabSource_p.h"
#include "core/brush/strokePlaneOps_p.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

#include <utility>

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
    : paper_(paper), cache_(cache), span_(&method_.params, &gradient_, &paper->maskRows()) {
    // Successive dabs of a stroke mostly share a size: their stamps are made once.
    engine_.enableCache(true);
    span_.selectRowOps();
}

StrokeContext::~StrokeContext() = default;

bool StrokeContext::bindGradient(const std::uint8_t *stops, std::int32_t count,
                                 const GradSettings &settings) {
    // The stops are checked apart from the bound gradient, which the mapper keeps using when
    // they cannot be mapped.
    GradObj candidate;
    if (!candidate.setStops(count, stops) || !candidate.allKeyStops())
        return false;
    std::swap(gradientEntry_.gradient(), candidate);
    return gradient_.init(&gradientEntry_, &settings);
}

StrokeDrawer *StrokeContext::pickDrawer() {
    const PenMethodParams &p = method_.params;
    if (p.penFlag != 0)
        return &buffered_;
    if (p.kind == kPenKindWatercolour && p.variant == kWatercolourBorderVariant)
        return &border_;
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
    if (!current_->bind(n))
        return false;
    cache_->releaseBorderSlot();
    borderPlane_ = false;
    if (current_ == &direct_ ||
        (current_ == &buffered_ && method_.params.kind != kPenKindBorderPen))
        borderPlane_ = n >= 0 && cache_->loadBorderSlot(n);
    // Without its mirror a direct stroke would leave the border it paints over standing.
    if (borderPlane_ && current_ == &direct_ && !buffered_.bindBorderMirror(n))
        return false;
    if (!pipeline_.start(&current_->target(), first))
        return false;
    segmentBox_ = {};
    commitBox_ = {};
    captured_ = true;
    pendingUndo_.reset();
    const Box &image = cache_->tiles().rect();
    if (cache_->boundLayer() < 0 || image.isEmpty())
        return false;
    const std::uint64_t need = 2 * static_cast<std::uint64_t>(image.w) + 256;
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
    LayerBase *layer = layers.at(n);
    if (!layer || !isLayerType(layer->type()))
        return false;
    // A stroke that painted nothing on the layer (all of it off the layer) has nothing to
    // write back.
    if (Box onLayer = area; !intersectBox(onLayer, layer->rect()))
        return true;
    if (n != cache_->boundLayer())
        return false;
    // Only the tiles the stroke painted are copied and reduced into the thumbnail: a long
    // stroke's bounding box is mostly pixels it never touched.
    std::vector<Box> written;
    if (!cache_->fetchTouched(layer, area, written))
        return false;
    layer->updateThumbnail(written);
    // The compositing wrote the layer's extra planes directly: the cache's saved copy, which the
    // next stroke fades its border against, takes them over.
    Box planes = area;
    return !layer->hasExtraPlanes() || !intersectBox(planes, layer->rect()) ||
           cache_->cacheExtraPlanes(layer, planes);
}

bool StrokeContext::applyBleed(std::int32_t n, const Box &bleed, Box &result) {
    bleeding_ = true;
    bleedRect_ = bleed;
    bleedResult_ = {};
    current_ = pickDrawer();
    std::int32_t dabs = 1;
    const bool done = current_->bind(n) && current_->commit(n, dabs, true);
    bleeding_ = false;
    if (!done)
        return false;
    result = bleedResult_;
    commitBox_ = bleedResult_;
    return true;
}

bool StrokeContext::mirrorDab() {
    if (!borderPlane_ || cache_->borderSlotLayer() < 0)
        return true;
    PlaneArray1 *copy = cache_->slot(LayerCacheCtx::kBorderSlot);
    LayerBase *layer = direct_.layer();
    BlkImgChannel *border = layer ? layer->planeAt(1) : nullptr;
    SinglePlanePenTarget &mirror = buffered_.bufferTarget();
    if (!copy || !border)
        return false;
    // The same dab once more, with the same stamp, into the border copy.
    mirror.setStamp(engine_.stamp);
    mirror.dabRect = engine_.dab().clipped;
    mirror.beginDab();
    const bool drawn = mirror.drawDab();
    mirror.endDab();
    if (!drawn)
        return false;
    Box r = Box::fromRect(engine_.dab().clipped);
    if (!intersectBox(r, copy->rect) || !intersectBox(r, layer->rect()))
        return true;
    return writeBlockRows(*border, *copy, r);
}

void StrokeContext::recaptureArea(LayerBase *layer, const Box &r) {
    if (pendingUndo_) {
        captured_ = true;
        pendingUndo_.reset();
    }
    BlkPlaneGA8 *saved = cache_->extraCache();
    if (!undoEnabled_ || !layer || !cache_->covers() || !saved || !saved->isValid())
        return;
    captureRect_ = r;
    Box area = r;
    captured_ = saved->extractPlanes(area, pendingUndo_);
}

std::unique_ptr<PlaneArrayN> StrokeContext::takePendingUndo() {
    return std::move(pendingUndo_);
}

Box StrokeContext::segmentUpdateRect() const {
    return evenArea(pipeline_.state().segmentRect, segmentBox_);
}

Box StrokeContext::strokeUpdateRect() const {
    return evenArea(pipeline_.state().strokeRect, commitBox_);
}

} // namespace morvane
