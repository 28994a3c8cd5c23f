// Mode 10, the text tools: a click on the paper opens the text input window at the clicked
// paper pixel (text filled in the foreground colour, or made into a selection).
#include "core/base/appException.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/base/toolModes.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/textInputWnd.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/toolFamilies.h"

namespace morvane {

namespace {

using namespace ToolCommon;

constexpr std::int32_t kFolderRefused = 55;

// The click is consumed (true) only if the text window really opened; each refusal returns false
// and leaves the view unpainted.
bool textClick(CZarelView &view, const ViewMouse &mouse) {
    const Point at = paperPixel(view, mouse.point);
    if (!insidePaper(view, at))
        return false;
    const std::int32_t sub = subMode(view);
    if (sub != TextSub::kInput && sub != TextSub::kSelect)
        return false;
    PaperIF *paper = ToolCommon::paper(view);
    if (paper == nullptr)
        return false;
    LayerInfo info;
    // Only text input is refused on a folder; making a selection from text goes on there. If
    // layerInfo fails, no refusal is raised and the window still opens.
    if (sub == TextSub::kInput && paper->layerInfo(paper->activeLayer(), info) &&
        info.isFolder != 0) {
        showErrorCode(kFolderRefused);
        return false;
    }
    // Selection text ignores the opacity setting: 100 percent becomes density 255, so its shape is
    // selected in full.
    const std::int32_t percent = sub == TextSub::kInput ? AreaTools::config().textOpaque : 100;
    const std::uint8_t density = percentToAlpha(percent);
    if (!FontWnd::showTextWindow(&view, at, AreaTools::host().foreground(), density,
                                 sub == TextSub::kSelect))
        return false;
    view.inputFlags |= CZarelView::kRepaintAtEnd;
    view.redrawNow(true, false, false);
    return true;
}

bool textEndReset(CZarelView &view, const Point *point) {
    FontWnd *window = FontWnd::current();
    // A reset arriving at the view that owns the window leaves it open, so typing can go on after
    // the click; only a window opened from another view is closed.
    if (window != nullptr && window->view() != &view)
        FontWnd::closeTextWindow();
    return view.releaseButtons(point);
}

bool textNotify(CZarelView &view, std::int32_t code, std::uint32_t, const ModeChange *) {
    if (code != ModeNotify::kLeft && code != ModeNotify::kViewDestroyed)
        return false;
    FontWnd *window = FontWnd::current();
    // Leaving the mode closes the window whichever view it belongs to. A destroyed view closes
    // just its own, because the window keeps a pointer to that view and must not outlive it.
    if (window != nullptr && (code == ModeNotify::kLeft || window->view() == &view))
        FontWnd::closeTextWindow();
    return true;
}

} // namespace

void installTextHandlers() {
    ViewModeHandlers row;
    row.leftPress = &textClick;
    row.endReset = &textEndReset;
    row.notify = &textNotify;
    installModeHandlers(Mode::kText, row);
}

} // namespace morvane
