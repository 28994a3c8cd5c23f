// The canvas view draws its document's paper: what each window pixel shows at a zoom and a
// rotation, how changes and idle time bring the smooth image up to date, and the document
// that feeds it.
#include "gui/view/zarelView.h"

#include "core/base/bmp.h"
#include "core/base/bmpWriter.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/paper.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/viewOverlayPainter.h"
#include "gui/view/viewScrollZoom.h"
#include "platform/cpuLevel.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>

#include <functional>
#include <memory>
#include <numbers>

namespace morvane {
namespace {

// All three bytes are equal, so the value reads the same in RGB and BGR order. The alpha byte is
// zero, which is why the comparisons mask it out.
constexpr std::uint32_t kBackground = 0x808080;

// A colour of its own for every paper pixel of a small paper.
std::uint32_t patternAt(std::int32_t x, std::int32_t y) {
    // Red mixes both coordinates, green is the low byte of y and blue the low byte of x. Pixel
    // (10, 20) gives red (70 + 260) & 0xFF = 0x4A, so 0xFF4A140A. Colours are distinct within a
    // 256 by 256 area and repeat every 256 pixels in either direction.
    return 0xFF000000u | (std::uint32_t((x * 7 + y * 13) & 0xFF) << 16) |
           (std::uint32_t(y & 0xFF) << 8) | std::uint32_t(x & 0xFF);
}

// Each test gets a new document with no paper and no views. The usual path is patternView() to
// build the scene, a change of zoom or rotation, then shown() or compareWithModel() to read back
// the pixels.
class CanvasViewTest : public ::testing::Test {
protected:
    // Runs once, ahead of the first fixture object. Qt widgets cannot be constructed before the
    // application object exists, and the blend engine is set up here for every test of the suite.
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
    }

    // The settings are one object shared by all views and they outlast a test. Resetting them here
    // keeps a refresh rate or flip setting changed by one test from reaching the next.
    void SetUp() override {
        CZarelView::settings() = ViewSettings{};
        CZarelView::settings().docBgCol = kBackground;
        // Without smoothing, a window pixel can be compared exactly with one paper pixel. Tests of
        // the smooth image switch it on for each view with setAntialias().
        CZarelView::settings().useAntiAlias = false;
    }

    // A view of the client size; the first view of a document starts when the paper is made.
    CZarelView *addView(Size client) {
        auto view = std::make_unique<CZarelView>(&doc);
        // Scroll bars or a frame would take space from the viewport, and the client size passed in
        // would no longer be the size of the image that the tests compare.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFrameShape(QFrame::NoFrame);
        view->resize(client.w, client.h);
        view->show();
        // Growing the vector moves only the owning pointers, so the raw pointers handed out
        // earlier stay valid until their view is erased or the vector is cleared.
        views.push_back(std::move(view));
        return views.back().get();
    }

    // Paper of the pattern, shown by one view of the client size.
    CZarelView *patternView(Size paper, Size client) {
        // The view has to exist before newPaper() when it is the document's first, because making
        // the paper is what starts it. A view added afterwards must be started by the test with
        // OnInitialUpdate().
        CZarelView *view = addView(client);
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so does
        // not compile in a function that returns a pointer.
        EXPECT_TRUE(doc.newPaper(paper));
        paintPattern();
        EXPECT_TRUE(view->renderer.isReady());
        view->refreshLayout();
        return view;
    }

    void paintPattern() {
        // Writes straight into the composite and tells no view about it. A view shows the pattern
        // only after a redraw such as the one in shown().
        XDib32 &composite = *doc.paper()->composite();
        for (std::int32_t y = 0; y < composite.height; ++y)
            for (std::int32_t x = 0; x < composite.width; ++x)
                *reinterpret_cast<std::uint32_t *>(composite.getPixelPtr(x, y)) = patternAt(x, y);
    }

    // Reads without a range check, so a model passed to compareWithModel() must map each window
    // pixel inside the visible paper to coordinates within the paper.
    std::uint32_t paperPixel(std::int32_t x, std::int32_t y) {
        return *reinterpret_cast<std::uint32_t *>(doc.paper()->composite()->getPixelPtr(x, y));
    }

    // Paints everything and finishes the smooth image as idle time would.
    static QImage shown(CZarelView *view) {
        view->redrawNow(true, false, false);
        // paintPendingSmooth() returns true as long as it should be called again. The limit turns
        // a view that never finishes into a failed comparison instead of a hung test run.
        for (int i = 0; i < 100000 && view->paintPendingSmooth(); ++i) {
        }
        return view->grabDisplay();
    }

