/*
 * Flattens the composite of a layer stack into a vector of 32-bit pixels and reduces two such
 * vectors to their worst channel difference, so a test can demand equality or allow a small
 * tolerance.
 */
#pragma once

#include "core/base/box.h"
#include "core/base/xdib32.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerList.h"
#include "support/rationedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace morvane::test {

// The whole composite of a list's stack, row by row.
inline std::vector<std::uint32_t> compositeOf(const LayerList &list, Size paper) {
    XDib32 image;
    EXPECT_TRUE(image.create(paper.w, paper.h, true));
    LayerCompositor compositor(list);
    Box whole{0, 0, paper.w, paper.h};
    EXPECT_TRUE(compositor.composeRect(image, whole));
    // Pixel (x, y) lands at index y * paper.w + x.
    std::vector<std::uint32_t> out;
    for (std::int32_t y = 0; y < paper.h; ++y)
        for (std::int32_t x = 0; x < paper.w; ++x)
            out.push_back(*image.pixel32(x, y));
    return out;
}

// The largest difference of one channel between two composites (256 for other sizes).
inline int maxChannelDiff(const std::vector<std::uint32_t> &a,
                          const std::vector<std::uint32_t> &b) {
    // 256 is one more than two bytes can differ, so a size mismatch exceeds every tolerance up to
    // 255.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    // Compares all four bytes of a pixel: 0xFF102030 against 0xFF122030 gives 0x12 - 0x10 = 2.
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 32; c += 8)
            worst = std::max(worst, std::abs(int((a[i] >> c) & 0xFF) - int((b[i] >> c) & 0xFF)));
    return worst;
}

} // namespace morvane::test
