/*
 * Builds the page for default colours and start-up material files, and moves its values between
 * the widgets and the profile. Colours are edited in the array colours_, since the two swatches
 * show just one of the three sets at a time; paths are edited in the line fields themselves.
 * loadSettings fills both and afterLoad then paints the swatches. onApply checks the paths and the
 * two tone files before it calls onOK, and storeSettings copies the values back to the profile.
 */
#include "gui/dialogs/options/optPageCol_p.h"

#include "gui/base/fileMruDlg.h"
#include "gui/dialogs/bmViewWnd.h"
#include "gui/dialogs/gridDlg.h"
#include "gui/dialogs/options/clickSwatch_p.h"
#include "gui/dialogs/options/optPathCheck_p.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace morvane {

OptPageCol::OptPageCol(AppProfile &profile, ExtProfile &ext, QWidget *parent)
    : OptionPage(profile, ext, parent) {
    sets_ = addCombo(1121, "初期化色(&D)", {"既定値 1", "既定値 2", "既定値 3"}, 0);
    // Drops what addCombo connected from the combo to this page, so that choosing a set merely
    // switches the swatches. It has to come before the next connect, which it would otherwise
    // remove as well.
    disconnect(sets_, nullptr, this, nullptr);
    connect(sets_, &QComboBox::activated, this, [this] { showSwatches(); });
    fg_ = new ClickSwatch(this, [this] { pickColour(false); });
    bg_ = new ClickSwatch(this, [this] { pickColour(true); });
    fg_->setObjectName(QStringLiteral("1119"));
    bg_->setObjectName(QStringLiteral("1120"));
    for (BMViewWnd *s : {fg_, bg_})
        s->setFixedSize(40, 20);
    auto *fgLabel = new QLabel(QStringLiteral("前景色(&F)"), this);
    auto *bgLabel = new QLabel(QStringLiteral("背景色(&B)"), this);
    fgLabel->setBuddy(fg_);
    bgLabel->setBuddy(bg_);
    grid_->addWidget(fgLabel, 1, 0);
    grid_->addWidget(fg_, 1, 1, Qt::AlignLeft);
    grid_->addWidget(bgLabel, 2, 0);
    grid_->addWidget(bg_, 2, 1, Qt::AlignLeft);
    QPushButton *choosePalette = nullptr, *chooseGradient = nullptr, *choosePattern = nullptr,
                *chooseTone = nullptr, *choosePenTone = nullptr;
    // Each addPath call hands back its button through the last argument; the click handlers below
    // are connected to these pointers.
    palette_ = addPath(1054, "起動カラーパレット(&C)", 1055, "選択(&1)", 3, &choosePalette);
    gradient_ = addPath(1063, "起動グラデーション集(&M)", 1064, "選択(&2)", 4, &chooseGradient);
    pattern_ = addPath(1065, "起動パターン集(&P)", 1066, "選択(&3)", 5, &choosePattern);
    // Read once, when the page is built: it fixes the tone label and whether row 7 is shown.
    const bool each = ext.eachToneFile;
    tone_ = addPath(1056, each ? "起動用紙トーン集(&T)" : "起動トーン集(&T)", 1057, "選択(&4)", 6,
                    &chooseTone);
    penTone_ = addPath(1061, "起動マチエールトーン集(&M)", 1062, "選択(&5)", 7, &choosePenTone);
    askOverwrite_ = addCheck(1164, "各素材集を上書き保存するとき確認する(&W)", 8, 0, 3);
    grid_->setRowStretch(9, 1);
    // Without separate tone files the matière row is not there.
    if (!each)
        for (int column = 0; column < 3; ++column)
            if (QLayoutItem *item = grid_->itemAtPosition(7, column))
                item->widget()->hide();

    connect(choosePalette, &QPushButton::clicked, this, [this] {
        // A copy of the folder goes to the dialog, so whatever is written to it is lost and
        // palPath stays as it is. The other choosers pass the profile's own string.
        std::string folder = profile_.palPath;
        choose(palette_, "カラーパレットを開く", ".plt",
               "Palette (*.plt;*.aco;*.act;*.pcs;*.txt)|*.plt;*.aco;*.act;*.pcs;*.txt||", folder,
               false);
    });
    connect(chooseGradient, &QPushButton::clicked, this, [this] {
        choose(gradient_, "グラデーション集を開く", ".gds", "Gradation set (*.gds)|*.gds||",
               profile_.gradPath, true);
    });
    connect(choosePattern, &QPushButton::clicked, this, [this] {
        choose(pattern_, "パターン集を開く", ".pts", "Pattern set (*.pts)|*.pts||",
               profile_.patPath, true);
    });
    connect(chooseTone, &QPushButton::clicked, this, [this] {
        // The title is put together at the click: "用紙トーン集を開く" with separate tone files, otherwise
        // "トーン集を開く".
        choose(tone_, std::string(ext_.eachToneFile ? "用紙トーン" : "トーン") + "集を開く", ".tns",
               "Tone set (*.tns)|*.tns||", profile_.tonePath, false);
    });
    connect(choosePenTone, &QPushButton::clicked, this, [this] {
        if (ext_.eachToneFile)
            choose(penTone_, "マチエールトーン集を開く", ".tns", "Tone set (*.tns)|*.tns||",
                   profile_.tonePath, false);
    });
}