    // Compares every window pixel with the paper pixel the model puts there, or with the
    // background outside the visible paper. Returns the number of mismatches.
    template <typename Model> int compareWithModel(CZarelView *view, Model model) {
        const QImage image = shown(view);
        const Rect paper = view->renderer.visibleWindowRect();
        int mismatches = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Right and bottom are exclusive. The model is called only for inside pixels, so
                // it need not cope with coordinates beyond the paper.
                const bool inside =
                    x >= paper.left && x < paper.right && y >= paper.top && y < paper.bottom;
                const std::uint32_t want = inside ? model(x, y) : kBackground;
                // The increment comes after the &&, so it runs only for a differing pixel: every
                // mismatch is counted, but only the first three are reported in detail. Alpha is
                // masked off on both sides.
                if ((image.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF) && mismatches++ < 3)
                    ADD_FAILURE() << "window " << x << ", " << y << std::hex << " shows "
                                  << image.pixel(x, y) << ", want " << want;
            }
        }
        return mismatches;
    }

    // Declared before the views so that it is destroyed after them, since members are destroyed in
    // reverse order and the views are built on this document.
    CZarelDoc doc;
    std::vector<std::unique_ptr<CZarelView>> views;
};

TEST_F(CanvasViewTest, PlainDrawingShowsTheNearestPaperPixel) {
    // 50 %: the paper is smaller than the window and centred; 200 %: it is larger.
    for (const std::int32_t level : {9, 7, 11}) {
        // Dropping the last round's view makes the next one the document's first again, so the
        // newPaper() call in patternView() starts it.
        views.clear();
        CZarelView *view = patternView({300, 200}, {250, 170});
        // A new view already stands at level 9, the same start from which the Ctrl key test gets
        // to 10 in one step.
        if (level != 9) {
            ASSERT_TRUE(view->setZoomLevel(level));
        }
        const ViewRenderer &r = view->renderer;
        const std::int32_t scale = r.scale;
        EXPECT_EQ(
            compareWithModel(view,
                             [&](int x, int y) {
                                 // The scale is 16.16 fixed point with 65536 for 100 %. A window
                                 // offset of 5 gives (5 << 16) / 0x20000 = 2 at 200 % and (5 <<
                                 // 16) / 0x8000 = 10 at 50 %. The offset is widened first because
                                 // the shift would overflow 32 bits from 32768 on.
                                 const std::int64_t px =
                                     r.origin.x + ((std::int64_t(x - r.paperPos.x) << 16) / scale);
                                 const std::int64_t py =
                                     r.origin.y + ((std::int64_t(y - r.paperPos.y) << 16) / scale);
                                 return paperPixel(int(px), int(py));
                             }),
            0)
            << "level " << level;
    }
}

TEST_F(CanvasViewTest, QuarterTurnShowsThePaperTurnedAnticlockwise) {
    CZarelView *view = patternView({300, 200}, {250, 330});
    // The stored angle runs opposite to the turn count and to the menu labels: three turns are 90
    // degrees here, while the menu's 90° command ends with a stored angle of 270.
    ASSERT_TRUE(view->setQuarterTurns(3)); // 90 degrees
    const ViewRenderer &r = view->renderer;
    Size box;
    ASSERT_TRUE(view->renderer.getBoxSize(const_cast<Size &>(box)));
    // The sides of the 300 by 200 paper are swapped. The box fits into the 250 by 330 window, so
    // the whole turned paper is compared along with the background around it.
    EXPECT_EQ(box, (Size{200, 300}));
    // Layout pixel (u, v) of the turned paper is paper pixel (width - 1 - v, u).
    EXPECT_EQ(compareWithModel(view,
                               [&](int x, int y) {
                                   // At 100 % one window pixel is one layout pixel, so the mapping
                                   // is a plain shift with no division by the scale.
                                   const int u = x - r.paperPos.x + r.origin.x;
                                   const int v = y - r.paperPos.y + r.origin.y;
                                   // Layout pixel (0, 0) reads paper pixel (299, 0) and layout
                                   // pixel (0, 299) reads (0, 0). The paper's top right corner is
                                   // thus at the top left, and its top left corner at the bottom
                                   // left.
                                   return paperPixel(300 - 1 - v, u);
                               }),
              0);
}

