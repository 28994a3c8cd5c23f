/*
 * Edits the position corrections of the tablet and the mouse and the pressure range, and gives a
 * small area where the pen can be tried. The ten number fields stand in fields_ in the order of
 * the pointers from settings(), so loading, comparing and storing can walk both by one index. On
 * apply the pressure pair is checked first, and only then does the base class compare and store.
 * The test area and the status line only read the tablet, and treat it as disabled unless it is
 * loaded with an open context.
 */
#include "gui/dialogs/options/optPageTablet_p.h"

#include "core/base/messageSink.h"
#include "gui/platform/wintabTablet.h"
#include "gui/settings/extProfile.h"
#include "gui/uiframe/numEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace morvane {

namespace {

// Keeps the divisor in stateText above zero: a device that reports 0 or less counts as 1024.
std::int32_t deviceMaximum(const WintabTablet &tablet) {
    return tablet.pressureMax() > 0 ? tablet.pressureMax() : OptPageTablet::kDefaultPressureMax;
}

// The null test must come first, as the sheet passes null when no pen is known. The readers of
// tablet_ dereference it only after this returned true.
bool tabletInUse(const WintabTablet *tablet) {
    return tablet != nullptr && tablet->loaded && tablet->contextOpen;
}

} // namespace

TabletCtrl::TabletCtrl(const WintabTablet *tablet, QWidget *parent)
    : QLabel(parent), tablet_(tablet) {
    setMinimumSize(160, 60);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

QString TabletCtrl::stateText() const {
    if (!tabletInUse(tablet_))
        return QStringLiteral("Disabled.");
    if (tablet_->inProximity && tablet_->packetValid) {
        // The division is done in float to keep the fraction: pressure 300 of a maximum of 2047
        // gives about 150.07, shown as 150, where an integer division would give 0.
        const float scaled = static_cast<float>(tablet_->pressure) /
                             static_cast<float>(deviceMaximum(*tablet_)) * 1024.0f;
        return QStringLiteral("Pressure=%1").arg(static_cast<int>(scaled));
    }
    return QStringLiteral("ここに描画");
}

void TabletCtrl::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    // The text is worked out at each paint and not kept in the label, so a repaint is enough to
    // show the pressure of that moment.
    painter.drawText(contentsRect().adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     stateText());
}

void TabletCtrl::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    tracking_ = true;
    // The grab keeps the moves coming when the pen leaves the area with the button held; the
    // release handler must give it back.
    grabMouse();
    repaint();
}

void TabletCtrl::mouseMoveEvent(QMouseEvent *) {
    if (tracking_)
        repaint();
}

void TabletCtrl::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    tracking_ = false;
    releaseMouse();
}

OptPageTablet::OptPageTablet(AppProfile &profile, ExtProfile &ext, const WintabTablet *tablet,
                             QWidget *parent)
    : OptionPage(profile, ext, parent), tablet_(tablet) {
    struct Group {
        const char *title;
        int firstId;
        int firstField;
    };
    // The tablet group is shown first but fills fields_[4] to fields_[7]; the mouse group fills 0
    // to 3. This keeps the field order that settings() relies on.
    static constexpr Group kOffsets[] = {
        {"タブレットカーソル位置補正 (-20～20 ： 0.25 単位)", 1056, 4},
        {"マウスカーソル位置補正 (-20～20 ： 0.25 単位)", 1060, 0},
    };
    static constexpr const char *kLabels[] = {"通常 &X", "通常 &Y", "左右反転表示 &X",
                                              "左右反転表示 &Y"};
    int row = 0;
    for (const Group &g : kOffsets) {
        grid_->addWidget(new QLabel(QString::fromUtf8(g.title), this), row++, 0, 1, 4);
        // Two fields go on a row: i = 3 lands on the second row of the group, its label in column
        // 2 and its field in column 3.
        for (int i = 0; i < 4; ++i)
            fields_[static_cast<std::size_t>(g.firstField + i)] =
                addNumber(g.firstId + i, kLabels[i], row + i / 2, (i % 2) * 2);
        row += 2;
    }
    grid_->addWidget(new QLabel(QStringLiteral("筆圧感度補正 (0～1024)"), this), row++, 0, 1, 4);
    fields_[8] = addNumber(1156, "最小値(&I)", row, 0);
    fields_[9] = addNumber(1157, "最大値(&M)", row++, 2);
    grid_->addWidget(new QLabel(QStringLiteral("テスト"), this), row, 0);
    auto *test = new TabletCtrl(tablet, this);
    test->setObjectName(QStringLiteral("1158"));
    grid_->addWidget(test, row++, 1, 1, 3);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("1159"));
    status_->setAlignment(Qt::AlignCenter);
    grid_->addWidget(status_, row++, 0, 1, 4);
    grid_->setRowStretch(row, 1);
}

