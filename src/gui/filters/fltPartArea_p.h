#pragma once

#include "gui/uiframe/uiPartList.h"

#include <QWidget>

namespace morvane {

// The drawn parts of a filter dialog (sliders, the levels histogram) on a surface of fixed
// size inside the dialog: the parts paint into the list's back buffer, which the surface
// shows, and take the mouse and the wheel.
class FltPartArea : public QWidget {
public:
    FltPartArea(QWidget *parent, Size size);

    UIPartList parts;
    // Adds a part at the description's box; false when it could not be built.
    bool addPart(const UIPartDesc &desc);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace morvane