TEST_F(CanvasViewTest, DelayedSmoothDrawingEndsEqualToUndelayed) {
    struct Case {
        double angle;
        std::int32_t level;
        std::int32_t quality;
    };
    const Case cases[] = {
        {std::numbers::pi / 6, 9, 0}, {std::numbers::pi / 6, 7, 2}, {0.0, 7, 2}, {0.0, 8, 1}};
    for (const Case &c : cases) {
        views.clear();
        CZarelView *delayed = patternView({400, 300}, {260, 230});
        // The paper exists already, so this second view is not started by newPaper() and needs its
        // own OnInitialUpdate(). Both views draw the same composite, so any difference comes from
        // how they draw.
        CZarelView *whole = addView({260, 230});
        ASSERT_TRUE(whole->OnInitialUpdate());
        whole->refreshLayout();
        whole->renderer.delayedDisplay = false;
        delayed->renderer.budgetMs = 0; // one block per paint, the rest pending
        for (CZarelView *view : {delayed, whole}) {
            view->setAntialias(true, c.quality);
            view->setZoomLevel(c.level);
            if (c.angle != 0.0) {
                ASSERT_TRUE(view->setViewAngle(c.angle));
            }
        }
        delayed->redrawNow(true, false, false);
        EXPECT_TRUE(delayed->renderer.pendingValid) << "the first paint left blocks pending";
        int steps = 0;
        // Each call stands for one stretch of idle time. The step limit ends the test if the
        // pending work never runs out, and the count afterwards shows that the work really was
        // spread over several calls.
        while (delayed->paintPendingSmooth())
            ASSERT_LT(++steps, 100000);
        EXPECT_GT(steps, 1);
        EXPECT_FALSE(delayed->paintPendingSmooth()) << "nothing is left";
        // The delayed image is taken with grabDisplay() alone. Passing it through shown() would
        // redraw everything and hide a block that the pending steps had missed.
        EXPECT_EQ(delayed->grabDisplay(), shown(whole)) << c.angle << " " << c.level;
    }
}

TEST_F(CanvasViewTest, ChangedPaperIsShownAsARebuiltViewShowsIt) {
    struct Case {
        std::uint32_t flags;
        bool rotated;
        bool antialias;
        std::int32_t level;
    };
    const Case cases[] = {
        {CZarelView::kPaintNow, false, true, 7},
        {0, false, true, 7}, // invalidated, drawn by the next paint event
        {CZarelView::kPaintNow, true, true, 7},
        {0, true, true, 7},
        {0, false, false, 10}, // plain at 150 %: a paper pixel covers one or two columns
        {0, false, false, 8},
    };
    for (const Case &c : cases) {
        // Used for both the updated and the fresh view, so that the two reach their state through
        // the same calls and differ only in when the paper changed.
        auto setUp = [&](CZarelView *view) {
            view->setAntialias(c.antialias, 2);
            view->setZoomLevel(c.level);
            if (c.rotated)
                view->setViewAngle(std::numbers::pi / 5);
        };
        views.clear();
        CZarelView *view = patternView({400, 300}, {260, 230});
        setUp(view);
        // Finishes the image before the paper changes. Otherwise blocks still pending would be
        // drawn from the changed paper later and could cover for an update that missed them.
        shown(view);
        // Small changes at every offset against the window's pixel grid, and a larger one.
        std::vector<Box> changes{{150, 100, 37, 29}};
        // Gives left edges 120, 126, 132, 135, 141 and 147 with widths 1, 2, 3, 1, 2, 3. At 50 %,
        // where two paper columns share a window column, changes thus begin on both even and odd
        // columns.
        for (std::int32_t i = 0; i < 6; ++i)
            changes.push_back({120 + 5 * i + i % 3, 90 + 4 * i, 1 + i % 3, 2});
        for (const Box &changed : changes) {
            // The paper is altered before the view is told, because with kPaintNow the view draws
            // the area during the call.
            doc.paper()->composite()->fillBox(changed, 0xFF20C040);
            ASSERT_TRUE(view->onPaperChanged(changed, c.flags));
        }
        if ((c.flags & CZarelView::kPaintNow) == 0) {
            // render() runs the paint synchronously, without waiting for the event loop. The
            // picture it returns is not used; what counts is that the view's own image is brought
            // up to date.
            QImage screen(view->viewport()->size(), QImage::Format_ARGB32);
            view->viewport()->render(&screen); // the paint event the invalidation asked for
        }
        // No full redraw here, in contrast to the fresh view below: the image has to be right from
        // the partial updates alone.
        const QImage updated = view->grabDisplay();

        CZarelView *fresh = addView({260, 230});
        ASSERT_TRUE(fresh->OnInitialUpdate());
        fresh->refreshLayout();
        setUp(fresh);
        EXPECT_EQ(updated, shown(fresh))
            << c.flags << " " << c.rotated << " " << c.antialias << " " << c.level;
    }
}