std::array<std::int32_t *, 10> OptPageTablet::settings() const {
    // ext_ is a reference, so this const method can still hand out writable pointers;
    // storeSettings writes through them.
    ExtProfile &e = ext_;
    return {&e.mouseAdjustX,    &e.mouseAdjustY,   &e.mouseAdjustRevX,  &e.mouseAdjustRevY,
            &e.tabletAdjustX,   &e.tabletAdjustY,  &e.tabletAdjustRevX, &e.tabletAdjustRevY,
            &e.tabletPrsMapMin, &e.tabletPrsMapMax};
}

QString OptPageTablet::statusText() const {
    if (!tabletInUse(tablet_))
        return QStringLiteral("[タブレット無効]");
    const std::int32_t max = deviceMaximum(*tablet_);
    if (max == 1023)
        return QStringLiteral("[タブレット有効]");
    return QStringLiteral("[最大筆圧 %1 を %2 に換算して表示]").arg(max).arg(1024);
}

void OptPageTablet::loadSettings() {
    // setupNumber limits what is shown. A stored correction of 30 appears as 20, so the page
    // differs from its settings at once and the next OK stores 20.
    const auto values = settings();
    for (std::size_t i = 0; i < 8; ++i)
        setupNumber(*fields_[i], *values[i], -20, 20, 1, "%3d");
    setupNumber(*fields_[8], ext_.tabletPrsMapMin, 0, 768, 10, "%4d");
    setupNumber(*fields_[9], ext_.tabletPrsMapMax, 128, 1024, 10, "%5d");
    status_->setText(statusText());
}

bool OptPageTablet::differsFromSettings() const {
    const auto values = settings();
    for (std::size_t i = 0; i < values.size(); ++i)
        if (fields_[i]->format.value != *values[i])
            return true;
    return false;
}

bool OptPageTablet::checkPressureRange() {
    const std::int32_t min = fields_[8]->format.value, max = fields_[9]->format.value;
    // The two ends must lie at least 128 apart: 100 and 228 pass, 100 and 227 are refused.
    if (max - 128 >= min)
        return true;
    char text[160];
    std::snprintf(text, sizeof text,
                  "最小値(%d) は 最大値(%d) よりも %d 以上小さくなくてはいけません！", min, max,
                  128);
    threadSink().warning(text, this);
    fields_[8]->focusAndSelect();
    return false;
}

bool OptPageTablet::onApply() {
    if (!checkPressureRange()) {
        // Nothing of this page has been stored at this point; the signal lets the sheet bring the
        // page with the bad value to the front.
        emit activateRequested();
        return false;
    }
    onOK();
    return true;
}

void OptPageTablet::storeSettings() {
    const auto values = settings();
    for (std::size_t i = 0; i < 8; ++i)
        *values[i] = std::clamp(fields_[i]->format.value, -20, 20);
    std::int32_t min = std::clamp(fields_[8]->format.value, 0, 768);
    std::int32_t max = fields_[9]->format.value;
    // The minimum is limited first and the maximum then follows it: 768 with 800 becomes 768 with
    // 896, and 700 with 1100 becomes 700 with 1024.
    max = max < min + 128 ? min + 128 : std::min(max, 1024);
    min = std::min(min, max - 128);
    ext_.tabletPrsMapMin = min;
    ext_.tabletPrsMapMax = max;
}

} // namespace morvane
