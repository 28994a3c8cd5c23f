/*
 * Keeps the things drawn over the paper in step with the view and moves the selection outline. A
 * display change enters through applyViewChange, which updates the grid projection and then the
 * guides. Timer ticks lead to onSelectionTimer, which draws the outline into the view's back
 * buffer and asks for a repaint of its bounds. The current mode's overlay handler is called from
 * paintOverlays or composeOverlay and does not touch that buffer.
 */
#include "gui/view/viewOverlayPainter.h"

#include "core/paper/masks/maskOutline.h"
#include "core/paper/paper.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/zarelView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace morvane {

bool ViewOverlayPainter::updateTransform(bool notify, bool rebuild) {
    if (view_.overlays_ == nullptr)
        return false;
    return view_.overlays_->updateGrid(view_, notify, rebuild);
}

void ViewOverlayPainter::guideStep(bool resetClip) {
    if (view_.overlays_ != nullptr)
        view_.overlays_->reprojectGuides(view_, resetClip);
}

bool ViewOverlayPainter::refreshOverlay(bool invalidate, bool resetClip) {
    const bool projected =
        view_.overlays_ != nullptr && view_.overlays_->reprojectGuides(view_, resetClip);
    if (invalidate)
        view_.invalidateView();
    return projected;
}

bool ViewOverlayPainter::applyViewChange(std::uint32_t flags) {
    // The size bit wins over the others: 0x21 takes this path alone, rebuilding the grid frame and
    // resetting the guides' clip without asking for a repaint.
    if ((flags & 0x20) != 0) {
        updateTransform(false, true);
        guideStep(true);
        return true;
    }
    if ((flags & (ModeNotify::kScaleBit | ModeNotify::kRotationBit)) != 0) {
        updateTransform(true, false);
        refreshOverlay(true, false);
        return true;
    }
    updateTransform(false, false);
    guideStep(false);
    return true;
}

void ViewOverlayPainter::startOutlineTimer() {
    outlineTimer_.id = static_cast<std::uint64_t>(CZarelView::viewCount()) + 1;
    // Each call adds a connection, so a second start would count every tick twice; use
    // restartTimer to start again. With the view as context, the connection ends when the view is
    // destroyed.
    QObject::connect(&timer_, &QTimer::timeout, &view_, [this] { onSelectionTimer(); });
    restartTimer();
}

void ViewOverlayPainter::restartTimer() {
    timer_.stop();
    // Two frames of the display per step, read again: the display may have changed.
    std::int32_t rate = CZarelView::settings().refreshRate;
    // A setting of 0 means the primary screen's rate; without a screen the 0 is passed on.
    if (rate == 0)
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            rate = static_cast<std::int32_t>(screen->refreshRate());
    timer_.setInterval(CZarelDoc::redrawTimerInterval(rate));
    outlineTimer_.ticks = 0;
    timer_.start();
}

std::uint64_t ViewOverlayPainter::lowestTimerId() const {
    // Stays at the maximum when there is no document or it has no views.
    std::uint64_t lowest = UINT64_MAX;
    if (view_.doc_ != nullptr)
        for (CZarelView *view : view_.doc_->views())
            lowest = std::min(lowest, view->overlayPainter().timerId());
    return lowest;
}

void ViewOverlayPainter::onSelectionTimer() {
    if (!view_.selectionShown_)
        return;
    ++outlineTimer_.ticks;
    static constexpr std::int32_t kPace[3] = {4, 2, 1};
    // antSpeed 0 acts on every fourth tick, 1 on every second and 2 on each one; values outside 0
    // to 2 are clamped to stay within kPace.
    const std::int32_t pace = kPace[std::clamp(CZarelView::settings().antSpeed, 0, 2)];
    if (outlineTimer_.ticks % pace != 0)
        return;
    if (view_.doc_ == nullptr || view_.doc_->paper() == nullptr || !view_.renderer.isReady() ||
        !view_.ensureBackBuffer())
        return;
    PaperIF &paper = view_.doc_->paperIF();
    // The ants march once per period however many views show the document.
    if (timerId() == lowestTimerId() && !paper.advanceOutline(-1))
        return;
    OutlineDrawParams params;
    params.rebuild = view_.outlineStale_;
    // Cleared only after the early returns above, so a rebuild asked for during a skipped tick is
    // still pending at the next one.
    view_.outlineStale_ = false;
    params.mapPoint = [](void *painter, Point point, bool isStart) {
        return static_cast<ViewOverlayPainter *>(painter)->outlinePointToWindow(point,
                                                                                isStart ? 1 : 0);
    };
    params.mapContext = this;
    params.segmentLength = view_.renderer.scale;
    params.stepX = view_.renderer.sin16;
    params.stepY = view_.renderer.cos16;
    // The ants go straight into the buffer; the next repaint of the paper there wipes them.
    const morvane::Box clip{0, 0, view_.clientSize_.w, view_.clientSize_.h};
    if (!paper.drawOutline(view_.viewIndex(), view_.backBuffer_, clip, params))
        return;
    const Rect &b = params.outBounds;
    // One pixel of margin on each side of the drawn bounds.
    Rect screen{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1};
    // Left and right swap when mirrored: in a client 800 wide, columns 100 to 150 become 650 to
    // 700.
    if (view_.flipped_)
        screen = {view_.clientSize_.w - screen.right, screen.top, view_.clientSize_.w - screen.left,
                  screen.bottom};
    view_.viewport()->update(
        QRect(screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top));
}

void ViewOverlayPainter::paintOverlays(QPainter &painter, const QRegion &region, bool mirrored) {
    view_.gridGuides_->paint(painter, region, mirrored);
    if (view_.modeHandlers == nullptr || view_.modeHandlers->overlay == nullptr)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Set before the mirroring below, because a clip is read under the transform in force and
    // region is in unmirrored painter coordinates.
    painter.setClipRegion(region);
    if (mirrored) {
        // The tools draw in the unmirrored window's coordinates.
        painter.translate(view_.clientSize_.w, 0);
        // Together with the translation this maps x to width - x.
        painter.scale(-1, 1);
    }
    view_.modeHandlers->overlay(view_, painter);
    painter.restore();
}

void ViewOverlayPainter::repaintOverlay() {
    view_.viewport()->update();
}

Point ViewOverlayPainter::outlinePointToWindow(Point paper, std::uint32_t roundFlag) {
    // Without rotation both coordinates are always rounded down; with it, only the points marked
    // as a start are.
    const bool down = !view_.renderer.isRotated() || (roundFlag & 1) != 0;
    return view_.renderer.paperToWindowInt(paper, down, down);
}

const QImage &ViewOverlayPainter::composeOverlay() {
    const QImage &buffer = view_.backBuffer_.surface();
    if ((view_.inputFlags & CZarelView::kOverlayDrawn) == 0 || view_.modeHandlers == nullptr ||
        view_.modeHandlers->overlay == nullptr) {
        // Releases the previous frame; the buffer itself is returned, without a copy.
        overlayFrame_ = QImage();
        return buffer;
    }
    // The tool's rubber band goes over a copy, so the buffer keeps only the paper.
    overlayFrame_ = buffer.copy();
    QPainter painter(&overlayFrame_);
    view_.modeHandlers->overlay(view_, painter);
    return overlayFrame_;
}

void ViewOverlayPainter::stopOutlineTimer() {
    timer_.stop();
}

} // namespace morvane