TEST_F(CanvasViewTest, FlippedViewShowsTheMirrorImage) {
    CZarelView *view = patternView({300, 200}, {250, 170});
    view->setZoomLevel(10);
    const QImage plain = shown(view);
    ASSERT_TRUE(view->setFlip(true));
    EXPECT_EQ(shown(view), plain.mirrored(true, false));
    QImage screen(view->viewport()->size(), QImage::Format_ARGB32);
    view->viewport()->render(&screen);
    // Both images are converted to RGB32, so that their formats match and alpha cannot make them
    // differ.
    EXPECT_EQ(screen.convertToFormat(QImage::Format_RGB32),
              plain.mirrored(true, false).convertToFormat(QImage::Format_RGB32))
        << "the window shows the mirror too";
}

TEST_F(CanvasViewTest, StatusTextsFollowZoomAndRotation) {
    CZarelView *view = patternView({300, 200}, {250, 170});
    QStringList last;
    int emitted = 0;
    QObject::connect(view, &CZarelView::statusTextChanged,
                     [&](const QString &zoom, const QString &rotation, const QString &size) {
                         last = {zoom, rotation, size};
                         ++emitted;
                     });
    // The steps build on each other on one view, so the quarter turn still shows the 110.0% of the
    // step before. That scale is 0x1199A / 65536 = 1.1; a free scale is shown with one decimal,
    // the table level as plain 50%.
    struct Step {
        std::function<bool()> act;
        const char *zoom;
        const char *rotation;
    };
    const Step steps[] = {
        {[&] { return view->setZoomLevel(7); }, "50%", "  0\u00B0"},
        {[&] { return view->setFreeScale(0x1199A); }, "110.0%", "  0\u00B0"},
        {[&] { return view->setQuarterTurns(1); }, "110.0%", "  90.0\u00B0"},
    };
    for (const Step &s : steps) {
        // Cleared for each step, so that a text left from an earlier step cannot pass for a new
        // signal.
        emitted = 0;
        ASSERT_TRUE(s.act());
        ASSERT_GT(emitted, 0);
        EXPECT_EQ(last.at(0).toStdString(), s.zoom);
        EXPECT_EQ(last.at(1).toStdString(), s.rotation);
        // The size text gives the paper's own width and height, so it stays the same even after
        // the quarter turn swaps the sides on screen.
        EXPECT_EQ(last.at(2).toStdString(), "w 300 x h 200");
    }
}

// The items as "label" with a "*" for the checked one.
std::vector<std::string> menuItems(const QMenu &menu) {
    std::vector<std::string> items;
    for (const QAction *a : menu.actions())
        items.push_back(a->text().toStdString() + (a->isChecked() ? "*" : ""));
    return items;
}

