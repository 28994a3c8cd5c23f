/*
 * Shows a form for the resolution, mode and area of a scan and reads it back as ScanSettings. The
 * constructor fills the fields from the settings given; settings() returns what they hold now,
 * whichever button closed the dialog, so the caller must check the result of exec() first.
 */
#include "gui/scan/scanOptionsDialog_p.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

namespace morvane {

namespace {

QDoubleSpinBox *millimetres(double value, QWidget *parent) {
    auto *box = new QDoubleSpinBox(parent);
    // The range comes before the value: a new box ends at 99.99 and would cut a width of 210 down
    // to that.
    box->setRange(0, 10000);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}

} // namespace

ScanOptionsDialog::ScanOptionsDialog(const std::vector<std::string> &modes,
                                     const ScanSettings &initial, QWidget *parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("スキャナから開く"));
    dpi_ = new QSpinBox(this);
    dpi_->setRange(36, 1200);
    dpi_->setSuffix(QStringLiteral(" dpi"));
    dpi_->setValue(initial.dpi > 0 ? initial.dpi : 300);
    mode_ = new QComboBox(this);
    for (const std::string &mode : modes)
        mode_->addItem(QString::fromStdString(mode));
    // findText gives -1 when this device does not offer the earlier mode; the first mode added
    // then stays selected.
    const int chosen = mode_->findText(QString::fromStdString(initial.mode));
    if (chosen >= 0)
        mode_->setCurrentIndex(chosen);
    left_ = millimetres(initial.left, this);
    top_ = millimetres(initial.top, this);
    width_ = millimetres(initial.width, this);
    height_ = millimetres(initial.height, this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("解像度"), dpi_);
    form->addRow(QStringLiteral("モード"), mode_);
    form->addRow(QStringLiteral("左"), left_);
    form->addRow(QStringLiteral("上"), top_);
    form->addRow(QStringLiteral("幅"), width_);
    form->addRow(QStringLiteral("高さ"), height_);
    form->addRow(buttons);
}

ScanSettings ScanOptionsDialog::settings() const {
    // The form has no field for depth, so it stays 0 and the device keeps its own.
    ScanSettings out;
    out.dpi = dpi_->value();
    out.mode = mode_->currentText().toStdString();
    out.left = left_->value();
    out.top = top_->value();
    out.width = width_->value();
    out.height = height_->value();
    return out;
}

} // namespace morvane
