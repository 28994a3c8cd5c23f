// The navigator over a real document and view: the buttons zoom, turn, flip and smooth the
// view, the pop-ups and sliders follow it, and a move drag on the preview scrolls it.
#include "gui/toolwnd/prevWnd.h"

#include "gui/doc/docTestSupport.h"
#include "gui/tools/areaToolHost.h"
#include "gui/uiframe/uiTestSupport.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A frame whose active document is set by the test. The pointer is borrowed; the document belongs
// to the fixture.
class DocFrameForPreview : public FakeToolFrame {
public:
    ToolWndDocument *activeDocument() override { return doc; }
    CZarelDoc *doc = nullptr;
};

class PrevWndTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        ASSERT_TRUE(doc->newPaper({400, 300}));
        view->show();
        // The frame must know the document before the window is created, because the window finds
        // its view through the frame, as the last check of the set-up confirms.
        toolFrame.doc = doc.get();
        DockWndDefault defaults = windowDefaults(190, 190);
        defaults.index = PrevWnd::kIndex;
        wnd = std::make_unique<PrevWnd>();
        ASSERT_TRUE(wnd->createWindow(&toolFrame, nullptr, defaults));
        ASSERT_EQ(wnd->view(), view.get());
    }
    // The window goes first, while the document and view it works on still exist; the base fixture
    // takes those down afterwards.
    void TearDown() override {
        wnd.reset();
        DocFixture::TearDown();
    }
    DocFrameForPreview toolFrame;
    std::unique_ptr<PrevWnd> wnd;
};

// The presses form a chain: each check relies on the state left by the press before it. Button 7
// sets exactly 0x10000, which is 100 %, and that makes the next comparison for button 6
// meaningful.
TEST_F(PrevWndTest, ButtonsDriveTheView) {
    const std::int32_t scale = view->renderer.scale;
    wnd->pressButton(5);
    // Only the direction is checked, as the first scale is whatever the new view opened with.
    EXPECT_GT(view->renderer.scale, scale);
    wnd->pressButton(7);
    EXPECT_EQ(view->renderer.scale, 0x10000);
    wnd->pressButton(6);
    EXPECT_LT(view->renderer.scale, 0x10000);
    wnd->pressButton(8);
    EXPECT_TRUE(view->renderer.isRotated());
    wnd->pressButton(10);
    EXPECT_FALSE(view->renderer.isRotated());
    EXPECT_EQ(wnd->buttonText(PrevWnd::kFlipPart), "f");
    wnd->pressButton(11);
    EXPECT_TRUE(view->isFlipped());
    EXPECT_EQ(wnd->buttonText(PrevWnd::kFlipPart), "F");
    // The button toggles, so the state before the press is kept and the test holds whichever way
    // smoothing starts.
    const bool smooth = view->renderer.antialias;
    wnd->pressButton(12);
    EXPECT_NE(view->renderer.antialias, smooth);
    EXPECT_EQ(wnd->buttonText(PrevWnd::kSmoothPart), view->renderer.antialias ? "A" : "a");
}

TEST_F(PrevWndTest, PopupsAndSliders) {
    ViewChoiceHandler zoom(*wnd, true);
    ASSERT_TRUE(zoom.select(11));
    EXPECT_EQ(view->renderer.scale, 0x20000);
    EXPECT_EQ(zoom.itemText(0), QStringLiteral("200%"));
    // The check mark is looked for after the menu has been asked for through the handler, which is
    // when it must match the view's level.
    zoom.getMenu();
    EXPECT_TRUE(wnd->zoomMenu()->actions()[11]->isChecked());
    ViewSliderHandler slider(*wnd, true);
    std::int32_t value = 0;
    ASSERT_TRUE(slider.getValue(&value));
    // Above 100 the slider moves one step for 4 %: 200 % is 100 + 100 / 4 = 125. The same rule
    // makes 150 mean 300 % below.
    EXPECT_EQ(value, 125);
    slider.stepValue(150);
    EXPECT_EQ(view->renderer.scale, 300 * 65536 / 100);
    EXPECT_EQ(zoom.itemText(0), QStringLiteral("300.0%")) << "300 % is no level of the table";
    // A free scale reads with one decimal.
    view->setFreeScale(0x6000);
    // 0x6000 is 24576, and 24576 / 65536 = 0.375.
    EXPECT_EQ(zoom.itemText(0), QStringLiteral("37.5%"));

    ViewChoiceHandler turn(*wnd, false);
    // Entry 1 of the rotation pop-up is a quarter turn; the slider then reads 90 and the text
    // shows it with one decimal.
    ASSERT_TRUE(turn.select(1));
    ViewSliderHandler rotation(*wnd, false);
    ASSERT_TRUE(rotation.getValue(&value));
    EXPECT_EQ(value, 90);
    EXPECT_TRUE(turn.itemText(0).contains(QStringLiteral("90.0")));
}

