#pragma once

#include "gui/input/tabletInput.h"
#include "gui/modes/modeMngr.h"
#include "gui/view/viewInputHost.h"

namespace morvane {

class CMainFrame;

// The main frame as the canvas views, the mode manager and the tablet see it: the tool box
// and the options window follow a tool change that reaches every open view; the views' hovers
// and drags show in the information window and the status line, their eyedropper and
// selection tests go to the tools; the tablet feeds the active view and turns the pen's ends.
class FrameViewServices final : public ModeMngrHost, public ViewInputHost, public TabletHost {
public:
    explicit FrameViewServices(CMainFrame &frame) : frame_(frame) {}

    // ModeMngrHost
    void selectToolInToolBox(ToolPair tool) override;
    void rebuildToolOptions(std::int32_t page) override;
    std::vector<ModeChangeTarget *> allViews() override;
    // ViewInputHost
    void beep() override;
    bool pointerOverMainFrame() override;
    bool isActiveView(const CZarelView &view) override;
    void clearDragInfo() override;
    void pickColourAt(CZarelView &view, Point point) override;
    void showToolHint() override;
    bool infoVisible() override;
    void showCursorPosition(Point client, Point paper) override;
    bool showDrag(Point origin, Point extent) override;
    bool hasSelection(const CZarelDoc *doc) override;
    bool pressMovesSelection(CZarelView &view, Point point) override;
    bool toolBarLeftPress() override;
    // TabletHost
    CZarelView *activePaintView() override;
    bool selectPenSide(bool pen) override;
    std::int32_t currentMode() override;

private:
    CMainFrame &frame_;
};

} // namespace morvane
