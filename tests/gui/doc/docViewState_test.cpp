// What a loaded file says of its view reaches the view only when the file said it.
#include "docTestSupport.h"

#include "gui/doc/docViewState_p.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(DocViewState, HandsOnlyWhatTheFileGaveToTheView) {
    FakeFrame frame;
    frame.viewGuides.count = 3;
    frame.viewGuides.color = 0xFF00FF;
    DocViewState state(frame, nullptr);
    // The view's guide look is kept, its lines are not.
    EXPECT_EQ(state.guideHeader().count, 0);
    EXPECT_EQ(state.guideHeader().color, 0xFF00FFu);
    EXPECT_FALSE(state.applyGridResult());
    EXPECT_FALSE(state.applyGuidesResult());
    EXPECT_EQ(frame.gridsApplied, 0);

    EXPECT_FALSE(state.setGuide(0, GuideLine{1, 2, 3, 4}));
    GuideHeader header;
    header.count = 2;
    ASSERT_TRUE(state.setGuideHeader(header));
    EXPECT_TRUE(state.setGuide(1, GuideLine{1, 2, 3, 4}));
    EXPECT_FALSE(state.setGuide(2, GuideLine{}));
    EXPECT_FALSE(state.setGuide(-1, GuideLine{}));
    EXPECT_TRUE(state.applyGuidesResult());
    ASSERT_EQ(frame.appliedGuides.size(), 2u);
    EXPECT_EQ(frame.appliedGuides[1], (GuideLine{1, 2, 3, 4}));

    state.setGrid(GridSettings{}, true);
    EXPECT_TRUE(state.applyGridResult());
    EXPECT_EQ(frame.gridsApplied, 1);
    state.setSelectionShown(false);
    EXPECT_EQ(frame.selectionShown, 0);
    EXPECT_EQ(frame.refreshed[DocFrame::kMaskWnd], 1);
}

TEST(DocViewState, ViewRefusesGuidesWithoutLines) {
    FakeFrame frame;
    DocViewState state(frame, nullptr);
    ASSERT_TRUE(state.setGuideHeader(GuideHeader{}));
    EXPECT_FALSE(state.applyGuidesResult());
}

} // namespace
} // namespace morvane