// Runs the file dialog and puts the chosen path into field; when the dialog returns false the
// field keeps its text. The folder is passed by reference and can therefore be changed for the
// caller. With mainWindow the dialog belongs to the top-level window instead of this page.
void OptPageCol::choose(QLineEdit *field, std::string title, const char *ext, const char *filter,
                        std::string &folder, bool mainWindow) {
    std::string path;
    if (runFileMruDialog(mainWindow ? window() : this, true, title, ext, filter, folder, path))
        field->setText(QString::fromStdString(path));
}

void OptPageCol::loadSettings() {
    const AppProfile &p = profile_;
    for (std::size_t i = 0; i < 3; ++i) {
        colours_[i] = p.colFgDefault[i];
        // Backgrounds sit three places after their foregrounds: set 2 has i = 1 and uses entries 1
        // and 4.
        colours_[i + 3] = p.colBgDefault[i];
    }
    palette_->setText(QString::fromStdString(p.palFile));
    gradient_->setText(QString::fromStdString(p.gradFile));
    pattern_->setText(QString::fromStdString(p.patFile));
    tone_->setText(QString::fromStdString(p.toneFile));
    penTone_->setText(QString::fromStdString(p.penToneFile));
    askOverwrite_->setChecked(p.checkOvwtPack);
    // Setting the index from code does not emit activated, so the swatches are brought up to date
    // by afterLoad.
    sets_->setCurrentIndex(0);
}

void OptPageCol::afterLoad() {
    showSwatches();
}

void OptPageCol::showSwatches() {
    // An index of -1, when nothing is selected, falls back to the first set, which keeps the array
    // index in range.
    const std::size_t set = static_cast<std::size_t>(std::max(sets_->currentIndex(), 0));
    fg_->background = colours_[set];
    bg_->background = colours_[set + 3];
    fg_->update();
    bg_->update();
}

void OptPageCol::pickColour(bool background) {
    const std::size_t set = static_cast<std::size_t>(std::max(sets_->currentIndex(), 0));
    // A reference into the array, so the assignment below changes the selected set directly. For
    // the third set, index 2, the foreground is entry 2 and the background entry 5.
    std::uint32_t &entry = colours_[background ? set + 3 : set];
    std::uint32_t chosen = entry;
    // Cancelling or picking the same colour ends here and reports no change. The custom colours
    // are handed over as the profile's own data, not as a copy held by the page.
    if (!GridOptDlg::colorPicker()(this, chosen, &profile_.customColors) || chosen == entry)
        return;
    entry = chosen;
    showSwatches();
    noteChange();
}

// Compares all six colours, not just the pair on view. The selected set itself is not a setting
// and is left out. The matière path is compared even while its row is hidden, where it still holds
// the text put there by loadSettings.
bool OptPageCol::differsFromSettings() const {
    const AppProfile &p = profile_;
    for (std::size_t i = 0; i < 3; ++i)
        if (colours_[i] != p.colFgDefault[i] || colours_[i + 3] != p.colBgDefault[i])
            return true;
    return askOverwrite_->isChecked() != p.checkOvwtPack ||
           !samePathText(editText(*palette_), p.palFile) ||
           !samePathText(editText(*gradient_), p.gradFile) ||
           !samePathText(editText(*pattern_), p.patFile) ||
           !samePathText(editText(*tone_), p.toneFile) ||
           !samePathText(editText(*penTone_), p.penToneFile);
}

// Returns true at once without separate tone files, since the matière field is then hidden and not
// stored. On a clash it marks the matière field, not the paper tone one.
bool OptPageCol::checkToneFilesDiffer() {
    if (!ext_.eachToneFile || !samePathText(editText(*tone_), editText(*penTone_)))
        return true;
    markField(penTone_);
    return false;
}

bool OptPageCol::onApply() {
    // Stops at the first path that fails, so the later fields are not checked in that round.
    for (QLineEdit *field : {palette_, gradient_, pattern_, tone_, penTone_})
        if (!checkPathAccess(this, field, editText(*field), false)) {
            // Asks for this page to be brought forward, because the refused field may be on a page
            // that is not showing.
            emit activateRequested();
            return false;
        }
    if (!checkToneFilesDiffer()) {
        emit activateRequested();
        return false;
    }
    // Reached only after every check has passed; a refused page returns false before this call.
    onOK();
    return true;
}

void OptPageCol::storeSettings() {
    AppProfile &p = profile_;
    for (std::size_t i = 0; i < 3; ++i) {
        p.colFgDefault[i] = colours_[i];
        p.colBgDefault[i] = colours_[i + 3];
    }
    p.palFile = editText(*palette_);
    p.gradFile = editText(*gradient_);
    p.patFile = editText(*pattern_);
    p.toneFile = editText(*tone_);
    // The hidden matière row keeps its stored path.
    if (ext_.eachToneFile)
        p.penToneFile = editText(*penTone_);
    p.checkOvwtPack = askOverwrite_->isChecked();
}

} // namespace morvane
