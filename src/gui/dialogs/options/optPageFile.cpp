/*
 * Builds the page for file saving, backups, file types and the start-up data folder. Most values
 * wait in the widgets: loadSettings fills them, differsFromSettings compares them, and
 * storeSettings writes them back. The buttons act at once instead, and those for the data folder
 * use the text in the field, which may not be stored yet. updateStates greys the dependent
 * controls after a load, a click on one of the two check boxes or an edit of a folder field.
 */
#include "gui/dialogs/options/optPageFile_p.h"

#include "core/base/messageSink.h"
#include "gui/base/folderDialog.h"
#include "gui/dialogs/options/optPathCheck_p.h"
#include "gui/platform/desktopOpen.h"
#include "gui/platform/shellFileTypes.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "platform/accessCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace morvane {

namespace {

// An empty path counts as missing. The error_code overload makes a failed query return false
// instead of throwing.
bool pathExists(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(std::filesystem::path(path), error);
}

// Stricter than pathExists: a plain file gives false here. Query errors give false too, without an
// exception.
bool isFolder(const std::string &path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(std::filesystem::path(path), error);
}

// Opens a folder on the desktop after the rights question where the rights cannot be read.
void openFolderAsked(QWidget *page, const std::string &folder) {
    FileAccessCheck access;
    access.load();
    access.setUserName("-");
    std::uint32_t mask = 0;
    // A result of 0 or less brings up the question, and any answer but Ok leaves the folder
    // unopened. A positive result opens it straight away.
    if (access.effectiveRights(folder, 1, mask) <= 0 &&
        threadSink().confirm("フォルダのアクセス権に制限があるため注意が必要です！\n", page, {},
                             BoxStyle::ConfirmWindow) != BoxResult::Ok)
        return;
    openOnDesktop(page, folder);
}

} // namespace

