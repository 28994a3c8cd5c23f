/*
 * Gives the pen-size tool the size of the tip being edited in the pen-tip window and passes its
 * new value back, answering false while no window is set.
 */
#include "gui/toolwnd/penWndSizeTarget.h"

#include "core/base/appLimits.h"
#include "gui/toolwnd/penWnd.h"

namespace morvane {

void PenWndSizeTarget::setWindow(PenWnd *pen) {
    pen_ = pen;
}

bool PenWndSizeTarget::currentTip(PenTipSize &out) {
    if (!pen_)
        return false;
    const PenShapeObj &tip = pen_->editedTip();
    out = PenTipSize{};
    out.imageTip = tip.hasImage();
    out.radius = tip.params.shape.radius;
    out.zoom = tip.zoom;
    out.minZoom = tip.zoomMin;
    out.maxZoom = tip.zoomMax;
    out.imageWidth = out.imageTip ? tip.image.width : 0;
    out.imageHeight = out.imageTip ? tip.image.height : 0;
    // The radius limit is application-wide, in hundredths; zoom limits belong to the tip.
    out.maxRadius = appLimits().maxBrushRadiusHundredths;
    return true;
}

bool PenWndSizeTarget::setShapeParam(std::int32_t param, std::int32_t value) {
    return pen_ && pen_->setShapeParam(param, value);
}

} // namespace morvane
