/*
 * Implements three dialogs that turn number fields into paper geometry: a layer offset, a new size
 * with an anchor, and margins around the old paper. They share addField() and setField() to build
 * and load the fields, and each accept() checks the field ranges before it writes any public
 * result. The margin dialog also recomputes the resulting size during editing and tests it against
 * the paper limits on OK, since fields that are valid one by one can still combine into a bad
 * size.
 */
#include "gui/dialogs/paperSizeDlgs_p.h"

#include "core/base/appLimits.h"
#include "core/base/messageSink.h"
#include "gui/dialogs/dialogButtons.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace morvane {

namespace {

// Takes 64-bit sizes because the margin dialog passes sums of the paper side and two field values.
QString sizeText(std::int64_t w, std::int64_t h) {
    return QStringLiteral("w %1 x h %2").arg(w).arg(h);
}

// A field with its label in a grid row; the label's mnemonic reaches the field.
NumEdit *addField(QWidget &owner, QGridLayout &grid, int row, int column, const char *label,
                  const char *name) {
    auto *text = new QLabel(QString::fromUtf8(label), &owner);
    auto *field = new NumEdit(&owner);
    field->setObjectName(QString::fromUtf8(name));
    text->setBuddy(field);
    grid.addWidget(text, row, column);
    grid.addWidget(field, row, column + 1);
    return field;
}

// The format must be set before showValue(), which displays from it. The span is computed in 64
// bits so that max - min cannot overflow; a range of -1000 to 1000 gives stepForRange() 2000.
void setField(NumEdit &field, std::int32_t value, std::int32_t min, std::int32_t max) {
    field.format.set(value, min, max, 0);
    field.step = stepForRange(std::int64_t{max} - min);
    field.showValue();
}

} // namespace

// --- layer offset ---------------------------------------------------------------------------

LayerOffsetDlg::LayerOffsetDlg(QWidget *parent, Size paper) : QDialog(parent) {
    setObjectName(QStringLiteral("layerOffsetDlg"));
    setWindowTitle(QString::fromUtf8("レイヤの平行移動"));
    auto *grid = new QGridLayout;
    x_ = addField(*this, *grid, 0, 0, "水平方向(&X)", "x");
    y_ = addField(*this, *grid, 1, 0, "垂直方向(&Y)", "y");
    // The offset can reach one full paper side in either direction: a paper 1000 wide allows -1000
    // to 1000.
    setField(*x_, 0, -paper.w, paper.w);
    setField(*y_, 0, -paper.h, paper.h);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeOkCancel(*this));
}

void LayerOffsetDlg::accept() {
    if (!x_->checkRange("水平方向") || !y_->checkRange("垂直方向"))
        return;
    offset = {x_->format.value, y_->format.value};
    QDialog::accept();
}

// --- paper size -----------------------------------------------------------------------------

SizeChangeDlg::SizeChangeDlg(QWidget *parent, Size paper)
    : QDialog(parent), newSize(paper), anchors_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("sizeChangeDlg"));
    setWindowTitle(QString::fromUtf8("サイズ変更"));
    const PaperSizeLimits &limits = paperLimits();
    auto *grid = new QGridLayout;
    width_ = addField(*this, *grid, 0, 0, "幅(&W)", "width");
    height_ = addField(*this, *grid, 1, 0, "高さ(&H)", "height");
    // Clamps only what the field shows; newSize keeps the paper's real size until accept()
    // replaces it. The clamp needs limits of at least 8.
    setField(*width_, std::clamp(paper.w, 8, limits.maxWidth), 8, limits.maxWidth);
    setField(*height_, std::clamp(paper.h, 8, limits.maxHeight), 8, limits.maxHeight);
    static const char *const kAnchors[] = {"左上(&1)", "上(&2)",   "右上(&3)",
                                           "左(&4)",   "中央(&5)", "右(&6)",
                                           "左下(&7)", "下(&8)",   "右下(&9)"};
    auto *group = new QGroupBox(QString::fromUtf8("配置"), this);
    auto *cells = new QGridLayout(group);
    for (int i = 0; i < 9; ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(kAnchors[i]), group);
        button->setObjectName(QStringLiteral("anchor%1").arg(i));
        // The button id is row * 3 + column, the same numbering that placement() takes apart, so
        // the order of kAnchors must not change on its own.
        anchors_->addButton(button, i);
        cells->addWidget(button, i / 3, i % 3);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(group);
    layout->addWidget(makeOkCancel(*this));
}

// Checks the button here and not in the constructor, so a caller can set anchor first. A value
// outside 0..8 selects 4, the centre.
int SizeChangeDlg::exec() {
    if (QAbstractButton *b = anchors_->button(anchor >= 0 && anchor <= 8 ? anchor : 4))
        b->setChecked(true);
    width_->focusAndSelect();
    return QDialog::exec();
}

void SizeChangeDlg::accept() {
    if (!width_->checkRange("幅") || !height_->checkRange("高さ"))
        return;
    newSize = {width_->format.value, height_->format.value};
    // checkedId() is -1 when no button is checked; the centre is then used.
    anchor = anchors_->checkedId() >= 0 ? anchors_->checkedId() : 4;
    QDialog::accept();
}

