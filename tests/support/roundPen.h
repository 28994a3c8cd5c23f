#pragma once

#include "core/brush/penMethodObj.h"

#include <gtest/gtest.h>

namespace morvane::test {

// The built-in pen with a fixed round tip: radius in hundredths of a pixel, flat the part of
// the radius (thousandths) held at full density; no pressure and no tapers.
inline void makeRoundPen(PenMethodObj &pen, std::int32_t radius, std::int32_t flat) {
    ASSERT_TRUE(pen.loadBuiltin(0));
    pen.valid = 1;
    pen.params.pressureRadius = 0;
    pen.params.pressureDensity = 0;
    pen.params.taperIn = 0;
    pen.params.taperOut = 0;
    PenShapeDesc desc = pen.tip.params;
    desc.shape = {radius, 1000, 0, 0};
    desc.curve = {3, flat, 0};
    ASSERT_TRUE(pen.tip.setParams(desc));
}

} // namespace morvane::test
