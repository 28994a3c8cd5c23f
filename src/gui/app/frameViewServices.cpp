// The main frame's services to the canvas views, the mode manager and the tablet.
#include "gui/app/frameViewServices_p.h"

#include "gui/app/childFrame_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/toolBarEx_p.h"
#include "gui/doc/zarelDoc.h"
#include "gui/settings/appProfile.h"
#include "gui/tools/layerToolState.h"
#include "gui/tools/toolFamilies.h"
#include "gui/toolwnd/colorWindows.h"
#include "gui/toolwnd/infoWnd.h"
#include "gui/view/zarelView.h"

#include <QApplication>
#include <QCursor>

namespace morvane {

CZarelView *FrameViewServices::activePaintView() {
    return frame_.activeView();
}

bool FrameViewServices::selectPenSide(bool pen) {
    return frame_.brushEnds().selectEnd(pen);
}

std::int32_t FrameViewServices::currentMode() {
    return frame_.modeMngr().currentMode();
}

void FrameViewServices::selectToolInToolBox(ToolPair tool) {
    frame_.brushWindows().toolChanged(tool);
}

// The argument is ignored; the options are rebuilt from what the brush windows hold.
void FrameViewServices::rebuildToolOptions(std::int32_t) {
    frame_.brushWindows().rebuildOptions();
}

// The list is copied because a vector of view pointers does not convert to one of base pointers.
// It is a snapshot and does not follow views opened or closed later.
std::vector<ModeChangeTarget *> FrameViewServices::allViews() {
    const std::vector<CZarelView *> views = frame_.canvasViews();
    return {views.begin(), views.end()};
}

void FrameViewServices::beep() {
    QApplication::beep();
}

// Looks at the topmost widget under the pointer, so a floating tool window lying over the frame
// gives false, as does a place outside the program's windows.
bool FrameViewServices::pointerOverMainFrame() {
    const QWidget *under = QApplication::widgetAt(QCursor::pos());
    return under != nullptr && under->window() == &frame_;
}

// Finds the child window that holds the view, then judges that window; a view in no child window
// is not active.
bool FrameViewServices::isActiveView(const CZarelView &view) {
    for (QMdiSubWindow *window : frame_.mdiClient()->subWindowList()) {
        const auto *child = qobject_cast<CChildFrame *>(window);
        if (child == nullptr || child->canvasView() != &view)
            continue;
        // The current window stays while a tool window or a dialog has the keyboard; while
        // one paper window hands over to another, the client area has none, and the frame
        // says it is the active one already.
        return child == frame_.mdiClient()->currentSubWindow() ||
               (child->windowState() & Qt::WindowActive) != 0;
    }
    return false;
}

void FrameViewServices::pickColourAt(CZarelView &view, Point point) {
    // The pick is made as if by a mouse event at this point with no button down.
    pickColor(view, ViewMouse{Qt::NoButton, {}, {}, point});
}

// A null document or one without a paper counts as having no selection. The const_cast is there to
// reach paper() and paperIF(); nothing is changed here.
bool FrameViewServices::hasSelection(const CZarelDoc *doc) {
    auto *d = const_cast<CZarelDoc *>(doc);
    return d != nullptr && d->paper() != nullptr && d->paperIF().hasSelection(nullptr);
}

bool FrameViewServices::pressMovesSelection(CZarelView &view, Point point) {
    return LayerTools::pressMovesSelection(view, point);
}

// Without a tool bar the press counts as a left one.
bool FrameViewServices::toolBarLeftPress() {
    const ToolBarEx *bar = frame_.toolBarEx();
    return bar == nullptr || bar->lastButtonMessage() == ToolBarEx::kLeftButton;
}

void FrameViewServices::showToolHint() {
    if (ToolWnd *box = frame_.brushWindows().toolBox())
        box->showToolHint(frame_.toolGroups().currentGroup());
}

void FrameViewServices::clearDragInfo() {
    if (InfoWnd *info = frame_.colorWindows().info())
        info->clearDrag();
    // An id of -1 stands for no hint, so the pane is rewritten only when a hint is showing.
    if (frame_.hintTextId_ != -1)
        frame_.setHintPaneText(-1, {});
}

bool FrameViewServices::infoVisible() {
    const InfoWnd *info = frame_.colorWindows().info();
    return info != nullptr && info->isVisible();
}

void FrameViewServices::showCursorPosition(Point, Point paper) {
    InfoWnd *info = frame_.colorWindows().info();
    if (info == nullptr)
        return;
    // Paper coordinates are 16.16 fixed point: 0x18000 is shown as 1.5, while the pixel looked up
    // below is 1.
    info->setCursorPos(static_cast<float>(paper.x / 65536.0),
                       static_cast<float>(paper.y / 65536.0));
    CZarelView *view = frame_.activeView();
    CZarelDoc *doc = view != nullptr ? view->document() : nullptr;
    if (doc == nullptr || doc->paper() == nullptr) {
        info->clearColor();
        return;
    }
    PaperIF &paperIF = doc->paperIF();
    // The shift rounds down, so -0.5 becomes pixel -1 and fails the bounds test; dividing would
    // give 0 and show the colour of an edge pixel.
    const Point at{paper.x >> 16, paper.y >> 16};
    const Size size = paperIF.paperSize();
    if (at.x < 0 || at.y < 0 || at.x >= size.w || at.y >= size.h) {
        info->clearColor();
        return;
    }
    const bool hex = frame_.profile_.infoColHex;
    std::uint32_t pixel = 0;
    if (frame_.profile_.infoColLayer) {
        if (!paperIF.layerPixel(paperIF.activeLayer(), at, pixel)) {
            info->clearColor();
            return;
        }
        // The layer's pixel has its opacity in the top byte: 0x80FF4020 is shown as red 255, green
        // 64, blue 32 and opacity 128.
        info->setColor(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF, pixel >> 24, hex);
        return;
    }
    // One pixel, composited first when its tile was not yet: the first mouse move over a
    // freshly opened paper does not composite the whole paper.
    if (!paperIF.compositePixel(at, pixel)) {
        info->clearColor();
        return;
    }
    // The composite has no opacity of its own to show, so -1 is passed in its place.
    info->setColor(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF, -1, hex);
}

// False tells the caller that there is no information window to show the drag in.
bool FrameViewServices::showDrag(Point origin, Point extent) {
    InfoWnd *info = frame_.colorWindows().info();
    if (info == nullptr)
        return false;
    info->setDrag(origin.x, origin.y, extent.x, extent.y);
    return true;
}

} // namespace morvane
