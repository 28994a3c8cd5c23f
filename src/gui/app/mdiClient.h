#pragma once

#include <QMdiArea>

namespace morvane {

// The main frame's client area holding the paper windows: grey (R = G = B = 144) where no
// window covers it; a double click there asks for the open-file dialog, and the pointer
// moving over it is announced.
class CMDIClient : public QMdiArea {
    Q_OBJECT

public:
    static constexpr QRgb kBackground = 0x909090;

    explicit CMDIClient(QWidget *parent = nullptr);

signals:
    void openFileRequested();
    // The pointer moved over the empty background (no paper window under it).
    void pointerOverBackground();

protected:
    bool viewportEvent(QEvent *event) override;
};

} // namespace morvane
