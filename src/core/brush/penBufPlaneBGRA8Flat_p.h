#pragma once

#include "core/brush/penBufPlaneBGRA8_p.h"
#include "core/brush/planeAreaLoader.h"

namespace morvane {

class CacheTiles;

// A pen buffer loaded from a flat four-plane image (plane kind 3), or from a stroke's tiles of
// the layer, through the source's loader when it fills on demand.
class PenBufPlaneBGRA8Flat : public PenBufPlaneBGRA8 {
public:
    PenBufPlaneBGRA8Flat(std::int32_t type, PlaneArray *source, PlaneAreaLoader *loader = nullptr)
        : PenBufPlaneBGRA8(type, source), loader_(loader) {}
    const char *className() const override { return "PenBufPlaneBGRA8Flat"; }
    bool acceptsSource() const override;
    bool load() override;
    bool loadFromSource() override;
    void setLoader(PlaneAreaLoader *loader) { loader_ = loader; }
    // Tiles instead of a flat source (null: the flat source).
    void setTiles(CacheTiles *tiles) { tiles_ = tiles; }

private:
    PlaneAreaLoader *loader_;
    CacheTiles *tiles_ = nullptr;
};

} // namespace morvane
