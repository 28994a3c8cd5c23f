/*
 * Asks which mask a selection is saved to or loaded from and how the two are combined. selectionIO
 * fills the dialog's public members and calls run, which arranges the controls for the mode and
 * executes the dialog; the choice is read back from the visible list and the radio buttons. Saving
 * lists the targets, loading lists the sources, and the fixed mode shows both sides as plain text.
 * A change in the list decides which ways of combining are enabled, depending on whether the masks
 * have pixels. The dialogs share one remembered position.
 */
#include "gui/dialogs/selectionLoadSaveDlg.h"

#include "core/base/messageSink.h"
#include "core/cmd/paperIF.h"
#include "core/paper/masks/mask.h"
#include "gui/dialogs/dialogPlace.h"
#include "gui/dialogs/valueDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morvane {

namespace {

// Compared by value as a marker, so a dialog closed at exactly this point counts as not placed.
constexpr QPoint kNotPlaced{-100, -1};

} // namespace

// One static for the whole process, returned by reference so that done can store the new place
// through it.
QPoint &SelectionIODlg::sharedPosition() {
    static QPoint position = kNotPlaced;
    return position;
}

// The radio buttons count from 0 and the operations from 2, so method 2 (subtract) gives 4. The -1
// that stands for no method gives 2 as well.
std::uint8_t SelectionIODlg::operationOf(std::int32_t method) {
    return method >= 0 && method <= 3 ? static_cast<std::uint8_t>(2 + method) : 2;
}

SelectionIODlg::SelectionIODlg(QWidget *parent, PaperIF *paper) : QDialog(parent), paper_(paper) {
    // Counted once, so the masks must not be added or removed while the dialog is open: the count
    // is also the index of the new mask. Without a paper it is 0.
    maskCount_ = paper != nullptr ? paper->maskCount() : 0;
    setWindowTitle(QString::fromUtf8("選択範囲の保存"));
    auto *grid = new QGridLayout(this);
    sourceLabel = new QLabel(this);
    targetLabel = new QLabel(this);
    sourceShown = new QLabel(QStringLiteral("src"), this);
    targetShown = new QLabel(QStringLiteral("dst"), this);
    sourceCombo = new QComboBox(this);
    targetCombo = new QComboBox(this);
    grid->addWidget(sourceLabel, 0, 0);
    // The text and the list of a side share one grid cell; arrange hides the one its mode does not
    // use.
    grid->addWidget(sourceShown, 0, 1);
    grid->addWidget(sourceCombo, 0, 1);
    grid->addWidget(targetLabel, 1, 0);
    grid->addWidget(targetShown, 1, 1);
    grid->addWidget(targetCombo, 1, 1);
    auto *group = new QGroupBox(QString::fromUtf8("作成方法"), this);
    auto *column = new QVBoxLayout(group);
    static const char *const kMethods[4] = {"新規に作成(&N)", "加算して合成(&P)",
                                            "減算して合成(&M)", "共通部分の作成(&A)"};
    auto *buttons = new QButtonGroup(this);
    for (std::size_t i = 0; i < methods.size(); ++i) {
        methods[i] = new QRadioButton(QString::fromUtf8(kMethods[i]), group);
        buttons->addButton(methods[i], static_cast<int>(i));
        column->addWidget(methods[i]);
    }
    grid->addWidget(group, 2, 0, 1, 2);
    auto *box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
    grid->addWidget(box, 3, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &SelectionIODlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &SelectionIODlg::reject);
    connect(targetCombo, &QComboBox::currentIndexChanged, this, [this] { targetChanged(); });
    connect(sourceCombo, &QComboBox::currentIndexChanged, this, [this] { sourceChanged(); });
}

// The new mask is tested first because the paper has no mask at that index. When false is
// returned, out keeps its old text.
bool SelectionIODlg::itemName(std::int32_t index, QString &out) const {
    if (index == maskCount_) {
        out = QString::fromUtf8("新しいマスク");
        return true;
    }
    MaskInfo info;
    if (paper_ == nullptr || !paper_->maskInfo(index, info))
        return false;
    if (info.name == nullptr || info.name->empty())
        out = QString::fromUtf8("(マスク %1)").arg(index);
    else
        out = QString::fromStdString(*info.name);
    return true;
}

// The range check makes -1 (nothing chosen) and the new mask count as empty without asking the
// paper.
bool SelectionIODlg::hasContent(std::int32_t mask) const {
    return paper_ != nullptr && mask >= 0 && mask < maskCount_ &&
           paper_->maskHasPixels(mask, nullptr);
}

