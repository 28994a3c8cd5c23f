#pragma once

#include "gui/dialogs/options/optionPage.h"

#include <QLabel>

#include <array>

namespace morvane {

class WintabTablet;

// The pressure test area: while the left button is held in it, every move shows the pen's raw
// pressure scaled to 1024 ("Pressure=%d"); "ここに描画" while the pen is away, "Disabled."
// without a tablet.
class TabletCtrl : public QLabel {
    Q_OBJECT
public:
    TabletCtrl(const WintabTablet *tablet, QWidget *parent = nullptr);
    // The text the area shows now.
    QString stateText() const;
    bool tracking() const { return tracking_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const WintabTablet *tablet_;
    bool tracking_ = false;
};

// The tablet page "タブレット": the position corrections of the tablet and the mouse (each
// with a pair for the flipped view), in quarter pixels, and the pressure range.
class OptPageTablet : public OptionPage {
    Q_OBJECT
public:
    // The maximum pressure a device that reports none is taken to have.
    static constexpr std::int32_t kDefaultPressureMax = 1024;

    OptPageTablet(AppProfile &profile, ExtProfile &ext, const WintabTablet *tablet,
                  QWidget *parent = nullptr);
    QString caption() const override { return QStringLiteral("タブレット"); }
    bool differsFromSettings() const override;
    bool onApply() override;
    // The status line: whether the tablet is in use and how its pressure is scaled.
    QString statusText() const;

protected:
    void loadSettings() override;
    void storeSettings() override;

private:
    bool checkPressureRange();
    // The settings in field order: mouse X, Y, flipped X, Y, tablet X, Y, flipped X, Y,
    // pressure minimum and maximum.
    std::array<std::int32_t *, 10> settings() const;

    const WintabTablet *tablet_;
    // The fields in the order of settings().
    std::array<NumEdit *, 10> fields_{};
    QLabel *status_;
};

} // namespace morvane
