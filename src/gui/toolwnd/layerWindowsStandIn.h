#pragma once

#include "gui/uiframe/mainFrameToolHost.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>

namespace morvane {

class CMainFrame;
class LayerWnd;
class MaskWnd;
class PrevWnd;
class UICtrlWnd;

// Until the tool-window manager makes them, the main frame has the preview, layer and mask
// windows floating at the right of the screen, shown and hidden together by F12. While shown they
// are refreshed when the active document, its last command, its active layer or mask, or the
// active view's display changed since the last look (a light check four times a second), as
// the manager's refreshes will do.
class LayerWindowsStandIn : public QObject {
    Q_OBJECT
public:
    explicit LayerWindowsStandIn(CMainFrame &frame);
    ~LayerWindowsStandIn() override;

    // Refreshes the windows when what they show changed; true when it did.
    bool refreshIfChanged();
    // Shows the three windows, or hides them when they are shown.
    void toggle();

private:
    std::array<UICtrlWnd *, 3> windows() const;

    MainFrameToolHost host_;
    std::unique_ptr<PrevWnd> prev_;
    std::unique_ptr<LayerWnd> layers_;
    std::unique_ptr<MaskWnd> masks_;
    std::array<std::int64_t, 10> seen_{};
    QTimer timer_;
};

} // namespace morvane
