// The tools of mode 4 driven by mouse events on a real view: scrolling, rotating, sizing the
// pen and editing guides and the grid origin on the canvas.
#include "gui/tools/viewTools.h"

#include "core/blend/blendDispatch.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modeMngr.h"
#include "gui/modes/modifierState.h"
#include "gui/tools/toolCursors.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>
#include <memory>
#include <numbers>

namespace morvane {
namespace {

// Modifier keys as the test sets them, independent of the real keyboard. The value stays until it
// is changed, so a test that sets Ctrl keeps it for every later event.
struct FakeKeys : ModifierState {
    Qt::KeyboardModifiers mods;
    Qt::KeyboardModifiers modifiers() const override { return mods; }
    bool spaceDown() const override { return false; }
};

// Hands the mode manager the fixture's single view. The list is empty while view is null, so a
// null target is never returned.
struct OneViewHost : ModeMngrHost {
    CZarelView *view = nullptr;
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override {
        return view ? std::vector<ModeChangeTarget *>{view} : std::vector<ModeChangeTarget *>{};
    }
};

// A pen tip held in memory: a tool reads it through currentTip and writes it back through
// setShapeParam, so a test sees the result of a drag in tip.
struct FakePen : PenSizeTarget {
    PenTipSize tip;
    bool currentTip(PenTipSize &out) override {
        out = tip;
        return true;
    }
    bool setShapeParam(std::int32_t param, std::int32_t value) override {
        // Size is the one parameter expected here. It lands in zoom for an image tip and in radius
        // for the others, and any other parameter number fails the running test.
        EXPECT_EQ(param, 2);
        (tip.imageTip ? tip.zoom : tip.radius) = value;
        return true;
    }
};

// Drives the mode 4 tools through events sent to a real view's viewport. The view is declared
// last, so it is destroyed before the document, keys, pen and mode manager that it was set up
// with.
class ViewToolsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        ViewTools::install();
    }
    // The handlers were installed for the whole process, so they are taken out again before other
    // suites in the same program run.
    static void TearDownTestSuite() { resetModeHandlers(4); }

    void SetUp() override {
        // The settings are shared by all views and outlive a test, so each test starts from
        // defaults. Smoothing is off here, and a test that needs it turns it on for itself.
        CZarelView::settings() = ViewSettings{};
        CZarelView::settings().useAntiAlias = false;
        ASSERT_TRUE(modes.init({}));
        CZarelView::services() = {&modes, nullptr};
        ModifierState::install(&keys);
        view = std::make_unique<CZarelView>(&doc);
        // Without scroll bars and frame the viewport is exactly 200 x 150, which puts its centre
        // at (100, 75). The rotate drags are computed from that centre.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFrameShape(QFrame::NoFrame);
        view->resize(200, 150);
        view->show();
        ASSERT_TRUE(doc.newPaper({400, 300}));
        view->refreshLayout();
        frame.view = view.get();
        modes.setHost(&frame);
        ViewTools::setPenSizeTarget(&pen);
    }
    // The view goes while the modifier source and the services are still installed; those shared
    // pointers are cleared only afterwards, so none outlives the fixture's members.
    void TearDown() override {
        ViewTools::setPenSizeTarget(nullptr);
        view.reset();
        ModifierState::install(nullptr);
        CZarelView::services() = {};
    }

    // Selects sub-tool sub of mode 4 through the manager. Nothing is set on the view directly, so
    // the frame host must already be installed.
    void tool(std::int32_t sub) { modes.setModeValue(nullptr, {4, sub}, true, false); }

