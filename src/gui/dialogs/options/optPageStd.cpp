/*
 * Builds the page for undo, display quality, scrolling and the paper window's background, and
 * carries its values to and from the profile. The colour is kept in colour_, as the swatch only
 * displays it; the other values stay in their widgets until storeSettings writes them. afterLoad
 * must follow loadSettings, because it paints the swatch and sets whether the finer display can be
 * chosen.
 */
#include "gui/dialogs/options/optPageStd_p.h"

#include "gui/dialogs/bmViewWnd.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/options/clickSwatch_p.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace morvane {

OptPageStd::OptPageStd(AppProfile &profile, ExtProfile &ext, QWidget *parent)
    : OptionPage(profile, ext, parent) {
    undo_ = addNumber(1034, "アンドゥ回数(&U)", 0);
    saveUndoClean_ = addCheck(1129, "用紙をファイル保存したらアンドゥをクリアする(&V)", 1);
    antiAlias_ = addCheck(1036, "アンチエイリアス表示を有効にする(&A)  (バイリニア法)", 2);
    antiAliasHQ_ = addCheck(1047, "より精細な表示を行う(重い)(&H)", 3, 0, 1);
    // Made by hand to share row 3 with the check box before it, so the object name and the change
    // report, set up by the lines below, have to be added here too.
    hqMethod_ = new QComboBox(this);
    hqMethod_->setObjectName(QStringLiteral("1085"));
    hqMethod_->addItems({QStringLiteral("バイキュービック法"), QStringLiteral("面積平均法(遅い)")});
    grid_->addWidget(hqMethod_, 3, 1, Qt::AlignLeft);
    connect(hqMethod_, &QComboBox::activated, this, [this] { noteChange(); });
    paintAllViews_ = addCheck(1191, "ペイント中は全てのビューをリアルタイム更新する(&P)", 4);
    lowQuality_ = addCheck(1124, "表示倍率・角度変更中は表示品質を落とす(&Q)", 5);
    autoScroll_ = addCheck(1035, "自動スクロール機能を使用する(&S)", 6);
    antSpeed_ = addCombo(1038, "選択範囲の表示更新速度(&E)", {"遅い", "普通", "速い"}, 7);
    auto *label = new QLabel(QStringLiteral("用紙ウインドウ背景色(&C)"), this);
    swatch_ = new ClickSwatch(this, [this] { pickColour(); });
    swatch_->setObjectName(QStringLiteral("1115"));
    swatch_->setFixedSize(48, 20);
    label->setBuddy(swatch_);
    grid_->addWidget(label, 8, 0);
    grid_->addWidget(swatch_, 8, 1, Qt::AlignLeft);
    grid_->setRowStretch(9, 1);
    // The finer display is offered only with anti-aliasing; it keeps its mark while greyed.
    connect(antiAlias_, &QCheckBox::toggled, antiAliasHQ_, &QCheckBox::setEnabled);
}

void OptPageStd::loadSettings() {
    setupNumber(*undo_, profile_.undoCount, 0, 500, 1, "%4d");
    saveUndoClean_->setChecked(profile_.saveUndoClean);
    antiAlias_->setChecked(profile_.useAntiAlias);
    antiAliasHQ_->setChecked(profile_.useAntiAliasHQ);
    // Stored methods count from 1 and the list from 0: a stored 2 selects entry 1, and 1 or less
    // selects entry 0.
    hqMethod_->setCurrentIndex(profile_.typeAntiAliasHQ > 1 ? 1 : 0);
    paintAllViews_->setChecked(profile_.paintUpdtAllView);
    lowQuality_->setChecked(profile_.lowDragQuality);
    autoScroll_->setChecked(profile_.useAutoScroll);
    // A speed outside 0 to 2 leaves the list without a choice.
    antSpeed_->setCurrentIndex(profile_.antSpeed >= 0 && profile_.antSpeed <= 2 ? profile_.antSpeed
                                                                                : -1);
    colour_ = profile_.docBgCol;
}

void OptPageStd::afterLoad() {
    swatch_->background = colour_;
    swatch_->update();
    // toggled fires only when the mark really changes. If the box was off and the loaded value is
    // off too, no signal comes, and without this line the finer display would stay enabled.
    antiAliasHQ_->setEnabled(antiAlias_->isChecked());
}

// The list index is raised by 1 to match the stored method: entry 1 equals a stored 2. The finer
// display's mark is compared even while it is greyed.
bool OptPageStd::differsFromSettings() const {
    const AppProfile &p = profile_;
    return undo_->format.value != p.undoCount || antSpeed_->currentIndex() != p.antSpeed ||
           saveUndoClean_->isChecked() != p.saveUndoClean ||
           antiAlias_->isChecked() != p.useAntiAlias ||
           antiAliasHQ_->isChecked() != p.useAntiAliasHQ ||
           paintAllViews_->isChecked() != p.paintUpdtAllView ||
           lowQuality_->isChecked() != p.lowDragQuality ||
           autoScroll_->isChecked() != p.useAutoScroll ||
           hqMethod_->currentIndex() + 1 != p.typeAntiAliasHQ || colour_ != p.docBgCol;
}

void OptPageStd::storeSettings() {
    AppProfile &p = profile_;
    p.undoCount = std::clamp(undo_->format.value, 0, 500);
    // No choice, index -1, is stored as 0, the slowest entry.
    p.antSpeed = std::clamp(antSpeed_->currentIndex(), 0, 2);
    p.saveUndoClean = saveUndoClean_->isChecked();
    p.paintUpdtAllView = paintAllViews_->isChecked();
    p.useAutoScroll = autoScroll_->isChecked();
    p.useAntiAlias = antiAlias_->isChecked();
    // A disabled box still reports its mark, so the choice of finer display survives while
    // anti-aliasing is off.
    p.useAntiAliasHQ = antiAliasHQ_->isChecked();
    p.lowDragQuality = lowQuality_->isChecked();
    // The reverse of loadSettings: entry 1 is stored as 2, anything else as 1.
    p.typeAntiAliasHQ = hqMethod_->currentIndex() == 1 ? 2 : 1;
    p.docBgCol = colour_;
}

void OptPageStd::pickColour() {
    // The dialog works on a copy, so cancelling leaves colour_ and the swatch as they were.
    std::uint32_t chosen = colour_;
    if (!GridOptDlg::colorPicker()(this, chosen, &profile_.customColors))
        return;
    // Changes the page's value alone; docBgCol follows in storeSettings. noteChange comes last,
    // when colour_ already holds the new value.
    colour_ = chosen;
    swatch_->background = colour_;
    swatch_->update();
    noteChange();
}

} // namespace morvane
