#pragma once

#include "gui/tools/viewTools.h"

#include <QPointer>

namespace morvane {

class PenWnd;

// The pen-size tool's way into the pen-tip window: the tip it starts from and the radius (or
// an image tip's zoom) it sets, which the window's radius field then shows. Without a window
// the tool has no tip and does nothing.
class PenWndSizeTarget final : public PenSizeTarget {
public:
    void setWindow(PenWnd *pen);
    bool currentTip(PenTipSize &out) override;
    bool setShapeParam(std::int32_t param, std::int32_t value) override;

private:
    QPointer<PenWnd> pen_;
};

} // namespace morvane
