#pragma once

#include "core/brush/penBufPlaneBGRA8_p.h"

namespace morvane {

// A pen buffer loaded from a layer's block planes (plane kinds 9, 10, 11).
class PenBufPlaneBGRA8Blk : public PenBufPlaneBGRA8 {
public:
    PenBufPlaneBGRA8Blk(std::int32_t type, PlaneArray *source) : PenBufPlaneBGRA8(type, source) {}
    const char *className() const override { return "PenBufPlaneBGRA8Blk"; }
    bool acceptsSource() const override;
    bool loadFromSource() override;
};

} // namespace morvane
