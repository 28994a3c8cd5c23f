/*
 * Turns the pointer's path over a canvas view into one stroke at a time, from mouse events or
 * tablet samples. Both become 16.16 paper points, are cut to the commands' range by clip_ and go
 * to stroke_, which gets its target, scale and settings just before each begin. While the tablet
 * is active a left press only arms the view through inputFlags; tabletPaint then begins and
 * continues the stroke, and release ends it. Settings, provider and tablet pointer are shared
 * between views; the path's state belongs to one view.
 */
#include "gui/input/brushInput.h"

#include "core/app/brushGhost.h"
#include "core/paper/paper.h"
#include "gui/doc/zarelDoc.h"
#include "gui/input/tabletInput.h"
#include "gui/modes/toolModeTable.h"
#include "gui/tools/toolFamilies.h"
#include "gui/view/brushGhostOverlay.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/viewModeHandlers.h"
#include "gui/view/zarelView.h"

#include <QCursor>

#include <memory>

namespace morvane {

namespace {

BrushInput::TargetProvider gProvider;
// Not owned: the pointer must stay valid until setTablet replaces it, since tabletInUse and
// release go through it.
TabletInput *gTablet = nullptr;

// A setting in quarter pixels (its low 16 bits, signed) as 16.16.
std::int32_t quarterPixels(std::int32_t setting) {
    // A quarter pixel is 65536 / 4 = 16384: a setting of 0xFFFC reads as -4 and gives -65536,
    // minus one pixel.
    return static_cast<std::int16_t>(setting & 0xFFFF) * 16384;
}

bool brushPress(CZarelView &view, const ViewMouse &mouse) {
    return BrushInput::of(view).press(mouse.point);
}

bool brushMove(CZarelView &view, const ViewMouse &mouse) {
    view.showCursorInfo(&mouse.point, false);
    return BrushInput::of(view).move(mouse.point);
}

bool brushRelease(CZarelView &view, const ViewMouse *mouse) {
    return BrushInput::of(view).release(pointOf(mouse));
}

// With the setting on the right button picks a colour: Shift keeps the right button's
// background pick, without it the pick goes to the foreground as the left button's would.
bool brushRightPress(CZarelView &view, const ViewMouse &mouse) {
    if (!BrushInput::settings().toolRBtnSpuit)
        return false;
    pickColor(view, mouse.shift() ? mouse : mouse.asLeft());
    return true;
}

bool brushHover(CZarelView &view, const ViewMouse &mouse) {
    if (!view.ghostOverlay().drawGhostAt(mouse.point))
        view.ghostOverlay().eraseOverlayRect();
    view.defaultHover(&mouse.point);
    return true;
}

bool brushNotify(CZarelView &view, std::int32_t code, std::uint32_t bits, const ModeChange *) {
    BrushGhostOverlay &ghost = view.ghostOverlay();
    switch (code) {
    case ModeNotify::kLeft:
        ghost.eraseOverlayRect();
        break;
    case ModeNotify::kViewChanged:
    case ModeNotify::kAfterUndoRedo:
        ghost.redrawGhostAtCursor();
        break;
    case ModeNotify::kDensityChanged: {
        // Only a ghost that shows the density changes with it.
        const BrushGhost *shared = BrushGhostOverlay::sharedGhost();
        if ((bits & ModeNotify::kTipSizeBit) != 0 ||
            ((bits & ModeNotify::kDensityBit) != 0 && shared != nullptr &&
             shared->mode() == BrushGhost::kSolidDensity))
            ghost.redrawGhostAtCursor();
        break;
    }
    default:
        break;
    }
    // True for any code from kEntered through kDensityChanged, even one that has no case above.
    return code >= ModeNotify::kEntered && code <= ModeNotify::kDensityChanged;
}

} // namespace

BrushInputSettings &BrushInput::settings() {
    static BrushInputSettings s;
    return s;
}

void BrushInput::setTargetProvider(TargetProvider provider) {
    gProvider = std::move(provider);
}

void BrushInput::setTablet(TabletInput *tablet) {
    gTablet = tablet;
}

void BrushInput::installHandlers() {
    ViewModeHandlers row;
    row.leftPress = &brushPress;
    row.leftMove = &brushMove;
    row.leftRelease = &brushRelease;
    row.rightPress = &brushRightPress;
    row.hover = &brushHover;
    row.notify = &brushNotify;
    installModeHandlers(Mode::kBrush, row);
    ViewGridGuides::setBrushStrokeOf(
        [](CZarelView &view) -> BrushStroke & { return of(view).stroke(); });
}

BrushInput &BrushInput::of(CZarelView &view) {
    // The constructor is private, so std::make_unique could not reach it; the lambda goes along as
    // the deleter.
    if (!view.brushInput)
        view.brushInput = {new BrushInput(view), [](BrushInput *input) { delete input; }};
    return *view.brushInput;
}

BrushInput::BrushInput(CZarelView &view) : view_(view) {}

// Asked again for each begin, continue and end, not remembered from the press; 0 stands in when
// there is no document or paper.
std::int32_t BrushInput::activeLayer() const {
    const CZarelDoc *doc = view_.document();
    return doc != nullptr && doc->paper() != nullptr ? doc->paper()->currentLayer() : 0;
}

bool BrushInput::tabletInUse() const {
    return gTablet != nullptr && gTablet->tablet().isActive();
}

void BrushInput::prepare() {
    // The view's document takes the stroke, unless a provider stands in for it.
    stroke_.setTarget(gProvider ? gProvider(view_) : view_.document());
    // Scale and settings are handed over only here, so a change made during a stroke waits for the
    // next begin.
    stroke_.setScale(view_.renderer.scale);
    stroke_.setStrokeSettings(settings().strokeSettings);
}

StrokePoint BrushInput::mouseToStrokePoint(Point client) const {
    const BrushInputSettings &s = settings();
    const bool flipped = view_.isFlipped();
    // Flipping only selects the adjustment; the point itself is not mirrored here, so release
    // mirrors the cursor position before calling. Client x 100 with an adjustment of 6 becomes
    // 98.5 pixels.
    const std::int32_t ax = quarterPixels(flipped ? s.mouseAdjustRevX : s.mouseAdjustX);
    const std::int32_t ay = quarterPixels(flipped ? s.mouseAdjustRevY : s.mouseAdjustY);
    const Point window{client.x * 65536 - ax, client.y * 65536 - ay};
    const Point paper = view_.renderer.viewToPaper(window);
    return {paper.x, paper.y, 65536};
}

Point BrushInput::tabletToWindow(Point screen) const {
    const BrushInputSettings &s = settings();
    const QPoint origin = view_.viewport()->mapToGlobal(QPoint(0, 0));
    Point p{screen.x - origin.x() * 65536, screen.y - origin.y() * 65536};
    if (!view_.isFlipped()) {
        p.x -= quarterPixels(s.tabletAdjustX);
        p.y -= quarterPixels(s.tabletAdjustY);
    } else {
        // The mirrored x is client width - 1 - x - adjust / 4.
        const std::int32_t width = view_.viewport()->width();
        // Computed in quarter pixels, where the -4 is the one pixel of width - 1. With width 800,
        // no adjustment and p.x at 100 pixels: 3196 * 16384 is 799 pixels, less 100 gives 699.
        p.x =
            (width * 4 - static_cast<std::int16_t>(s.tabletAdjustRevX & 0xFFFF) - 4) * 16384 - p.x;
        p.y -= quarterPixels(s.tabletAdjustRevY);
    }
    return p;
}

StrokePoint BrushInput::tabletToStrokePoint(const TabletSample &sample) const {
    const BrushInputSettings &s = settings();
    const Point window = tabletToWindow({sample.x, sample.y});
    // 1024ths times 64 give the 65536 scale of the sample's pressure. With a map of 256..768, a
    // pressure of 24576 gives (24576 - 16384) * 65536 / 32768 = 16384, a quarter. The division is
    // reached only when lo < p < hi, so it cannot be by zero; 64 bits hold the product.
    const std::int64_t lo = std::int64_t{s.tabletPrsMapMin} * 64;
    const std::int64_t hi = std::int64_t{s.tabletPrsMapMax} * 64;
    const std::int64_t p = sample.pressure;
    std::int32_t pressure = 65536;
    if (p <= lo)
        pressure = 0;
    else if (p < hi)
        pressure = static_cast<std::int32_t>((p - lo) * 65536 / (hi - lo));
    const Point paper = view_.renderer.viewToPaper(window);
    return {paper.x, paper.y, pressure};
}

bool BrushInput::beginStroke(const StrokePoint &point) {
    if (stroke_.isStrokeActive())
        return false;
    view_.ghostOverlay().eraseOverlayRect();
    prepare();
    // Set before the begin, so finishPath has an end point even when no further point comes inside
    // the range.
    lastSent_ = point;
    if (!stroke_.beginStroke(activeLayer(), point))
        return false;
    if (settings().brushGhostCsrOnly)
        view_.updateCursor(false);
    return true;
}

bool BrushInput::follow(const StrokePoint &p) {
    const StrokeLimitClip::Step step = clip_.follow(p);
    bool used = false;
    for (std::int32_t i = 0; i < step.count; ++i) {
        const StrokePoint &q = step.points[i];
        if (awaitingBegin_) {
            // Cleared before the attempt: if the begin is refused, the rest of a mouse path is
            // dropped, while tabletPaint starts a new path at its next sample.
            awaitingBegin_ = false;
            used = beginStroke(q);
        } else if (stroke_.isStrokeActive()) {
            lastSent_ = q;
            // The call stands left of || so that it runs even when used is already true.
            used = stroke_.continueStroke(activeLayer(), q) || used;
        }
    }
    return used;
}

bool BrushInput::finishPath(const StrokePoint &p) {
    StrokeLimitClip::Step step = clip_.follow(p);
    std::int32_t i = 0;
    if (awaitingBegin_ && step.count > 0)
        beginStroke(step.points[i++]);
    awaitingBegin_ = false;
    if (!stroke_.isStrokeActive())
        return false;
    // Stops one short, as the last point belongs to endStroke. A path that comes in with two
    // points begins at the first and ends at the second; with one point, it begins and ends there
    // through lastSent_.
    for (; i + 1 < step.count; ++i) {
        lastSent_ = step.points[i];
        stroke_.continueStroke(activeLayer(), step.points[i]);
    }
    // Released beyond the range: the stroke ends where the path left it.
    const StrokePoint end = i < step.count ? step.points[i] : lastSent_;
    return stroke_.endStroke(activeLayer(), end);
}

bool BrushInput::press(Point client) {
    if (tabletInUse()) {
        // The tablet's packets will begin the stroke.
        view_.inputFlags |= kTabletArmed;
        return false;
    }
    const StrokePoint p = mouseToStrokePoint(client);
    awaitingBegin_ = !clip_.start(p);
    if (!awaitingBegin_)
        beginStroke(p);
    return true;
}

bool BrushInput::move(Point client) {
    if (tabletInUse())
        return false;
    // The result is not needed: scrolling and the ghost go on even while the path is outside the
    // range.
    follow(mouseToStrokePoint(client));
    view_.autoScroll(client);
    view_.ghostOverlay().updateBrushGhost(&client, true, false);
    return true;
}

bool BrushInput::release(const Point *client) {
    // No point, kAtCursor set and no stroke running: nothing to end, and the tablet bits stay as
    // they are.
    if (client == nullptr && (view_.inputFlags & CZarelView::kAtCursor) != 0 &&
        !stroke_.isStrokeActive())
        return true;
    StrokePoint end;
    if (tabletInUse()) {
        end = tabletToStrokePoint(gTablet->getTabletSample());
    } else if (client != nullptr) {
        end = mouseToStrokePoint(*client);
    } else {
        const QPoint at = view_.viewport()->mapFromGlobal(QCursor::pos());
        end = mouseToStrokePoint(view_.mirrored(Point{at.x(), at.y()}));
    }
    // Must be read before the next line clears the bit.
    lastStrokeTablet_ = (view_.inputFlags & kTabletUsed) != 0;
    view_.inputFlags &= ~(kTabletArmed | kTabletUsed);
    // finishPath comes first in the condition because it has to run whatever the cursor setting
    // is.
    if (finishPath(end) && settings().brushGhostCsrOnly)
        view_.updateCursor(false);
    return true;
}

bool BrushInput::tabletPaint(const TabletSample &sample) {
    if ((view_.inputFlags & kTabletArmed) == 0)
        return false;
    view_.inputFlags |= kTabletUsed;
    const StrokePoint p = tabletToStrokePoint(sample);
    bool used = false;
    if (stroke_.isStrokeActive() || awaitingBegin_) {
        used = follow(p);
    } else {
        // The first packet that touches starts the path.
        awaitingBegin_ = !clip_.start(p);
        used = !awaitingBegin_ && beginStroke(p);
    }
    if (used) {
        // Scrolling uses the pen's unadjusted position in whole pixels; the ghost below uses the
        // adjusted one, as the stroke does.
        const QPoint at = view_.viewport()->mapFromGlobal(QPoint(sample.x >> 16, sample.y >> 16));
        view_.autoScroll(Point{at.x(), at.y()});
        // The ghost follows the pen, not the system cursor, which may lag behind it.
        const Point window = tabletToWindow({sample.x, sample.y});
        Point ghostAt{window.x >> 16, window.y >> 16};
        view_.ghostOverlay().updateBrushGhost(&ghostAt, true, true);
    }
    return used;
}

} // namespace morvane