    // Sends one event to the viewport. As in Qt's own events, the held buttons include the button
    // of a press but not that of a release; for a move the caller passes them in held. The
    // modifiers come from keys, so the event and the installed modifier state agree.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint at,
               Qt::MouseButtons held = Qt::NoButton) {
        if (type == QEvent::MouseButtonPress)
            held |= button;
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, held, keys.mods);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // A press, two moves and a release. The halfway move makes the tool handle a step before the
    // final one, so an error that adds up over several moves would show in the result.
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        mouse(QEvent::MouseButtonPress, button, from);
        const QPoint mid = (from + to) / 2;
        mouse(QEvent::MouseMove, Qt::NoButton, mid, button);
        mouse(QEvent::MouseMove, Qt::NoButton, to, button);
        mouse(QEvent::MouseButtonRelease, button, to);
    }
    // The client point of a paper point.
    QPoint clientOf(double x, double y) {
        // The result is rounded to whole window pixels, so it can be up to half a pixel off the
        // exact point on each axis.
        PaperWindowMap m;
        EXPECT_TRUE(paperWindowMapOf(view->renderer, m));
        double wx = 0, wy = 0;
        m.map(x, y, wx, wy);
        return QPoint(static_cast<int>(std::lround(wx)), static_cast<int>(std::lround(wy)));
    }
    // Replaces the document's guides and refreshes the overlay before switching them on, so that
    // what is shown and can be grabbed matches the new list.
    void showGuides(std::vector<GuideLine> lines) {
        doc.guides = std::move(lines);
        ViewGridGuides &g = view->gridGuides();
        view->refreshOverlay(false, true);
        g.setGuidesShown(true);
    }

    ModeMngr modes;
    OneViewHost frame;
    FakeKeys keys;
    FakePen pen;
    CZarelDoc doc;
    std::unique_ptr<CZarelView> view;
};

TEST_F(ViewToolsTest, ScrollToolMovesThePaperWithThePointer) {
    ASSERT_TRUE(view->setZoomLevel(11)); // 200 %: the paper is larger than the window
    tool(0);
    // The same reading is taken before and after the drag. The pointer goes 20 window pixels up
    // and left, which at 200 % is 10 paper pixels, so the reading grows by 10 on both axes.
    const Point before = view->renderer.paperPointAt(nullptr, true, true);
    drag({100, 80}, {80, 60});
    const Point after = view->renderer.paperPointAt(nullptr, true, true);
    EXPECT_EQ(after.x - before.x, 10);
    EXPECT_EQ(after.y - before.y, 10);
}

TEST_F(ViewToolsTest, RotateToolDragsTurnsAndAClickResets) {
    tool(1);
    // The press is 50 pixels right of the centre (100, 75) and the release 50 above it, hence pi /
    // 2. Only the size of the turn is checked, not its sign.
    drag({150, 75}, {100, 25}); // a quarter turn around the client centre
    const double turned = view->renderer.rotationRad;
    EXPECT_NEAR(std::fabs(turned), std::numbers::pi / 2, 0.05);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {60, 60});
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {60, 60});
    EXPECT_EQ(view->renderer.rotationDeg, 0);
}

TEST_F(ViewToolsTest, EscapeRestoresTheRotationOfThePress) {
    tool(1);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {150, 75});
    mouse(QEvent::MouseMove, Qt::NoButton, {100, 25}, Qt::LeftButton);
    ASSERT_NE(view->renderer.rotationDeg, 0);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &esc);
    EXPECT_EQ(view->renderer.rotationDeg, 0);
    // Ends the press that Escape has already cancelled, so the view is not left with a button
    // down.
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {100, 25});
}

// A rotate drag redraws the paper rough while it lasts; its release, or Escape, brings the
// smooth display back.
TEST_F(ViewToolsTest, RotateDragShowsTheRoughDisplayUntilItEnds) {
    tool(1);
    // Both ways of ending run on one view. The second pass starts from the turn left by the first,
    // and its drag adds to that, so the rotation is still not 0 when it is checked.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "release");
        view->setAntialias(true, 0);
        ASSERT_TRUE(view->renderer.antialias);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, {150, 75});
        mouse(QEvent::MouseMove, Qt::NoButton, {100, 25}, Qt::LeftButton);
        ASSERT_NE(view->renderer.rotationDeg, 0);
        EXPECT_FALSE(view->renderer.antialias);
        if (escape) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(view.get(), &esc);
            EXPECT_TRUE(view->renderer.antialias);
        }
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {100, 25});
        // Also checked after Escape, where the late release must leave the smooth display on. A
        // savedQuality of -1 means no display quality is still waiting to be restored.
        EXPECT_TRUE(view->renderer.antialias);
        EXPECT_EQ(view->savedQuality, -1);
    }
}

