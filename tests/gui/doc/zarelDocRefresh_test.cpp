// The document's refresh of its views' timers after a display change.
#include "docTestSupport.h"
#include "gui/view/viewOverlayPainter.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using RefreshTest = DocFixture;

TEST_F(RefreshTest, TimerRestartKeepsEachViewsIdAndTakesTheNewRate) {
    CZarelView::settings().refreshRate = 60;
    Window other;
    CZarelView second(doc.get());
    ASSERT_TRUE(doc->newPaper({16, 16}));
    const std::uint64_t ids[] = {view->overlayPainter().timerId(),
                                 second.overlayPainter().timerId()};
    for (int i = 0; i < 3; ++i) {
        view->overlayPainter().onSelectionTimer();
        second.overlayPainter().onSelectionTimer();
    }
    ASSERT_EQ(view->overlayPainter().timerTicks(), 3);

    struct Case {
        std::int32_t rate;
        std::int32_t period;
    };
    for (const Case c : {Case{100, 20}, Case{4, 33}, Case{60, 33}}) {
        CZarelView::settings().refreshRate = c.rate;
        EXPECT_EQ(doc->restartViewTimers(), 2);
        EXPECT_EQ(view->overlayPainter().timerPeriodMs(), c.period) << c.rate;
        EXPECT_EQ(second.overlayPainter().timerPeriodMs(), c.period) << c.rate;
        EXPECT_EQ(view->overlayPainter().timerTicks(), 0);
        EXPECT_EQ(second.overlayPainter().timerTicks(), 0);
        EXPECT_EQ(view->overlayPainter().timerId(), ids[0]);
        EXPECT_EQ(second.overlayPainter().timerId(), ids[1]);
        EXPECT_EQ(other.view->overlayPainter().timerPeriodMs(), 33)
            << "another document's view is left alone";
    }
    CZarelView::settings().refreshRate = 100;
    EXPECT_TRUE(doc->applySetting(2, 0));
    EXPECT_EQ(view->overlayPainter().timerPeriodMs(), 20);
}

} // namespace
} // namespace morvane
