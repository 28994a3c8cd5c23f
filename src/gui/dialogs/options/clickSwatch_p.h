#pragma once

#include "gui/dialogs/bmViewWnd.h"

#include <functional>

namespace morvane {

// A colour swatch that reports a left click on it, as a clickable static control does.
class ClickSwatch : public BMViewWnd {
public:
    ClickSwatch(QWidget *parent, std::function<void()> clicked);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Space, as on a button: the label's mnemonic brings the focus here.
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> clicked_;
};

} // namespace morvane
