// The preview window (navigator) of the running program follows the active view whichever way
// its zoom, rotation or scroll position changes, and shows a newly opened paper's view: after
// each change it shows what it draws for the view as it is now: the view's zoom in its zoom
// field and the view's visible area as the red frame.
#include "core/app/commandIds.h"
#include "core/paper/paper.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/statusBarEx_p.h"
#include "gui/app/zarelApp_p.h"
#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/testHome.h"
#include "gui/base/toolModes.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modeMngr.h"
#include "gui/toolwnd/prevWnd.h"
#include "gui/uiframe/toolWndMngr.h"
#include "gui/view/zarelView.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace morvane {
namespace {

class PreviewFollowsView : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        app = std::make_unique<CZarelApp>(std::vector<std::string>{"morvane"});
        ASSERT_TRUE(app->InitInstance());
        frame = app->mainFrame();
        doc = app->OpenDocumentFile(picture("wide.png", 640, 480));
        ASSERT_NE(doc, nullptr);
        preview = dynamic_cast<PrevWnd *>(frame->objects().toolWndMngr()->window(PrevWnd::kIndex));
        ASSERT_NE(preview, nullptr);
        preview->show();
        QApplication::processEvents();
        ASSERT_TRUE(preview->clientArea()->isVisible());
    }
    void TearDown() override {
        for (CZarelView *v : frame->canvasViews())
            v->document()->SetModifiedFlag(false);
        frame->close();
        app->ExitInstance();
        app.reset();
    }

    std::string picture(const char *name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(0x3c8ad2);
        const std::string path = home.file(name);
        image.save(QString::fromStdString(path));
        return path;
    }
    CZarelView *view() const { return frame->activeView(); }

    // A key as the user presses it, to the widget with the focus.
    void key(int code, Qt::KeyboardModifiers modifiers) {
        QWidget *to = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(to != nullptr ? to : static_cast<QWidget *>(frame), &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QApplication::sendEvent(to != nullptr ? to : static_cast<QWidget *>(frame), &release);
    }
    // A left click at the centre of the view.
    void clickView() {
        QWidget *port = view()->viewport();
        const QPointF at(port->width() / 2, port->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, port->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, port->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(port, &release);
    }
    // One notch of the wheel away from the user over the centre of the view.
    void wheel() {
        QWidget *port = view()->viewport();
        const QPointF at(port->width() / 2, port->height() / 2);
        QWheelEvent event(at, port->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &event);
    }
    // Chooses the item labelled text of the status bar's zoom menu.
    void statusBarZoom(const QString &text) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
                for (QAction *action : menu->actions())
                    if (action->text() == text) {
                        menu->setActiveAction(action);
                        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                        QApplication::sendEvent(menu, &enter);
                    }
        });
        poll.start(5);
        StatusBarEx *bar = frame->statusBarEx();
        const QPointF at = bar->paneRect(0).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
    }

    // What the window shows now, as the screen would be painted, and what it draws for the
    // view as it is: the whole window, the preview part's red frame against the view's area,
    // the zoom field against the view's zoom.
    void expectFollows(const char *way) {
        SCOPED_TRACE(way);
        QApplication::processEvents();
        const QImage shown =
            preview->clientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        DibDC32 fresh;
        ASSERT_TRUE(fresh.create(shown.width(), shown.height(), true));
        preview->parts.paint(fresh, Box{0, 0, fresh.width, std::abs(fresh.height)});
        const QImage now = fresh.surface().convertToFormat(QImage::Format_RGB32);
        for (const int part : {PrevWnd::kPreviewPart, 1}) {
            const Box r = preview->parts.part(part)->rect();
            const QRect area(r.x, r.y, r.w, r.h);
            EXPECT_EQ(shown.copy(area), now.copy(area))
                << (part == 1 ? "the zoom field" : "the preview") << " shows an older view";
        }
        // The red frame encloses the view's corners as they map into the preview.
        const Box part = preview->parts.part(PrevWnd::kPreviewPart)->rect();
        const Box place = doc->paper()->previewPlacement();
        const Size paper = doc->paperIF().paperSize();
        Point c[4];
        view()->renderer.visibleCorners(c, false);
        int left = part.w, top = part.h, right = -1, bottom = -1;
        for (const Point &p : c) {
            const int x = std::clamp(
                place.x + static_cast<int>(std::int64_t{place.w} * p.x / paper.w), 0, part.w - 1);
            const int y = std::clamp(
                place.y + static_cast<int>(std::int64_t{place.h} * p.y / paper.h), 0, part.h - 1);
            left = std::min(left, x), top = std::min(top, y);
            right = std::max(right, x), bottom = std::max(bottom, y);
        }
        int redLeft = part.w, redTop = part.h, redRight = -1, redBottom = -1;
        for (int y = 0; y < part.h; ++y)
            for (int x = 0; x < part.w; ++x)
                if (QColor(shown.pixel(part.x + x, part.y + y)) == QColor(255, 0, 0)) {
                    redLeft = std::min(redLeft, x), redTop = std::min(redTop, y);
                    redRight = std::max(redRight, x), redBottom = std::max(redBottom, y);
                }
        EXPECT_NEAR(redLeft, left, 3);
        EXPECT_NEAR(redTop, top, 3);
        EXPECT_NEAR(redRight, right, 3);
        EXPECT_NEAR(redBottom, bottom, 3);
    }

    TestHome home;
    std::unique_ptr<CZarelApp> app;
    CMainFrame *frame = nullptr;
    CZarelDoc *doc = nullptr;
    PrevWnd *preview = nullptr;
};

