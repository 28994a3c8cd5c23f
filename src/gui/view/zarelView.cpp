/*
 * Keeps a 32-bit picture of the window in a back buffer and puts it on the screen. Changes to the
 * paper arrive in onPaperChanged and go to the renderer; areas that need drawing are gathered in
 * stale_, in screen coordinates, and paintEvent redraws the stale part of what it is asked for
 * before copying the buffer. The buffer holds the unflipped picture: toBuffer turns screen
 * rectangles into buffer ones, and the copy is mirrored while flipped_ is set. OnInitialUpdate has
 * to succeed before the paper is drawn; until then paintEvent fills the window with the background
 * colour.
 */
#include "gui/view/zarelView.h"

#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/paper/paper.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/zarelDoc.h"
#include "gui/view/brushGhostOverlay.h"
#include "gui/view/viewEngineHost.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/viewInputRouter.h"
#include "gui/view/viewMenuCommands.h"
#include "gui/view/viewOverlayPainter.h"
#include "gui/view/viewScrollZoom.h"
#include "gui/view/viewTemporaryTool.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace morvane {

namespace {

std::int32_t gViewCount = 0;
std::int32_t gLiveViews = 0;
// The view that was activated last; it leaves when the next one is (null once it is gone).
CZarelView *gLastActive = nullptr;

// 0x00RRGGBB to the engine's B, G, R, A bytes.
std::uint32_t toBgra(std::uint32_t rgb) {
    // On a little-endian machine the value lies in memory as B, G, R, 0; the alpha byte stays 0,
    // so ensureBackBuffer adds 0xFF000000 itself.
    return rgb & 0x00FFFFFF;
}

QRect toQRect(const Rect &r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
Rect fromQRect(const QRect &r) {
    // QRect's right() and bottom() name the last pixel inside, Rect's the first one outside: a
    // QRect from 0 with width 100 has right() 99 and becomes right 100.
    return Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

} // namespace

ViewSettings &CZarelView::settings() {
    static ViewSettings values;
    return values;
}

std::int32_t CZarelView::viewCount() {
    return gViewCount;
}

// The helpers receive *this while doc_, backBuffer_ and the sizes are not yet initialised, so
// their constructors may keep the reference but must not read those members.
CZarelView::CZarelView(CZarelDoc *doc, QWidget *parent)
    : CScrollViewEx(parent), input_(std::make_unique<ViewInputRouter>(*this)),
      scrollZoom_(std::make_unique<ViewScrollZoom>(*this)),
      overlayPainter_(std::make_unique<ViewOverlayPainter>(*this)),
      ghostOverlay_(std::make_unique<BrushGhostOverlay>(*this)),
      menuCommands_(std::make_unique<ViewMenuCommands>(*this)),
      engineHost_(std::make_unique<ViewEngineHost>(*this)),
      temporaryTool_(std::make_unique<ViewTemporaryTool>(*this)), doc_(doc) {
    // Qt no longer clears the viewport before a paint, so paintEvent has to cover every pixel of
    // the region it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Moves without a button reach the tools too: the hover cursor and the brush ghost.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (doc_ != nullptr)
        doc_->addView(this, this);
    gridGuides_ = std::make_unique<ViewGridGuides>(*this);
    overlays_ = gridGuides_.get();
    ++gViewCount;
    ++gLiveViews;
    setMode(services().modes != nullptr ? services().modes->currentMode() : 0);
    overlayPainter_->startOutlineTimer();
}

CZarelView::~CZarelView() {
    // The tool ends what it holds; a view on its way out tells no one about its status (the
    // main window may be going as well).
    blockSignals(true);
    callNotify(ModeNotify::kViewDestroyed, 0, nullptr);
    closing_ = true;
    // The next view to take the focus calls leaveActivation through this pointer, so it must not
    // outlive the view.
    if (gLastActive == this)
        gLastActive = nullptr;
    overlayPainter_->stopOutlineTimer();
    if (doc_ != nullptr)
        doc_->removeView(this);
    --gLiveViews;
}

void CZarelView::showTitle(const QString &title) {
    if (QWidget *frame = parentWidget())
        frame->setWindowTitle(title);
}

void CZarelView::forgetDocument() {
    doc_ = nullptr;
    // The guide list was the document's.
    gridGuides_->guideOverlay.setList(nullptr);
}

bool CZarelView::hasInputFocus() const {
    return hasFocus() || viewport()->hasFocus();
}

// Binding and engine start are chained through ok, so a missing paper, a failed binding and a
// failed start all end in the same warning and in closeRequested. Past that point doc_ is known to
// be set.
bool CZarelView::OnInitialUpdate() {
    Paper *paper = doc_ != nullptr ? doc_->paper() : nullptr;
    bool ok = paper != nullptr;
    if (ok) {
        paperSize_ = paper->size();
        ok = bindPaper(*paper, paperSize_);
    }
    clientSize_ = engineHost_->hostClientSize();
    const ViewSettings &s = settings();
    if (ok)
        ok = renderer.init(engineHost_.get(), toBgra(s.docBgCol));
    if (!ok) {
        threadSink().warning("ビューポートの初期化に失敗しました！ (36)\n");
        emit closeRequested();
        return false;
    }
    if (renderer.needsScrollUpdate()) {
        setScrollSizes(renderer.scrollTotal, renderer.pageStep, renderer.lineStep);
        scrollToDevicePoint(renderer.scrollPos);
    }
    renderer.delayedDisplay = true;
    if (s.useAntiAlias)
        renderer.setSmoothMode(true, s.useAntiAliasHQ ? s.typeAntiAliasHQ : 0);
    outlineStale_ = true;
    emit viewInitialised(static_cast<std::int32_t>(doc_->views().size()) + 1, this);
    return true;
}

void CZarelView::refreshLayout() {
    fitFrameToPaper();
    centrePaper();
}

void CZarelView::centrePaper() {
    renderer.relayout();
    updateTransform(false, false);
    overlayPainter_->guideStep(true);
    updateStatusText();
    invalidateView();
    outlineStale_ = true;
}

void CZarelView::fitFrameToPaper() {
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (frame == nullptr || frame->mdiArea() == nullptr)
        return;
    const QSize available = frame->mdiArea()->viewport()->size();
    const QSize decoration = frame->size() - viewport()->size();
    // scale is 16.16 fixed point with 65536 for 100 percent: 1000 pixels at 32768 give 500, plus
    // 80 and the frame's decoration. The product needs 64 bits, since 32768 pixels at 65536
    // already pass the range of int32_t.
    const QSize wanted(
        static_cast<std::int32_t>((std::int64_t{paperSize_.w} * renderer.scale) >> 16) + 80 +
            decoration.width(),
        static_cast<std::int32_t>((std::int64_t{paperSize_.h} * renderer.scale) >> 16) + 80 +
            decoration.height());
    const QSize size = wanted.boundedTo(available);
    // The new view is counted already, so with one view open the offset is 0, with two 32 pixels
    // and with six 0 again. It shrinks to the room left beside the frame, and a frame as large as
    // the area sits at 0.
    const std::int32_t n = (gLiveViews - 1) % 5;
    const QPoint at(std::min(n * 32, available.width() - size.width()),
                    std::min(n * 32, available.height() - size.height()));
    frame->setGeometry(QRect(QPoint(std::max(at.x(), 0), std::max(at.y(), 0)), size));
}

bool CZarelView::bindPaper(Paper &paper, Size size) {
    // The view draws what it shows from the composite as it stands, and has the paper
    // composite the tiles a drawing reads first, so a freshly opened paper paints at once.
    renderer.beforePaperRead = [this](const morvane::Box &rect) {
        // Looks the document up at each call instead of holding the paper, so after forgetDocument
        // this callback does nothing.
        if (Paper *p = doc_ != nullptr ? doc_->paper() : nullptr)
            p->ensureComposed(rect);
    };
    return renderer.bindPaperImage(&paper.lazyComposite(), size);
}

bool CZarelView::attachPaperImage(Size size) {
    Paper *paper = doc_ != nullptr ? doc_->paper() : nullptr;
    bool ok = paper != nullptr && bindPaper(*paper, size);
    if (ok && !renderer.isReady()) {
        // The first paper of this view: the engine starts here.
        paperSize_ = size;
        return OnInitialUpdate() && onPaperChanged(morvane::Box::fromSize(size), kChooseBuffer);
    }
    if (ok) {
        // The smooth image was made from the previous paper image, so it is dropped before the new
        // size is taken over.
        renderer.invalidateSmoothImage();
        ok = renderer.refreshPaperSize();
    }
    if (!ok) {
        threadSink().warning("ビューのサイズ変更に失敗しました！ (45)\n");
        return false;
    }
    paperSize_ = size;
    updateStatusText();
    return onPaperChanged(morvane::Box::fromSize(size), kChooseBuffer);
}

std::int32_t CZarelView::viewIndex() const {
    if (doc_ == nullptr)
        return -1;
    const auto views = doc_->views();
    const auto it = std::ranges::find(views, this);
    return it == views.end() ? -1 : static_cast<std::int32_t>(it - views.begin());
}

// A zoomIndex within kZoomTable shows the table's label, and -1 shows the free scale as a
// percentage: 49152 gives 75.0%.
void CZarelView::updateStatusText() {
    QString zoom;
    if (renderer.zoomIndex >= 0 && renderer.zoomIndex < kZoomLevelCount)
        zoom = QString::fromUtf8(kZoomTable[renderer.zoomIndex].label);
    else if (renderer.zoomIndex == -1)
        zoom = QString::asprintf("%4.1f%%", renderer.scale * 100.0 / 65536.0);
    else
        zoom = QStringLiteral("(??%)");
    const QString rotation = QString::fromStdString(renderer.rotationLabel(false));
    QString size;
    if (settings().barInfoType == 0)
        size = QString::asprintf("w%4d x h%4d", paperSize_.w, paperSize_.h);
    emit statusTextChanged(zoom, rotation, size);
    // Every change of the view's paper, scroll position, zoom, rotation or size comes through
    // here, whichever way it was made: the navigator, which frames the active view's area,
    // follows it.
    if (doc_ != nullptr && doc_->getActiveView() == this)
        CZarelDoc::frame().refreshToolWindow(DocFrame::kPrevWnd, 0);
}

bool CZarelView::onPaperChanged(const morvane::Box &rect, std::uint32_t flags) {
    Paper *paper = doc_ != nullptr ? doc_->paper() : nullptr;
    if (paper == nullptr)
        return false;
    bool result = true;
    // kSkipDisplay leaves out the background and renderer steps only; kChooseBuffer is still
    // served below.
    if ((flags & kSkipDisplay) == 0) {
        if ((flags & kBackgroundChanged) != 0) {
            renderer.background = toBgra(settings().docBgCol);
            invalidateView();
        }
        result = renderer.paperRectChanged(&paper->lazyComposite(), rect, flags);
    }
    if ((flags & kChooseBuffer) != 0)
        chooseDoubleBuffer();
    return result;
}

void CZarelView::redrawNow(bool paintNow, bool erase, bool updateStatus) {
    if (paintNow)
        paintView(Rect{0, 0, clientSize_.w, clientSize_.h}, false);
    else
        invalidateRect(Rect{0, 0, clientSize_.w, clientSize_.h}, erase);
    if (updateStatus) {
        updateStatusText();
        outlineStale_ = true;
    }
}

// Clipped first, then mirrored: in a client 800 wide, screen columns 100 to 300 become buffer
// columns 500 to 700. A rectangle beside the client comes back empty, which paintView takes as
// nothing to draw.
Rect CZarelView::toBuffer(const Rect &screen) const {
    Rect r = screen;
    if (!clipRect(r, Rect{0, 0, clientSize_.w, clientSize_.h}))
        return {};
    if (flipped_)
        r = {clientSize_.w - r.right, r.top, clientSize_.w - r.left, r.bottom};
    return r;
}

bool CZarelView::ensureBackBuffer() {
    if (clientSize_.w <= 0 || clientSize_.h <= 0)
        return false;
    if (backBuffer_.isValid() && backBuffer_.width == clientSize_.w &&
        backBuffer_.height == clientSize_.h)
        return true;
    if (!backBuffer_.create(clientSize_.w, clientSize_.h, true))
        return false;
    backBuffer_.fillAll(toBgra(settings().docBgCol) | 0xFF000000u);
    // A new buffer holds only background, so everything is stale. paintEvent calls this method
    // before it reads stale_ and therefore redraws the whole requested area in the same pass.
    stale_ = QRegion(0, 0, clientSize_.w, clientSize_.h);
    return true;
}

bool CZarelView::drawContent(const Rect &rect) {
    if (!ensureBackBuffer())
        return false;
    Rect outside[4];
    renderer.fillOutsidePaper(backBuffer_, rect, outside);
    Rect paper = rect;
    if (!renderer.drawSmooth(backBuffer_, paper)) {
        paper = rect;
        return renderer.drawPaper(backBuffer_, paper);
    }
    return true;
}

// Draws at once into the buffer, takes the area off stale_ and then asks Qt for an update; the
// copy to the screen and the overlays follow in paintEvent. rect is in screen coordinates, unlike
// the one invalidateRect takes, which is in buffer coordinates.
void CZarelView::paintView(const Rect &rect, bool) {
    if (!renderer.isReady())
        return;
    const Rect inBuffer = toBuffer(rect);
    if (inBuffer.isEmpty())
        return;
    drawContent(inBuffer);
    Rect screen = rect;
    clipRect(screen, Rect{0, 0, clientSize_.w, clientSize_.h});
    stale_ -= toQRect(screen);
    ghostOverlay_->afterRepaint(toQRect(screen));
    viewport()->update(toQRect(screen));
}

void CZarelView::invalidateRect(const Rect &rect, bool erase) {
    Rect r = rect;
    if (flipped_) {
        // Mirrored, so the screen area is the one that shows the changed buffer area; a
        // rectangle wholly beside the client is mirrored without clipping.
        if (r.right > 0 && r.left < clientSize_.w)
            clipRect(r, Rect{0, 0, clientSize_.w, clientSize_.h});
        r = {clientSize_.w - r.right, r.top, clientSize_.w - r.left, r.bottom};
    }
    if (r.isEmpty())
        return;
    stale_ += toQRect(r);
    // The base class is called by name because r is in screen coordinates by now; this override
    // would mirror it a second time.
    CScrollViewEx::invalidateRect(r, erase);
}

void CZarelView::invalidateView() {
    invalidateRect(Rect{0, 0, clientSize_.w, clientSize_.h}, false);
}

// Switching off leaves the buffer allocated, because painting depends on it in both states;
// backBufferOn_ only records the choice and goes back to false when the buffer can't be made.
bool CZarelView::setDoubleBuffer(bool on) {
    backBufferOn_ = on;
    if (on && !ensureBackBuffer()) {
        backBufferOn_ = false;
        return false;
    }
    if (on)
        invalidateView();
    return true;
}

void CZarelView::chooseDoubleBuffer() {
    // The buffer is always there (the window's own pixels live in it); the decision only
    // records whether the overlays that need it are on.
    setDoubleBuffer(flipped_);
    invalidateView();
    outlineStale_ = true;
}

bool CZarelView::paintPendingSmooth() {
    if (!renderer.pendingValid || !renderer.isReady() || !ensureBackBuffer())
        return false;
    Rect rect = renderer.pendingRect;
    const bool pending = renderer.pendingValid;
    // A refusal ends the pending work; otherwise the idle caller would be told of work left again
    // and again.
    if (!renderer.drawSmooth(backBuffer_, rect))
        renderer.pendingValid = false;
    Rect screen = rect;
    if (flipped_)
        screen = {clientSize_.w - rect.right, rect.top, clientSize_.w - rect.left, rect.bottom};
    viewport()->update(toQRect(screen));
    return pending && renderer.pendingValid;
}

bool CZarelView::setFlip(bool on) {
    flipped_ = on;
    setDoubleBuffer(on);
    stale_ = QRegion(0, 0, clientSize_.w, clientSize_.h);
    redrawNow(true, false, false);
    return flipped_;
}

bool CZarelView::setAntialias(bool on, std::int32_t quality) {
    if (!renderer.setSmoothMode(on, quality))
        return false;
    renderer.layoutPass();
    redrawNow(true, false, true);
    return true;
}

QImage CZarelView::grabDisplay() const {
    if (!backBuffer_.isValid())
        return {};
    const QImage &image = const_cast<DibDC32 &>(backBuffer_).surface();
    // The overlays go onto a deep copy, so the back buffer is not changed by them. They are
    // painted unflipped and the finished picture is mirrored as a whole; the inner block ends the
    // painter before that.
    QImage shown = image.copy();
    {
        QPainter painter(&shown);
        const_cast<CZarelView *>(this)->overlayPainter_->paintOverlays(
            painter, QRegion(shown.rect()), false);
    }
    return flipped_ ? shown.mirrored(true, false) : shown;
}

void CZarelView::setSelectionShown(bool on, bool invalidate) {
    selectionShown_ = on;
    outlineStale_ = true;
    if (invalidate)
        invalidateView();
}

bool CZarelView::event(QEvent *event) {
    try {
        return CScrollViewEx::event(event);
    } catch (const std::exception &e) {
        threadSink().warning(isMemoryFailure(e)
                                 ? "CZarelView::WindowProc: caught CMemoryException!\n"
                                 : "CZarelView::WindowProc: caught CException!\n");
    } catch (...) {
        threadSink().warning("CZarelView::WindowProc: caught CException!\n");
    }
    // Reports the event as handled, so Qt doesn't pass it on to the parent widget; an exception
    // must not travel on through Qt's event dispatch.
    return true;
}

// The key for zooming in depends on the layout: code 13 answers 1 on other keyboards but 0 on a
// Japanese one, where 39 takes its place. Code 12 answers -1 on both.
std::int32_t CZarelView::isZoomKey(std::int32_t scanCode, bool japaneseKeyboard) {
    if (scanCode == (japaneseKeyboard ? 39 : 13))
        return 1;
    return scanCode == 12 ? -1 : 0;
}

void CZarelView::paintEvent(QPaintEvent *event) {
    if (!renderer.isReady() || !ensureBackBuffer()) {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), QColor::fromRgb(settings().docBgCol));
        return;
    }
    // Only the overlap is redrawn; stale parts outside this event stay in stale_ for a later
    // paint, and requested parts that aren't stale are shown from the buffer as they are.
    const QRegion todo = stale_ & event->region();
    for (const QRect &r : todo)
        drawContent(toBuffer(fromQRect(r)));
    stale_ -= todo;
    ghostOverlay_->afterRepaint(todo);
    QPainter painter(viewport());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage &image = overlayPainter_->composeOverlay();
    for (const QRect &r : event->region()) {
        if (!flipped_) {
            painter.drawImage(r.topLeft(), image, r);
        } else {
            // Takes the columns from the opposite side: in a client 800 wide, a strip at x 100
            // with width 200 comes from x 500 and is mirrored after the copy.
            const QRect src(clientSize_.w - r.x() - r.width(), r.y(), r.width(), r.height());
            painter.drawImage(r.topLeft(), image.copy(src).mirrored(true, false));
        }
    }
    overlayPainter_->paintOverlays(painter, event->region(), flipped_);
}

