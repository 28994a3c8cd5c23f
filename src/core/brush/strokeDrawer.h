#pragma once

#include "core/base/box.h"
#include "core/brush/planeAreaLoader.h"
#include "core/brush/strokePenTarget.h"

#include <cstdint>

namespace morvane {

class LayerBase;
class LayerCacheCtx;
class Mask;
class PenTarget;
class StrokeContext;

// Binds a stroke's dab target to the layer of the stroke and lands what the dabs drew after
// every walk. Also holds the plane compositing that the border and buffered drawers share:
// the watercolour border plane of the layer (its extra plane 1) and extra plane 0, under the
// selection when there is one. Working planes W0..W4 are the layer cache's slots 0..4.
class StrokeDrawer {
public:
    explicit StrokeDrawer(StrokeContext &context) : context_(context) {}
    virtual ~StrokeDrawer() = default;
    StrokeDrawer(const StrokeDrawer &) = delete;
    StrokeDrawer &operator=(const StrokeDrawer &) = delete;

    virtual PenTarget &target() = 0;
    // Remembers layer N of the paper (none outside the list) and the selection that limits
    // the stroke (none when the paper's mask rows are not bound to a mask).
    virtual bool bind(std::int32_t n);
    // After a walk that placed *dabs dabs; true when the result landed.
    virtual bool commit(std::int32_t n, std::int32_t &dabs, bool final);

    // The border intensity of the coverage W0 (capped at the density first when edge is
    // set) into W2, faded where the layer already had paint, written to the layer's border
    // plane. r is cut to the layer and grows by what the copies wrote.
    bool compositeBorderPlane(std::int32_t n, bool edge, Box &r);
    // The layer's extra plane 0 takes the coverage W0 (by maximum) and plane 1 the border W2,
    // under the selection when there is one; the old planes of r become the pending undo.
    bool compositeLayerPlanes(std::int32_t n, Box &r);
    // compositeLayerPlanes under the selection; false when there is no selection.
    bool compositeMasked(const Box &r);

    std::int32_t layerIndex() const { return layerIndex_; }
    LayerBase *layer() const { return layer_; }
    Mask *mask() const { return mask_; }

protected:
    LayerCacheCtx &cache() const;
    // Slot n when it is valid and belongs to the bound layer, else null.
    PlaneArrayN *workPlane(std::int32_t n) const;

    StrokeContext &context_;
    std::int32_t layerIndex_ = -1;
    LayerBase *layer_ = nullptr;
    Mask *mask_ = nullptr;
};

// Draws every dab straight into the layer cache's flat copy of the layer through the stroke's
// main target; the stroke context writes the stroke's rectangle back into the layer. When the
// cache holds a copy of the layer's border plane, every dab also erases the border under it.
// The copy is bound without being filled: each dab, and each area a pen buffer reads, brings
// in the tiles it meets.
class DirectStrokeDrawer : public StrokeDrawer, public StrokeTargetOwner, public PlaneAreaLoader {
public:
    explicit DirectStrokeDrawer(StrokeContext &context, std::int32_t kind = 6);

    PenTarget &target() override { return target_; }
    StrokePenTarget &strokeTarget() { return target_; }
    bool bind(std::int32_t n) override;
    bool commit(std::int32_t n, std::int32_t &dabs, bool final) override;

    void afterDab(StrokePenTarget &target) override;
    PlaneArrayN *stampImage(std::int32_t) override { return nullptr; }
    // The cache's tiles of the bound layer that meet area.
    bool loadArea(const Box &area) override;

protected:
    StrokePenTarget target_;
};

// Watercolour with border: the colour goes straight into the cache image like the direct
// drawer, while the dabs' coverage is gathered in W0 and turned into the layer's border plane
// after every walk.
class BorderStrokeDrawer : public DirectStrokeDrawer {
public:
    explicit BorderStrokeDrawer(StrokeContext &context) : DirectStrokeDrawer(context, 8) {}

    bool bind(std::int32_t n) override;
    bool commit(std::int32_t n, std::int32_t &dabs, bool final) override;
    void afterDab(StrokePenTarget &target) override;
};

} // namespace morvane