TEST_F(ViewToolsTest, PenSizeFollowsTheDragWithinItsLimits) {
    tool(2);
    pen.tip.radius = 1000;
    pen.tip.maxRadius = 3000;
    struct Case {
        int dx;
        std::int32_t radius;
    };
    // Half a paper pixel of radius per window pixel at 100 %.
    const Case cases[] = {{20, 2000}, {-18, 100}, {-100, 10}, {200, 3000}};
    for (const Case &c : cases) {
        pen.tip.radius = 1000;
        drag({100, 70}, {100 + c.dx, 70});
        EXPECT_EQ(pen.tip.radius, c.radius) << c.dx;
    }
}

TEST_F(ViewToolsTest, GuideDraggedMovesAndDraggedOutIsDeleted) {
    tool(3);
    showGuides({{200, 0, 0, 100}});
    const QPoint on = clientOf(200, 150);
    // The guide is vertical, so the 30 pixels across move it and the 5 along it must not tilt it:
    // dx stays exactly 0.
    drag(on, on + QPoint(30, 5));
    ASSERT_EQ(doc.guides.size(), 1u);
    EXPECT_NEAR(doc.guides[0].x, 230, 0.01);
    EXPECT_EQ(doc.guides[0].dx, 0.0f);
    const QPoint moved = clientOf(230, 150);
    // The release lies left of the viewport, at a negative x, and that deletes the guide.
    drag(moved, QPoint(-20, moved.y()));
    EXPECT_TRUE(doc.guides.empty());
}

TEST_F(ViewToolsTest, CtrlDragTurnsAGuideAndCtrlClickDeletesIt) {
    tool(3);
    showGuides({{200, 0, 0, 100}});
    const QPoint on = clientOf(200, 150);
    keys.mods = Qt::ControlModifier;
    drag(on, on + QPoint(60, 0));
    ASSERT_EQ(doc.guides.size(), 1u);
    EXPECT_EQ(doc.guides[0].dy, 0.0f); // now horizontal
    EXPECT_GT(doc.guides[0].dx, 0.0f);
    // A point on the turned guide, 10 paper pixels along it from its base point. Pressing and
    // releasing there without a move, with Ctrl still held, counts as a click and deletes the
    // guide.
    const QPoint still = clientOf(doc.guides[0].x + 10, doc.guides[0].y);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, still);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, still);
    EXPECT_TRUE(doc.guides.empty());
    keys.mods = {};
}

TEST_F(ViewToolsTest, HiddenGuidesAreNotGrabbedButGridPointsAre) {
    tool(3);
    // Set without showGuides, so the guide stays hidden. It runs through x = 100, the same place
    // as the grid intersection dragged below, so a hidden guide that could be grabbed would move
    // instead of the grid.
    doc.guides = {{100, 0, 0, 100}};
    view->refreshOverlay(false, true);
    GridSettings grid = view->gridGuides().gridSettings();
    grid.orgX = 0;
    grid.orgY = 0;
    view->gridGuides().applyGridSettings(grid);
    ASSERT_TRUE(view->gridGuides().projectGrid());
    ASSERT_TRUE(view->gridGuides().setGridShown(true));
    // Drag the intersection (100, 100) by 30, 20 paper pixels.
    const QPoint cross = clientOf(100, 100);
    drag(cross, cross + QPoint(30, 20));
    EXPECT_EQ(doc.guides.size(), 1u);
    EXPECT_EQ(doc.guides[0].x, 100.0f);
    EXPECT_EQ(view->gridGuides().gridSettings().orgX, 30);
    EXPECT_EQ(view->gridGuides().gridSettings().orgY, 20);
    // By exactly one cell: the origin stays.
    const QPoint next = clientOf(130, 120);
    // The origin is kept within one cell: 30 + 100 comes back to 30.
    drag(next, next + QPoint(100, 0));
    EXPECT_EQ(view->gridGuides().gridSettings().orgX, 30);
}

