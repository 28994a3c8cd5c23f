#include "core/brush/strokeDrawer.h"

#include "core/brush/strokeContext.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/paper.h"

namespace morvane {

bool StrokeDrawer::bind(std::int32_t n) {
    layerIndex_ = n;
    LayerList &layers = context_.paper().layers();
    layer_ = n >= 0 && n < layers.count() ? layers.at(n) : nullptr;
    return true;
}

bool StrokeDrawer::commit(std::int32_t, std::int32_t &, bool) {
    return true;
}

DirectStrokeDrawer::DirectStrokeDrawer(StrokeContext &context)
    : StrokeDrawer(context), target_(this, 6) {}

bool DirectStrokeDrawer::bind(std::int32_t n) {
    StrokeDrawer::bind(n);
    LayerCacheCtx &cache = context_.layerCache();
    if (!cache.cacheLayer(n, layer_))
        return false;
    target_.setPlaneSource(&cache.flatCache(), &context_.engine(), &context_.span());
    return true;
}

} // namespace morvane
