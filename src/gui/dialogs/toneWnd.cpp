/*
 * Edits the parameters of a tone pattern next to a live preview. The controls write into params as
 * the user works, not at OK: the shape through setShape, the numbers and sliders through setParam,
 * the name and its check box directly. setParam then copies params back to all controls with
 * loadControls, redraws the preview and rebuilds an automatic name. loading_ keeps that copying
 * from counting as input, and typing_ marks the field the user is typing in.
 */
#include "gui/dialogs/toneWnd.h"

#include "gui/dialogs/dialogButtons.h"
#include "gui/uiframe/numEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace morvane {

namespace {

constexpr int kPreviewSize = 128;

// The slider rows: part index of the slider, label, range and step of the number.
struct RowDesc {
    // The number field beside the slider has this index plus one; rowOfPart and the connections in
    // the constructor rely on that.
    int part;
    const char *label;
    const char *name;
    int lo, hi, step;
};
// The values array in loadControls follows this order, so the two must change together.
constexpr RowDesc kRows[4] = {
    {ToneWnd::kLines, "線数", "lines", 5, 100, 1},
    {ToneWnd::kDensity, "濃さ", "density", 1, 99, 5},
    {ToneWnd::kAngle, "角度", "angle", 0, 90, 10},
    {ToneWnd::kBorder, "境界", "border", 0, 40, 1},
};

// Slider and number of a pair give the same row; a part in no row gives -1.
int rowOfPart(int part) {
    for (int i = 0; i < 4; ++i)
        if (kRows[i].part == part || kRows[i].part + 1 == part)
            return i;
    return -1;
}

// Drops the fraction for the whole-number controls, so a density of 10.9 is shown as 10 while
// params keeps 10.9.
int truncated(float v) {
    return static_cast<int>(v);
}

} // namespace

ToneParams ToneWnd::defaultParams() {
    ToneParams p;
    p.shape = 0;
    p.autoName = 1;
    p.dpi = 300.0f;
    p.lines = 30;
    p.border = 5;
    p.density = 10.0f;
    p.angle = 0.0f;
    return p;
}

ToneWnd::ToneWnd(QWidget *parent)
    : QDialog(parent), params(defaultParams()), previewLabel_(new QLabel(this)),
      spacing_(new QLabel(this)), shape_(new QComboBox(this)), dpi_(new NumEdit(this)),
      autoName_(new QCheckBox(QStringLiteral("名前の自動作成"), this)), name_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("toneWnd"));
    setWindowTitle(QStringLiteral("トーンエディタ"));
    previewLabel_->setObjectName(QStringLiteral("preview"));
    previewLabel_->setFixedSize(kPreviewSize, kPreviewSize);
    spacing_->setObjectName(QStringLiteral("spacing"));
    spacing_->setAlignment(Qt::AlignCenter);
    shape_->setObjectName(QStringLiteral("shape"));
    for (int s = 0; s < ToneParams::kShapeCount; ++s)
        shape_->addItem(QString::fromUtf8(toneShapeName(s)));
    dpi_->setObjectName(QStringLiteral("dpi"));
    dpi_->format.set(36, 36, 1200, 0);
    dpi_->step = 10;
    autoName_->setObjectName(QStringLiteral("autoName"));
    name_->setObjectName(QStringLiteral("description"));

    auto *controls = new QGridLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(shape_);
    top->addWidget(new QLabel(QStringLiteral("DPI"), this));
    top->addWidget(dpi_);
    controls->addLayout(top, 0, 0, 1, 3);
    for (int i = 0; i < 4; ++i) {
        const RowDesc &r = kRows[i];
        auto *slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QString::fromUtf8(r.name) + QStringLiteral("Slider"));
        slider->setRange(r.lo, r.hi);
        auto *number = new NumEdit(this);
        number->setObjectName(QString::fromUtf8(r.name));
        // The lower end is only a first value; exec loads the real ones from params.
        number->format.set(r.lo, r.lo, r.hi, 0);
        number->step = r.step;
        controls->addWidget(new QLabel(QString::fromUtf8(r.label), this), i + 1, 0);
        controls->addWidget(slider, i + 1, 1);
        controls->addWidget(number, i + 1, 2);
        sliders_[static_cast<std::size_t>(i)] = slider;
        numbers_[static_cast<std::size_t>(i)] = number;
        // A slider drag applies every new position; the number applies what is typed.
        connect(slider, &QSlider::valueChanged, this, [this, r](int v) {
            // setValue in loadControls sends valueChanged too, and without this test each load
            // would call setParam again.
            if (!loading_)
                setParam(r.part, v);
        });
        connect(number, &NumEdit::editUpdate, this,
                [this, number, r] { takeTyped(number, r.part + 1); });
        connect(number, &QLineEdit::editingFinished, number, &NumEdit::showValue);
    }
    controls->addWidget(autoName_, 5, 0, 1, 3);
    controls->addWidget(name_, 6, 0, 1, 3);

    auto *left = new QVBoxLayout;
    left->addWidget(previewLabel_);
    left->addWidget(spacing_);
    left->addStretch();
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(controls);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(makeOkCancel(*this));

    connect(shape_, &QComboBox::activated, this, [this](int s) { setShape(s); });
    connect(dpi_, &NumEdit::editUpdate, this, [this] { takeTyped(dpi_, kDpi); });
    connect(dpi_, &QLineEdit::editingFinished, dpi_, &NumEdit::showValue);
    // Turning the auto name on waits for the next change to rebuild the name.
    connect(autoName_, &QCheckBox::toggled, this,
            [this](bool on) { params.autoName = on ? 1 : 0; });
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString &t) { params.text = t.toStdString(); });
    // Created once at the label's size and drawn over for each preview.
    preview_.create(kPreviewSize, kPreviewSize, true);
}

