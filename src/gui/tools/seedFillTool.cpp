// Mode 5, the bucket and the automatic selection: one click sends the flood fill or the
// selection of the region of similar colour at the clicked paper point.
#include "core/cmd/paperIF.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/toolCursors.h"
#include "gui/tools/toolFamilies.h"
#include "gui/view/viewTemporaryTool.h"

#include <array>

namespace morvane {

namespace {

using namespace ToolCommon;

// The document's target (mode, layer) as the command carries it: the layer's row only for a
// given layer (mode 2) that the paper still has, else the active layer.
AreaToolSettings fillSettings(std::int32_t limit, std::array<std::int32_t, 2> target,
                              bool antialias, const PaperIF &paper) {
    if (target[0] < 0 || target[0] > 2 ||
        (target[0] == 2 && (target[1] < 0 || target[1] >= paper.layerCount())))
        target = {0, -1};
    AreaToolSettings s;
    s.lastOn = antialias;
    s.first = static_cast<std::uint16_t>(limit);
    s.second = static_cast<std::uint8_t>(target[0]);
    s.third = target[0] == 2 ? static_cast<std::uint16_t>(target[1]) : 0xFFFF;
    return s;
}

bool seedFillClick(CZarelView &view, const ViewMouse &mouse) {
    const std::int32_t sub = subMode(view);
    if (sub != BucketSub::kFill && sub != BucketSub::kAutoSelect)
        return true;
    DocSender *doc = AreaTools::senderOf(view);
    if (doc == nullptr)
        return false;
    PaperIF &m = doc->manager();
    const std::int32_t layer = m.activeLayer(), mask = m.currentMask();
    const Point at = view.renderer.viewToPaper(Point{mouse.point.x * 65536, mouse.point.y * 65536});
    const Point pixel{at.x >> 16, at.y >> 16};
    const AreaToolConfig &c = AreaTools::config();
    const CZarelDoc *owner = view.document();
    const std::array<std::int32_t, 2> none{0, -1};
    if (sub == BucketSub::kAutoSelect) {
        if (!editable(*doc, EditFlag::kFolderOk))
            return false;
        if (!clickDeselect(view, mouse.point)) {
            if (at.x < 0 || at.y < 0 || !insidePaper(view, pixel))
                return false;
            SelectionSenders(*doc).cmdSelectArea(
                c.wandConnect ? kSelectSeed : kSelectColourRange, layer, mask, combineMode(view),
                at,
                fillSettings(c.wandLimit, owner != nullptr ? owner->autoSelectTarget : none,
                             c.wandAntialias, m));
        }
    } else {
        if (!editable(*doc, EditFlag::kDraws))
            return false;
        const std::int32_t percent = view.temporaryTool().hookedFromBrush()
                                         ? AreaTools::host().brushOpacity()
                                         : c.seedfillOpaque;
        if (at.x < 0 || at.y < 0 || !insidePaper(view, pixel))
            return false;
        SelectionSenders(*doc).cmdFillArea(
            c.seedfillConnect ? 4 : 8, layer, mask, at,
            fillSettings(c.seedfillLimit, owner != nullptr ? owner->seedFillTarget : none,
                         c.seedfillAntialias, m),
            static_cast<std::uint32_t>(percent * 10));
    }
    repaintAfterClick(view);
    return true;
}

// The bucket's right button picks the colour like the eyedropper's left one (Shift keeps the
// right button's background pick).
bool seedFillRightPress(CZarelView &view, const ViewMouse &mouse) {
    if (subMode(view) != BucketSub::kFill || !AreaTools::config().toolRBtnSpuit)
        return false;
    return pickColor(view, mouse.shift() ? mouse : mouse.asLeft());
}

// The automatic selection shows how a click would combine with the selection.
bool seedFillHover(CZarelView &view, const ViewMouse &mouse) {
    view.defaultHover(&mouse.point);
    if (subMode(view) == BucketSub::kAutoSelect && (view.inputFlags & CZarelView::kHooked) == 0)
        ToolCursors::show(view, ToolCursors::autoSelectCursor(view));
    return false;
}

} // namespace

void installSeedFillHandlers() {
    ViewModeHandlers row;
    row.leftPress = &seedFillClick;
    row.rightPress = &seedFillRightPress;
    row.hover = &seedFillHover;
    installModeHandlers(Mode::kBucket, row);
}

} // namespace morvane
