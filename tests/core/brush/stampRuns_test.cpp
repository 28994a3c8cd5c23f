/*
 * Compares the builds of the stamp run routine with a scalar model, pixel by pixel and bit for
 * bit. The model first works out a pixel's 16.16 distance from the tip's centre, then uses it to
 * look up a density that is scaled by the pixel's coverage into an alpha. Because results must be
 * equal and not just close, the model's order of float operations is part of what is tested.
 */
#include <gtest/gtest.h>

#include "core/brush/stampRuns_p.h"
#include "platform/cpuLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace morvane;

namespace {

constexpr std::int32_t kGuard = 0x5A5A5A5A;
constexpr std::uint8_t kAlphaGuard = 0xA5;

// The distance and alpha of one pixel, worked out in scalar arithmetic in the same order.
std::int32_t modelDistance(const StampRun &r, std::int32_t i) {
    float dx = r.dx0 + static_cast<float>(i), dy = r.dy;
    // A turned tip is rotated into its own axes, then its y is stretched by 100 / flattening, so
    // at 35 a pixel 7 off the long axis counts as 20 away.
    if (!r.round) {
        const float xr = r.c * dx - r.s * dy;
        const float yr = (r.s * dx + r.c * dy) * 100.0f / r.flattening;
        dx = xr;
        dy = yr;
    }
    // With k = 1/400, a pixel 10 away gives sqrt(100 / 400) = 0.5, stored as 32768. Distances past
    // the rim, and NaN, end at 65536.
    const float d = std::sqrt((dx * dx + dy * dy) * r.k) * 65536.0f;
    return static_cast<std::int32_t>(
        std::nearbyint(std::isnan(d) ? 65536.0f : std::min(d, 65536.0f)));
}

std::uint8_t modelAlpha(const StampRun &r, std::int32_t i, std::int32_t d) {
    // The cap on d keeps the index in the table: with last = 1000, 32768 reads entry 500 and 65536
    // reads entry 1000.
    const std::int32_t density = r.table[(std::int64_t{r.last} * d) >> 16];
    const std::int32_t c = r.values[i];
    if (density < 0 || c < 256)
        return 0;
    // Dropping 8 bits from each factor leaves the alpha above bit 16: density 0xFF0000 at coverage
    // 65536 gives 0xFF00 * 256 >> 16 = 255.
    return static_cast<std::uint8_t>(
        std::clamp<std::int64_t>((std::int64_t{density >> 8} * (c >> 8)) >> 16, 0, 255));
}

} // namespace

// Each build over runs of 1 to 40 pixels at several sub-pixel starts, round and turned, with
// coverages and densities that vary from pixel to pixel (below 256, full, negative densities):
// every distance and alpha as the scalar formulas give them, nothing written outside the run.
TEST(StampRuns, EveryBuildMatchesTheScalarFormulasAtEveryLength) {
    struct Build {
        const char *name;
        void (*run)(const StampRun &);
    };
    std::vector<Build> builds = {{"baseline", stampRunBaseline}};
    // On a processor without AVX2 these instructions would fault, so that build joins the list
    // only after the check.
    if (cpuHasAvx2())
        builds.push_back({"avx2", stampRunAvx2});
    std::vector<std::int32_t> table(1001);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = i % 97 == 0 ? -5 : static_cast<std::int32_t>(0xFF0000 - i * 0x3FFF);
    std::vector<std::int32_t> values(48);
    // Every fifth value is small and straddles the 256 cutoff: index 5 holds 250, index 10 holds
    // 500.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i % 5 == 0 ? static_cast<std::int32_t>(i * 50) : (i % 3 ? 65536 : 40000);
    struct Shape {
        bool round;
        float c, s, flattening;
    };
    const Shape shapes[] = {{true, 1.0f, 0.0f, 100.0f}, {false, 0.8f, 0.6f, 35.0f}};
    for (const Build &b : builds)
        for (const Shape &shape : shapes)
            for (const float start : {-20.5f, -7.3f, -0.5f, 0.25f})
                for (std::int32_t count = 1; count <= 40; ++count)
                    for (const bool withAlpha : {false, true}) {
                        // One guard element on each side of the run shows a write before its start
                        // or past its end.
                        std::vector<std::int32_t> dist(static_cast<std::size_t>(count) + 2, kGuard);
                        std::vector<std::uint8_t> alpha(static_cast<std::size_t>(count) + 2,
                                                        kAlphaGuard);
                        StampRun r;
                        r.dx0 = start;
                        r.dy = 3.7f;
                        r.k = 1.0f / 400.0f;
                        r.round = shape.round;
                        r.c = shape.c;
                        r.s = shape.s;
                        r.flattening = shape.flattening;
                        r.count = count;
                        // The offset makes coverage start inside the array; the longest run reads
                        // up to index 42 of 48.
                        r.values = values.data() + 3;
                        r.dist = dist.data() + 1;
                        if (withAlpha) {
                            r.alpha = alpha.data() + 1;
                            r.table = table.data();
                            r.last = static_cast<std::int32_t>(table.size()) - 1;
                        }
                        b.run(r);
                        ASSERT_EQ(dist.front(), kGuard) << b.name << " count " << count;
                        ASSERT_EQ(dist.back(), kGuard) << b.name << " count " << count;
                        ASSERT_EQ(alpha.front(), kAlphaGuard) << b.name << " count " << count;
                        ASSERT_EQ(alpha.back(), kAlphaGuard) << b.name << " count " << count;
                        for (std::int32_t i = 0; i < count; ++i) {
                            const std::int32_t d = modelDistance(r, i);
                            ASSERT_EQ(r.dist[i], d) << b.name << " count " << count << " pixel "
                                                    << i << " start " << start;
                            // In a distance-only run the alpha buffer is never handed over, so it
                            // must still hold its guard bytes.
                            if (withAlpha)
                                ASSERT_EQ(r.alpha[i], modelAlpha(r, i, d))
                                    << b.name << " count " << count << " pixel " << i;
                            else
                                ASSERT_EQ(alpha[static_cast<std::size_t>(i) + 1], kAlphaGuard);
                        }
                    }
}