TEST_F(CanvasViewTest, StatusPaneMenusCheckTheCurrentZoomAndTurn) {
    CZarelView *view = patternView({40, 30}, {64, 48});
    view->setZoomLevel(kZoomLevel100 + 1);
    view->setZoomLevel(kZoomLevel100);
    ASSERT_EQ(view->renderer.zoomIndex, kZoomLevel100);
    QMenu zoom;
    view->scrollZoom().fillZoomMenu(zoom);
    // There is one action per zoom level, in table order, so a level serves directly as the index
    // of its action.
    ASSERT_EQ(zoom.actions().size(), kZoomLevelCount);
    EXPECT_TRUE(zoom.actions()[kZoomLevel100]->isChecked());
    EXPECT_EQ(zoom.actions()[kZoomLevel100]->data().toInt(), kZoomLevel100);

    const struct {
        std::int32_t turns;
        bool flipped, swapSetting;
        std::vector<std::string> items;
    } cases[] = {
        {0, false, true, {"0°*", "90°", "180°", "270°"}},
        {1, false, true, {"0°", "90°*", "180°", "270°"}},
        {2, false, true, {"0°", "90°", "180°*", "270°"}},
        // A flipped view turns the other way for the same menu item when the setting asks.
        {1, true, true, {"0°", "90°", "180°", "270°*"}},
        {1, true, false, {"0°", "90°*", "180°", "270°"}},
    };
    for (const auto &c : cases) {
        CZarelView::settings().prevRotFlipLR = c.swapSetting;
        // The flip is set before the turn because the turn's direction can depend on it. With the
        // setting on, one turn in a flipped view checks 270°, which is 4 - 1 = 3 turns, and with
        // it off 90°.
        view->setFlip(c.flipped);
        // Returns to no turn, so that a case does not start from the turn the last one left.
        view->applyQuarterTurns(0);
        view->applyQuarterTurns(c.turns);
        QMenu rotation;
        view->scrollZoom().fillRotationMenu(rotation);
        EXPECT_EQ(menuItems(rotation), c.items) << c.turns << c.flipped << c.swapSetting;
        // The action carries its command number, and that number stays the same whichever item is
        // checked. The next test runs this command directly.
        EXPECT_EQ(rotation.actions()[1]->data().toInt(), 32777);
    }
}

TEST_F(CanvasViewTest, ViewMenuCommandsZoomTurnFlipAndScroll) {
    CZarelView *view = patternView({400, 300}, {64, 48});
    CommandState state;
    view->setZoomLevel(0);
    ASSERT_TRUE(view->commandState(32772, state));
    EXPECT_FALSE(state.enabled); // no level below the first
    // A disabled command is taken and does nothing.
    EXPECT_TRUE(view->runCommand(32772));
    EXPECT_EQ(view->renderer.zoomIndex, 0);
    EXPECT_TRUE(view->runCommand(32771));
    EXPECT_EQ(view->renderer.zoomIndex, 1);

    EXPECT_TRUE(view->runCommand(32894));
    EXPECT_EQ(view->renderer.zoomIndex, kZoomLevel100);
    view->commandState(32894, state);
    EXPECT_FALSE(state.enabled);

    // From a free scale, zooming in goes to the level above the nearest one.
    view->setFreeScale(kZoomTable[kZoomLevel100].scale + 1000);
    // The 1000 added to the scale is about 1.5 percentage points in 16.16, too little to bring
    // another level nearer. Zooming in must still go up one level, not merely snap to the nearest.
    EXPECT_EQ(view->renderer.nearestZoomLevel(), kZoomLevel100);
    EXPECT_TRUE(view->runCommand(32771));
    EXPECT_EQ(view->renderer.zoomIndex, kZoomLevel100 + 1);

    EXPECT_TRUE(view->runCommand(32777));
    // Whole degrees times 65536. The 90° menu command stores 270 because the stored angle counts
    // the other way.
    EXPECT_EQ(view->renderer.rotationDeg, 270 * 65536);
    EXPECT_TRUE(view->runCommand(32857));
    EXPECT_TRUE(view->isFlipped());
    view->commandState(32857, state);
    EXPECT_TRUE(state.checked);
    // Back to an unturned, unflipped view at 100 %.
    EXPECT_TRUE(view->runCommand(33005));
    EXPECT_FALSE(view->isFlipped());
    EXPECT_EQ(view->renderer.rotationDeg, 0);
    EXPECT_EQ(view->renderer.zoomIndex, kZoomLevel100);

    // A 15-degree step, and the other way back.
    EXPECT_TRUE(view->runCommand(33053));
    EXPECT_NEAR(view->renderer.rotationRad, std::numbers::pi / 12, 1e-6);
    EXPECT_TRUE(view->runCommand(33052));
    // Compared exactly: the two opposite steps must cancel without leaving a rounding remainder,
    // which repeated turning would add up.
    EXPECT_EQ(view->renderer.rotationDeg, 0);

    // The scroll commands move the paper by 20 window pixels.
    const Point before = view->renderer.origin;
    EXPECT_TRUE(view->runCommand(33001));
    EXPECT_NE(view->renderer.origin.y, before.y);
    // A command the view does not handle returns false, unlike a disabled one, which returns true
    // as taken.
    EXPECT_FALSE(view->runCommand(33010));
}

