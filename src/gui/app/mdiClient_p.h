#pragma once

#include <QMargins>
#include <QMdiArea>

#include <vector>

namespace morvane {

// The main frame's client area holding the paper windows: grey (R = G = B = 144) where no
// window covers it; a double click there asks for the open-file dialog, and the pointer
// moving over it is announced. It arranges the paper windows for the Window menu, and leaves
// out the strips along its sides that docking bases cover, so that a maximised paper window
// and a paper fitted to it stay clear of them.
class CMDIClient : public QMdiArea {
    Q_OBJECT

public:
    static constexpr QRgb kBackground = 0x909090;

    explicit CMDIClient(QWidget *parent = nullptr);

    // The strips of client (screen coordinates) that the screen rectangles of the docking
    // bases cover: a base counts for the left strip when its left edge lies in the left third
    // of the client, for the right strip when its right edge lies in the right third, and not
    // at all when it misses the client. At least a third of the width is always left.
    static QMargins coveredMargins(const QRect &client, const std::vector<QRect> &bases);
    // Keeps the paper windows out of these strips; true when they changed.
    bool setCoveredMargins(const QMargins &margins);
    QMargins coveredMarginsNow() const { return margins_; }
    // The client area's rectangle on the screen, the strips included.
    QRect screenRect() const;

    // The paper windows that are not minimised, one above the other, each as wide as the
    // area ("上下に並べて表示"), or side by side, each as tall ("左右に並べて表示"); a
    // maximised window is restored first. Each then shows its paper centred.
    void tileStacked(bool sideBySide);
    // The paper windows that are not minimised overlapping, each one title bar lower and to
    // the right of the one before, all as large as the last still fits, the active one in
    // front ("重ねて表示"). Each then shows its paper centred.
    void cascade();
    // The minimised paper windows in rows along the bottom edge, left to right.
    void arrangeIcons();

signals:
    void openFileRequested();
    // The pointer moved over the empty background (no paper window under it).
    void pointerOverBackground();

protected:
    bool viewportEvent(QEvent *event) override;

private:
    QMargins margins_;
};

} // namespace morvane
