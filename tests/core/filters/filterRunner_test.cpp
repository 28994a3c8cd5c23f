/*
 * Runs six filters on one, two, three and eight threads and requires identical bytes. The
 * one-thread result is the reference, so the test shows that the split over threads has no effect,
 * not that the filter values themselves are right. Each run gets new images and work planes; the
 * selection and the hue curves are shared by reference.
 */
#include "core/filters/filterRunner.h"

#include "core/filters/colourFilters.h"
#include "core/filters/neighbourhoodFilters.h"
#include "filterTestImages.h"
#include "platform/workerPool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace morvane {
namespace {

using test::FilterImages;
using test::noiseAt;

// The block runner spreads rows of blocks over the worker threads, each with work planes of
// its own: every filter gives the same bytes at any thread count as on one thread.
TEST(FilterRunner, EveryThreadCountFiltersTheSameBytes) {
    // The rows run from 5 to 624, which touches ten rows of 64-pixel blocks, so even eight threads
    // can each be given a row.
    const Box layer{-10, 5, 230, 620};
    const Box maskBox{20, 30, 150, 500};
    auto mask = test::makeMask(maskBox, [](int x, int y) { return noiseAt(52, 0, x, y); });
    using Run = std::function<bool(FilterImages &, Box &, FilterWork &)>;
    CurvePair10 curves;
    struct Case {
        const char *name;
        Run run;
    };
    const Case cases[] = {
        {"blur under a mask",
         [&](FilterImages &img, Box &rect, FilterWork &work) {
             return filterBlur(*img.dst, img.src, mask.get(), rect, 5, 0xF, work, &layer);
         }},
        {"median",
         [&](FilterImages &img, Box &rect, FilterWork &work) {
             return filterMedian(*img.dst, img.src, nullptr, rect, 3, 7, work, &layer);
         }},
        {"sharpen",
         [&](FilterImages &img, Box &rect, FilterWork &work) {
             return filterSharpen(*img.dst, img.src, nullptr, rect, 60, 7, work, &layer);
         }},
        {"mosaic",
         [&](FilterImages &img, Box &rect, FilterWork &work) {
             // Cells of 9 by 13 do not divide 64, so many of them cross block edges and take
             // pixels from rows that another thread may be filtering.
             return filterMosaic(*img.dst, img.src, nullptr, rect, {0xF, 9, 13, 3, 4}, work,
                                 &layer);
         }},
        {"flip",
         [&](FilterImages &img, Box &rect, FilterWork &work) {
             return filterFlip(*img.dst, img.src, nullptr, rect, {0xF, false}, work);
         }},
        {"hue, lightness and saturation",
         [&](FilterImages &img, Box &rect, FilterWork &work) {
             return filterHLS(*img.dst, img.src, mask.get(), rect, {40, -20, 30}, curves, work,
                              &layer);
         }},
    };
    const auto filtered = [&](const Run &run, std::vector<std::uint8_t> &out) {
        // The margin of 6 covers the largest reach in the table, the blur radius of 5. With a
        // source that ends too early the blur would refuse to run.
        FilterImages img(layer, 6, [](int p, int x, int y) { return noiseAt(51, p, x, y); });
        FilterWork work;
        Box rect = layer;
        if (!run(img, rect, work))
            return false;
        out.clear();
        std::vector<std::uint8_t> row(layer.w);
        for (int p = 0; p < 4; ++p)
            for (int y = layer.y; y < layer.y + layer.h; ++y) {
                // Rows are appended plane by plane in a fixed order, so equal vectors mean equal
                // pixels at equal positions.
                img.dst->plane(p)->readRow({layer.x, y}, layer.w, row.data(), layer.w);
                out.insert(out.end(), row.begin(), row.end());
            }
        return true;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> one, many;
        {
            // The inner block ends this setting before the loop below sets other thread counts.
            const ScopedThreadCount threads(1);
            ASSERT_TRUE(filtered(c.run, one));
        }
        for (const std::size_t n : {std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
            SCOPED_TRACE(std::to_string(n) + " threads");
            const ScopedThreadCount threads(n);
            ASSERT_TRUE(filtered(c.run, many));
            // EXPECT lets the remaining thread counts run after a mismatch, which shows whether
            // one count or several are affected.
            EXPECT_TRUE(many == one);
        }
    }
}

} // namespace
} // namespace morvane