// Each entry carries its mask index as data, since positions and masks drift apart after a skipped
// one: with 4 masks and 1 excluded, entries 0, 1, 2 are masks 0, 2, 3.
void SelectionIODlg::fillList(QComboBox *list, std::int32_t excluded, bool withNewMask) {
    // clear and addItem change the current entry, which would run targetChanged or sourceChanged
    // on a half-filled list.
    const QSignalBlocker block(list);
    list->clear();
    const std::int32_t last = withNewMask ? maskCount_ : maskCount_ - 1;
    for (std::int32_t i = 0; i <= last; ++i) {
        QString name;
        if (i != excluded && itemName(i, name))
            list->addItem(name, i);
    }
}

// Reads the mask from the entry's data, so the excluded mask needs no correction and the second
// parameter is unnamed. No current entry gives -1.
std::int32_t SelectionIODlg::maskOfEntry(std::int32_t entry, std::int32_t) const {
    const QComboBox *list = mode == kSave ? targetCombo : sourceCombo;
    if (entry < 0 || entry >= list->count())
        return -1;
    return list->itemData(entry).toInt();
}

void SelectionIODlg::showMethod() {
    for (std::size_t i = 0; i < methods.size(); ++i) {
        methods[i]->setAutoExclusive(false);
        methods[i]->setChecked(static_cast<std::int32_t>(i) == method);
        methods[i]->setAutoExclusive(true);
    }
}

// Takes the choice over from the buttons, which change without touching method; -1 when none is
// checked.
void SelectionIODlg::readMethod() {
    method = -1;
    for (std::size_t i = 0; i < methods.size(); ++i)
        if (methods[i]->isChecked())
            method = static_cast<std::int32_t>(i);
}

// Adding, subtracting and intersecting need a target that has pixels. For a new or empty mask the
// method falls back to 0 and the other three buttons are disabled. The first button's text depends
// only on whether the mask exists: with 3 masks, entry 3 offers to create, while an empty mask 1
// offers a copy.
void SelectionIODlg::targetChanged() {
    chosenTarget = maskOfEntry(targetCombo->currentIndex(), sourceIndex);
    const bool existing = chosenTarget >= 0 && chosenTarget < maskCount_;
    const bool combinable = existing && hasContent(chosenTarget);
    if (!combinable) {
        method = 0;
        showMethod();
    }
    methods[0]->setText(QString::fromUtf8(existing ? "コピーを作成(&C)" : "新規に作成(&N)"));
    for (std::size_t i = 1; i < methods.size(); ++i)
        methods[i]->setEnabled(combinable);
}

// An empty source sets the method to -1, and a source with pixels over an empty target sets 0.
// With pixels on both sides the user's choice is kept: it is read back first, and the clamp turns
// a -1 into 0.
void SelectionIODlg::sourceChanged() {
    chosenSource = maskOfEntry(sourceCombo->currentIndex(), targetIndex);
    bool combinable = false;
    if (hasContent(chosenSource)) {
        if (hasContent(targetIndex)) {
            readMethod();
            method = std::clamp(method, 0, 3);
            combinable = true;
        } else {
            method = 0;
        }
    } else {
        method = -1;
    }
    showMethod();
    for (std::size_t i = 1; i < methods.size(); ++i)
        methods[i]->setEnabled(combinable);
}

void SelectionIODlg::arrange() {
    if (sharedPosition() != kNotPlaced)
        placeDialogAt(*this, sharedPosition());
    sourceLabel->setText(sourceLabelText);
    targetLabel->setText(targetLabelText);
    sourceShown->setText(sourceText);
    targetShown->setText(targetText);
    // Must come before the switch: sourceChanged reads the method back from the buttons, so the
    // caller's method would be lost if they did not show it yet.
    showMethod();
    // Looks the mask up by its data. A mask missing from the list gives -1, which leaves no entry
    // current.
    auto select = [](QComboBox *list, std::int32_t mask) {
        const std::int32_t entry = list->findData(mask);
        list->setCurrentIndex(entry);
    };
    switch (mode) {
    case kSave:
        targetShown->hide();
        sourceCombo->hide();
        // The source is left out, so a mask cannot be saved onto itself.
        fillList(targetCombo, sourceIndex, true);
        {
            // Signals are blocked and the handler is called by hand, so it runs exactly once.
            // Filling the list already makes entry 0 current, and selecting that entry again would
            // send no signal.
            const QSignalBlocker block(targetCombo);
            select(targetCombo, targetIndex);
        }
        targetChanged();
        setWindowTitle(QString::fromUtf8("選択範囲の保存"));
        break;
    case kLoad:
        sourceShown->hide();
        targetCombo->hide();
        fillList(sourceCombo, targetIndex, false);
        {
            const QSignalBlocker block(sourceCombo);
            select(sourceCombo, sourceIndex);
        }
        sourceChanged();
        setWindowTitle(QString::fromUtf8("選択範囲の読み込み"));
        break;
    // Nothing is listed here, so neither handler runs and all four methods stay enabled.
    default:
        sourceCombo->hide();
        targetCombo->hide();
        methods[0]->setText(QString::fromUtf8("置き換える(&R)"));
        setWindowTitle(title);
        break;
    }
    // Last, because it looks at which method is checked and enabled, and the cases above change
    // that.
    setLabelKeys();
}

