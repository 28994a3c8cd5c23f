#pragma once

#include "core/brush/penBufPlaneBGRA8_p.h"

namespace morvane {

// A pen buffer loaded from a flat four-plane image (plane kind 3).
class PenBufPlaneBGRA8Flat : public PenBufPlaneBGRA8 {
public:
    PenBufPlaneBGRA8Flat(std::int32_t type, PlaneArray *source) : PenBufPlaneBGRA8(type, source) {}
    const char *className() const override { return "PenBufPlaneBGRA8Flat"; }
    bool acceptsSource() const override;
    bool loadFromSource() override;
};

} // namespace morvane
