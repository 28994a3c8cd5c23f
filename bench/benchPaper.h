#pragma once

#include "core/base/dib32.h"

#include <cstdint>
#include <random>

namespace morvane {

// The paper the view benchmarks draw: flat areas, gradients and noise, opaque.
inline void paintBenchPaper(Dib32 &image) {
    std::mt19937 rng(1);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t *p = image.getPixelPtr(x, y);
            const int zone = (x / 700 + y / 500) % 3;
            for (int k = 0; k < 3; ++k)
                p[k] = zone == 0   ? 240
                       : zone == 1 ? std::uint8_t(x / 16 + k * 40)
                                   : std::uint8_t(rng());
            p[3] = 255;
        }
}

} // namespace morvane
