/*
 * Owns the brush ghost shared by the canvas views and ties it to the overlay for as long as this
 * object lives. The overlay gets a raw pointer and a callback that reads the frame's current pen
 * end, so both must be withdrawn before the ghost is destroyed.
 */
#include "gui/app/frameBrushGhost_p.h"

#include "core/app/brushGhost.h"
#include "gui/app/mainFrame_p.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/view/brushGhostOverlay.h"
#include "gui/view/zarelView.h"

#include <algorithm>

namespace morvane {

FrameBrushGhost::FrameBrushGhost(CMainFrame &frame, const AppProfile &profile,
                                 const ExtProfile &ext)
    : frame_(frame), profile_(profile) {
    // Large enough for the widest tip the pen window allows, with room for the outline.
    const std::int32_t side = std::max({1024, 4 * ext.brushRadiusMax, ext.brushGhostMax});
    ghost_ = std::make_unique<BrushGhost>(profile.brushGhostType, Size{32, 32}, Size{side, side});
    applyType();
    BrushGhostOverlay::install(ghost_.get(), [&frame](GhostBrush &brush) {
        const PenMethodObj &current = frame.brushEnds().current();
        // Points into the pen end itself, not at a copy.
        brush.tip = &current.tip;
        brush.colour = ghostColourOf(current.params.kind, frame.colorSlots().foreground);
        brush.strength = frame.brushEnds().densityByte();
        return true;
    });
}

FrameBrushGhost::~FrameBrushGhost() {
    // If another ghost has been installed since, it is left in place.
    if (BrushGhostOverlay::sharedGhost() == ghost_.get())
        BrushGhostOverlay::install(nullptr, {});
}

void FrameBrushGhost::applyType() {
    ghost_->setMode(profile_.brushGhostType);
    ghost_->setShowCentre(profile_.brushGhostCenter);
    ghost_->setCrossMax(std::clamp(profile_.brushGhostCrossMax, 0, 100));
    eraseInAllViews();
}

int FrameBrushGhost::eraseInAllViews() {
    const std::vector<CZarelView *> views = frame_.canvasViews();
    for (CZarelView *view : views)
        view->ghostOverlay().resetGhost();
    return static_cast<int>(views.size());
}

} // namespace morvane
