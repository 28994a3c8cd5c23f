// The main frame's side of the information window: the canvas views push the cursor's paper
// position, the colour there and the drags' extents through the frame.
#include "gui/app/mainFrame_p.h"
#include "gui/doc/zarelDoc.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/toolwnd/infoWnd.h"
#include "gui/view/zarelView.h"

namespace morvane {

bool CMainFrame::infoVisible() {
    const InfoWnd *info = colorWindows_->info();
    return info != nullptr && info->isVisible();
}

void CMainFrame::showCursorPosition(Point, Point paper) {
    InfoWnd *info = colorWindows_->info();
    if (info == nullptr)
        return;
    info->setCursorPos(static_cast<float>(paper.x / 65536.0),
                       static_cast<float>(paper.y / 65536.0));
    CZarelView *view = activeView();
    CZarelDoc *doc = view != nullptr ? view->document() : nullptr;
    if (doc == nullptr || doc->paper() == nullptr) {
        info->clearColor();
        return;
    }
    PaperIF &paperIF = doc->paperIF();
    const Point at{paper.x >> 16, paper.y >> 16};
    const Size size = paperIF.paperSize();
    if (at.x < 0 || at.y < 0 || at.x >= size.w || at.y >= size.h) {
        info->clearColor();
        return;
    }
    const bool hex = profile_.infoColHex;
    std::uint32_t pixel = 0;
    if (profile_.infoColLayer) {
        if (!paperIF.layerPixel(paperIF.activeLayer(), at, pixel)) {
            info->clearColor();
            return;
        }
        info->setColor(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF, pixel >> 24, hex);
        return;
    }
    // One pixel, composited first when its tile was not yet: the first mouse move over a
    // freshly opened paper does not composite the whole paper.
    if (!paperIF.compositePixel(at, pixel)) {
        info->clearColor();
        return;
    }
    info->setColor(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF, -1, hex);
}

bool CMainFrame::showDrag(Point origin, Point extent) {
    InfoWnd *info = colorWindows_->info();
    if (info == nullptr)
        return false;
    info->setDrag(origin.x, origin.y, extent.x, extent.y);
    return true;
}

} // namespace morvane
