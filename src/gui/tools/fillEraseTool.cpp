// Mode 8, the area fill and erase tools: a box, polygon, ellipse or free outline filled with
// the foreground colour, or erased, as one fill command.
#include "core/cmd/fillBodies.h"
#include "core/cmd/paperIF.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/toolFamilies.h"
#include "gui/view/viewTemporaryTool.h"

namespace morvane {

namespace {

using namespace ToolCommon;

std::int32_t sub(const CZarelView &view) {
    const std::int32_t s = subMode(view);
    // A remembered sub-mode outside the range falls back to the fill box, so the code below can
    // rely on a valid value.
    return s >= FillEraseSub::kFillBox && s <= FillEraseSub::kEraseFree ? s
                                                                        : FillEraseSub::kFillBox;
}

OutlineKind kindOf(std::int32_t s) {
    // Relies on the four erase tools following the four fill tools in the same order as
    // OutlineKind: s and s + 4 give the same kind.
    return static_cast<OutlineKind>(s % 4);
}

// Turns the two window points of a finished drag into one fill command. It returns false without
// sending anything for a drag that ends where it began, a tiny ellipse or a view without a sender.
bool commitFillBox(CZarelView &view, Point a, Point p, bool ellipse, bool erase) {
    if (a == p)
        return false;
    if (!ellipse) {
        // Box corners are snapped to the zoom grid while still in window pixels, before the
        // conversion to paper; an ellipse keeps its points as dragged.
        const std::int32_t m = outlineZoomFactor(view.renderer.scale);
        a = snapBoxCorner(a, m);
        p = snapBoxCorner(p, m);
    }
    AreaOutline &outline = AreaOutline::of(view);
    Point first = outline.windowToPaper(a), second = outline.windowToPaper(p);
    // The constraint and the from-centre option are applied to the paper points, so the command
    // gets its final corners here and the size test below sees them.
    commandCorners(first, second, view.constrainKeyDown(), fromCentre(), !ellipse);
    if (ellipse) {
        const double dx = (second.x - first.x) / 65536.0, dy = (second.y - first.y) / 65536.0;
        // Measured in paper pixels between the two command points: an offset of (1,1) gives 2 and
        // is dropped, (1,2) gives 5 and is filled.
        if (dx * dx + dy * dy < 3.0)
            return false;
    }
    DocSender *doc = AreaTools::senderOf(view);
    if (doc == nullptr)
        return false;
    const AreaToolConfig &c = AreaTools::config();
    // The ellipse shares the polygon tools' antialias options; only the box has its own pair.
    const bool antialias = ellipse ? (erase ? c.erasePolygonAntialias : c.fillPolygonAntialias)
                                   : (erase ? c.eraseBoxAntialias : c.fillBoxAntialias);
    // A tool hooked from the brush takes the brush's opacity for filling and erasing alike, ahead
    // of the tool's own percentages.
    const std::int32_t percent = view.temporaryTool().hookedFromBrush()
                                     ? AreaTools::host().brushOpacity()
                                 : erase ? c.eraseOpaque
                                         : c.fillOpaque;
    PaperIF &m = doc->manager();
    const std::uint8_t code = ellipse ? kFillEllipse : kFillBox;
    FillShapeBody body;
    body.head.layerIndex = static_cast<std::uint16_t>(m.activeLayer());
    body.head.maskIndex = static_cast<std::uint16_t>(m.currentMask());
    // The antialias option is stored inverted: kCoverageTimesAlpha is set when it is off.
    body.head.flags = static_cast<std::uint16_t>((erase ? FillParams::kShapeErase : 0) |
                                                 (antialias ? 0 : FillParams::kCoverageTimesAlpha));
    body.head.colour = doc->currentColor();
    // The command counts opacity in tenths of a percent, so 50 becomes 500.
    body.head.opacity = static_cast<std::uint32_t>(percent * 10);
    body.first = first;
    body.second = second;
    const auto b = body.encode();
    SelectionSenders senders(*doc);
    return senders.cmdFillCommand(code, b.data(), static_cast<std::int32_t>(b.size()), nullptr, 0);
}

bool commitFillPolygon(CZarelView &view, Point end, bool erase) {
    // Fewer than three distinct paper points enclose no area; toPaper() then returns an empty list
    // and nothing is sent.
    const std::vector<Point> points = AreaOutline::of(view).toPaper(end, 3);
    DocSender *doc = AreaTools::senderOf(view);
    if (points.empty() || doc == nullptr)
        return false;
    const AreaToolConfig &c = AreaTools::config();
    PolygonToolSettings tool;
    // Both the fill and the erase settings are handed over, together with the erase flag that
    // tells them apart.
    tool.fillPercent = c.fillOpaque;
    tool.erasePercent = c.eraseOpaque;
    tool.fillOption = c.fillPolygonAntialias ? 1 : 0;
    tool.eraseOption = c.erasePolygonAntialias ? 1 : 0;
    PaperIF &m = doc->manager();
    return SelectionSenders(*doc).cmdFillPolygon(m.activeLayer(), m.currentMask(), points, erase,
                                                 tool);
}

bool fillPress(CZarelView &view, const ViewMouse &mouse) {
    return AreaOutline::of(view).begin(mouse.point, kindOf(sub(view)));
}

bool fillMove(CZarelView &view, const ViewMouse &mouse) {
    return AreaOutline::of(view).update(mouse.point, kindOf(sub(view)), view.constrainKeyDown(),
                                        fromCentre());
}

bool fillRelease(CZarelView &view, const ViewMouse *mouse) {
    return AreaOutline::of(view).release(pointOf(mouse), kindOf(sub(view)),
                                         view.constrainKeyDown());
}

bool fillHover(CZarelView &view, const ViewMouse &mouse) {
    AreaOutline &outline = AreaOutline::of(view);
    // Between clicks an open polygon's live end follows the pointer with no button held; otherwise
    // the view's normal hover handling runs.
    if (outline.polygonOpen())
        return outline.movePolygonPoint(mouse.point, view.constrainKeyDown());
    view.defaultHover(&mouse.point);
    return false;
}

bool fillOverlay(CZarelView &view, QPainter &painter) {
    return drawOutline(view, painter, kindOf(sub(view)));
}

bool fillCommit(CZarelView &view, Point anchor, Point end) {
    // Cleared before the shape is examined, so the drag info also goes when the commit ends up
    // sending nothing.
    if (ViewInputHost *h = CZarelView::services().host)
        h->clearDragInfo();
    const std::int32_t s = sub(view);
    const bool erase = s >= FillEraseSub::kEraseBox;
    // The shape alone: the erase tools repeat the fill tools' order.
    switch (erase ? s - FillEraseSub::kEraseBox : s) {
    case FillEraseSub::kFillBox:
        return commitFillBox(view, anchor, end, false, erase);
    case FillEraseSub::kFillEllipse:
        return commitFillBox(view, anchor, end, true, erase);
    // Polygon and free outline both land here. The anchor is not needed, as their vertices are
    // already collected in the view's AreaOutline and only the end point is added.
    default:
        return commitFillPolygon(view, end, erase);
    }
}

} // namespace

// Press, move and release feed the view's AreaOutline, and the commit entry receives the finished
// shape. Double click, right press, key, end and notify use the shared outline handlers, which act
// on that same outline.
void installFillEraseHandlers() {
    ViewModeHandlers row;
    row.leftPress = &fillPress;
    row.leftMove = &fillMove;
    row.leftRelease = &fillRelease;
    row.doubleClick = &outlineDoubleClick;
    row.rightPress = &outlineRightPress;
    row.hover = &fillHover;
    row.keyDown = &outlineKeyDown;
    row.overlay = &fillOverlay;
    row.commit = &fillCommit;
    row.endReset = &outlineEndReset;
    // An open polygon keeps its paper positions across zoom and rotation here too.
    row.notify = &outlineNotify;
    installModeHandlers(Mode::kFillErase, row);
}

} // namespace morvane
