/*
 * Creates three tool windows, toggles them together and polls for changes while they are shown.
 * Each look packs the state that matters into an array of ten numbers and compares it with seen_,
 * so the windows are redrawn only on a difference. The timer runs only between showing and hiding.
 */
#include "gui/toolwnd/layerWindowsStandIn.h"

#include "core/cmd/paperIF.h"
#include "gui/app/mainFrame.h"
#include "gui/doc/zarelDoc.h"
#include "gui/toolwnd/layerWnd.h"
#include "gui/toolwnd/maskWnd.h"
#include "gui/toolwnd/prevWnd.h"
#include "gui/uiframe/dockWndDefault.h"
#include "gui/view/zarelView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

namespace morvane {

namespace {

constexpr int kRefreshMs = 250;

DockWndDefault record(std::int32_t index, int x, int y, int w, int h, const char *title) {
    DockWndDefault d;
    d.index = index;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.shown = true;
    d.resizable = true;
    d.title = title;
    return d;
}

} // namespace

LayerWindowsStandIn::LayerWindowsStandIn(CMainFrame &frame) : host_(frame) {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // QRect::right() is the last column inside the area, hence the + 1. Without a screen a width
    // of 1280 is assumed.
    const int right = screen != nullptr ? screen->availableGeometry().right() + 1 : 1280;
    const int x = right - 200;
    prev_ = std::make_unique<PrevWnd>();
    prev_->createWindow(&host_, &frame, record(PrevWnd::kIndex, x, 0, 190, 190, "プレビュー"));
    layers_ = std::make_unique<LayerWnd>();
    layers_->createWindow(&host_, &frame, record(LayerWnd::kIndex, x, 215, 190, 250, "レイヤ"));
    masks_ = std::make_unique<MaskWnd>();
    masks_->createWindow(&host_, &frame, record(MaskWnd::kIndex, x, 490, 190, 230, "選択範囲"));
    for (UICtrlWnd *w : windows())
        w->hide();
    auto *key = new QShortcut(QKeySequence(Qt::Key_F12), &frame);
    // The application-wide context lets the key work while one of the floating windows has the
    // focus, too.
    key->setContext(Qt::ApplicationShortcut);
    connect(key, &QShortcut::activated, this, &LayerWindowsStandIn::toggle);
    connect(&timer_, &QTimer::timeout, this, &LayerWindowsStandIn::refreshIfChanged);
}

std::array<UICtrlWnd *, 3> LayerWindowsStandIn::windows() const {
    return {prev_.get(), layers_.get(), masks_.get()};
}

void LayerWindowsStandIn::toggle() {
    // The layer window's visibility decides for all three, so windows that got out of step are
    // brought together again.
    const bool show = !layers_->isVisible();
    for (UICtrlWnd *w : windows())
        w->setVisible(show && w->isReady());
    if (show) {
        // Clearing the snapshot makes the look that follows refresh at once when a document is
        // open, as its pointer in slot 0 is not zero.
        seen_ = {};
        refreshIfChanged();
        timer_.start(kRefreshMs);
    } else {
        timer_.stop();
    }
}

// Defined here because the unique_ptr members need the complete window types, which the header
// only declares.
LayerWindowsStandIn::~LayerWindowsStandIn() = default;

bool LayerWindowsStandIn::refreshIfChanged() {
    CZarelDoc *doc = host_.activeDocument();
    std::array<std::int64_t, 10> now{};
    now[0] = reinterpret_cast<std::intptr_t>(doc);
    if (doc != nullptr && doc->paper() != nullptr) {
        PaperIF &p = doc->paperIF();
        now[1] = doc->latestUndoSerial();
        now[2] = p.activeLayer();
        now[3] = p.layerCount();
        now[4] = p.secondMask();
        now[5] = p.maskCount();
        if (CZarelView *view = doc->getActiveView()) {
            now[6] = view->renderer.scale;
            now[7] = view->renderer.rotationDeg;
            // Both coordinates share one slot. A negative y also flips the upper half, yet
            // different pairs stay different while each value fits 32 bits.
            now[8] = (std::int64_t(view->renderer.origin.x) << 32) ^ view->renderer.origin.y;
            now[9] = view->isFlipped() ? 1 : 0;
        }
    }
    if (now == seen_)
        return false;
    seen_ = now;
    for (UICtrlWnd *w : windows())
        if (w->isVisible())
            w->refresh(false);
    return true;
}

} // namespace morvane
