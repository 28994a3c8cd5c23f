// Mode 6, sub-mode 11: the layer transform. A frame with eight handles around the active layer,
// folder or selected part is moved, scaled, rotated, sheared and reshaped corner by corner, and
// committed as one of the eight transform commands; the free-transform command enters and
// leaves the tool.
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "core/tools/transformRender.h"
#include "gui/base/toolModes.h"
#include "gui/base/waitCursor.h"
#include "gui/doc/docSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/transformSource.h"
#include "gui/doc/zarelDoc.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/layerToolState.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/transformPreview.h"
#include "platform/virtualKeys.h"

#include <cmath>

namespace morvane {

namespace {

using namespace ToolCommon;

constexpr ToolPair kTransformTool{Mode::kLayerTools, LayerSub::kTransform};

// The last committed transform, for repeating it on another target (program-wide).
struct LastTransform {
    // Stays false until a commit succeeds, and source and frame mean nothing before that.
    bool done = false;
    bool free = false;
    Box source{};
    FrameCorners frame{};
};

LastTransform &lastTransform() {
    static LastTransform last;
    return last;
}

// The untouched frame in 16.16 paper units: a box at (10, 20) of 100 x 50 runs from (655360,
// 1310720) to (7208960, 4587520).
FrameCorners originFrame(const Box &r) {
    return frameFromBox({r.x * 65536, r.y * 65536}, {(r.x + r.w) * 65536, (r.y + r.h) * 65536});
}

// Free mode counts as a change even with the corners back at their origin, so such a frame is
// still committed and not taken for untouched.
bool changed(const LayerToolState &s) {
    return s.freeMode || s.paper != originFrame(s.source);
}

LayerToolState::FrameStep frameStep(const LayerToolState &s) {
    return {s.paper, s.freeMode};
}

// A settled edit of the frame: Undo inside the tool brings back the frame before it.
void recordFrameEdit(LayerToolState &s, const LayerToolState::FrameStep &before) {
    // An edit that left both corners and mode alone adds no undo step and keeps the redo list. A
    // real one drops the redo list, whose frames followed from a state now replaced.
    if (before == frameStep(s))
        return;
    s.frameUndo.push_back(before);
    s.frameRedo.clear();
}

// Where a point of `from` lands under the bilinear map of rectangle `from` onto `frame`.
Point bilinearAt(const Box &from, const FrameCorners &frame, double x, double y) {
    // u and v are the point's shares of the width and height; a point outside the rectangle gives
    // values beyond 0..1 and is extrapolated. For a 100 x 50 box at the origin, (50, 25) gives u =
    // v = 0.5, the mean of the four corners. An empty side uses 0 to avoid dividing by zero.
    const double u = from.w != 0 ? (x - from.x) / from.w : 0.0;
    const double v = from.h != 0 ? (y - from.y) / from.h : 0.0;
    const auto at = [&](auto field) {
        const double a = field(frame[0]), b = field(frame[1]), c = field(frame[2]),
                     d = field(frame[3]);
        return (1 - u) * (1 - v) * a + u * (1 - v) * b + u * v * c + (1 - u) * v * d;
    };
    return {static_cast<std::int32_t>(std::lround(at([](Point p) { return double(p.x); }))),
            static_cast<std::int32_t>(std::lround(at([](Point p) { return double(p.y); })))};
}

// Refuses a view without paper, a hidden layer and a folder without children. The caller gets the
// layer's data in info.
bool canTransformLayer(CZarelView &view, LayerInfo &info) {
    PaperIF *p = paper(view);
    resetLayerInfo(info, LayerInfo::kFolder);
    return p != nullptr && p->layerInfo(p->activeLayer(), info) && info.attrs.visible != 0 &&
           !(info.isFolder && info.folderChildCount <= 0);
}

void beep(CZarelView &view) {
    if (DocSender *doc = AreaTools::senderOf(view))
        doc->beep();
}

// One drag of the frame: the edit the zone, its flags and the keys choose.
bool applyDrag(FrameCorners &f, std::int32_t zone, bool outer, bool free, bool freeMode, float dx,
               float dy, Point centreFixed, Point a, Point b, bool constrain) {
    const std::int32_t corner = FrameZone::corner(zone), edge = FrameZone::edge(zone);
    if (zone == FrameZone::kInside)
        return FrameEdit::move(f, dx, dy);
    // Once the frame is free, its own handles reshape the quadrilateral; scaling is left to frames
    // that are still affine.
    if (freeMode && !outer) {
        if (corner >= 0)
            return FrameEdit::reshape(f, FrameEdit::Reshape::Corner, corner, dx, dy, constrain);
        return FrameEdit::reshape(f, FrameEdit::Reshape::Edge, edge, dx, dy, false);
    }
    if (!outer)
        return corner >= 0 ? FrameEdit::scaleCorner(f, corner, dx, dy, constrain)
                           : FrameEdit::scaleEdge(f, edge, dx, dy);
    // Outside an affine drag's frame, a corner rotates about the centre, while an edge moves, or
    // shears with the constrain key.
    if (!free) {
        if (corner >= 0)
            return FrameEdit::rotate(f, centreFixed, static_cast<float>(a.x),
                                     static_cast<float>(a.y), static_cast<float>(b.x),
                                     static_cast<float>(b.y));
        return constrain ? FrameEdit::shearEdge(f, edge, dx, dy)
                         : FrameEdit::moveEdge(f, edge, dx, dy);
    }
    if (corner >= 0)
        return FrameEdit::freeCorner(f, corner, dx, dy);
    // Ctrl and Shift are read at each call, not at the press, so changing them during the drag
    // changes the edit at the next step.
    if (ctrlDown() && !shiftDown())
        return FrameEdit::stretchEdge(f, edge, dx, dy);
    return shiftDown() ? FrameEdit::shearEdge(f, edge, dx, dy)
                       : FrameEdit::reshape(f, FrameEdit::Reshape::EdgeMove, edge, dx, dy, false);
}

// freeMode lasts from one drag to the next, freeDrag belongs to the current press; either one
// calls for the bilinear map.
bool freeEdit(const LayerToolState &s) {
    return s.freeMode || s.freeDrag;
}

Point frameCentre(const FrameCorners &f) {
    // The sums need 64 bits: four corners at pixel 10000 add up to 2621440000 in 16.16, beyond a
    // 32-bit integer.
    std::int64_t x = 0, y = 0;
    for (const Point &p : f) {
        x += p.x;
        y += p.y;
    }
    return {static_cast<std::int32_t>(x / 4), static_cast<std::int32_t>(y / 4)};
}

// The bilinear coefficients of the frame over the source rectangle, zeros when the fit
// refuses (the command draws from the corners).
std::array<double, 8> coefficients(const LayerToolState &s) {
    double quad[8], c[8] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        quad[2 * i] = s.paper[i].x / 65536.0;
        quad[2 * i + 1] = s.paper[i].y / 65536.0;
    }
    // The result is not tested here; c starts as zeros for the case of a refused fit.
    fitBilinear(s.source, quad, c);
    std::array<double, 8> out;
    std::copy(c, c + 8, out.begin());
    return out;
}

// The mask the transform reads: the current one when the source came from the selection.
std::int32_t previewMask(CZarelView &view, const LayerToolState &s) {
    DocSender *doc = AreaTools::senderOf(view);
    return s.selection && doc != nullptr ? doc->manager().currentMask() : -1;
}

// Draws the layer through a frame in the view; interpolation 1 nearest, 2 bilinear.
bool showFrame(CZarelView &view, const FrameCorners &frame, bool free, std::int32_t interpolation) {
    const LayerToolState &s = LayerToolState::of(view);
    CZarelDoc *doc = view.document();
    return doc != nullptr &&
           TransformPreview::render(*doc, s.source, frame, free, interpolation, s.previewWeighted);
}

// The settled frame drawn with bilinear sampling.
bool showSettled(CZarelView &view) {
    const LayerToolState &s = LayerToolState::of(view);
    return showFrame(view, s.paper, freeEdit(s), 2);
}

// The bilinear fit of a free frame onto the source; false for a quadrilateral it refuses.
bool freeFrameFits(const LayerToolState &s, const FrameCorners &f) {
    double quad[8], c[8];
    for (std::size_t i = 0; i < 4; ++i) {
        quad[2 * i] = f[i].x / 65536.0;
        quad[2 * i + 1] = f[i].y / 65536.0;
    }
    // Only the quadrilateral is on trial, so the source is placed at the origin and given at least
    // 2 pixels a side; a source 1 pixel wide is tested as 2 wide.
    const Box unit{0, 0, std::max(s.source.w, 2), std::max(s.source.h, 2)};
    return fitBilinear(unit, quad, c);
}

// The paper frame a drag to a window point makes of the frame at the press; false when the
// edit refuses.
bool paperFrameAt(CZarelView &view, const LayerToolState &s, Point point, FrameCorners &f) {
    // Each step starts again from the frame at the press and applies the whole distance since
    // then, so rounding does not add up over a long drag.
    f = s.pressPaper;
    const Point p0 = LayerTools::windowToPaper(view, s.pressPoint);
    const Point p1 = LayerTools::windowToPaper(view, point);
    const Point centre = frameCentre(s.pressWindow);
    const Point paperCentre = view.renderer.viewToPaper(centre);
    // The centre is 16.16 and the pointer whole pixels, hence the shift. With the centre at (100,
    // 60), a press at (130, 80) gives (30, 20).
    const Point a{s.pressPoint.x - (centre.x >> 16), s.pressPoint.y - (centre.y >> 16)};
    const Point b{point.x - (centre.x >> 16), point.y - (centre.y >> 16)};
    // The difference is taken in 64 bits, since two distant 16.16 points can differ by more than
    // 32 bits hold. Dividing by 65536 gives paper pixels.
    return applyDrag(f, s.zone, s.outer, s.freeDrag, s.freeMode,
                     static_cast<float>((std::int64_t{p1.x} - p0.x) / 65536.0),
                     static_cast<float>((std::int64_t{p1.y} - p0.y) / 65536.0), paperCentre, a, b,
                     view.constrainKeyDown());
}

// Ends the live picture: the layer shows as it is and the display quality comes back.
void endPreview(CZarelView &view) {
    if (CZarelDoc *doc = view.document())
        TransformPreview::clear(*doc);
    view.applyPendingQuality();
}

} // namespace

