/*
 * Checks which opacity getToolOpacity() gives for each tool mode.
 */
#include "core/brush/penMethodObj.h"
#include "gui/settings/toolOptions.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(ToolOptions, ToolOpacityByMode) {
    ToolOptions t;
    t.init();
    t.gradOpaque = 12;
    t.fillOpaque = 34;
    t.eraseOpaque = 56;
    t.textOpaque = 78;
    t.seedfillOpaque = 90;
    // Modes 0, 1, 3 and 7 take the brush's density in tenths, rounded down: 999 / 10 = 99. Mode 8
    // is always 100, and without a brush mode 1 gives 0.
    PenMethodObj brush;
    brush.params.density = 999;
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1, 99}, {2, 12}, {3, 99}, {4, 34}, {5, 56}, {6, 78}, {7, 99}, {8, 100}, {9, 90}, {0, 99},
    };
    for (auto [mode, opacity] : cases)
        EXPECT_EQ(t.getToolOpacity(mode, &brush), opacity) << mode;
    EXPECT_EQ(t.getToolOpacity(1, nullptr), 0);
}

} // namespace
} // namespace morvane