void SelectionIODlg::setLabelKeys() {
    // A label's key goes to the first control after it that can take the keyboard: its own
    // list when that is shown; otherwise the next list, or the chosen way of combining. A
    // label with a key but no buddy would show its "&" as text.
    QWidget *chosenMethod = methods[0];
    // A disabled button cannot take the keyboard, so the first method stands in for it.
    for (QRadioButton *button : methods)
        if (button->isChecked() && button->isEnabled())
            chosenMethod = button;
    const bool sourceList = mode == kLoad;
    const bool targetList = mode == kSave;
    QWidget *afterTarget = targetList ? static_cast<QWidget *>(targetCombo) : chosenMethod;
    sourceLabel->setBuddy(sourceList ? static_cast<QWidget *>(sourceCombo) : afterTarget);
    targetLabel->setBuddy(afterTarget);
}

bool SelectionIODlg::runFixed(const QString &caption, const QString &source,
                              const QString &target) {
    mode = kFixed;
    sourceLabelText = QString::fromUtf8("読み込み元");
    targetLabelText = QString::fromUtf8("読み込み先");
    method = 0;
    sourceText = source;
    targetText = target;
    // The caption goes through title because arrange sets the window title itself.
    title = caption;
    return run();
}

bool SelectionIODlg::run() {
    arrange();
    return exec() == QDialog::Accepted;
}

void SelectionIODlg::accept() {
    if (mode == kLoad) {
        chosenSource = maskOfEntry(sourceCombo->currentIndex(), targetIndex);
        // Loading from a mask without pixels warns and keeps the dialog open. Saving has no such
        // check.
        if (!hasContent(chosenSource)) {
            threadSink().warning("読み込み元が空です!", this);
            return;
        }
    }
    readMethod();
    QDialog::accept();
}

void SelectionIODlg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (sharedPosition() != kNotPlaced)
        placeDialogAt(*this, sharedPosition());
}

// Reached from both accept and reject, so the position is remembered after a cancel too. It is
// taken before the base call hides the window.
void SelectionIODlg::done(int result) {
    if (mode == kSave)
        chosenTarget = maskOfEntry(targetCombo->currentIndex(), sourceIndex);
    else if (mode == kLoad)
        chosenSource = maskOfEntry(sourceCombo->currentIndex(), targetIndex);
    sharedPosition() = closedPlace(*this);
    QDialog::done(result);
}

// Takes whole numbers from 1 to 50. amount is the value first shown, and it stays as it was after
// a cancel.
bool DesktopSelectionDialogs::growAmount(bool grow, std::int32_t &amount) {
    ValueDlg dialog(parent_, amount, 1, 50, 0);
    dialog.caption = grow ? "選択範囲の拡大" : "選択範囲の縮小";
    dialog.label = grow ? "拡大量(&N)" : "縮小量(&N)";
    dialog.field()->step = 1;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    amount = dialog.result;
    return true;
}

// source, target and method are the starting choice. After OK only the listed side and the method
// are written back; a cancel leaves all three alone. A chosen index below 0 also returns false, so
// the caller must test the result before using the indexes.
bool DesktopSelectionDialogs::selectionIO(bool save, std::int32_t &source, std::int32_t &target,
                                          std::int32_t &method) {
    // Asked for on each call, so the dialog works on the paper that is current at that moment.
    PaperIF *paper = paper_ ? paper_() : nullptr;
    if (paper == nullptr)
        return false;
    SelectionIODlg dialog(parent_, paper);
    dialog.method = method;
    if (save) {
        dialog.mode = SelectionIODlg::kSave;
        dialog.sourceIndex = source;
        dialog.targetIndex = target;
        dialog.itemName(source, dialog.sourceText);
    } else {
        dialog.mode = SelectionIODlg::kLoad;
        dialog.sourceLabelText = QString::fromUtf8("読み込み元(&S)");
        dialog.targetLabelText = QString::fromUtf8("読み込み先(&D)");
        dialog.sourceIndex = source;
        dialog.targetIndex = target;
        dialog.itemName(target, dialog.targetText);
    }
    if (!dialog.run())
        return false;
    if (save)
        target = dialog.chosenTarget;
    else
        source = dialog.chosenSource;
    method = dialog.method;
    return (save ? target : source) >= 0;
}

} // namespace morvane
