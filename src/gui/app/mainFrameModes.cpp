/*
 * Sets up the tools, brush input, tablet and colours behind the canvas views, and carries their
 * settings to and from the profile. The setup runs once and comes first, as it makes the service
 * objects that the views and tools then reach through shared pointers. Settings flow one way into
 * the shared brush and ghost settings, and the colours, tone mode and fonts flow back into the
 * profile when the state is stored. The frame owns the service objects; the others only point to
 * them.
 */
#include "gui/app/childFrame_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameViewServices_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/input/brushInput.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/tools/toolFamilies.h"
#include "gui/tools/viewTools.h"
#include "gui/view/brushGhostOverlay.h"
#include "gui/view/zarelView.h"

#include <QCursor>

#include <algorithm>

namespace morvane {

// If the mode manager fails to start, nothing else is made and false is returned. Otherwise the
// services exist before the tablet, which is built on them.
bool CMainFrame::initModeMngr(const std::function<QCursor(int)> &appCursor) {
    if (!modeMngr_.init(appCursor))
        return false;
    // The mode manager and the views are handed plain pointers to this object, so it must live as
    // long as they use it.
    viewServices_ = std::make_unique<FrameViewServices>(*this);
    modeMngr_.setHost(viewServices_.get());
    CZarelView::services() = {&modeMngr_, viewServices_.get()};
    BrushInput::installHandlers();
    ViewTools::install();
    AreaTools::installHandlers();
    toolHost_ = std::make_unique<FrameToolHost>(colorSlots_, brushEnds_, profile_.toolOptions);
    AreaTools::setHost(toolHost_.get());
    FrameToolHost::loadFontSettings(profile_);
    // The tablet's events reach the brush through an application-wide filter; the mouse
    // events Qt makes of them still begin and end the strokes.
    tablet_ = std::make_unique<TabletInput>(*viewServices_, profile_.tabletFactor);
    tablet_->setTabletType(profile_.tabletType);
    tablet_->setLinearTrans(&tabletLinearTrans);
    // The margin is kept as a corner and a size but passed on as two corners: x 10 with width 100
    // gives the edges 10 and 110.
    const Rect32 &area = profile_.virtualScreenMargin;
    tablet_->setScreenArea(area.x, area.y, area.x + area.width, area.y + area.height);
    tablet_->install();
    BrushInput::setTablet(tablet_.get());
    applyBrushInputSettings();
    colorSlots_.init({profile_.colFg, profile_.colBg, profile_.palPath, profile_.palOpenFilter,
                      profile_.palSaveFilter});
    // The brush window's first showing: the pen end paints with the remembered "ペン".
    brushEnds_.create();
    return true;
}

// Assigns the profile's values to the shared settings, so a later change in the profile takes
// effect here only with another call.
void CMainFrame::applyBrushInputSettings() {
    BrushInputSettings &input = BrushInput::settings();
    input.mouseAdjustX = ext_.mouseAdjustX;
    input.mouseAdjustY = ext_.mouseAdjustY;
    input.mouseAdjustRevX = ext_.mouseAdjustRevX;
    input.mouseAdjustRevY = ext_.mouseAdjustRevY;
    input.tabletAdjustX = ext_.tabletAdjustX;
    input.tabletAdjustY = ext_.tabletAdjustY;
    input.tabletAdjustRevX = ext_.tabletAdjustRevX;
    input.tabletAdjustRevY = ext_.tabletAdjustRevY;
    input.tabletPrsMapMin = ext_.tabletPrsMapMin;
    input.tabletPrsMapMax = ext_.tabletPrsMapMax;
    input.brushGhostCsrOnly = profile_.brushGhostCsrOnly;
    input.toolRBtnSpuit = profile_.toolRBtnSpuit != 0;
    const ToolOptions &tools = profile_.toolOptions;
    // The stroke type is held to 0 to 5 before it serves as an index: 7 picks filter 5 and -1
    // picks filter 0.
    input.strokeSettings =
        tools.filters[static_cast<std::size_t>(std::clamp(tools.strokeType, 0, 5))];

    FrameToolHost::applySettings(profile_, ext_);

    GhostOverlaySettings &ghost = BrushGhostOverlay::settings();
    ghost.hidePainting = profile_.brushGhostHidePainting;
    ghost.ignorePeriod = ext_.brushGhostIgnorePeriod;
    ghost.ignoreSizeMouse = ext_.brushGhostIgnoreSizeMouse;
    ghost.ignoreSizeTablet = ext_.brushGhostIgnoreSizeTablet;
}

// The way back for what initModeMngr handed to the colour slots. It changes the profile object,
// and needs the brush windows to exist.
void CMainFrame::storeBrushState() {
    ColorSlotSettings colours;
    colorSlots_.storeSettings(colours);
    profile_.colFg = colours.colFg;
    profile_.colBg = colours.colBg;
    profile_.palPath = colours.palPath;
    profile_.palOpenFilter = colours.palOpenFilter;
    profile_.palSaveFilter = colours.palSaveFilter;
    profile_.lastPenToneMode = brushWindows_->combineMode();
    FrameToolHost::storeFontSettings(profile_);
}

void CMainFrame::brushCommand(int id) {
    brushEnds_.runCommand(id);
}

// Windows that are not paper frames, and frames without a view, are left out. The list is a
// snapshot of pointers that the caller does not own.
std::vector<CZarelView *> CMainFrame::canvasViews() const {
    std::vector<CZarelView *> views;
    for (QMdiSubWindow *window : mdiClient_->subWindowList())
        if (const auto *child = qobject_cast<CChildFrame *>(window))
            if (CZarelView *view = child->canvasView())
                views.push_back(view);
    return views;
}

} // namespace morvane
