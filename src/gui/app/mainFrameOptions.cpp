// The frame's tablet: the tablet the options and About show, and its reinitialisation.
#include "gui/app/mainFrame_p.h"
#include "gui/platform/wintabTablet.h"

#include <QApplication>

namespace morvane {

const WintabTablet *CMainFrame::wintabTablet() const {
    return tablet_ ? &tablet_->tablet() : nullptr;
}

void CMainFrame::onTabletReinit(int) {
    // The pen's state starts afresh: no packet, out of proximity until the pen comes again.
    if (tablet_) {
        WintabTablet &tablet = tablet_->tablet();
        tablet.close();
        tablet_->install();
        tablet.open();
    }
    // No pen to talk to: the warning sound, as for any command that finds nothing to do.
    if (!tablet_ || !tablet_->tablet().contextOpen)
        QApplication::beep();
}

void CMainFrame::tabletReinitRule(int, CommandState &state) {
    state.enabled = tablet_ && tablet_->tablet().loaded;
    state.checked = state.enabled && tablet_->tablet().contextOpen;
}

} // namespace morvane