TEST_F(CanvasViewTest, OutlineTimerTakesTwoFramesOfTheDisplay) {
    struct Case {
        std::int32_t rate;
        std::int32_t period;
    };
    // Two frames last 2000 / rate milliseconds, rounded down: 2000 / 75 = 26.7 gives 26 and 2000 /
    // 144 = 13.9 gives 13. Rates of 4 and -1 are not used as they are and fall back to the 33 of a
    // 60 Hz display.
    for (const Case c : {Case{60, 33}, Case{75, 26}, Case{144, 13}, Case{4, 33}, Case{-1, 33}}) {
        CZarelView::settings().refreshRate = c.rate;
        CZarelView view(&doc);
        EXPECT_EQ(view.overlayPainter().timerPeriodMs(), c.period) << c.rate;
    }
}

TEST_F(CanvasViewTest, ViewsOfADocumentHaveTheirOwnTimersAndIndices) {
    CZarelView *first = patternView({100, 100}, {120, 120});
    CZarelView *second = addView({120, 120});
    ASSERT_TRUE(second->OnInitialUpdate()) << "a further view binds the same paper";
    EXPECT_NE(first->overlayPainter().timerId(), second->overlayPainter().timerId());
    EXPECT_EQ(second->overlayPainter().timerId(), std::uint64_t(CZarelView::viewCount()) + 1);
    EXPECT_EQ(first->overlayPainter().lowestTimerId(), first->overlayPainter().timerId());
    // The lowest ID is taken over the document's views, so both views give the same answer, the
    // first one's.
    EXPECT_EQ(second->overlayPainter().lowestTimerId(), first->overlayPainter().timerId());
    EXPECT_EQ(first->viewIndex(), 0);
    EXPECT_EQ(second->viewIndex(), 1);
    views.erase(views.begin());
    EXPECT_EQ(second->viewIndex(), 0) << "a destroyed view leaves the document";
    EXPECT_EQ(doc.views().size(), 1u);
}

// Each view's window shows the paper's title, with the view's number while several show it;
// the views left are numbered anew as one goes, and all follow a new title.
TEST_F(CanvasViewTest, EachViewsWindowShowsThePaperAndItsNumberWhileSeveralShowIt) {
    doc.SetTitle(QStringLiteral("p.png"));
    // Must stay declared before the views below. A QWidget deletes its children, so a frame that
    // went first would delete a view that its unique_ptr still owns; a view that goes first just
    // leaves its parent.
    std::vector<std::unique_ptr<QWidget>> frames;
    const auto framed = [&] {
        frames.push_back(std::make_unique<QWidget>());
        return std::make_unique<CZarelView>(&doc, frames.back().get());
    };
    const auto titles = [&] {
        std::vector<QString> shown;
        for (const auto &frame : frames)
            shown.push_back(frame->windowTitle());
        return shown;
    };
    auto first = framed();
    EXPECT_EQ(titles(), (std::vector<QString>{"p.png"}));
    auto second = framed();
    auto third = framed();
    EXPECT_EQ(titles(), (std::vector<QString>{"p.png:1", "p.png:2", "p.png:3"}));
    EXPECT_EQ(doc.viewTitle(second.get()), QStringLiteral("p.png:2"));
    // The first frame keeps its last title from here on, as no view is left to update it. The
    // other two views move up to numbers 1 and 2.
    first.reset();
    EXPECT_EQ(titles(), (std::vector<QString>{"p.png:1", "p.png:1", "p.png:2"}));
    doc.SetTitle(QStringLiteral("q.png"));
    EXPECT_EQ(titles(), (std::vector<QString>{"p.png:1", "q.png:1", "q.png:2"}));
    third.reset();
    // With a single view left the number is dropped altogether.
    EXPECT_EQ(doc.viewTitle(second.get()), QStringLiteral("q.png"));
    EXPECT_EQ(frames[1]->windowTitle(), QStringLiteral("q.png"));
}

