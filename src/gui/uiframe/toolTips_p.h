#pragma once

#include "core/base/box.h"

#include <QString>

class QEvent;
class QWidget;

namespace morvane {

class UICtrlWnd;

// The tooltip of a tool window: one tip for the whole window whose text follows the window's
// tool hit test. Moving within one hit keeps the tip, to another hit changes its text at once,
// to no hit hides it; a tip stays at most 5 seconds.
class ToolTips {
public:
    static constexpr int kNoHitId = -1;
    static constexpr int kShowMs = 5000;

    explicit ToolTips(UICtrlWnd &owner);
    virtual ~ToolTips();
    virtual int noHitId() const { return kNoHitId; }
    // Every mouse event of the owner passes here (before its own handling); true when the
    // tip looked at it.
    virtual bool filterMessage(const Point &clientPoint);
    // Hides the tip and forgets the last hit.
    void clear();

    int lastHit() const { return lastHit_; }
    const QString &shownText() const { return shownText_; }
    bool enabled = true;
    int maxTipWidth = 400;

private:
    UICtrlWnd &owner_;
    int lastHit_ = kNoHitId;
    QString shownText_;
};

} // namespace morvane
