/*
 * Chooses a cursor number from the pointer's place, the current tool and the keys held, and puts
 * the matching cursor on the view. The choosing functions change nothing: each returns 0 when its
 * case does not apply, so a caller can try another or pass the 0 on. show() turns a number into a
 * cursor through cursorOf(), and for 0 asks the view for its tool's own cursor.
 */
#include "gui/tools/toolCursors.h"

#include "core/cmd/paperIF.h"
#include "gui/base/appCursors.h"
#include "gui/base/toolModes.h"
#include "gui/modes/modeMngr.h"
#include "gui/tools/layerToolState.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/view/viewGridGuides.h"
#include "gui/view/viewTemporaryTool.h"
#include "gui/view/zarelView.h"

#include <QGuiApplication>

#include <cmath>

namespace morvane {

namespace ToolCursors {

namespace {

// A temporary tool took over the view and the middle button does not hold it.
bool hookedWithoutMiddle(const CZarelView &view) {
    return (view.inputFlags & CZarelView::kHooked) != 0 &&
           (view.inputFlags & CZarelView::kMiddleDown) == 0;
}

// The keys would make another tool current at the pointer.
bool temporaryToolApplies(CZarelView &view) {
    ToolPair tool;
    return view.temporaryTool().query(tool, true);
}

} // namespace

std::int32_t guideCursorAt(CZarelView &view, Point window) {
    const ViewGridGuides &g = view.gridGuides();
    if (!g.guidesShown())
        return 0;
    // The renderer's scale is 16.16 fixed point, so 65536 becomes 1.0 for the hit test.
    const std::int32_t index =
        g.guideOverlay.hitGuideAt(window.x, window.y, view.renderer.scale / 65536.0);
    // The index is used on projected() below, so one outside that list counts as no hit.
    if (index < 0 || static_cast<std::size_t>(index) >= g.guideOverlay.projected().size())
        return 0;
    if (ToolCommon::ctrlDown())
        return kGuideRotate;
    const ProjectedGuide &p = g.guideOverlay.projected()[static_cast<std::size_t>(index)];
    const double degrees = std::atan2(p.y0 - p.y1, p.x0 - p.x1) * 180.0 / M_PI;
    // Directions fall into 45-degree steps, and opposite ones differ by four steps, so the order
    // of the guide's end points does not matter. A horizontal guide gives 0 or 180 degrees:
    // floor(202 / 45) = 4 and floor(382 / 45) = 8, both index 0, cursor 42. A vertical one at 90
    // gives floor(292 / 45) = 6, index 2, cursor 41.
    const auto step = static_cast<std::int32_t>(std::floor((degrees + 180.0 + 22.0) / 45.0));
    constexpr std::int32_t kBySlope[4] = {42, 43, 41, 44};
    return kBySlope[((step % 4) + 4) % 4];
}

std::int32_t gridCursorAt(CZarelView &view, Point window) {
    ViewGridGuides &g = view.gridGuides();
    if (!g.gridShown() || !g.gridOverlay.isVisible())
        return 0;
    const FloatPair at{static_cast<float>(window.x), static_cast<float>(window.y)};
    return g.gridOverlay.hitIntersection(at) ? kGridMove : 0;
}

std::int32_t autoSelectCursor(CZarelView &view) {
    ModeMngr *modes = CZarelView::services().modes;
    if (modes == nullptr ||
        !(modes->currentTool() == ToolPair{Mode::kBucket, BucketSub::kAutoSelect}) ||
        hookedWithoutMiddle(view) || temporaryToolApplies(view) ||
        !ToolCommon::paperHasSelection(view))
        return 0;
    const bool shift = ToolCommon::shiftDown(), alt = ToolCommon::altDown();
    return shift && alt ? 225 : shift ? 139 : alt ? 140 : 138;
}

std::int32_t selectCursor(CZarelView &view, Point window) {
    ModeMngr *modes = CZarelView::services().modes;
    if (modes == nullptr || modes->currentTool().mode != Mode::kSelection ||
        hookedWithoutMiddle(view) || temporaryToolApplies(view) ||
        !ToolCommon::paperHasSelection(view))
        return 0;
    const bool shift = ToolCommon::shiftDown(), alt = ToolCommon::altDown();
    // Held keys win over the pointer's place: with Shift or Alt the test for moving the selection
    // is not made.
    if (shift || alt)
        return shift && alt ? 224 : shift ? 135 : 136;
    return LayerTools::pressMovesSelection(view, window) ? 137 : 134;
}

std::int32_t moveCursor(CZarelView &view, Point window) {
    ModeMngr *modes = CZarelView::services().modes;
    if (modes == nullptr || hookedWithoutMiddle(view) || temporaryToolApplies(view))
        return 0;
    const ToolPair tool = modes->currentTool();
    if (tool.mode != Mode::kLayerTools ||
        (tool.sub != LayerSub::kMoveSelectedLayer && tool.sub != LayerSub::kKeySplit))
        return 0;
    const std::int32_t cursor = LayerTools::splitPossible(view, &window) ? 247 : 246;
    // Adding 2 turns 246 into 248 and 247 into 249, so the split distinction survives Alt. The key
    // split ignores Alt.
    return tool.sub == LayerSub::kMoveSelectedLayer && ToolCommon::altDown() ? cursor + 2 : cursor;
}

QCursor cursorOf(std::int32_t number) {
    // The program's own pictures; the user's brush cursor is no tool's cursor here.
    static const AppCursors table = [] {
        AppCursors t;
        t.load({});
        return t;
    }();
    return number > 0 ? table.byNumber(number) : QCursor(Qt::ArrowCursor);
}

void show(CZarelView &view, std::int32_t number) {
    const QCursor cursor = number != 0 ? cursorOf(number) : view.cursorForMode(true);
    // Setting is skipped only when view and viewport both have the shape already. Picture cursors
    // all report Qt::BitmapCursor, so equal shapes would not prove equal pictures and they are set
    // again each time.
    if (view.cursor.shape() == cursor.shape() && cursor.shape() != Qt::BitmapCursor &&
        view.viewport()->cursor().shape() == cursor.shape())
        return;
    view.cursor = cursor;
    view.viewport()->setCursor(cursor);
}

} // namespace ToolCursors

} // namespace morvane