TEST_F(PreviewFollowsView, EveryWayOfMovingTheViewReachesThePreview) {
    expectFollows("the opened paper");
    const struct Way {
        const char *name;
        std::function<void()> act;
    } ways[] = {
        {"Ctrl+numeric +", [&] { key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); }},
        {"Ctrl+numeric + again",
         [&] { key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); }},
        {"Ctrl+numeric -", [&] { key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier); }},
        {"the zoom tool's click",
         [&] {
             frame->modeMngr().setModeValue(nullptr, {Mode::kZoom, ZoomSub::kZoomIn}, true, false);
             clickView();
         }},
        {"the wheel scrolling", [&] { wheel(); }},
        {"the scroll bar",
         [&] {
             QScrollBar *bar = view()->horizontalScrollBar();
             bar->setValue(bar->value() + bar->pageStep() / 2);
         }},
        {"the wheel zooming",
         [&] {
             CZarelView::settings().toolWheelFunc = 1;
             wheel();
             CZarelView::settings().toolWheelFunc = 0;
         }},
        {"the View menu's zoom", [&] { frame->routeCommand(cmd::kZoomOut); }},
        {"the View menu's 90°", [&] { frame->routeCommand(cmd::kRotateView0 + 1); }},
        {"the status bar's zoom field", [&] { statusBarZoom(QStringLiteral("400%")); }},
        {"the View menu's 100 %", [&] { frame->routeCommand(cmd::kZoom100); }},
        {"the View menu's rotation off", [&] { frame->routeCommand(cmd::kRotateView0); }},
        {"the navigator's own button", [&] { preview->pressButton(6); }},
    };
    for (const Way &way : ways) {
        const std::int32_t scale = view()->renderer.scale;
        const double angle = view()->renderer.rotationRad;
        const Point scroll = view()->renderer.scrollPos;
        way.act();
        ASSERT_TRUE(view()->renderer.scale != scale || view()->renderer.rotationRad != angle ||
                    !(view()->renderer.scrollPos == scroll))
            << way.name << " did not move the view";
        expectFollows(way.name);
    }

    // A second paper that fits at 100 %: the frame lies around the whole paper.
    doc = app->OpenDocumentFile(picture("small.png", 200, 150));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(view()->document(), doc);
    EXPECT_EQ(view()->renderer.scale, 0x10000);
    expectFollows("a newly opened paper");
}

} // namespace
} // namespace morvane