OptPageFile::OptPageFile(AppProfile &profile, ExtProfile &ext, QWidget *parent)
    : OptionPage(profile, ext, parent) {
    // The index of each entry equals its number of generations, with 0 for no backup, so the index
    // is stored without conversion. Reordering the entries would change the meaning of stored
    // values.
    generations_ = addCombo(1037, "画像ファイルの上書き保存のバックアップ世代数(&B)",
                            {"使用しない", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, 0);
    useBackup_ = addCheck(1195, "バックアップ保存フォルダを使用する(&F)", 1, 0, 3);
    backupFolder_ = addPath(1194, nullptr, 1061, "選択(&0)", 2);
    bmp32_ = addCheck(1193, "BMPを常に32bitで保存する(&3)", 3, 0, 3);
    psdClean_ = addCheck(1127, "PSDで保存したら「用紙変更あり」を解除する(&P)", 4, 0, 3);
    psdNoSelect_ = addCheck(1130, "PSDで保存するとき選択範囲を保存しない(&N)", 5, 0, 3);
    QPushButton *openProgram = addButton(1114, "インストールフォルダを開く(&I)", 6, 0);
    registerPaper_ = addButton(1188, "画像(*.mvp)の関連付け(&A)", 7, 0);
    autoRegister_ = addCheck(1191, "自動的に関連付ける(&C)", 7, 1, 1);
    registerScript_ = addButton(1190, "スクリプト(*.mvs)の関連付け(&S)", 8, 0);
    dataFolder_ = addPath(1058, "起動環境データフォルダ(&E)", 1059, "選択(&0)", 9);
    copy_ = addButton(1060, "設定をコピー(&Y)", 10, 0);
    QPushButton *openData = addButton(1115, "開く(&O)", 10, 2);
    grid_->setRowStretch(11, 1);

    // clicked is emitted for the user's clicks but not for setChecked, so loading relies on
    // afterLoad to set the states.
    for (QCheckBox *box : {useBackup_, autoRegister_})
        connect(box, &QCheckBox::clicked, this, [this] { updateStates(); });
    // textChanged also fires on setText, so updateStates can run in the middle of loadSettings.
    // That works because all widgets it touches were created above.
    connect(backupFolder_, &QLineEdit::textChanged, this, [this] { updateStates(); });
    connect(dataFolder_, &QLineEdit::textChanged, this, [this] { updateStates(); });
    // The browse buttons are looked up by object name, so 1061 and 1059 must match the button
    // numbers given to addPath above.
    connect(findChild<QPushButton *>(QStringLiteral("1061")), &QPushButton::clicked, this,
            [this] { browse(backupFolder_, "バックアップ保存フォルダ設定"); });
    connect(findChild<QPushButton *>(QStringLiteral("1059")), &QPushButton::clicked, this,
            [this] { browse(dataFolder_, "起動環境データフォルダ設定"); });
    connect(openProgram, &QPushButton::clicked, this, &OptPageFile::openProgramFolder);
    connect(openData, &QPushButton::clicked, this, &OptPageFile::openDataFolder);
    connect(registerPaper_, &QPushButton::clicked, this, [this] { registerType(false); });
    connect(registerScript_, &QPushButton::clicked, this, [this] { registerType(true); });
    connect(copy_, &QPushButton::clicked, this, &OptPageFile::copyStartupFiles);
}

void OptPageFile::loadSettings() {
    bmp32_->setChecked(profile_.saveBmp32);
    psdClean_->setChecked(profile_.psdSaveClean);
    psdNoSelect_->setChecked(profile_.psdSaveNoSelect);
    autoRegister_->setChecked(ext_.regShellFileType != 0);
    // Whether a backup folder is used is not stored on its own: a non-empty path means yes.
    useBackup_->setChecked(!profile_.backupPath.empty());
    backupFolder_->setText(QString::fromStdString(profile_.backupPath));
    // A stored count beyond the list leaves it without a choice.
    generations_->setCurrentIndex(
        profile_.historyCount >= 0 && profile_.historyCount <= 10 ? profile_.historyCount : -1);
    dataFolder_->setText(QString::fromStdString(profile_.prfPath));
}

// Copying makes sense only to a folder that exists and is not the one already in the settings.
bool OptPageFile::copyTargetValid() const {
    const std::string folder = editText(*dataFolder_);
    return !samePathText(folder, profile_.prfPath) && pathExists(folder);
}

void OptPageFile::updateStates() {
    copy_->setEnabled(copyTargetValid());
    // With automatic registration on, the manual buttons are greyed.
    registerPaper_->setEnabled(!autoRegister_->isChecked());
    registerScript_->setEnabled(!autoRegister_->isChecked());
    backupFolder_->setEnabled(useBackup_->isChecked());
}

// The line with useBackup_ tests two opposites for equality: box on and stored path empty, or box
// off and a path stored, both mean a change. The generation index is compared directly, so a
// stored 12, shown as -1, also counts as a difference.
bool OptPageFile::differsFromSettings() const {
    const AppProfile &p = profile_;
    return !samePathText(editText(*dataFolder_), p.prfPath) ||
           useBackup_->isChecked() == p.backupPath.empty() ||
           !samePathText(editText(*backupFolder_), p.backupPath) ||
           autoRegister_->isChecked() != (ext_.regShellFileType != 0) ||
           generations_->currentIndex() != p.historyCount || bmp32_->isChecked() != p.saveBmp32 ||
           psdClean_->isChecked() != p.psdSaveClean ||
           psdNoSelect_->isChecked() != p.psdSaveNoSelect;
}

// The checks run from left to right and stop at the first failure, which brings this page forward
// and keeps onOK from running. With the backup box off, the text in its field is not checked.
bool OptPageFile::onApply() {
    // The backup folder must be writable only when one is to be used.
    if (!checkPathAccess(this, dataFolder_, editText(*dataFolder_), false) ||
        (useBackup_->isChecked() &&
         !checkPathAccess(this, backupFolder_, editText(*backupFolder_), true))) {
        emit activateRequested();
        return false;
    }
    onOK();
    return true;
}

void OptPageFile::storeSettings() {
    AppProfile &p = profile_;
    // With no choice in the list the index is -1, which is stored as 0.
    p.historyCount = std::clamp(generations_->currentIndex(), 0, 10);
    // Switching the box off clears the stored path, which is how the next load knows that the box
    // is off.
    p.backupPath = useBackup_->isChecked() ? editText(*backupFolder_) : std::string();
    p.saveBmp32 = bmp32_->isChecked();
    p.psdSaveClean = psdClean_->isChecked();
    p.psdSaveNoSelect = psdNoSelect_->isChecked();
    // From here on the field matches the stored path, so copyTargetValid turns false; copying to a
    // new folder has to be done before the page is stored.
    p.prfPath = editText(*dataFolder_);
    // A stored value other than 0 and 1 survives while the box stays on.
    if (autoRegister_->isChecked() != (ext_.regShellFileType != 0))
        ext_.regShellFileType = autoRegister_->isChecked() ? 1 : 0;
}

// The folder dialog starts from the text in the field. If it returns false, the field is left
// alone.
void OptPageFile::browse(QLineEdit *field, const char *title) {
    std::string path = editText(*field);
    if (browseForFolder(this, title, path))
        field->setText(QString::fromStdString(path));
}

void OptPageFile::openProgramFolder() {
    openFolderAsked(this, profile_.programFolder);
}

void OptPageFile::openDataFolder() {
    // Takes the folder from the field, so one that has been typed but not applied can be opened as
    // well.
    const std::string folder = editText(*dataFolder_);
    if (!isFolder(folder)) {
        threadSink().warning("指定フォルダに誤りがあります！\n", this);
        return;
    }
    openFolderAsked(this, folder);
}

// Registers the script type when script is true and the paper image type otherwise, for the
// current user. Nothing is registered unless the question is answered with Ok, and a failure
// brings a warning.
void OptPageFile::registerType(bool script) {
    const char *question = script ? "モルバンスクリプト形式(*.mvs) を関連付けしてよろしいですか？"
                                  : "モルバン専用画像形式(*.mvp) を関連付けしてよろしいですか？";
    if (threadSink().confirm(question, this, {}, BoxStyle::ConfirmWindow) != BoxResult::Ok)
        return;
    if (!registerShellFileType(ShellRegistry::forCurrentUser(),
                               script ? kScriptFileType : kPaperFileType))
        threadSink().warning("関連付けに失敗しました！", this);
}

void OptPageFile::copyStartupFiles() {
    // Checked again although the button is greyed for a bad target, because this method is public
    // and can be called without the button.
    if (!copyTargetValid())
        return;
    if (threadSink().confirm("起動環境データファイルを新しいフォルダにコピーしてよろしいですか？\n"
                             "(コピー先に同名ファイルがあるときはコピーされません)\n",
                             this, {}, BoxStyle::ConfirmWindow) != BoxResult::Ok)
        return;
    // The target comes from the field while the profile still holds the old data folder; the copy
    // does not itself change the setting.
    profile_.copyProfileFiles(editText(*dataFolder_));
}

} // namespace morvane