TEST_F(ViewToolsTest, GuideToolCursorTellsWhatAPressWouldGrab) {
    tool(3);
    // Guides through the paper point (200, 150) at four slopes, tried one at a time.
    struct Case {
        const char *name;
        GuideLine guide;
        std::int32_t cursor;
    };
    // Paper y grows downwards, so equal signs of dx and dy fall to the right and opposite signs
    // rise.
    const Case cases[] = {
        {"vertical", {200, 150, 0, 100}, 41},
        {"horizontal", {200, 150, 100, 0}, 42},
        {"falling diagonal", {200, 150, 100, 100}, 43},
        {"rising diagonal", {200, 150, 100, -100}, 44},
    };
    const QPoint on = clientOf(200, 150);
    const Point p{on.x(), on.y()};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showGuides({c.guide});
        EXPECT_EQ(ToolCursors::guideCursorAt(*view, p), c.cursor);
        mouse(QEvent::MouseMove, Qt::NoButton, on);
        // Compares shapes only. Two cursors made from pictures would both report Qt::BitmapCursor,
        // so the number check above is the one that tells them apart.
        EXPECT_EQ(view->viewport()->cursor().shape(), ToolCursors::cursorOf(c.cursor).shape());
    }
    // No event is sent here; the changed key state reaches guideCursorAt through the installed
    // modifier source alone.
    keys.mods = Qt::ControlModifier;
    EXPECT_EQ(ToolCursors::guideCursorAt(*view, p), ToolCursors::kGuideRotate);
    keys.mods = {};
    // Hidden guides are not offered; away from everything the tool's own cursor shows.
    view->gridGuides().setGuidesShown(false);
    EXPECT_EQ(ToolCursors::guideCursorAt(*view, p), 0);
    EXPECT_EQ(ToolCursors::gridCursorAt(*view, p), 0);
    // A grid intersection offers the grid's move.
    GridSettings grid = view->gridGuides().gridSettings();
    grid.orgX = 0;
    grid.orgY = 0;
    view->gridGuides().applyGridSettings(grid);
    ASSERT_TRUE(view->gridGuides().projectGrid());
    ASSERT_TRUE(view->gridGuides().setGridShown(true));
    const QPoint cross = clientOf(100, 100);
    EXPECT_EQ(ToolCursors::gridCursorAt(*view, {cross.x(), cross.y()}), ToolCursors::kGridMove);
    mouse(QEvent::MouseMove, Qt::NoButton, cross);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeAllCursor);
    const QPoint between = clientOf(150, 150);
    mouse(QEvent::MouseMove, Qt::NoButton, between);
    EXPECT_EQ(view->viewport()->cursor().shape(),
              ToolCursors::cursorOf(ToolCursors::kGuideTool).shape());
}

TEST_F(ViewToolsTest, RightClickMenuAddsAGuideAndShowsTheGuides) {
    tool(3);
    // Answers with a command number at once. A real menu would wait for a user and block the test.
    ViewTools::menuRunner() = [](QMenu &, QPoint) { return 33349; };
    const QPoint at = clientOf(120, 90);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, at);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, at);
    // The runner is shared by the whole process, so the real menu is put back before the first
    // ASSERT, which could leave the test early. A dismissed menu yields 0.
    ViewTools::menuRunner() = [](QMenu &menu, QPoint p) {
        const QAction *a = menu.exec(p);
        return a ? a->data().toInt() : 0;
    };
    ASSERT_EQ(doc.guides.size(), 1u);
    EXPECT_NEAR(doc.guides[0].y, 90, 0.5);
    EXPECT_EQ(doc.guides[0].dx, 100.0f);
    // The test never switches the guides on, so the menu command itself must have done it.
    EXPECT_TRUE(view->gridGuides().guidesShown());
}

} // namespace
} // namespace morvane