void CZarelView::resizeEvent(QResizeEvent *event) {
    CScrollViewEx::resizeEvent(event);
    const Size size = engineHost_->hostClientSize();
    if (size == clientSize_)
        return;
    clientSize_ = size;
    // Until laidOut is set, each new client size tries the layout again, even when setClientSize
    // answers false, because an earlier computeVisible may have failed.
    if (renderer.isReady() && (renderer.setClientSize(size) || !renderer.laidOut)) {
        renderer.validateRotation();
        renderer.clampOrigin();
        if (renderer.computeVisible()) {
            renderer.computeScrollExtent();
            renderer.computeScrollSteps();
            renderer.laidOut = true;
            if (renderer.needsScrollUpdate()) {
                setScrollSizes(renderer.scrollTotal, renderer.pageStep, renderer.lineStep);
                scrollToDevicePoint(renderer.scrollPos);
            }
        }
    }
    // The overlays project through the new layout: the paper may sit elsewhere now.
    updateTransform(false, true);
    overlayPainter_->guideStep(true);
    ensureBackBuffer();
    stale_ = QRegion(0, 0, clientSize_.w, clientSize_.h);
    updateStatusText();
    outlineStale_ = true;
}

void CZarelView::focusInEvent(QFocusEvent *event) {
    CScrollViewEx::focusInEvent(event);
    // The view that was active before steps out first, so that what it began ends before this
    // one takes the tool.
    if (gLastActive != nullptr && gLastActive != this)
        gLastActive->leaveActivation();
    gLastActive = this;
    // Another view may have had the tool meanwhile.
    syncModeOnActivate();
    updateStatusText();
    // The windows that show the active document follow the view that became active.
    if (doc_ != nullptr)
        for (const int window : DocFrame::kDocumentWindows)
            CZarelDoc::frame().refreshToolWindow(window, 0);
    // The signal comes last, when the tool, the status and the windows already follow this view.
    // doc_ is null after forgetDocument, so receivers have to expect that.
    emit viewActivated(doc_);
}

} // namespace morvane