// Dragging right and down on the preview must raise both scroll coordinates. The exact distance is
// left to the tests of the navigator's maps.
TEST_F(PrevWndTest, MoveDragScrollsTheView) {
    ASSERT_TRUE(view->setZoomLevel(13));
    // The preview is refreshed at the new zoom before its place is read and the drag starts.
    wnd->refresh(false);
    const Point before = view->renderer.scrollPos;
    const Box preview = wnd->parts.part(PrevWnd::kPreviewPart)->rect();
    const Point at{preview.x + preview.w / 2, preview.y + preview.h / 2};
    wnd->parts.dispatchMouse(UIMouse::press(Qt::LeftButton, at));
    wnd->parts.dispatchMouse(UIMouse::move(Qt::LeftButton, {at.x + 5, at.y + 3}));
    wnd->parts.dispatchMouse(UIMouse::release(Qt::LeftButton, {at.x + 5, at.y + 3}));
    EXPECT_GT(view->renderer.scrollPos.x, before.x);
    EXPECT_GT(view->renderer.scrollPos.y, before.y);
    // The preview shows the paper and the red frame of the view.
    DibDC32 &buffer = wnd->parts.buffer();
    // The buffer's height can carry a sign, so its absolute value is used to cover the whole
    // window.
    wnd->parts.paint(buffer, Box{0, 0, buffer.width, std::abs(buffer.height)});
    // Cut to the preview's own rectangle, so red drawn elsewhere in the window is not counted.
    const QImage shot = buffer.surface().copy(preview.x, preview.y, preview.w, preview.h);
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            red += QColor(shot.pixel(x, y)) == QColor(255, 0, 0) ? 1 : 0;
    // Counts pure red pixels only; more than ten are needed, so a stray dot does not pass for the
    // frame.
    EXPECT_GT(red, 10);
}

TEST_F(PrevWndTest, ZoomDragsMeasureAsTheOptionsSayAndTurnsDrawFast) {
    const Box preview = wnd->parts.part(PrevWnd::kPreviewPart)->rect();
    const Point centre{preview.x + preview.w / 2, preview.y + preview.h / 2};
    // A middle drag straight down, from 10 to 30 pixels below the centre.
    struct Case {
        std::int32_t kind;
        bool zooms;
    };
    // The drag triples the distance from the centre without moving sideways. Kinds 0 and 1 answer
    // it with a zoom, kind 2 does not.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.kind);
        AreaTools::config().toolDragZoom = c.kind;
        // Every pass starts from the same level, so the zoom of one case cannot carry over into
        // the next.
        view->setZoomLevel(9);
        const std::int32_t before = view->renderer.scale;
        wnd->parts.dispatchMouse(UIMouse::press(Qt::MiddleButton, {centre.x, centre.y + 10}));
        wnd->parts.dispatchMouse(UIMouse::move(Qt::MiddleButton, {centre.x, centre.y + 30}));
        wnd->parts.dispatchMouse(UIMouse::release(Qt::MiddleButton, {centre.x, centre.y + 30}));
        EXPECT_EQ(view->renderer.scale != before, c.zooms);
    }
    // The configuration is shared by the whole program, so it is put back to its defaults for
    // whatever runs after.
    AreaTools::config() = AreaToolConfig{};

    // A right drag turns the view unsmoothed and gives the smoothing back at the release.
    CZarelView::settings().lowDragQuality = true;
    // Quality 1 is the value that has to come back at the release.
    ASSERT_TRUE(view->setAntialias(true, 1));
    wnd->parts.dispatchMouse(UIMouse::press(Qt::RightButton, {centre.x + 30, centre.y}));
    // The pointer goes from right of the centre to below it, a quarter of the way round. The test
    // asks only that some rotation results.
    wnd->parts.dispatchMouse(UIMouse::move(Qt::RightButton, {centre.x, centre.y + 30}));
    EXPECT_NE(view->renderer.rotationRad, 0.0);
    EXPECT_FALSE(view->renderer.antialias);
    // While the drag lasts the old smoothing is remembered in savedQuality; -1 after the release
    // means nothing is remembered.
    EXPECT_EQ(view->savedQuality, 2);
    wnd->parts.dispatchMouse(UIMouse::release(Qt::RightButton, {centre.x, centre.y + 30}));
    EXPECT_TRUE(view->renderer.antialias);
    EXPECT_EQ(view->renderer.quality, 1);
    EXPECT_EQ(view->savedQuality, -1);
}

} // namespace
} // namespace morvane