// Gives the old paper's top left corner within the new one: column and row 0, 1 and 2 take none,
// half or all of the size difference. Multiplying before halving keeps odd differences exact at
// the far edge: from width 100 to 201 with anchor 5, 2 * 101 / 2 is 101, where halving first would
// give 100. When shrinking, the result is negative or zero.
Point SizeChangeDlg::placement(Size oldSize, Size newSize, std::int32_t anchor) {
    if (anchor < 0 || anchor > 8)
        anchor = 4;
    const std::int32_t column = anchor % 3;
    const std::int32_t row = anchor / 3;
    return {column * (newSize.w - oldSize.w) / 2, row * (newSize.h - oldSize.h) / 2};
}

// --- margins --------------------------------------------------------------------------------

AddMarginDlg::AddMarginDlg(QWidget *parent, Size paper)
    : QDialog(parent), right(paper.w), bottom(paper.h), paper_(paper) {
    setObjectName(QStringLiteral("addMarginDlg"));
    setWindowTitle(QString::fromUtf8("用紙に余白を追加"));
    auto *grid = new QGridLayout;
    fields_[kTop] = addField(*this, *grid, 0, 0, "上(&U)", "top");
    fields_[kBottom] = addField(*this, *grid, 1, 0, "下(&D)", "bottom");
    fields_[kLeft] = addField(*this, *grid, 0, 2, "左(&L)", "left");
    fields_[kRight] = addField(*this, *grid, 1, 2, "右(&R)", "right");
    // A negative margin cuts paper away. One side alone can cut until 8 remain, so a height of
    // 1000 allows -992; two opposite cuts together can go further, which accept() catches.
    setField(*fields_[kTop], 0, 8 - paper.h, 2000);
    setField(*fields_[kBottom], 0, 8 - paper.h, 2000);
    setField(*fields_[kLeft], 0, 8 - paper.w, 2000);
    setField(*fields_[kRight], 0, 8 - paper.w, 2000);
    grid->addWidget(new QLabel(QString::fromUtf8("元のサイズ ："), this), 2, 0);
    auto *old = new QLabel(sizeText(paper.w, paper.h), this);
    old->setObjectName(QStringLiteral("oldSize"));
    grid->addWidget(old, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QString::fromUtf8("新しいサイズ ："), this), 3, 0);
    newSize_ = new QLabel(sizeText(paper.w, paper.h), this);
    newSize_->setObjectName(QStringLiteral("newSize"));
    grid->addWidget(newSize_, 3, 1, 1, 3);
    for (NumEdit *f : fields_)
        connect(f, &NumEdit::editUpdate, this, [this, f] { onEditChange(f); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeOkCancel(*this));
}

QString AddMarginDlg::newSizeText() const {
    return newSize_->text();
}

// Only the edited field is read again; the other three contribute the values already in their
// formats.
void AddMarginDlg::onEditChange(NumEdit *field) {
    if (changing_)
        return;
    changing_ = true;
    // Resets the flag on every way out, including the early return below; otherwise one unreadable
    // entry would stop all later updates.
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{changing_};
    // While the text can't be read as a value, the label keeps the last computed size.
    if (!field->readValue(false))
        return;
    const auto v = [this](Side s) { return std::int64_t{fields_[s]->format.value}; };
    newSize_->setText(sizeText(paper_.w + v(kLeft) + v(kRight), paper_.h + v(kTop) + v(kBottom)));
}

void AddMarginDlg::accept() {
    if (!fields_[kLeft]->checkRange("左") || !fields_[kRight]->checkRange("右") ||
        !fields_[kTop]->checkRange("上") || !fields_[kBottom]->checkRange("下"))
        return;
    // The edges are in the old paper's coordinates, so left and top margins change sign: on a
    // paper 100 wide, left 10 and right 20 give l = -10, r = 120 and a new width of 130.
    const std::int32_t l = -fields_[kLeft]->format.value;
    const std::int32_t t = -fields_[kTop]->format.value;
    const std::int32_t r = paper_.w + fields_[kRight]->format.value;
    const std::int32_t b = paper_.h + fields_[kBottom]->format.value;
    // Opposite cuts can cross and make this negative: width 1000 with -600 on both sides gives 400
    // - 600 = -200. That case has its own message, so it is tested before the limits.
    const std::int32_t nw = r - l;
    const std::int32_t nh = b - t;
    const PaperSizeLimits &limits = paperLimits();
    char text[160];
    if (nw < 0)
        std::snprintf(text, sizeof text, "新しい用紙の幅(%d)が不正です!\n", nw);
    else if (nh < 0)
        std::snprintf(text, sizeof text, "新しい用紙の高さ(%d)が不正です!\n", nh);
    else if (nw < 8 || nw > limits.maxWidth)
        std::snprintf(text, sizeof text, "新しい用紙の幅は %d ～ %d の間にしてください！\n", 8,
                      limits.maxWidth);
    else if (nh < 8 || nh > limits.maxHeight)
        std::snprintf(text, sizeof text, "新しい用紙の高さは %d ～ %d の間にしてください！\n", 8,
                      limits.maxHeight);
    else
        text[0] = '\0';
    // A non-empty text marks a failure. Only the first problem found is reported, and the dialog
    // stays open with its results unchanged.
    if (text[0] != '\0') {
        threadSink().warning(text, nullptr, {}, BoxStyle::Warning);
        return;
    }
    left = l;
    top = t;
    right = r;
    bottom = b;
    QDialog::accept();
}

} // namespace morvane
