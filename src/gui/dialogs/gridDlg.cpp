/*
 * Edits the grid settings and the guides' density and colour in one dialog. The constructor takes
 * a validated copy of the settings and builds the number fields from a table, whose indexes tie
 * together the starting values, the order of the checks and the results that accept reads back.
 * Numbers and the grid kind stay in the controls until accept has checked the fields, whereas a
 * picked colour goes into its member at once. The results are therefore meant to be read only
 * after the dialog was accepted.
 */
#include "gui/dialogs/gridDlg.h"

#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace morvane {

namespace {

// The number fields in the order they are laid out, with the name the range message gives
// them; guide marks the one of the guide group.
struct NumberField {
    int id;
    const char *label;
    const char *name;
    int min;
    int max;
    bool guide;
};

// An entry's position is its identity: the values array in the constructor, kCheckOrder and the
// numbered reads in accept all rely on it, so moving a row means changing all three. The spacing
// and angle of the horizontal lines belong to lenY and degX, those of the vertical lines to lenX
// and degY.
constexpr NumberField kFields[8] = {
    {1026, "濃度(&O)", "濃度", 1, 100, false},
    {1136, "水平線 間隔(&H)", "垂直間隔", 5, 1000, false},
    {1058, "角度(&D)", "水平角度", -180, 180, false},
    {1001, "垂直線 間隔(&V)", "水平間隔", 5, 1000, false},
    {1059, "角度(&E)", "垂直角度", -180, 180, false},
    {1166, "原点(&X)", "水平原点", 0, 1000, false},
    {1167, "原点(&Y)", "垂直原点", 0, 1000, false},
    {1027, "濃度(&P)", "濃度", 1, 100, true},
};

// The order OK checks the fields in (indexes into kFields): spacings, origins, angles,
// densities.
constexpr std::size_t kCheckOrder[8] = {3, 1, 5, 6, 2, 4, 0, 7};

// The index plus one is the type in the settings: 1, 2 and 3 stand for these entries in this
// order.
constexpr const char *kKinds[] = {"水平線", "垂直線", "水平+垂直線"};

// Red sits in the lowest byte: 0x0080FF gives red 255, green 128 and blue 0.
QColor toQColor(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

std::uint32_t fromQColor(const QColor &c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// The 16 custom colours are lent to Qt's dialog and read back even after Cancel, so colours the
// user defined there are kept; colorRef changes only when a colour was chosen.
bool pickWithQColorDialog(QWidget *parent, std::uint32_t &colorRef,
                          std::array<std::uint32_t, 16> *custom) {
    if (custom != nullptr)
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, toQColor((*custom)[static_cast<std::size_t>(i)]));
    const QColor chosen = QColorDialog::getColor(toQColor(colorRef), parent);
    if (custom != nullptr)
        for (int i = 0; i < 16; ++i)
            (*custom)[static_cast<std::size_t>(i)] = fromQColor(QColorDialog::customColor(i));
    // An invalid colour is how getColor reports Cancel.
    if (!chosen.isValid())
        return false;
    colorRef = fromQColor(chosen);
    return true;
}

} // namespace

// Hands out a reference to one static variable, so assigning to it replaces the picker for every
// dialog of this class from then on.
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
    // A type outside 1 to 3 selects the third entry, just as accept turns an index outside 0 to 2
    // into type 3.
    kind_->setCurrentIndex(gridSettings.type >= 1 && gridSettings.type <= 3 ? gridSettings.type - 1
                                                                            : 2);
    gridForm->addRow(QStringLiteral("種類(&G)"), kind_);

    const std::int32_t values[8] = {gridSettings.opaque, gridSettings.lenY, gridSettings.degX,
                                    gridSettings.lenX,   gridSettings.degY, gridSettings.orgX,
                                    gridSettings.orgY,   guideDensity};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const NumberField &f = kFields[i];
        QFormLayout *form = f.guide ? guideForm : gridForm;
        auto *field = new NumEdit(form->parentWidget());
        field->setObjectName(QString::number(f.id));
        // The clamp matters for the guide density, which does not pass through validate: 0 becomes
        // 1 and 250 becomes 100.
        field->format.set(std::clamp(values[i], f.min, f.max), f.min, f.max, 0);
        field->step = 5;
        field->showValue();
        fields_[i] = field;
        form->addRow(QString::fromUtf8(f.label), field);
        // Rows appear in the order they are added, so the swatch is added here to stand right
        // below the grid's density.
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
    // Read when the dialog shows rather than in the constructor, so a caption_ or showApply_ set
    // in between still takes effect.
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
    // The picker works on a copy, so the member behind colorRef changes only when the picker
    // returns true; the mask below keeps just the three colour bytes.
    std::uint32_t c = colorRef;
    if (!colorPicker()(this, c, customColors_))
        return;
    colorRef = c & 0xFFFFFF;
    showSwatches();
}

void GridOptDlg::accept() {
    applyToPaper = apply_->isChecked();
    const int kind = kind_->currentIndex();
    // The first field out of its range is named, focused, and the dialog stays open.
    for (const std::size_t i : kCheckOrder)
        if (!fields_[i]->checkRange(kFields[i].name))
            return;
    // Reached only when all eight fields have passed, so a refused OK leaves the stored kind and
    // numbers as they were.
    gridSettings.type = kind >= 0 && kind <= 2 ? kind + 1 : 3;
    const auto value = [this](std::size_t i) { return fields_[i]->format.value; };
    gridSettings.opaque = value(0);
    gridSettings.lenY = value(1);
    gridSettings.degX = value(2);
    gridSettings.lenX = value(3);
    gridSettings.degY = value(4);
    gridSettings.orgX = value(5);
    gridSettings.orgY = value(6);
    guideDensity = value(7);
    QDialog::accept();
}

} // namespace morvane
