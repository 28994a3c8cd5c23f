/*
 * Turns a guide line into a kind and three whole numbers, lets the user edit them, and turns them
 * back into a line. The constructor builds the widgets first and calls initFromGuide last, because
 * that step limits the position by the ranges already set in the fields. The kind is held in
 * kind_, set from the given line or by a click on a radio button, and decides which fields are
 * enabled and which direction guide() returns. The dialog closes with OK only when accept() finds
 * all three numbers in range.
 */
#include "gui/dialogs/guideDlg.h"

#include "gui/uiframe/numEdit.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvane {

namespace {

struct KindButton {
    int id;
    const char *text;
};

// The order matters: the index here becomes the button's group id and is stored in kind_, so it
// must match the Kind values 0, 1 and 2.
constexpr KindButton kKindButtons[3] = {
    {1171, "垂直線(&V) (角度 90°)"},
    {1172, "水平線(&H) (角度 0°)"},
    {1173, "角度指定(&F)"},
};

// A float position truncated toward zero into 0..limit; not finite gives 0.
std::int32_t positionIn(float v, std::int32_t limit) {
    // NaN would pass through the clamp, and casting it to an integer is undefined. With a limit of
    // 1000, 12.9 gives 12, -3.5 gives 0 and 5000 gives 1000.
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::int32_t>(
        std::clamp(std::trunc(double{v}), 0.0, static_cast<double>(limit)));
}

NumEdit *numberField(QWidget *parent, int id, int min, int max) {
    auto *field = new NumEdit(parent);
    field->setObjectName(QString::number(id));
    field->format.set(0, min, max, 0);
    field->step = 5;
    field->showValue();
    return field;
}

} // namespace

AddGuideDlg::AddGuideDlg(QWidget *parent, const GuideLine &last, Size paper) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ガイド線の追加"));
    auto *layout = new QVBoxLayout(this);
    auto *kindBox = new QGroupBox(QStringLiteral("種類"), this);
    auto *kindLayout = new QVBoxLayout(kindBox);
    auto *group = new QButtonGroup(this);
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        kinds_[i] = new QRadioButton(QString::fromUtf8(kKindButtons[i].text), kindBox);
        kinds_[i]->setObjectName(QString::number(kKindButtons[i].id));
        group->addButton(kinds_[i], static_cast<int>(i));
        kindLayout->addWidget(kinds_[i]);
    }
    auto *form = new QFormLayout;
    // A negative paper size is raised to 0, so the upper bound never falls below the lower one.
    x_ = numberField(this, 1056, 0, std::max(paper.w, 0));
    y_ = numberField(this, 1057, 0, std::max(paper.h, 0));
    angle_ = numberField(this, 1058, -360, 360);
    form->addRow(QStringLiteral("位置(&X)"), x_);
    form->addRow(QStringLiteral("位置(&Y)"), y_);
    form->addRow(QStringLiteral("角度(&D)"), angle_);
    auto *buttons = new QDialogButtonBox(this);
    // Enter in a number field accepts the dialog.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(kindBox);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &AddGuideDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AddGuideDlg::reject);
    // idClicked comes only from the user's clicks, not from setChecked, so initFromGuide sets
    // kind_ and calls enableFields itself.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        kind_ = id;
        enableFields();
    });
    initFromGuide(last);
}

void AddGuideDlg::initFromGuide(const GuideLine &last) {
    x_->setValue(positionIn(last.x, x_->format.max), true);
    y_->setValue(positionIn(last.y, y_->format.max), true);
    // dx is tested first, so a line with no direction at all, (0, 0), counts as vertical.
    if (last.dx == 0.0f) {
        kind_ = kVertical;
    } else if (last.dy == 0.0f) {
        kind_ = kHorizontal;
    } else {
        kind_ = kAngle;
        // A direction of (1, 2) is 63.43 degrees and is shown as 63. A NaN component also ends up
        // here, since it compares unequal to zero, and gives 0.
        const double degrees =
            std::atan2(double{last.dy}, double{last.dx}) * 180.0 / std::numbers::pi;
        angle_->setValue(std::isfinite(degrees) ? static_cast<std::int32_t>(std::clamp(
                                                      std::trunc(degrees), -360.0, 360.0))
                                                : 0,
                         true);
    }
    kinds_[static_cast<std::size_t>(kind_)]->setChecked(true);
    enableFields();
}

void AddGuideDlg::enableFields() {
    x_->setEnabled(kind_ != kHorizontal);
    y_->setEnabled(kind_ != kVertical);
    angle_->setEnabled(kind_ == kAngle);
}

std::int32_t AddGuideDlg::x() const {
    return x_->format.value;
}

std::int32_t AddGuideDlg::y() const {
    return y_->format.value;
}

std::int32_t AddGuideDlg::angle() const {
    return angle_->format.value;
}

void AddGuideDlg::accept() {
    // Disabled fields are checked too: the values of all three are handed back.
    if (!x_->checkRange("位置(X)") || !y_->checkRange("位置(Y)") || !angle_->checkRange("角度"))
        return;
    QDialog::accept();
}

GuideLine AddGuideDlg::guide() const {
    // Starts as the vertical line; the two other kinds overwrite its direction.
    GuideLine g{static_cast<float>(x()), static_cast<float>(y()), 0, 100};
    if (kind_ == kHorizontal) {
        g.dx = 100;
        g.dy = 0;
    } else if (kind_ == kAngle) {
        // 60 degrees gives about (0.5, 0.866). At 90 degrees the cosine comes out tiny but not
        // zero, so initFromGuide reads such a line back as angled, not vertical.
        const double theta = angle() * std::numbers::pi / 180.0;
        g.dx = static_cast<float>(std::cos(theta));
        g.dy = static_cast<float>(std::sin(theta));
    }
    return g;
}

} // namespace morvane
