/*
 * Builds the form for a new layer and turns its fields into layerDesc on OK. The blend mode
 * decides the colour list: fillColorList() offers a third entry when the mode has a neutral
 * colour, so it must run after each change of blendMode_. The constructor takes its start values
 * from lastChoices(), a static that accept() overwrites; a cancelled dialog leaves the stored
 * choices as they were.
 */
#include "gui/dialogs/newLayerDlg_p.h"

#include "core/blend/blendModeTable.h"
#include "gui/base/blendModeMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace morvane {

namespace {

bool hasNeutral(std::int32_t mode) {
    return (BlendModeTable::entry(mode).flags & kBlendFlagSingleColorNeutral) != 0;
}

} // namespace

NewLayerDlg::Choices &NewLayerDlg::lastChoices() {
    static Choices choices;
    return choices;
}

NewLayerDlg::NewLayerDlg(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("レイヤの新規作成"));
    const Choices &last = lastChoices();
    blendMode_ = last.blendMode;
    colorIndex_ = last.colorIndex;
    layerDesc.flags = 0;
    layerDesc.opacity = 0;

    auto *form = new QFormLayout(this);
    nameEdit = new QLineEdit(this);
    form->addRow(QString::fromUtf8("名前(&N)"), nameEdit);
    modeButton = new QPushButton(this);
    modeMenu_ = makeBlendModeMenu(this, kFirstModeId);
    connect(modeButton, &QPushButton::clicked, this, &NewLayerDlg::openModeMenu);
    form->addRow(QString::fromUtf8("モード(&M)"), modeButton);
    colorList = new QComboBox(this);
    form->addRow(QString::fromUtf8("初期色(&C)"), colorList);
    transparentCheck = new QCheckBox(QString::fromUtf8("透明レイヤ(&T)"), this);
    transparentCheck->setChecked(last.transparent);
    form->addRow(transparentCheck);
    clipCheck = new QCheckBox(QString::fromUtf8("下のレイヤでクリップ(&G)"), this);
    clipCheck->setChecked(last.clipBelow);
    form->addRow(clipCheck);
    auto *box = new QDialogButtonBox(this);
    box->addButton(QString::fromUtf8("作成"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    form->addRow(box);
    connect(box, &QDialogButtonBox::accepted, this, &NewLayerDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &NewLayerDlg::reject);
    connect(colorList, &QComboBox::currentIndexChanged, this,
            [this](int index) { colorIndex_ = index; });

    modeButton->setText(QString::fromUtf8(BlendModeTable::modeName(blendMode_)));
    fillColorList();
}

void NewLayerDlg::fillColorList() {
    const bool neutral = hasNeutral(blendMode_);
    const int wanted = neutral ? 3 : 2;
    // The same count means the same entries, so going from one mode with a neutral colour to
    // another keeps the picked colour.
    if (colorList->count() == wanted)
        return;
    // clear() and the first addItem() both change the current index, and the lambda connected in
    // the constructor would write that into colorIndex_. Without the blocker a chosen black (1)
    // would already be 0 when the else branch below reads it.
    const QSignalBlocker block(colorList);
    colorList->clear();
    colorList->addItem(QString::fromUtf8("白"));
    colorList->addItem(QString::fromUtf8("黒"));
    if (neutral) {
        colorList->addItem(QString::fromUtf8("ニュートラル"));
        colorList->setCurrentIndex(2);
    } else {
        // Index 2 has no entry in the short list, and -1 is the first opening's value; both fall
        // back to white.
        colorList->setCurrentIndex(colorIndex_ == 0 || colorIndex_ == 1 ? colorIndex_ : 0);
    }
    // The blocked signal didn't update the index, so it is copied by hand.
    colorIndex_ = colorList->currentIndex();
}

void NewLayerDlg::openModeMenu() {
    checkBlendModeMenu(*modeMenu_, kFirstModeId, blendMode_);
    QAction *chosen = modeMenu_->exec(modeButton->mapToGlobal(QPoint(0, modeButton->height())));
    if (chosen != nullptr)
        onModeCommand(chosen->data().toInt());
}

bool NewLayerDlg::onModeCommand(std::int32_t id) {
    // Ids are kFirstModeId plus the mode, both ends included: 1003 means mode 3.
    if (id < kFirstModeId || id > kFirstModeId + kLastLayerBlendMode)
        return false;
    if (id - kFirstModeId == blendMode_)
        return true;
    blendMode_ = id - kFirstModeId;
    fillColorList();
    modeButton->setText(QString::fromUtf8(BlendModeTable::modeName(blendMode_)));
    return true;
}

void NewLayerDlg::accept() {
    layerDesc = LayerDesc{};
    layerDesc.blendMode = static_cast<std::uint8_t>(blendMode_);
    layerDesc.opacity = 255;
    std::uint32_t color = 0xFFFFFF;
    if (colorIndex_ == 1)
        color = 0;
    else if (colorIndex_ == 2 && hasNeutral(blendMode_))
        color = BlendModeTable::entry(blendMode_).neutralColor & 0xFFFFFF;
    const bool transparent = transparentCheck->isChecked();
    // A transparent layer keeps its colour but gets alpha 0: white gives 0x00FFFFFF, against
    // 0xFFFFFFFF when opaque.
    layerDesc.color = transparent ? color : color | 0xFF000000u;
    layerDesc.flags = LayerDesc::kVisible;
    if (clipCheck->isChecked())
        layerDesc.flags |= LayerDesc::kClipping;
    layerDesc.name = nameEdit->text().toStdString();
    lastChoices() = {transparent, clipCheck->isChecked(), blendMode_, colorIndex_};
    QDialog::accept();
}

} // namespace morvane