// The document's active view: the frame's when it is one of the document's, else the first;
// the canvas and the view the document drives are one object whichever views came and went.
TEST_F(CanvasViewTest, TheActiveViewIsTheFramesWhenItIsOneOfTheDocuments) {
    // Stands in for the main window and lets each case choose which view the frame reports as
    // active.
    struct Frame : DocFrame {
        CZarelView *active = nullptr;
        CZarelView *activeView() const override { return active; }
    } frame;
    // The frame is set for all documents at once and points to a local object, so it has to be
    // cleared before the test ends. The checks in between are EXPECTs, which do not return early.
    CZarelDoc::setFrame(&frame);
    CZarelDoc other;
    // A view of another document. When the frame reports it, the document must not take it for its
    // own and falls back to its first view.
    CZarelView stranger(&other);
    CZarelView *first = addView({60, 60});
    CZarelView *second = addView({60, 60});
    CZarelView *third = addView({60, 60});
    const struct {
        CZarelView *framed;
        CZarelView *expected;
    } cases[] = {{nullptr, first}, {second, second}, {third, third}, {&stranger, first}};
    for (const auto &c : cases) {
        frame.active = c.framed;
        EXPECT_EQ(doc.getActiveView(), c.expected);
        EXPECT_EQ(doc.activeDocView()->dialogParent(), c.expected);
    }
    // Removes the middle view, so that the document's view and the face it drives would no longer
    // match if only one of the two were taken out.
    views.erase(views.begin() + 1);
    frame.active = third;
    EXPECT_EQ(doc.activeDocView()->dialogParent(), third) << "the faces leave together";
    views.clear();
    EXPECT_EQ(doc.getActiveView(), nullptr);
    EXPECT_EQ(doc.activeDocView(), nullptr);
    CZarelDoc::setFrame(nullptr);
}

// Select all: the outline timer draws marching ants along the paper's edge, in black and
// white, and moves them on each step; a view that shows no selection draws none.
TEST_F(CanvasViewTest, TheOutlineTimerDrawsTheSelectionsAnts) {
    CZarelView *view = patternView({40, 30}, {100, 80});
    const Rect paper = view->renderer.visibleWindowRect();
    ASSERT_EQ(paper.right - paper.left, 40);
    const auto antsOnTopEdge = [&](const QImage &image) {
        std::string ants;
        for (std::int32_t x = paper.left; x < paper.right; ++x) {
            const std::uint32_t c = image.pixel(x, paper.top) & 0xFFFFFF;
            // Black gives B, white gives W and any other colour a dot, so a dot in the string
            // means that no ant covers that column.
            ants += c == 0 ? 'B' : c == 0xFFFFFF ? 'W' : '.';
        }
        return ants;
    };
    const auto step = [&] {
        // At the default pace the ants move on every second tick.
        view->overlayPainter().onSelectionTimer();
        view->overlayPainter().onSelectionTimer();
        return antsOnTopEdge(view->grabDisplay());
    };
    EXPECT_EQ(step(), std::string(40, '.')) << "no selection, no ants";

    // Select all goes to the document, while the ants are drawn by the view's overlay on its next
    // timer ticks.
    ASSERT_TRUE(doc.runCommand(32827));
    const std::string first = step();
    EXPECT_EQ(first.find('.'), std::string::npos) << first;
    EXPECT_NE(first.find('B'), std::string::npos) << first;
    EXPECT_NE(first.find('W'), std::string::npos) << first;
    const std::string second = step();
    EXPECT_NE(second, first) << "the ants march";
    // One step moves the ants one pixel to the right along the top edge: column x now shows what
    // column x - 1 showed. Column 0 has no left neighbour, so only 39 columns are compared.
    EXPECT_EQ(second.substr(1), first.substr(0, 39)) << first << " then " << second;
}

