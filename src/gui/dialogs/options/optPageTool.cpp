/*
 * Lets the user choose what the tools do with modifier keys, mouse buttons, the wheel and drags.
 * Most lists store the index of the chosen item, so the order of their items is part of the
 * settings format; the Shift+paint list goes through kShiftPaintTools to store a tool id instead.
 * Loading turns a setting into an index or a check mark, and differsFromSettings and storeSettings
 * make the same way back. The base class calls storeSettings only when the two differ.
 */
#include "gui/dialogs/options/optPageTool_p.h"

#include "gui/settings/appProfile.h"
#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

#include <algorithm>

namespace morvane {

OptPageTool::OptPageTool(AppProfile &profile, ExtProfile &ext, QWidget *parent)
    : OptionPage(profile, ext, parent) {
    // The item's position is the value stored in toolAltSpuit. Items may not be reordered, and a
    // new one also needs the count in loadSettings raised.
    altSpuit_ = addCombo(
        1126, "操作系(&K)",
        {"Alt 表示回転、Shift スポイト、+Ctrl 正円強制", "Alt スポイト、+Shift 正円強制"}, 0);
    moveRot_ = addCheck(1051, "移動/回転ツールでそれぞれを左右ボタンに割り当てる(&B)", 1);
    dragZoomLeft_ = addCheck(1118, "ズームツールの左ドラッグをドラッグズームにする(&G)", 2);
    rightSpuit_ = addCheck(1052, "ペイント時に 右クリック をスポイトにする(&S)", 3);
    ctrlMove_ = addCheck(1151, "ペイント時に Ctrl+ドラッグ でレイヤ移動する(&C)", 4);
    clickDelete_ = addCheck(1117, "選択範囲ツールの 選択外クリック を「すべて削除」にする(&L)", 5);
    ctrlAltSize_ = addCheck(1128, "Ctrl+Alt+ドラッグ を「ブラシサイズ変更」にする(&A)", 6);
    ignoreDrag_ = addNumber(1086, "ズーム・回転ツールでドラッグを無視する間隔(&D)", 7);
    dragZoom_ = addCombo(1054, "ドラッグズームの動作(&Z)",
                         {"中央(ゼロ)から外で拡大", "開始点から上で拡大", "開始点から右で拡大"}, 8);
    // The names the tool table gives the ids of kShiftPaintTools.
    shiftPaint_ = addCombo(1055, "「Shift+ペイント」の機能(&T)",
                           {"スポイト", "直線描画", "矩形描画", "円形描画", "矩形塗りつぶし",
                            "円形塗りつぶし", "バケツ", "グラデーション", "ペンサイズ"},
                           9);
    wheel_ = addCombo(1053, "マウスホイールの機能(&W)",
                      {"表示スクロール", "ズーム", "ペンサイズ変更"}, 10);
    middle_ =
        addCombo(1050, "マウス中ボタンの機能(&M)",
                 {"表示移動", "表示回転", "表示拡大", "ペンサイズ変更", "スポイト", "自動選択",
                  "自由選択", "矩形選択", "バケツ", "矩形塗りつぶし", "グラデーション"},
                 11);
    popup_ = addCombo(1071, "ポップアップスライダの動作(&P)",
                      {"下に水平スライダ", "重ねて水平スライダ", "重ねて垂直スライダ"}, 12);
    autoAppend_ = addCheck(1131, "アイテムリストの余白クリックでアイテムを追加する(&I)", 13);
    grid_->setRowStretch(14, 1);
}

namespace {

// Gives -1, which a combo box shows as no choice, for a value outside the list. With 3 items, 2
// stays 2 while 3 and -1 both give -1.
int listIndex(std::int32_t value, int count) {
    return value >= 0 && value < count ? value : -1;
}

} // namespace

void OptPageTool::loadSettings() {
    const AppProfile &p = profile_;
    // The second argument is the number of items given to addCombo in the constructor; the two
    // must be changed together, or valid choices would load as blank.
    altSpuit_->setCurrentIndex(listIndex(p.toolAltSpuit, 2));
    middle_->setCurrentIndex(listIndex(p.toolMBtnFunc, 11));
    popup_->setCurrentIndex(listIndex(p.toolBarPopup, 3));
    wheel_->setCurrentIndex(listIndex(p.toolWheelFunc, 3));
    dragZoom_->setCurrentIndex(listIndex(p.toolDragZoom, 3));
    // The setting is a tool id, so its place in the table is searched: id 24 stands at index 2,
    // the third item of the list. An id that is not in the table shows the first item.
    const auto *found =
        std::find(kShiftPaintTools.begin(), kShiftPaintTools.end(), p.toolIDLBtnShiftPaint);
    shiftPaint_->setCurrentIndex(
        found == kShiftPaintTools.end() ? 0 : static_cast<int>(found - kShiftPaintTools.begin()));
    // Any value but zero counts as checked. As checkValue gives back only 0 or 1, a stored 2 makes
    // the page differ and is written as 1 when the page is applied.
    moveRot_->setChecked(p.toolMoveRot != 0);
    rightSpuit_->setChecked(p.toolRBtnSpuit != 0);
    ctrlMove_->setChecked(p.toolPaintCtrlMove != 0);
    clickDelete_->setChecked(p.toolSelectClkDel != 0);
    dragZoomLeft_->setChecked(p.toolLBtnDragZoom != 0);
    ctrlAltSize_->setChecked(p.toolCtrlAltPenSize != 0);
    autoAppend_->setChecked(p.toolListAutoAppend);
    setupNumber(*ignoreDrag_, p.toolIgnoreDrag, 0, 32, 1, "%3d");
}

// The inverse of the search in loadSettings. Without a valid choice it gives 4, the id at the head
// of the table, which agrees with what loadSettings shows for an unknown id.
std::int32_t OptPageTool::shiftPaintTool() const {
    const int index = shiftPaint_->currentIndex();
    return index >= 0 && index < static_cast<int>(kShiftPaintTools.size())
               ? kShiftPaintTools[static_cast<std::size_t>(index)]
               : 4;
}

bool OptPageTool::differsFromSettings() const {
    const AppProfile &p = profile_;
    // The index is compared with the raw setting. A stored 7 in a list of 3 loads as -1, so the
    // page counts as changed and storing puts 0 in its place.
    return altSpuit_->currentIndex() != p.toolAltSpuit ||
           middle_->currentIndex() != p.toolMBtnFunc || popup_->currentIndex() != p.toolBarPopup ||
           wheel_->currentIndex() != p.toolWheelFunc ||
           dragZoom_->currentIndex() != p.toolDragZoom || checkValue(*moveRot_) != p.toolMoveRot ||
           checkValue(*rightSpuit_) != p.toolRBtnSpuit ||
           checkValue(*ctrlMove_) != p.toolPaintCtrlMove ||
           checkValue(*clickDelete_) != p.toolSelectClkDel ||
           checkValue(*dragZoomLeft_) != p.toolLBtnDragZoom ||
           checkValue(*ctrlAltSize_) != p.toolCtrlAltPenSize ||
           autoAppend_->isChecked() != p.toolListAutoAppend ||
           ignoreDrag_->format.value != p.toolIgnoreDrag ||
           shiftPaintTool() != p.toolIDLBtnShiftPaint;
}

void OptPageTool::storeSettings() {
    // A list left without a choice stores its first item.
    AppProfile &p = profile_;
    // An empty choice has index -1, which must not reach the settings; max turns it into 0.
    p.toolAltSpuit = std::max(altSpuit_->currentIndex(), 0);
    p.toolMBtnFunc = std::max(middle_->currentIndex(), 0);
    p.toolWheelFunc = std::max(wheel_->currentIndex(), 0);
    p.toolDragZoom = std::max(dragZoom_->currentIndex(), 0);
    p.toolBarPopup = std::max(popup_->currentIndex(), 0);
    // The same range as in loadSettings; a change to one must be made in both.
    p.toolIgnoreDrag = std::clamp(ignoreDrag_->format.value, 0, 32);
    p.toolMoveRot = checkValue(*moveRot_);
    p.toolRBtnSpuit = checkValue(*rightSpuit_);
    p.toolPaintCtrlMove = checkValue(*ctrlMove_);
    p.toolSelectClkDel = checkValue(*clickDelete_);
    p.toolLBtnDragZoom = checkValue(*dragZoomLeft_);
    p.toolCtrlAltPenSize = checkValue(*ctrlAltSize_);
    p.toolIDLBtnShiftPaint = shiftPaintTool();
    p.toolListAutoAppend = autoAppend_->isChecked();
}

} // namespace morvane
