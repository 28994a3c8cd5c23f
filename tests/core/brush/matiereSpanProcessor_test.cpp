/*
 * Checks that the row processor reports whether its stages can alter pixels. Each case sets up a
 * brush, a gradient mapper and a pattern, hands them to a MatiereToneSpan, selects the row
 * operations and wraps that span in a MatiereSpanProcessor, which is then asked.
 */
#include "core/brush/matiereSpanProcessor.h"

#include "core/brush/matiereToneSpan.h"
#include "core/brush/penMethodParams.h"
#include "core/materials/gradMapper.h"
#include "core/materials/patternWork.h"

#include <gtest/gtest.h>

#include <array>

namespace morvane {
namespace {

// A blender that takes unchanged rows for changed ones reuses one row's roughened alpha on
// the next: every stage that can touch a row must say so.
TEST(MatiereSpanProcessor, SaysWhenItsStagesMayChangeTheRows) {
    struct Case {
        const char *name;
        std::uint8_t roughness;
        bool gradientOn;
        bool patternEnabled;
        bool changes;
    };
    for (const Case c : {
             Case{"nothing on", 0, false, false, false},
             Case{"roughness", 30, false, false, true},
             Case{"gradient", 0, true, false, true},
             Case{"pattern without an image", 0, false, true, false},
         }) {
        SCOPED_TRACE(c.name);
        PenMethodParams brush;
        brush.roughness = c.roughness;
        GradEntry entry;
        ASSERT_TRUE(entry.gradient().setTwoColors(0xFF000000u, 0xFFFFFFFFu, true));
        GradMapper mapper;
        ASSERT_TRUE(mapper.init(&entry));
        ActivePattern pattern;
        pattern.setEnabled(c.patternEnabled);
        MatiereToneSpan span(&brush, &mapper, nullptr);
        span.setPatternSource(&pattern);
        span.setGradientOn(c.gradientOn);
        // The switches above have to be set first, since the row operations are chosen from them
        // here.
        span.selectRowOps();
        MatiereSpanProcessor processor(span);
        EXPECT_EQ(processor.mayChangeRows(), c.changes);
        std::array<std::uint8_t, 4> planes[4]{};
        std::uint8_t *rows[4] = {planes[0].data(), planes[1].data(), planes[2].data(),
                                 planes[3].data()};
        // No case gives the pattern an image, so there is no pattern row to read, even where the
        // pattern is enabled.
        EXPECT_FALSE(processor.readPatternRow(0, 0, rows, 4));
    }
}

} // namespace
} // namespace morvane
