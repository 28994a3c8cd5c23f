// Mode 3, the eyedropper: the colour under the pointer into the foreground slot, or with the
// right button into the background slot; sub-mode 1 keeps picking while the button is held.
#include "core/base/xdib32.h"
#include "core/cmd/paperIF.h"
#include "gui/base/toolModes.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/toolFamilies.h"

namespace morvane {

namespace {

using namespace ToolCommon;

bool eyedropperPress(CZarelView &view, const ViewMouse &mouse) {
    return pickColor(view, mouse);
}

bool eyedropperMove(CZarelView &view, const ViewMouse &mouse) {
    return subMode(view) == EyedropperSub::kPickWhileHeld && pickColor(view, mouse);
}

} // namespace

bool pickColor(CZarelView &view, const ViewMouse &mouse) {
    if (view.strokeInProgress)
        return false;
    PaperIF *paper = ToolCommon::paper(view);
    if (paper == nullptr)
        return false;
    const Point at = paperPixel(view, mouse.point);
    std::uint32_t pixel = 0;
    if (mouse.control()) {
        if (!paper->layerPixel(paper->activeLayer(), at, pixel))
            return false;
    } else if (!paper->compositePixel(at, pixel)) {
        return false;
    }
    // B, G, R bytes of the pixel: 0x00RRGGBB with the alpha dropped.
    const std::uint32_t colour = pixel & 0xFFFFFF;
    if (mouse.held(Qt::RightButton))
        AreaTools::host().setBackground(colour);
    else if ((AreaTools::host().foreground() & 0xFFFFFF) != colour)
        AreaTools::host().setForeground(colour);
    return true;
}

void installEyedropperHandlers() {
    ViewModeHandlers row;
    row.leftPress = &eyedropperPress;
    row.leftMove = &eyedropperMove;
    row.rightPress = &eyedropperPress;
    row.rightMove = &eyedropperMove;
    installModeHandlers(Mode::kEyedropper, row);
}

} // namespace morvane