namespace LayerTools {

bool transformActive(CZarelView &view) {
    const LayerToolState &s = LayerToolState::of(view);
    // The tool alone is not enough: after a refused start it is current without a frame.
    return currentTool() == kTransformTool && s.frameShown;
}

// Starts a new frame around the active layer or its selected part. On refusal frameShown is false,
// which the key, zone and commit functions test before working on the frame.
bool beginTransform(CZarelView &view, bool keepIfSame, bool cut) {
    LayerToolState &s = LayerToolState::of(view);
    DocSender *doc = AreaTools::senderOf(view);
    LayerInfo info;
    if (doc == nullptr || !canTransformLayer(view, info)) {
        endPreview(view);
        s.frameShown = false;
        beep(view);
        repaint(view);
        return false;
    }
    const TransformSource source = transformSourceRect(doc->manager(), doc->selectionEnabled());
    // A selection that misses the layer only sounds a beep; the transform goes on with the
    // rectangle the source gives.
    if (source.selectionMissed)
        doc->beep();
    CZarelDoc *document = view.document();
    const std::int32_t mask = source.selectedPart ? doc->manager().currentMask() : -1;
    // Returning here keeps the edited frame and its undo steps. The target is checked against the
    // present keepSource, not against cut, so a copy chosen with Alt also survives.
    if (keepIfSame && s.frameShown && source.rect == s.source &&
        source.selectedPart == s.selection && document != nullptr &&
        TransformPreview::ready(*document, mask, !s.keepSource))
        return true;
    // From here all state belongs to the new source. The undo and redo lists are emptied because
    // their frames were made for the old rectangle.
    s.source = source.rect;
    s.selection = source.selectedPart;
    s.paper = originFrame(s.source);
    s.shownFrame = s.paper;
    s.frameUndo.clear();
    s.frameRedo.clear();
    s.freeMode = false;
    s.freeDrag = false;
    s.keepSource = !cut;
    s.zone = FrameZone::kNone;
    view.inputFlags &= ~CZarelView::kFrameDrag;
    {
        WaitCursor wait;
        // Preparing fails before the display quality is lowered, so this way out has no quality to
        // bring back.
        if (document == nullptr ||
            !TransformPreview::prepare(*document, mask, cut, s.source, s.previewWeighted)) {
            s.frameShown = false;
            doc->showErrorCode(37);
            repaint(view);
            return false;
        }
    }
    // The view draws fast while the tool runs; the quality comes back when it ends.
    view.dropQualityForDrag();
    s.frameShown = true;
    repaint(view);
    return true;
}

// Finds what a press at the point would take hold of. outer and free are results too, and
// transformPress stores them for applyDrag.
std::int32_t transformZone(CZarelView &view, Point point, bool &outer, bool &free) {
    LayerToolState &s = LayerToolState::of(view);
    outer = false;
    free = false;
    if (!s.frameShown)
        return FrameZone::kNone;
    const FrameShape shape = FrameShape::of(windowFrame(view));
    std::int32_t zone = shape.handleAt(point);
    // Handles come first, then the inside off the outline's band. A point on the band that hits no
    // handle ends as kNone.
    if (zone == FrameZone::kNone && !shape.onBand(point) && shape.inside(point))
        zone = FrameZone::kInside;
    // Neither handle, band nor inside is left, so the point lies outside the frame.
    if (zone == FrameZone::kNone && !shape.onBand(point)) {
        zone = shape.outerAt(point);
        if (zone != FrameZone::kNone) {
            outer = true;
            // In free mode an outer edge is free without Ctrl, but an outer corner is not, so it
            // still rotates.
            free = ctrlDown() || (s.freeMode && FrameZone::edge(zone) >= 0);
        }
        return zone;
    }
    // The key turns a corner handle into an outer free one, which leads applyDrag to freeCorner
    // instead of scaling or reshaping.
    if (freeCornerKey(view) && FrameZone::corner(zone) >= 0)
        outer = free = true;
    if (s.freeMode)
        free = true;
    return zone;
}

bool transformPress(CZarelView &view, Point point) {
    LayerToolState &s = LayerToolState::of(view);
    bool outer = false, free = false;
    const std::int32_t zone = transformZone(view, point, outer, free);
    // A Ctrl click off the handles picks the layer under the pointer, cutting its source unless
    // Alt is held. The press is consumed even when no layer is found.
    if ((zone == FrameZone::kNone || zone == FrameZone::kInside) && ctrlDown()) {
        const std::int32_t layer = layerUnderPoint(view, point);
        if (layer >= 0)
            switchTransformLayer(view, layer, !altDown());
        return true;
    }
    if (zone == FrameZone::kNone)
        return false;
    // Alt at a press before anything changed copies the source instead of cutting it; Shift
    // cuts it again. The picture follows at once.
    const bool keep = !changed(s) && altDown()     ? true
                      : !changed(s) && shiftDown() ? false
                                                   : s.keepSource;
    // Cutting or copying is fixed when the target is made, so a changed choice needs a new one. If
    // that fails there is a beep, but the drag still starts.
    if (keep != s.keepSource) {
        s.keepSource = keep;
        if (CZarelDoc *document = view.document()) {
            WaitCursor wait;
            if (!TransformPreview::prepare(*document, previewMask(view, s), !keep, s.source,
                                           s.previewWeighted))
                beep(view);
        }
    }
    view.inputFlags |= CZarelView::kFrameDrag;
    s.zone = zone;
    s.outer = outer;
    s.freeDrag = free;
    s.pressPoint = point;
    s.lastPoint = point;
    s.moved = false;
    // The frame is remembered in window and in paper units. Drag steps work from these two and
    // leave s.paper alone, so a cancelled drag has nothing to restore.
    s.pressWindow = windowFrame(view);
    s.pressPaper = s.paper;
    s.dragCorners = FrameShape::of(s.pressWindow).corners;
    return true;
}

bool transformDrag(CZarelView &view, Point point) {
    LayerToolState &s = LayerToolState::of(view);
    // An unmoved pointer is still handled (true) while a drag runs, but without drawing; with no
    // drag the result is false.
    if (s.zone == FrameZone::kNone || point == s.lastPoint)
        return s.zone != FrameZone::kNone;
    view.showCursorInfo(&point, true);
    // This window frame is for the outline alone; the layer's picture gets its own paper frame
    // further down.
    FrameCorners f = s.pressWindow;
    const Point centre = frameCentre(s.pressWindow);
    const Point a{s.pressPoint.x - (centre.x >> 16), s.pressPoint.y - (centre.y >> 16)};
    const Point b{point.x - (centre.x >> 16), point.y - (centre.y >> 16)};
    if (!applyDrag(f, s.zone, s.outer, s.freeDrag, s.freeMode,
                   static_cast<float>(point.x - s.pressPoint.x),
                   static_cast<float>(point.y - s.pressPoint.y), centre, a, b,
                   view.constrainKeyDown()))
        return false;
    // Down from 16.16 to whole window pixels, the unit the outline is kept in.
    for (std::size_t i = 0; i < 4; ++i)
        s.dragCorners[i] = {f[i].x >> 16, f[i].y >> 16};
    s.lastPoint = point;
    s.moved = true;
    view.showDragInfo(s.pressPoint, point);
    // The layer follows the pointer: nearest neighbour or bilinear as the setting asks.
    const std::int32_t sampling = AreaTools::config().transformDragPrev;
    FrameCorners paperFrame;
    // A sampling of 0 moves the outline alone. Otherwise the layer is drawn only for a frame that
    // the edit accepts, that the bilinear fit can take if free, and that differs from the one
    // already shown, as each drawing renders the source again.
    if (sampling > 0 && paperFrameAt(view, s, point, paperFrame) &&
        (!freeEdit(s) || freeFrameFits(s, paperFrame)) && paperFrame != s.shownFrame) {
        s.shownFrame = paperFrame;
        showFrame(view, paperFrame, freeEdit(s), sampling == 1 ? 1 : 2);
    }
    repaint(view);
    return true;
}

// Ends the drag at the point, or cancels it when point is null. Until here s.paper still holds the
// frame before the drag, so a cancel simply does not write it.
bool transformRelease(CZarelView &view, const Point *point) {
    LayerToolState &s = LayerToolState::of(view);
    if (s.zone == FrameZone::kNone)
        return false;
    const bool moved = s.moved;
    const LayerToolState::FrameStep before = frameStep(s);
    // A press without movement changes nothing, not even rounding in the frame.
    if (point != nullptr && moved) {
        FrameCorners f;
        const bool ok = paperFrameAt(view, s, *point, f);
        if (ok && freeEdit(s)) {
            // A free frame is taken only if the bilinear map fits it, and it switches the frame to
            // free mode, which lasts until a reset, an undo step or a new start.
            if (freeFrameFits(s, f)) {
                s.paper = f;
                s.freeMode = true;
            } else {
                beep(view);
            }
        } else if (ok) {
            s.paper = f;
        }
    }
    // After a cancel or refusal the frame equals before, so no undo step is made.
    recordFrameEdit(s, before);
    // The drag state is cleared only now, because paperFrameAt and freeEdit above still read the
    // zone and the free flag.
    view.inputFlags &= ~CZarelView::kFrameDrag;
    s.zone = FrameZone::kNone;
    s.freeDrag = false;
    s.moved = false;
    // The settled frame (or, after a cancel or a refused frame, the one before the drag) is
    // drawn again with bilinear sampling.
    if (moved) {
        // shownFrame must follow what is drawn, or the next drag would compare with an outdated
        // frame and could skip a needed drawing.
        s.shownFrame = s.paper;
        showSettled(view);
    }
    if (ViewInputHost *h = CZarelView::services().host)
        h->clearDragInfo();
    repaint(view);
    return true;
}

// Moves by whole paper pixels, whatever the zoom. Each call is an undo step of its own.
bool nudgeTransform(CZarelView &view, std::int32_t dx, std::int32_t dy) {
    LayerToolState &s = LayerToolState::of(view);
    const LayerToolState::FrameStep before = frameStep(s);
    FrameEdit::move(s.paper, static_cast<float>(dx), static_cast<float>(dy));
    recordFrameEdit(s, before);
    showSettled(view);
    repaint(view);
    return true;
}

bool resetTransform(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    // Must be read before freeMode is cleared, because changed() looks at it; afterwards a free
    // frame with its corners at the origin would pass as untouched.
    const bool untouched = !changed(s);
    const LayerToolState::FrameStep before = frameStep(s);
    s.freeMode = false;
    // So the first Escape in a free transform takes back the edits and the second leaves the tool.
    if (s.freeTransform && untouched)
        return leaveFreeTransform(view);
    s.paper = originFrame(s.source);
    // The reset is an edit like others, so undo brings the discarded frame back.
    recordFrameEdit(s, before);
    showSettled(view);
    repaint(view);
    return true;
}

bool transformKey(CZarelView &view, std::uint32_t key) {
    LayerToolState &s = LayerToolState::of(view);
    // The key counts as handled even when nothing was committed, so it goes no further.
    if (key == vk::kReturn)
        return commitTransform(view, -1) || true;
    if (key == vk::kEscape) {
        if (s.zone != FrameZone::kNone) {
            // The drag is cancelled first, so the zone is already kNone when the button's end is
            // processed. The frame stays as it was before the press; only another Escape resets
            // it.
            transformRelease(view, nullptr);
            view.endButton(CZarelView::kLeft, nullptr);
            return true;
        }
        return resetTransform(view) || true;
    }
    if (key < vk::kLeft || key > vk::kDown || !s.frameShown)
        return false;
    // The arrow keys have consecutive codes in the order left, up, right, down. Up is index 1,
    // giving (0, -1), or ten pixels up with Shift.
    static constexpr Point kSteps[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    const Point step = kSteps[key - vk::kLeft];
    const std::int32_t k = shiftDown() ? 10 : 1;
    return nudgeTransform(view, step.x * k, step.y * k);
}

bool transformAltKey(CZarelView &view, std::uint32_t key) {
    LayerToolState &s = LayerToolState::of(view);
    // Resizing by steps works on affine frames only; in free mode the key is left unhandled.
    if (key < vk::kLeft || key > vk::kDown || !s.frameShown || freeEdit(s))
        return false;
    static constexpr Point kSteps[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    const Point step = kSteps[key - vk::kLeft];
    const float k = shiftDown() ? 10.0f : 1.0f;
    const LayerToolState::FrameStep before = frameStep(s);
    FrameEdit::resizeBySteps(s.paper, step.x * k, step.y * k);
    recordFrameEdit(s, before);
    showSettled(view);
    repaint(view);
    return true;
}

// Sets the frame only; nothing is committed, so the user sees the result and confirms it with
// another commit.
bool repeatLastTransform(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    const LastTransform &last = lastTransform();
    if (!last.done)
        return false;
    const LayerToolState::FrameStep before = frameStep(s);
    const Box &r = s.source;
    // Corners in the frame's order: top-left, top-right, bottom-right, bottom-left.
    const double xs[4] = {double(r.x), double(r.x + r.w), double(r.x + r.w), double(r.x)};
    const double ys[4] = {double(r.y), double(r.y), double(r.y + r.h), double(r.y + r.h)};
    if (last.free) {
        for (std::size_t i = 0; i < 4; ++i)
            s.paper[i] = bilinearAt(last.source, last.frame, xs[i], ys[i]);
        s.freeMode = true;
    } else {
        // The old map is applied in paper coordinates, not relative to the new source. If the last
        // one doubled a box about the paper's origin, a source from (10, 10) to (60, 60) lands on
        // (20, 20) to (120, 120), moved as well as enlarged.
        const std::array<double, 6> m = quadMatrix(last.source, last.frame);
        for (std::size_t i = 0; i < 4; ++i)
            s.paper[i] = {static_cast<std::int32_t>(
                              std::lround((m[0] * xs[i] + m[1] * ys[i] + m[2]) * 65536.0)),
                          static_cast<std::int32_t>(
                              std::lround((m[3] * xs[i] + m[4] * ys[i] + m[5]) * 65536.0))};
    }
    s.zone = FrameZone::kNone;
    recordFrameEdit(s, before);
    showSettled(view);
    repaint(view);
    return true;
}

bool canStepFrameEdit(CZarelView &view, bool back) {
    const LayerToolState &s = LayerToolState::of(view);
    // No stepping during a drag: it would replace s.paper while the drag still works from the
    // frame at the press.
    return transformActive(view) && s.zone == FrameZone::kNone &&
           !(back ? s.frameUndo : s.frameRedo).empty();
}

bool stepFrameEdit(CZarelView &view, bool back) {
    if (!canStepFrameEdit(view, back))
        return false;
    LayerToolState &s = LayerToolState::of(view);
    std::vector<LayerToolState::FrameStep> &from = back ? s.frameUndo : s.frameRedo;
    std::vector<LayerToolState::FrameStep> &to = back ? s.frameRedo : s.frameUndo;
    // The present frame goes onto the other list before it is overwritten, so the opposite step
    // can return to it.
    to.push_back(frameStep(s));
    s.paper = from.back().paper;
    s.freeMode = from.back().freeMode;
    from.pop_back();
    s.shownFrame = s.paper;
    showSettled(view);
    repaint(view);
    return true;
}

void forgetLastTransform() {
    lastTransform() = {};
}

// Sends the frame as a command and starts afresh on the result. nextLayer is the layer to activate
// afterwards, -1 to stay. True means that a command succeeded, or that an unchanged free transform
// was left.
bool commitTransform(CZarelView &view, std::int32_t nextLayer) {
    LayerToolState &s = LayerToolState::of(view);
    DocSender *doc = AreaTools::senderOf(view);
    if (doc == nullptr || !s.frameShown)
        return false;
    // With nothing to commit, a free transform simply ends. In the ordinary tool the last
    // transform is laid on this source, or a beep tells that there is none; false is returned
    // either way because no command was sent.
    if (!changed(s)) {
        if (s.freeTransform)
            return leaveFreeTransform(view);
        if (!repeatLastTransform(view))
            doc->beep();
        return false;
    }
    PaperIF &m = doc->manager();
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kFolder);
    const std::int32_t layer = m.activeLayer();
    const bool folder = m.layerInfo(layer, info) && info.isFolder;
    const bool free = freeEdit(s);
    // Everything the command needs is gathered while frame and source are intact. The affine
    // matrix and the bilinear coefficients are both filled, whichever command follows.
    LayerTransformArgs args;
    args.layer = layer;
    args.mask = m.currentMask();
    args.margin = 2;
    args.interpolation = AreaTools::config().tformAntialias ? 2 : 1;
    args.rect = s.source;
    args.params = s.paper;
    args.matrix = quadMatrix(s.source, s.paper);
    args.corners = coefficients(s);
    args.flag = s.keepSource ? 1 : 0;
    // The command draws from the layer itself: the live picture ends first.
    endPreview(view);
    LayerSenders senders(*doc);
    bool done = false;
    // Three choices lead to the eight commands: a free frame warps and an affine one transforms,
    // on a folder or a layer, whole or with its selected part.
    if (free)
        done = folder ? (s.selection ? senders.cmdWarpFolderSel(args) : senders.cmdWarpFolder(args))
                      : (s.selection ? senders.cmdWarpLayerSel(args) : senders.cmdWarpLayer(args));
    else
        done = folder ? (s.selection ? senders.cmdTransformFolderSel(args)
                                     : senders.cmdTransformFolder(args))
                      : (s.selection ? senders.cmdTransformLayerSel(args)
                                     : senders.cmdTransformLayer(args));
    // The frame goes away even when the command failed, as its preview has already ended.
    s.frameShown = false;
    s.freeMode = false;
    // Only a successful transform is remembered, and it must be stored before beginTransform
    // replaces source and frame.
    if (done)
        lastTransform() = {true, free, s.source, s.paper};
    // Activated after the command, which worked on the old layer, and before beginTransform, which
    // frames the active one.
    if (nextLayer >= 0 && nextLayer != layer)
        senders.setActiveLayer(nextLayer);
    if (s.freeTransform)
        leaveFreeTransform(view);
    else
        beginTransform(view, false, true);
    return done;
}

bool switchTransformLayer(CZarelView &view, std::int32_t layer, bool cut) {
    LayerToolState &s = LayerToolState::of(view);
    DocSender *doc = AreaTools::senderOf(view);
    if (doc == nullptr || layer == doc->manager().activeLayer())
        return false;
    // Pending edits are committed to the old layer first, and the commit then activates the new
    // one. That path starts the new frame with cutting, whatever cut says.
    if (s.frameShown && changed(s))
        return commitTransform(view, layer) || true;
    // The preview belongs to the old active layer, so it ends before another is activated.
    endPreview(view);
    s.frameShown = false;
    LayerSenders(*doc).setActiveLayer(layer);
    beginTransform(view, false, cut);
    return true;
}

// Drops an uncommitted frame without sending a command. The layer itself was not changed by the
// preview, so withdrawing the picture is enough.
void endTransformTool(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    view.inputFlags &= ~CZarelView::kFrameDrag;
    s.frameShown = false;
    s.freeMode = false;
    s.zone = FrameZone::kNone;
    s.freeTransform = false;
    s.freeSaved = {0, 0};
    s.frameUndo.clear();
    s.frameRedo.clear();
    endPreview(view);
    repaint(view);
}

// True only when the tool was really switched. If the transform tool is already current there is
// no other tool to return to, so no free transform begins.
bool enterFreeTransform(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    const ToolPair current = currentTool();
    if (s.freeTransform && current == kTransformTool)
        return false;
    // Clears what an earlier free transform left behind if its tool was changed by other means.
    s.freeTransform = false;
    s.freeSaved = {0, 0};
    if (current == kTransformTool)
        return false;
    if (!switchTool(view, kTransformTool))
        return false;
    // Stored after the switch succeeded, so a refused switch leaves no free transform marked as
    // running.
    s.freeSaved = current;
    s.freeTransform = true;
    return true;
}

bool leaveFreeTransform(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    if (!s.freeTransform)
        return false;
    // The user has already chosen another tool; going back to the saved one would override that
    // choice, so only the marks are cleared.
    if (currentTool() != kTransformTool) {
        s.freeTransform = false;
        s.freeSaved = {0, 0};
        return false;
    }
    // The saved tool is copied and the state cleared before the switch, so code run by the switch
    // finds the free transform already over and cannot leave it twice.
    const ToolPair back = s.freeSaved;
    s.freeTransform = false;
    s.freeSaved = {0, 0};
    switchTool(view, back);
    return true;
}

} // namespace LayerTools

} // namespace morvane