TEST_F(CanvasViewTest, CtrlWithThePlusOrMinusKeyZooms) {
    struct Case {
        std::int32_t scanCode;
        bool japanese;
        std::int32_t direction;
    };
    // The key for zooming in depends on the keyboard: code 13 counts only on a non-Japanese one
    // and code 39 only on a Japanese one. Code 12 zooms out on both, and 0 means the key does not
    // zoom.
    const Case cases[] = {{13, false, 1}, {12, false, -1}, {39, true, 1},
                          {13, true, 0},  {39, false, 0},  {12, true, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(CZarelView::isZoomKey(c.scanCode, c.japanese), c.direction) << c.scanCode;

    CZarelView *view = patternView({300, 200}, {250, 170});
    // This constructor leaves the native scan code at 0, so the event exercises zooming by the Qt
    // key or text, not by the scan codes tested above.
    QKeyEvent in(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier, "=");
    QCoreApplication::sendEvent(view, &in);
    EXPECT_EQ(view->renderer.zoomIndex, 10);
    QKeyEvent out(QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier, "-");
    QCoreApplication::sendEvent(view, &out);
    QCoreApplication::sendEvent(view, &out);
    // One step in and two out from level 9: 9, 10, 9, 8.
    EXPECT_EQ(view->renderer.zoomIndex, 8);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-");
    QCoreApplication::sendEvent(view, &plain);
    EXPECT_EQ(view->renderer.zoomIndex, 8) << "without Ctrl the key does not zoom";
}

TEST_F(CanvasViewTest, ADocumentClosedBeforeItsViewIsNotReachedAgain) {
    auto owned = std::make_unique<CZarelDoc>();
    auto view = std::make_unique<CZarelView>(owned.get());
    view->resize(100, 100);
    ASSERT_TRUE(owned->newPaper({50, 40}));
    // Reverses the fixture's order of destruction. The view must then report no document, refuse
    // changes and give -1 as its index instead of following its old pointer.
    owned.reset();
    EXPECT_EQ(view->document(), nullptr);
    EXPECT_FALSE(view->onPaperChanged({0, 0, 10, 10}, 0));
    EXPECT_EQ(view->viewIndex(), -1);
}

TEST_F(CanvasViewTest, OpenedBitmapIsShownAndTitled) {
    TempDir dir;
    BMP bitmap;
    ASSERT_TRUE(bitmap.create(40, 30, 24));
    BmpBMPIF pixels(&bitmap);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Bytes lie in the order blue, green, red. The largest values are 39 * 5 = 195 and 29
            // * 7 = 203, so none wraps round.
            std::uint8_t *p = pixels.pixelAt(x, y);
            p[0] = std::uint8_t(x * 5);
            p[1] = std::uint8_t(y * 7);
            p[2] = 200;
        }
    // The upper-case extension also checks that the file type is recognised whatever its case. The
    // title keeps the name as written, without the folder.
    const std::string path = dir.file("pic.BMP");
    ASSERT_TRUE(saveBmpFile(path, pixels));
    CZarelView *view = addView({100, 80});
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.title().toStdString(), "pic.BMP");
    EXPECT_EQ(doc.filePath(), path);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.paper()->size(), (Size{40, 30}));
    view->refreshLayout();
    const QImage image = shown(view);
    const Point at = view->renderer.paperToWindowInt({13, 17}, true, true);
    EXPECT_EQ(image.pixel(at.x, at.y) & 0xFFFFFF, 0xC87741u) << "R 200, G 17 * 7, B 13 * 5";
}

TEST_F(CanvasViewTest, UnreadableFilesLeaveTheDocumentAsItWas) {
    TempDir dir;
    // The length of 6 is passed explicitly because the data contains zero bytes; a plain literal
    // would end after three. Six bytes are fewer than the 14 of a BMP file header.
    ASSERT_TRUE(writeFileBytes(dir.file("cut.bmp"), std::string("BM\x36\x00\x00\x00", 6)));
    ASSERT_TRUE(writeFileBytes(dir.file("image.xyz"), "whatever"));
    // Gives the document a paper that the failed openings could damage. It was never saved or
    // loaded, so its file path must still be empty after each attempt.
    ASSERT_TRUE(doc.newPaper({64, 48}));
    for (const char *name : {"cut.bmp", "image.xyz", "missing.bmp"}) {
        EXPECT_FALSE(doc.OnOpenDocument(dir.file(name))) << name;
        EXPECT_EQ(doc.paper()->size(), (Size{64, 48})) << name;
        EXPECT_TRUE(doc.filePath().empty()) << name;
    }
}

TEST_F(CanvasViewTest, ModifiedBitsCollectChangeKinds) {
    int changes = 0;
    QObject::connect(&doc, &CZarelDoc::modifiedChanged, [&](bool) { ++changes; });
    doc.addModifiedBits(CZarelDoc::kModifiedSelection | CZarelDoc::kModifiedMasks);
    doc.SetModifiedFlag(true);
    // The general flag is added to the two bits set before instead of replacing them, which makes
    // three bits, 1 + 2 + 4 = 7. Clearing the flag drops all of them at once.
    EXPECT_EQ(doc.getModifiedBits(), 7u);
    doc.SetModifiedFlag(false);
    EXPECT_EQ(doc.getModifiedBits(), 0u);
    // Setting the flag on a document that is already modified emits nothing, so the three calls
    // give only two signals.
    EXPECT_EQ(changes, 2) << "clean to modified and back";
}

} // namespace
} // namespace morvane
