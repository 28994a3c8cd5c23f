#include "gui/uiframe/toolTips_p.h"

#include "gui/uiframe/uiCtrlWnd.h"

#include <QToolTip>

namespace morvane {

ToolTips::ToolTips(UICtrlWnd &owner) : owner_(owner) {}

ToolTips::~ToolTips() {
    clear();
}

bool ToolTips::filterMessage(const Point &clientPoint) {
    UIClientArea *area = owner_.clientArea();
    if (!area)
        return false;
    QString text;
    const int hit = owner_.toolHitTest(clientPoint, &text);
    if (hit == lastHit_)
        return true;
    if (hit == noHitId()) {
        QToolTip::hideText();
        shownText_.clear();
    } else {
        const QPoint global = area->mapToGlobal(QPoint(clientPoint.x, clientPoint.y));
        QToolTip::showText(global, text, area, QRect(), kShowMs);
        shownText_ = text;
    }
    lastHit_ = hit;
    return true;
}

void ToolTips::clear() {
    if (lastHit_ != kNoHitId)
        QToolTip::hideText();
    lastHit_ = kNoHitId;
    shownText_.clear();
}

} // namespace morvane
