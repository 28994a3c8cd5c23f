#include "gui/view/zarelView.h"

#include <QAction>
#include <QMenu>

namespace morvane {

namespace {

// The commands of the rotation menu's items: 0, 90, 180 and 270 degrees.
constexpr int kRotationCommand0 = 32776;
constexpr std::int32_t kDegree = 65536;

// Shows the menu with its bottom at the top of the pane; the chosen action or null.
QAction *execAbove(QMenu &menu, const QRect &pane) {
    const QSize size = menu.sizeHint();
    return menu.exec(QPoint(pane.left(), pane.top() - size.height()));
}

} // namespace

void CZarelView::fillZoomMenu(QMenu &menu) const {
    for (std::int32_t level = 0; level < kZoomLevelCount; ++level) {
        QAction *item = menu.addAction(QString::fromUtf8(kZoomTable[level].label));
        item->setData(level);
        item->setCheckable(true);
        item->setChecked(level == renderer.zoomIndex);
    }
}

void CZarelView::fillRotationMenu(QMenu &menu) const {
    // The menu names the clockwise turn the user sees.
    std::int32_t r = 360 * kDegree - renderer.rotationDeg;
    if (r >= 360 * kDegree)
        r -= 360 * kDegree;
    static constexpr const char *kLabels[] = {"0°", "90°", "180°", "270°"};
    for (int k = 0; k < 4; ++k) {
        QAction *item = menu.addAction(QString::fromUtf8(kLabels[k]));
        item->setData(kRotationCommand0 + k);
        item->setCheckable(true);
        item->setChecked(r == 90 * kDegree * k);
    }
}

bool CZarelView::applyQuarterTurns(std::int32_t k) {
    if (flipped_ && settings().prevRotFlipLR && (k == 1 || k == 3))
        k = 4 - k;
    return setQuarterTurns(k);
}

bool CZarelView::showZoomMenu(const QRect &paneOnScreen) {
    QMenu menu(this);
    fillZoomMenu(menu);
    const QAction *chosen = execAbove(menu, paneOnScreen);
    if (!chosen)
        return false;
    setZoomLevel(chosen->data().toInt());
    return true;
}

bool CZarelView::showRotationMenu(const QRect &paneOnScreen) {
    QMenu menu(this);
    fillRotationMenu(menu);
    const QAction *chosen = execAbove(menu, paneOnScreen);
    if (!chosen)
        return false;
    applyQuarterTurns(chosen->data().toInt() - kRotationCommand0);
    return true;
}

} // namespace morvane
