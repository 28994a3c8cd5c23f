// Mode 9, the selection tools: rectangle, polygon, ellipse and free outline, each committed as
// one selection command combined with the existing selection by Shift and Alt.
#include "core/cmd/paperIF.h"
#include "core/cmd/polygonPointsExtra.h"
#include "core/cmd/selectionBodies.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/layerToolState.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/toolCursors.h"
#include "gui/tools/toolFamilies.h"
#include "gui/view/viewTemporaryTool.h"
#include "platform/virtualKeys.h"

#include <vector>

namespace morvane {

namespace {

using namespace ToolCommon;

// The mouse handlers feed the view's AreaOutline with the kind derived from the sub-mode, and
// selectCommit turns the finished outline into paper coordinates for the document's sender. Boxes
// and ellipses go out as two corners, polygons and free outlines as a list of points. Either way
// the commit needs a sender and passes the editable check first. An existing selection changes the
// input: Shift stops constraining the shape, a plain click outside the selection clears it, and
// arrow keys begin moving it.
OutlineKind kindOf(std::int32_t sub) {
    switch (sub) {
    case SelectionSub::kPolygon:
        return OutlineKind::kPolygon;
    case SelectionSub::kEllipse:
        return OutlineKind::kEllipse;
    case SelectionSub::kFree:
        return OutlineKind::kFree;
    default:
        return OutlineKind::kBox;
    }
}

// Squares, circles and 15-degree edges only while nothing is selected: with a selection
// Shift adds.
bool selectConstrainKey(CZarelView &view) {
    if (paperHasSelection(view))
        return false;
    // A tool hooked from the brush reads Ctrl here in place of Shift.
    return view.temporaryTool().hookedFromBrush() ? ctrlDown() : shiftDown();
}

// The command carries the opposite of the antialias setting: 1 when smoothing is off. Ellipses,
// polygons and free outlines share the polygon setting; only boxes have their own.
std::uint8_t hardEdge(bool rectangle) {
    const AreaToolConfig &c = AreaTools::config();
    return (rectangle ? c.selBoxAntialias : c.selPolygonAntialias) ? 0 : 1;
}

bool commitSelectBox(CZarelView &view, Point a, Point p, bool ellipse) {
    if (a == p)
        return false;
    DocSender *doc = AreaTools::senderOf(view);
    if (doc == nullptr || !editable(*doc, EditFlag::kFolderOk))
        return false;
    AreaOutline &outline = AreaOutline::of(view);
    if (!ellipse) {
        // Only a box snaps to the zoom grid, and it must do so in window coordinates, before the
        // conversion to paper. An ellipse keeps its points as drawn.
        const std::int32_t m = outlineZoomFactor(view.renderer.scale);
        a = snapBoxCorner(a, m);
        p = snapBoxCorner(p, m);
    }
    Point first = outline.windowToPaper(a), second = outline.windowToPaper(p);
    commandCorners(first, second, selectConstrainKey(view), fromCentre(), !ellipse);
    PaperIF &m = doc->manager();
    const std::int32_t layer = m.activeLayer(), mask = m.currentMask();
    const std::uint8_t mode = combineMode(view);
    SelectionSenders senders(*doc);
    if (ellipse) {
        const double dx = (second.x - first.x) / 65536.0, dy = (second.y - first.y) / 65536.0;
        // Drops an ellipse whose two points are less than the square root of 3 paper pixels apart:
        // 1 by 1 gives 2 and is refused, 2 by 0 gives 4 and passes.
        if (dx * dx + dy * dy < 3.0)
            return false;
        return senders.cmdSelectShape(layer, mask, mode, hardEdge(false), first, second);
    }
    const SelectionParams head{static_cast<std::uint16_t>(layer), static_cast<std::uint16_t>(mask),
                               mode, hardEdge(true)};
    const auto b = SelectionShapeBody{head, first, second}.encode();
    return senders.cmdSelectionCommand(kSelectBox, b.data(), static_cast<std::int32_t>(b.size()),
                                       nullptr, 0);
}

bool commitSelectPolygon(CZarelView &view, Point end) {
    const std::vector<Point> points = AreaOutline::of(view).toPaper(end, 3);
    if (points.empty())
        return false;
    DocSender *doc = AreaTools::senderOf(view);
    if (doc == nullptr || !editable(*doc, EditFlag::kFolderOk))
        return false;
    PaperIF &m = doc->manager();
    const std::int32_t mask = m.currentMask();
    const SelectionParams head{static_cast<std::uint16_t>(m.activeLayer()),
                               static_cast<std::uint16_t>(mask), combineMode(view),
                               hardEdge(false)};
    // The body holds only the number of points, while the points travel in the extra block. Both
    // must be built from the same vector or the count would not match the data.
    const auto b = SelectionPolygonBody{head, static_cast<std::uint32_t>(points.size())}.encode();
    const std::vector<std::uint8_t> extra = PolygonPointsExtra{points}.encode();
    SelectionSenders senders(*doc);
    return senders.cmdSelectionCommand(kSelectPolygon, b.data(),
                                       static_cast<std::int32_t>(b.size()), extra.data(),
                                       static_cast<std::int32_t>(extra.size()));
}

bool selectPress(CZarelView &view, const ViewMouse &mouse) {
    return AreaOutline::of(view).begin(mouse.point, kindOf(subMode(view)));
}

bool selectMove(CZarelView &view, const ViewMouse &mouse) {
    return AreaOutline::of(view).update(mouse.point, kindOf(subMode(view)),
                                        selectConstrainKey(view), fromCentre());
}

bool selectRelease(CZarelView &view, const ViewMouse *mouse) {
    const Point *point = pointOf(mouse);
    AreaOutline &outline = AreaOutline::of(view);
    // The release is a click when it snaps to the same grid point as the anchor. clickDeselect has
    // to stay last in the chain because it sends the deselect command itself; the tests before it
    // must have passed by then.
    if (point != nullptr && (view.inputFlags & CZarelView::kRepaintAtEnd) == 0 &&
        snapToZoomGrid(*point, outlineZoomFactor(view.renderer.scale)) == outline.anchor &&
        clickDeselect(view, *point)) {
        // The outline is closed and emptied here without reaching release, so the click that
        // deselected does not go on to finish a shape.
        outline.endOutline();
        outline.count = 0;
        return true;
    }
    return outline.release(point, kindOf(subMode(view)), selectConstrainKey(view));
}

bool selectHover(CZarelView &view, const ViewMouse &mouse) {
    AreaOutline &outline = AreaOutline::of(view);
    // An open polygon follows the pointer between clicks with no button held, so hovering moves
    // its pending point and the usual hover and cursor are skipped.
    if (outline.polygonOpen())
        return outline.movePolygonPoint(mouse.point, selectConstrainKey(view));
    view.defaultHover(&mouse.point);
    ToolCursors::show(view, ToolCursors::selectCursor(view, mouse.point));
    return false;
}

// An arrow key, while no outline is being drawn, starts the key selection move: the outline
// shifts by one pixel and the keys that follow add to it until Enter sends one move or Escape
// drops it.
bool selectKeyDown(CZarelView &view, std::uint32_t key, std::int32_t repeat, std::uint32_t data) {
    const bool idle = (view.inputFlags & (CZarelView::kLeftDown | CZarelView::kRightDown |
                                          CZarelView::kMiddleDown | CZarelView::kToolState)) == 0 &&
                      !AreaOutline::of(view).polygonOpen();
    // The range test relies on the arrow codes being consecutive, from left through up and right
    // to down, as the Windows virtual keys are.
    if (idle && key >= vk::kLeft && key <= vk::kDown) {
        const Point step = key == vk::kLeft    ? Point{-1, 0}
                           : key == vk::kUp    ? Point{0, -1}
                           : key == vk::kRight ? Point{1, 0}
                                               : Point{0, 1};
        // Over a tool that is itself a temporary one, no second can be hooked.
        DocSender *doc = AreaTools::senderOf(view);
        // The arrow still counts as handled when no move can start, so it does not fall through to
        // outlineKeyDown.
        if ((view.inputFlags & CZarelView::kHooked) != 0 || doc == nullptr ||
            !paperHasSelection(view) || !editable(*doc, EditFlag::kFolderOk))
            return true;
        AreaOutline &outline = AreaOutline::of(view);
        // Both points start from zero, so no position of an earlier outline carries over into the
        // key move.
        outline.anchor = {};
        outline.current = {};
        if (LayerTools::beginKeySelectionMove(view, step))
            view.redrawNow(true, false, false);
        return true;
    }
    return outlineKeyDown(view, key, repeat, data);
}

bool selectOverlay(CZarelView &view, QPainter &painter) {
    const std::int32_t sub = subMode(view);
    // kindOf turns an unknown sub-mode into a box, so without this check a box outline would be
    // drawn for it.
    if (sub < SelectionSub::kBox || sub > SelectionSub::kFree)
        return false;
    return drawOutline(view, painter, kindOf(sub));
}

bool selectCommit(CZarelView &view, Point anchor, Point end) {
    // Done before the shape is looked at, so the drag information goes away even when the commit
    // is refused.
    if (ViewInputHost *h = CZarelView::services().host)
        h->clearDragInfo();
    switch (subMode(view)) {
    case SelectionSub::kBox:
        return commitSelectBox(view, anchor, end, false);
    case SelectionSub::kPolygon:
    case SelectionSub::kFree:
        return commitSelectPolygon(view, end);
    case SelectionSub::kEllipse:
        return commitSelectBox(view, anchor, end, true);
    default:
        return false;
    }
}

} // namespace

// Returns true only once the deselect command has been sent; on false the callers go on with their
// normal click. Shift, Ctrl or Alt rules it out, and so does a clicked pixel with a nonzero
// selection value, even a partly selected one.
bool clickDeselect(CZarelView &view, Point window) {
    if (!AreaTools::config().toolSelectClkDel || shiftDown() || ctrlDown() || altDown())
        return false;
    PaperIF *paper = ToolCommon::paper(view);
    if (paper == nullptr || !paper->hasSelection(nullptr))
        return false;
    if (paper->selectionValueAt(paperPixel(view, window)) != 0)
        return false;
    DocSender *doc = AreaTools::senderOf(view);
    if (doc == nullptr)
        return false;
    SelectionSenders(*doc).cmdDeselect(doc->manager().currentMask());
    return true;
}

void installSelectionHandlers() {
    ViewModeHandlers row;
    row.leftPress = &selectPress;
    row.leftMove = &selectMove;
    row.leftRelease = &selectRelease;
    row.doubleClick = &outlineDoubleClick;
    row.rightPress = &outlineRightPress;
    row.hover = &selectHover;
    // The key handler is the tool's own because of the arrow keys; it passes the other keys on to
    // outlineKeyDown.
    row.keyDown = &selectKeyDown;
    row.overlay = &selectOverlay;
    row.commit = &selectCommit;
    row.endReset = &outlineEndReset;
    row.notify = &outlineNotify;
    installModeHandlers(Mode::kSelection, row);
}

} // namespace morvane
