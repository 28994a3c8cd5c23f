/*
 * Builds the page for the start-up brush and pen-tip sets, the brush cursor and the brush ghost,
 * and carries its values to and from the profile. The file buttons only fill their fields; the
 * paths reach the profile through storeSettings. onApply checks the three paths first and calls
 * onOK only if all pass. Numbers are read from the value held in each NumEdit, and their limits
 * are applied again when they are stored.
 */
#include "gui/dialogs/options/optPagePen_p.h"

#include "core/app/brushGhost.h"
#include "gui/base/fileMruDlg.h"
#include "gui/dialogs/options/optPathCheck_p.h"
#include "gui/settings/appProfile.h"
#include "gui/uiframe/numEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace morvane {

OptPagePen::OptPagePen(AppProfile &profile, ExtProfile &ext, QWidget *parent)
    : OptionPage(profile, ext, parent) {
    QPushButton *chooseMethod = nullptr, *chooseShape = nullptr, *chooseCursor = nullptr;
    methodFile_ = addPath(1040, "起動ブラシ集(&B)", 1038, "選択(&1)", 0, &chooseMethod);
    shapeFile_ = addPath(1034, "起動ペン先集(&P)", 1039, "選択(&2)", 1, &chooseShape);
    imageClip_ = addCheck(1150, "画像ペン先をアイコンサイズに縮小表示する(&I)", 2, 0, 3);
    // Between openGroup and closeGroup the rows count from 0 again, so a control lands in a group
    // by being added between the two calls. Moving one out would place it in the page's own grid.
    openGroup("ブラシカーソル設定", 3);
    cursorFile_ = addPath(1035, "ブラシカーソルファイル(&C)", 1041, "選択(&3)", 0, &chooseCursor);
    cursorOnly_ = addCheck(1153, "ゴーストと同時に表示しない(&S)", 1, 0, 1);
    cursorOnlyMax_ = addNumber(1160, "最大サイズ(&Z)", 2);
    closeGroup();
    openGroup("ブラシゴースト設定", 4);
    // The position in this list is the stored ghost type, so the entries must keep the order of
    // the modes BrushGhost knows.
    ghostType_ =
        addCombo(1152, "表示方法(&G)", {"表示しない", "輪郭表示", "実体表示", "実体表示+濃度"}, 0);
    crossMax_ = addNumber(1154, "クロスラインを表示する最大サイズ(&M)", 1);
    hidePainting_ = addCheck(1155, "ペイント中は表示しない(&H)", 2);
    centre_ = addCheck(1163, "中心に十字表示(&X)", 3);
    closeGroup();
    grid_->setRowStretch(5, 1);
    connect(chooseMethod, &QPushButton::clicked, this, [this] {
        choose(methodFile_, "ブラシ集を開く", ".pbs", "Brush set(*.pbs)|*.pbs||",
               &profile_.methodPath);
    });
    connect(chooseShape, &QPushButton::clicked, this, [this] {
        choose(shapeFile_, "ペン先集を開く", ".pns", "Pen Nib set (*.pns)|*.pns||",
               &profile_.shapePath);
    });
    connect(chooseCursor, &QPushButton::clicked, this, [this] {
        // No folder is passed, since the page keeps none for cursors in the profile.
        choose(cursorFile_, "カーソルを開く", "cur", "cursor file (*.cur/*.ani)|*.cur;*.ani||",
               nullptr);
    });
}

// Runs the file dialog on the top-level window and fills field if a file was chosen. A non-null
// folder is passed on by reference, so a change to it goes straight into the profile, whether or
// not the page is applied later.
void OptPagePen::choose(QLineEdit *field, const char *title, const char *ext, const char *filter,
                        std::string *folder) {
    // Stands in when folder is null: the dialog then starts with an empty folder string, and
    // anything written to it is dropped on return.
    std::string own;
    std::string path;
    if (runFileMruDialog(window(), true, title, ext, filter, folder != nullptr ? *folder : own,
                         path))
        field->setText(QString::fromStdString(path));
}

void OptPagePen::loadSettings() {
    const AppProfile &p = profile_;
    methodFile_->setText(QString::fromStdString(p.methodFile));
    shapeFile_->setText(QString::fromStdString(p.shapeFile));
    cursorFile_->setText(QString::fromStdString(p.cursorFile));
    imageClip_->setChecked(p.penImgPrevClip);
    cursorOnly_->setChecked(p.brushGhostCsrOnly);
    hidePainting_->setChecked(p.brushGhostHidePainting);
    centre_->setChecked(p.brushGhostCenter);
    // clampMode returns a valid type unchanged, so equality proves that the type is in range. A
    // type it would alter leaves the list without a choice.
    ghostType_->setCurrentIndex(
        BrushGhost::clampMode(p.brushGhostType) == p.brushGhostType ? p.brushGhostType : -1);
    // The limits 0 to 100 and 0 to 2000 appear again in storeSettings; change both places
    // together.
    setupNumber(*crossMax_, p.brushGhostCrossMax, 0, 100, 1, "%3d");
    setupNumber(*cursorOnlyMax_, p.brushGhostCsrOnlyMax, 0, 2000, 10, "%5d");
}

// Compares with the raw stored values, not with clamped ones. A ghost type out of range is shown
// as -1 and so counts as a difference if it is anything but -1.
bool OptPagePen::differsFromSettings() const {
    const AppProfile &p = profile_;
    return !samePathText(editText(*methodFile_), p.methodFile) ||
           !samePathText(editText(*shapeFile_), p.shapeFile) ||
           !samePathText(editText(*cursorFile_), p.cursorFile) ||
           imageClip_->isChecked() != p.penImgPrevClip ||
           cursorOnly_->isChecked() != p.brushGhostCsrOnly ||
           hidePainting_->isChecked() != p.brushGhostHidePainting ||
           centre_->isChecked() != p.brushGhostCenter ||
           ghostType_->currentIndex() != p.brushGhostType ||
           crossMax_->format.value != p.brushGhostCrossMax ||
           cursorOnlyMax_->format.value != p.brushGhostCsrOnlyMax;
}

// The first path that fails ends the check, brings this page forward and returns false before onOK
// is called.
bool OptPagePen::onApply() {
    if (!checkPathAccess(this, methodFile_, editText(*methodFile_), false) ||
        !checkPathAccess(this, shapeFile_, editText(*shapeFile_), false) ||
        !checkPathAccess(this, cursorFile_, editText(*cursorFile_), false)) {
        emit activateRequested();
        return false;
    }
    onOK();
    return true;
}

void OptPagePen::storeSettings() {
    AppProfile &p = profile_;
    p.methodFile = editText(*methodFile_);
    p.shapeFile = editText(*shapeFile_);
    p.cursorFile = editText(*cursorFile_);
    p.penImgPrevClip = imageClip_->isChecked();
    p.brushGhostCsrOnly = cursorOnly_->isChecked();
    p.brushGhostCenter = centre_->isChecked();
    p.brushGhostHidePainting = hidePainting_->isChecked();
    // With no choice in the list the index is -1, and clampMode turns it into a valid mode before
    // it is stored.
    p.brushGhostType = BrushGhost::clampMode(ghostType_->currentIndex());
    // Keeps the stored sizes within the limits even if the control holds something else: 120 would
    // be stored as 100.
    p.brushGhostCrossMax = std::clamp(crossMax_->format.value, 0, 100);
    p.brushGhostCsrOnlyMax = std::clamp(cursorOnlyMax_->format.value, 0, 2000);
}

} // namespace morvane
