#include "gui/dialogs/gridDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace morvane {

namespace {

// The number fields in the order they are laid out; field is the index into the dialog's
// fields, guide marks the one of the guide group.
struct NumberField {
    int id;
    const char *label;
    int min;
    int max;
    bool guide;
};

constexpr NumberField kFields[8] = {
    {1026, "濃度(&O)", 1, 100, false},    {1136, "水平線 間隔(&H)", 5, 1000, false},
    {1058, "角度(&D)", -180, 180, false}, {1001, "垂直線 間隔(&V)", 5, 1000, false},
    {1059, "角度(&E)", -180, 180, false}, {1166, "原点(&X)", 0, 1000, false},
    {1167, "原点(&Y)", 0, 1000, false},   {1027, "濃度(&P)", 1, 100, true},
};

constexpr const char *kKinds[] = {"水平線", "垂直線", "水平+垂直線"};

QColor toQColor(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

std::uint32_t fromQColor(const QColor &c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

bool pickWithQColorDialog(QWidget *parent, std::uint32_t &colorRef,
                          std::array<std::uint32_t, 16> *custom) {
    if (custom != nullptr)
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, toQColor((*custom)[static_cast<std::size_t>(i)]));
    const QColor chosen = QColorDialog::getColor(toQColor(colorRef), parent);
    if (custom != nullptr)
        for (int i = 0; i < 16; ++i)
            (*custom)[static_cast<std::size_t>(i)] = fromQColor(QColorDialog::customColor(i));
    if (!chosen.isValid())
        return false;
    colorRef = fromQColor(chosen);
    return true;
}

} // namespace

GridOptDlg::ColorPicker &GridOptDlg::colorPicker() {
    static ColorPicker picker = &pickWithQColorDialog;
    return picker;
}

GridOptDlg::GridOptDlg(QWidget *parent, const GridSettings &settings, std::int32_t density,
                       std::uint32_t color, std::array<std::uint32_t, 16> *customColors)
    : QDialog(parent), caption_(QStringLiteral("グリッド・ガイド設定")),
      customColors_(customColors) {
    gridSettings = settings;
    gridSettings.validate();
    guideDensity = density;
    guideColor = color & 0xFFFFFF;

    auto *layout = new QVBoxLayout(this);
    auto *gridBox = new QGroupBox(QStringLiteral("グリッド"), this);
    auto *gridForm = new QFormLayout(gridBox);
    auto *guideBox = new QGroupBox(QStringLiteral("ガイド"), this);
    auto *guideForm = new QFormLayout(guideBox);

    kind_ = new QComboBox(gridBox);
    kind_->setObjectName(QStringLiteral("1165"));
    for (const char *k : kKinds)
        kind_->addItem(QString::fromUtf8(k));
    kind_->setCurrentIndex(gridSettings.type >= 1 && gridSettings.type <= 3 ? gridSettings.type - 1
                                                                            : 2);
    gridForm->addRow(QStringLiteral("種類(&G)"), kind_);

    const std::int32_t values[8] = {gridSettings.opaque, gridSettings.lenY, gridSettings.degX,
                                    gridSettings.lenX,   gridSettings.degY, gridSettings.orgX,
                                    gridSettings.orgY,   guideDensity};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const NumberField &f = kFields[i];
        QFormLayout *form = f.guide ? guideForm : gridForm;
        auto *spin = new QSpinBox(form->parentWidget());
        spin->setObjectName(QString::number(f.id));
        spin->setRange(f.min, f.max);
        spin->setSingleStep(5);
        spin->setValue(std::clamp(values[i], f.min, f.max));
        fields_[i] = spin;
        form->addRow(QString::fromUtf8(f.label), spin);
        if (i == 0) {
            gridSwatch_ = new QPushButton(gridBox);
            gridSwatch_->setObjectName(QStringLiteral("1168"));
            gridForm->addRow(QStringLiteral("色(&C)"), gridSwatch_);
        }
    }
    guideSwatch_ = new QPushButton(guideBox);
    guideSwatch_->setObjectName(QStringLiteral("1169"));
    guideForm->addRow(QStringLiteral("色(&L)"), guideSwatch_);

    apply_ = new QCheckBox(QStringLiteral("現在の用紙にも変更を反映する(&U)"), this);
    apply_->setObjectName(QStringLiteral("1170"));
    auto *buttons = new QDialogButtonBox(this);
    // Enter in a number field accepts the dialog.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    layout->addWidget(gridBox);
    layout->addWidget(guideBox);
    layout->addWidget(apply_);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &GridOptDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GridOptDlg::reject);
    connect(gridSwatch_, &QPushButton::clicked, this, [this] { pickColor(gridSettings.color); });
    connect(guideSwatch_, &QPushButton::clicked, this, [this] { pickColor(guideColor); });
    showSwatches();
}

void GridOptDlg::showEvent(QShowEvent *event) {
    setWindowTitle(caption_);
    apply_->setVisible(showApply_);
    showSwatches();
    QDialog::showEvent(event);
}

void GridOptDlg::showSwatches() {
    const auto paint = [](QPushButton *b, std::uint32_t c) {
        b->setStyleSheet(
            QStringLiteral("background-color: %1; min-width: 48px;").arg(toQColor(c).name()));
    };
    paint(gridSwatch_, gridSettings.color);
    paint(guideSwatch_, guideColor);
}

void GridOptDlg::pickColor(std::uint32_t &colorRef) {
    std::uint32_t c = colorRef;
    if (!colorPicker()(this, c, customColors_))
        return;
    colorRef = c & 0xFFFFFF;
    showSwatches();
}

void GridOptDlg::accept() {
    applyToPaper = apply_->isChecked();
    const int kind = kind_->currentIndex();
    gridSettings.type = kind >= 0 && kind <= 2 ? kind + 1 : 3;
    gridSettings.opaque = fields_[0]->value();
    gridSettings.lenY = fields_[1]->value();
    gridSettings.degX = fields_[2]->value();
    gridSettings.lenX = fields_[3]->value();
    gridSettings.degY = fields_[4]->value();
    gridSettings.orgX = fields_[5]->value();
    gridSettings.orgY = fields_[6]->value();
    guideDensity = fields_[7]->value();
    QDialog::accept();
}

} // namespace morvane
