// Mode 6, sub-mode 10: the rect tracker, an axis-aligned frame on the paper moved and resized
// by its handles, the arrow keys and the tracker commands, and committed as a crop (or, with
// Shift, an extension) of the paper.
#include "core/app/commandIds.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docSender.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/toolModeTable.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/layerToolState.h"
#include "gui/tools/toolCommon_p.h"
#include "platform/virtualKeys.h"

#include <QMenu>

#include <cstdlib>

namespace morvane {

namespace {

using namespace ToolCommon;

// The box in whole paper pixels becomes the tracker's rectangle and shows in the options
// window's rows.
void publishBox(LayerToolState &s, const FrameCorners &box) {
    s.cropRect = TrackerBox::publish(box);
    if (ToolOptionRows *rows = LayerTools::optionRows())
        rows->showBox(s.cropRect);
}

// Publishes the settled frame s.paper. A running drag calls publishBox with its trial box instead
// and leaves s.paper alone until the release.
void publish(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    publishBox(s, s.paper);
}

// Gives a unit step for an arrow key. For another key it returns false and leaves step untouched,
// which is how trackerKey and trackerAltKey turn such keys away.
bool arrowStep(std::uint32_t key, Point &step) {
    switch (key) {
    case vk::kLeft:
        step = {-1, 0};
        return true;
    case vk::kUp:
        step = {0, -1};
        return true;
    case vk::kRight:
        step = {1, 0};
        return true;
    case vk::kDown:
        step = {0, 1};
        return true;
    default:
        return false;
    }
}

// Corners 0 and 2 of the whole-pixel window frame as a sorted paper box.
FrameCorners boxFromView(CZarelView &view, const std::array<Point, 4> &corners, bool minimum) {
    LayerToolState &s = LayerToolState::of(view);
    const Point a = LayerTools::windowToPaper(view, corners[0]);
    const Point b = LayerTools::windowToPaper(view, corners[2]);
    const std::int32_t zone = s.zone;
    // Zones 1 and 7 hand on the width recorded at the press, zones 3 and 5 the height, and zone 4
    // both. A kept side thus need not be derived again from whole window pixels. A side that is
    // free to change is passed as 0.
    const bool keepW = zone == 1 || zone == 7 || zone == 4;
    const bool keepH = zone == 3 || zone == 5 || zone == 4;
    return TrackerBox::settle(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                              std::max(a.y, b.y), zone, keepW ? s.pressBox.w : 0,
                              keepH ? s.pressBox.h : 0, minimum);
}

} // namespace

namespace LayerTools {

// Takes two corners in 16.16 paper coordinates. It refuses only when both sides are below
// kMinSide, so a long thin frame is accepted. s.paper already holds the new frame when it refuses.
bool startRectTracker(CZarelView &view, Point a, Point b) {
    LayerToolState &s = LayerToolState::of(view);
    s.paper = frameFromBox(a, b);
    if (((s.paper[2].x - s.paper[0].x) >> 16) < TrackerBox::kMinSide &&
        ((s.paper[2].y - s.paper[0].y) >> 16) < TrackerBox::kMinSide)
        return false;
    const ToolPair tracker{Mode::kLayerTools, LayerSub::kRectTracker};
    const ToolPair current = currentTool();
    // The tool to return to is recorded only when coming from another tool. Restarting over a
    // running tracker keeps the earlier entry; otherwise giveBackTrackedTool would lead back to
    // the tracker itself.
    if (current != tracker) {
        s.trackerSaved = current;
        if (!switchTool(view, tracker))
            return false;
    }
    view.inputFlags &= ~CZarelView::kFrameDrag;
    s.zone = FrameZone::kNone;
    s.frameShown = true;
    repaint(view);
    publish(view);
    return true;
}

bool startTrackerRect(CZarelView &view, const Box &rect) {
    LayerToolState &s = LayerToolState::of(view);
    // Stored before the size check, so cropRect takes over even an empty rect, and reopenTracker
    // then returns false.
    s.cropRect = rect;
    if (rect.w <= 0 || rect.h <= 0)
        return false;
    // The far corner is position plus size: x 10 and w 20 give edges at 10 and 30, each times
    // 65536 for 16.16.
    return startRectTracker(view, {rect.x * 65536, rect.y * 65536},
                            {(rect.x + rect.w) * 65536, (rect.y + rect.h) * 65536});
}

bool reopenTracker(CZarelView &view) {
    return startTrackerRect(view, LayerToolState::of(view).cropRect);
}

bool trackerFromDrag(CZarelView &view, Point start, Point end) {
    Point a = windowToPaper(view, start), b = windowToPaper(view, end);
    if (view.constrainKeyDown()) {
        // The constrain key stretches the shorter side to the longer one and keeps its direction:
        // a drag of 30 by -50 becomes 50 by -50. The differences are taken in 64 bits because two
        // 16.16 values can lie further apart than 32 bits hold.
        const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
        if (std::llabs(dx) < std::llabs(dy))
            b.x = static_cast<std::int32_t>(a.x + (dx < 0 ? -std::llabs(dy) : std::llabs(dy)));
        else
            b.y = static_cast<std::int32_t>(a.y + (dy < 0 ? -std::llabs(dx) : std::llabs(dx)));
    }
    return startRectTracker(view, a, b);
}

bool fitTrackerToPaper(CZarelView &view) {
    Box r = LayerToolState::of(view).cropRect;
    bool changed = false;
    if (!TrackerBox::fitToPaper(r, view.renderer.paperSize, changed))
        return false;
    // A box that needed no change counts as success and the tracker is not started again.
    return !changed || startTrackerRect(view, r);
}

bool setTrackerFromOptions(CZarelView &view, const Box &rect) {
    const ModeMngr *modes = CZarelView::services().modes;
    LayerToolState &s = LayerToolState::of(view);
    // Whole pixels far beyond any paper would not fit 16.16.
    constexpr std::int32_t kReach = 0x3FFF;
    // With position and size each held to 16383, the far edge is at most 32766, which still fits
    // the whole part of a signed 16.16 value.
    if (modes == nullptr || modes->modeOptPage() != 13 || rect.w <= 0 || rect.h <= 0 ||
        std::abs(rect.x) > kReach || std::abs(rect.y) > kReach || rect.w > kReach ||
        rect.h > kReach)
        return false;
    s.paper = frameFromBox({rect.x * 65536, rect.y * 65536},
                           {(rect.x + rect.w) * 65536, (rect.y + rect.h) * 65536});
    repaint(view);
    return true;
}

bool cropToTracker(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    view.inputFlags |= CZarelView::kPressUsedUp;
    DocSender *doc = AreaTools::senderOf(view);
    const Size paperSize = view.renderer.paperSize;
    Box box;
    if (doc == nullptr || !TrackerBox::cropBox(s.paper, paperSize, shiftDown(), box))
        return false;
    // Trimming to the full paper would change nothing, so it beeps and sends no command.
    if (box == Box{0, 0, paperSize.w, paperSize.h}) {
        doc->beep();
        return false;
    }
    return doc->cmdPaperTrim(box);
}

// Ends the tracker and the transform sub-mode alike. In another sub-mode it returns false before
// touching the frame or the saved tool.
bool endRectTracker(CZarelView &view, bool runEnd) {
    const std::int32_t sub = subOf(view);
    if (sub != LayerSub::kRectTracker && sub != LayerSub::kTransform)
        return false;
    hideTrackerFrame(view);
    return giveBackTrackedTool(view, runEnd);
}

// Only the display and drag state are reset. s.paper and cropRect stay, so reopenTracker can bring
// the same box back.
void hideTrackerFrame(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    view.inputFlags &= ~CZarelView::kFrameDrag;
    view.inputFlags |= CZarelView::kCursorPending;
    s.frameShown = false;
    s.zone = FrameZone::kNone;
    repaint(view);
    if (ToolOptionRows *rows = optionRows())
        rows->showPageRows();
}

bool giveBackTrackedTool(CZarelView &view, bool runEnd) {
    LayerToolState &s = LayerToolState::of(view);
    const ToolPair saved = s.trackerSaved;
    if (saved.mode < 0 || saved.mode >= kModeCount)
        return false;
    // Runs before the switch, while the handlers of the tool being left are still the ones in
    // place.
    if (runEnd && view.modeHandlers != nullptr)
        view.callAtCursor(view.modeHandlers->endReset);
    if (saved.sub == -1)
        return false;
    // Cleared before switching, so a second call finds mode -1, stops at the range check above and
    // the tool is given back once.
    s.trackerSaved = {-1, -1};
    // Back to the tool the tracker replaced (trimming, or the tool before a crop command).
    return switchTool(view, saved);
}

// The order of the tests is the priority: handles, then the band, then the interior, so a point
// that fits several gets the first. A hidden frame or a published box with a side below 1 is not
// hit at all.
std::int32_t trackerZone(CZarelView &view, Point point) {
    LayerToolState &s = LayerToolState::of(view);
    if (!s.frameShown || s.cropRect.w < 1 || s.cropRect.h < 1)
        return FrameZone::kNone;
    const FrameShape shape = FrameShape::of(windowFrame(view));
    const std::int32_t handle = shape.handleAt(point);
    if (handle != FrameZone::kNone)
        return handle;
    if (shape.onBand(point))
        return FrameZone::kBand;
    return shape.inside(point) ? FrameZone::kInside : FrameZone::kNone;
}

bool trackerPress(CZarelView &view, Point point) {
    LayerToolState &s = LayerToolState::of(view);
    const std::int32_t zone = trackerZone(view, point);
    // A press on the band commits the crop. The tracker closes whatever cropToTracker returns.
    if (zone == FrameZone::kBand) {
        cropToTracker(view);
        endRectTracker(view, false);
        return true;
    }
    if (zone == FrameZone::kNone)
        return false;
    view.inputFlags |= CZarelView::kFrameDrag;
    s.zone = zone;
    s.pressPoint = point;
    s.lastPoint = point;
    s.moved = false;
    // These snapshots are the fixed base of the drag: trackerDrag edits a copy of pressWindow, and
    // boxFromView takes kept sides from pressBox.
    s.pressWindow = windowFrame(view);
    s.dragCorners = FrameShape::of(s.pressWindow).corners;
    s.pressBox = TrackerBox::publish(s.paper);
    return true;
}

bool trackerDrag(CZarelView &view, Point point) {
    LayerToolState &s = LayerToolState::of(view);
    if (point == s.lastPoint)
        return true;
    view.showCursorInfo(&point, true);
    if (s.zone < 0 || s.zone > 8)
        return false;
    // Each move applies the whole offset since the press to a fresh copy of the press frame, so
    // rounding does not add up from move to move. If the edit fails, the box of the last good move
    // stays.
    FrameCorners f = s.pressWindow;
    const float dx = static_cast<float>(point.x - s.pressPoint.x);
    const float dy = static_cast<float>(point.y - s.pressPoint.y);
    bool ok = true;
    if (s.zone == FrameZone::kInside)
        ok = FrameEdit::move(f, dx, dy);
    else if (FrameZone::edge(s.zone) >= 0)
        ok = FrameEdit::scaleEdge(f, FrameZone::edge(s.zone), dx, dy);
    else
        ok = FrameEdit::scaleCorner(f, FrameZone::corner(s.zone), dx, dy, view.constrainKeyDown());
    if (!ok)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        s.dragCorners[i] = {f[i].x >> 16, f[i].y >> 16};
    // The trial box is settled with the minimum flag off; trackerRelease passes it on, when the
    // box becomes s.paper.
    publishBox(s, boxFromView(view, s.dragCorners, false));
    s.lastPoint = point;
    s.moved = true;
    view.showDragInfo(s.pressPoint, point);
    repaint(view);
    return true;
}

bool trackerRelease(CZarelView &view, const Point *) {
    LayerToolState &s = LayerToolState::of(view);
    if (s.zone == FrameZone::kNone)
        return false;
    // A press without movement leaves s.paper as it was. Sending it through whole window pixels
    // could shift it, above all when zoomed out.
    if (s.moved)
        s.paper = boxFromView(view, s.dragCorners, true);
    publish(view);
    view.inputFlags &= ~CZarelView::kFrameDrag;
    s.zone = FrameZone::kNone;
    s.moved = false;
    repaint(view);
    if (ViewInputHost *h = CZarelView::services().host)
        h->clearDragInfo();
    return true;
}

bool trackerKey(CZarelView &view, std::uint32_t key) {
    LayerToolState &s = LayerToolState::of(view);
    if (key == vk::kReturn) {
        cropToTracker(view);
        // The trailing true makes the key count as handled even when no saved tool could be
        // restored.
        return endRectTracker(view, true) || true;
    }
    if (key == vk::kEscape)
        return endRectTracker(view, true) || true;
    Point step;
    if (!arrowStep(key, step) || !s.frameShown)
        return false;
    // An arrow moves the frame by 1, or by 10 with Shift: Shift and Left pass -10, 0.
    const float k = shiftDown() ? 10.0f : 1.0f;
    FrameEdit::move(s.paper, step.x * k, step.y * k);
    repaint(view);
    publish(view);
    return true;
}

// Uses the same steps as trackerKey, but changes the frame's size instead of its position.
bool trackerAltKey(CZarelView &view, std::uint32_t key) {
    LayerToolState &s = LayerToolState::of(view);
    Point step;
    if (!arrowStep(key, step) || !s.frameShown)
        return false;
    const std::int32_t k = shiftDown() ? 10 : 1;
    TrackerBox::resize(s.paper, step.x * k, step.y * k);
    repaint(view);
    publish(view);
    return true;
}

bool cropMenu(CZarelView &view, Point point) {
    static constexpr struct {
        int id;
        const char *text;
    } kItems[] = {{cmd::kTrackPaper, "用紙サイズを選択(&P)"},
                  {cmd::kTrackLayer, "レイヤサイズを選択(&L)"},
                  {cmd::kTrackContent, "レイヤの有効画像サイズを選択(&M)"},
                  {0, nullptr},
                  {cmd::kTrackFit, "用紙サイズに収める(&F)"}};
    QMenu menu;
    for (const auto &item : kItems) {
        // A null text marks the separator, which gets neither a command id nor an enabled state.
        if (item.text == nullptr) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        CommandState state;
        view.commandState(item.id, state);
        action->setEnabled(state.enabled);
    }
    const QPoint screen = view.viewport()->mapToGlobal(QPoint(point.x, point.y));
    const int chosen = menuRunner()(menu, screen);
    // The runner's 0 means that nothing was chosen, so no command may use 0 as its id.
    return chosen != 0 && view.runCommand(chosen);
}

} // namespace LayerTools

} // namespace morvane
