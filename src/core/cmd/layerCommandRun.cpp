#include "core/cmd/layerCommandRun_p.h"

#include "core/cmd/cmdMngr.h"
#include "core/cmd/paperCommands.h"
#include "core/cmd/paperUtil_p.h"
#include "core/cmd/undoRecord.h"

namespace morvane {

LayerCommandRun::LayerCommandRun(CmdMngr &m, std::uint8_t op)
    : manager(m), paper(m.paper()), layers(m.paper().layers()), info(op) {
    info.takeBeforeState(paper);
}

void LayerCommandRun::applyVisibility(std::int32_t index) {
    const LayerBase *layer = layers.at(index);
    if (layer)
        setUnchanged(!layer->visible() || layer->attrs().opacity == 0);
}

void LayerCommandRun::setUnchanged(bool on) {
    info.pictureUnchanged = on;
}

bool LayerCommandRun::unchanged() const {
    return info.pictureUnchanged;
}

void LayerCommandRun::markStale(Stale rule, std::int32_t index) {
    LayerCacheCtx &cache = manager.layerCache();
    const std::int32_t cached = cache.cachedLayer();
    if (cached < 0)
        return;
    const bool affected = rule == Stale::Any || (rule == Stale::Same && cached == index) ||
                          (rule == Stale::From && cached >= index);
    if (affected)
        cache.invalidate();
}

std::int32_t LayerCommandRun::finish(const Box &rect, bool useToken) {
    const Box changed = useToken && unchanged() ? kTokenRect : rect;
    manager.setChangedRect(changed);
    info.rect = changed;
    return fileUndo(manager, info);
}

Box imageRectOf(const Paper &paper, std::int32_t index) {
    Box rect;
    layerImageRectAt(paper, index, rect);
    return rect;
}

} // namespace morvane
