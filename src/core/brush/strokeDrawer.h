#pragma once

#include "core/brush/strokePenTarget.h"

#include <cstdint>

namespace morvane {

class LayerBase;
class PenTarget;
class StrokeContext;

// Binds a stroke's dab target to the layer of the stroke and lands what the dabs drew after
// every walk.
class StrokeDrawer {
public:
    explicit StrokeDrawer(StrokeContext &context) : context_(context) {}
    virtual ~StrokeDrawer() = default;
    StrokeDrawer(const StrokeDrawer &) = delete;
    StrokeDrawer &operator=(const StrokeDrawer &) = delete;

    virtual PenTarget &target() = 0;
    // Remembers layer N of the paper (none outside the list).
    virtual bool bind(std::int32_t n);
    // After a walk that placed *dabs dabs; true when the result landed.
    virtual bool commit(std::int32_t n, std::int32_t &dabs, bool final);

    std::int32_t layerIndex() const { return layerIndex_; }
    LayerBase *layer() const { return layer_; }

protected:
    StrokeContext &context_;
    std::int32_t layerIndex_ = -1;
    LayerBase *layer_ = nullptr;
};

// Draws every dab straight into the layer cache's flat copy of the layer through the stroke's
// main target; the stroke context writes the stroke's rectangle back into the layer.
class DirectStrokeDrawer : public StrokeDrawer, public StrokeTargetOwner {
public:
    explicit DirectStrokeDrawer(StrokeContext &context);

    PenTarget &target() override { return target_; }
    bool bind(std::int32_t n) override;

    void afterDab(StrokePenTarget &) override {}
    PlaneArrayN *stampImage(std::int32_t) override { return nullptr; }

private:
    StrokePenTarget target_;
};

} // namespace morvane