int ToneWnd::exec() {
    loadControls();
    // An automatic name is rebuilt before it is shown, so it matches the parameters the caller has
    // set.
    if (params.autoName)
        params.describe();
    name_->setText(QString::fromStdString(params.text));
    redrawPreview(false);
    return QDialog::exec();
}

void ToneWnd::loadControls() {
    loading_ = true;
    // A shape outside the list leaves the box without a current entry.
    shape_->setCurrentIndex(
        params.shape >= 0 && params.shape < ToneParams::kShapeCount ? params.shape : -1);
    // The field being typed in gets false, so that its text is not rewritten under the caret;
    // editingFinished shows its value later.
    dpi_->setValue(truncated(params.dpi), dpi_ != typing_);
    const int values[4] = {params.lines, truncated(params.density), truncated(params.angle),
                           params.border};
    for (std::size_t i = 0; i < 4; ++i) {
        // A slider limits the value to its own range. As loading_ is set, the limited value does
        // not flow back into params.
        sliders_[i]->setValue(values[i]);
        numbers_[i]->setValue(values[i], numbers_[i] != typing_);
    }
    autoName_->setChecked(params.autoName != 0);
    spacing_->setText(spacingText());
    loading_ = false;
}

// Text that cannot be read changes nothing. typing_ has to be set around setParam, because the
// loadControls call inside it looks at it, and cleared afterwards so that later loads refresh this
// field again.
void ToneWnd::takeTyped(NumEdit *field, int part) {
    if (loading_ || !field->readValue(false))
        return;
    typing_ = field;
    setParam(part, field->format.value);
    typing_ = nullptr;
}

QString ToneWnd::spacingText() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "線間隔：%4.1f",
                  params.lines != 0
                      ? static_cast<double>(params.dpi / static_cast<float>(params.lines))
                      : 0.0);
    return QString::fromUtf8(buf);
}

void ToneWnd::setShape(int shape) {
    if (shape < 0 || shape >= ToneParams::kShapeCount)
        return;
    params.shape = shape;
    redrawPreview(true);
    refreshName();
}

// part may name the slider or the number of a pair; the switch uses the row's slider part, so both
// reach the same case. The default case is the border, the one row left. Density and border redraw
// without the wait cursor, the other values with it.
void ToneWnd::setParam(int part, int value) {
    bool wait = true;
    if (part == kDpi) {
        params.dpi = static_cast<float>(value);
    } else {
        const int row = rowOfPart(part);
        if (row < 0)
            return;
        switch (kRows[row].part) {
        case kLines:
            params.lines = value;
            break;
        case kDensity:
            params.density = static_cast<float>(value);
            wait = false;
            break;
        case kAngle:
            params.angle = static_cast<float>(value);
            break;
        default:
            params.border = value;
            wait = false;
            break;
        }
    }
    loadControls(); // the partner of the pair and the spacing label follow
    redrawPreview(wait);
    refreshName();
}

// With the automatic name off, the text the user typed stays as it is.
void ToneWnd::refreshName() {
    if (!params.autoName)
        return;
    params.describe();
    name_->setText(QString::fromStdString(params.text));
}

void ToneWnd::redrawPreview(bool waitCursor) {
    if (waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // A reference to the surface that render draws on, so the fill clears the last pattern first.
    QImage &img = preview_.surface();
    img.fill(Qt::white);
    // Values outside the generator's ranges leave the preview white.
    if (params.inRange() && pattern_.update(params))
        pattern_.render(preview_, 0, 0, toneRowToBGRA);
    previewLabel_->setPixmap(QPixmap::fromImage(img));
    if (waitCursor)
        QApplication::restoreOverrideCursor();
}

} // namespace morvane
