/*
 * Runs the new-paper form, in which either a preset or the user's own entry is current;
 * currentPresetId tells which. The size fields hold scaled integers in shownUnit, while pixelWidth
 * and pixelHeight hold the size in pixels: setupSizeFields() fills the fields from the pixels or
 * the preset, and sizeFromFields() goes back. Typing a size or changing the unit switches to the
 * user entry. On OK, validateFields() must come first, since the size and memory checks work on
 * the pixels it computes. Registered and deleted presets change only the list in memory until
 * accept() saves it.
 */
#include "gui/dialogs/newPaperDlg.h"

#include "core/base/messageSink.h"
#include "gui/dialogs/dialogButtons.h"
#include "gui/dialogs/textInputDlg.h"
#include "gui/uiframe/numEdit.h"
#include "platform/file.h"
#include "platform/memoryStatus.h"
#include "platform/replaceFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace morvane {

namespace {

// A size in its unit at d dpi, in pixels (single precision).
float toPixels(float size, std::int32_t unit, std::int32_t d) {
    // Unit 1 is mm and the factor is 1 / 25.4, so 210 mm at 72 dpi gives about 595.28 pixels. Unit
    // 2 is inches; any other value is taken as pixels already.
    if (unit == 1)
        return size * static_cast<float>(d) * 0.03937008f;
    if (unit == 2)
        return size * static_cast<float>(d);
    return size;
}

std::uint64_t physicalMemoryAvailable() {
    MemoryStatus status;
    queryMemoryStatus(status);
    return status.availPhys;
}

bool askOkCancel(QWidget *owner, const std::string &text) {
    return threadSink().confirm(text, owner, {}, BoxStyle::ConfirmWindow) == BoxResult::Ok;
}

// The result is cut at 511 bytes. The values go to snprintf() unchecked, so their types must match
// the format; callers pass int for %d.
std::string formatText(const char *fmt, auto... values) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, values...);
    return buf;
}

// Sets a flag for the length of a scope.
class FlagScope {
public:
    // The old value is put back rather than false, so an inner scope doesn't clear a flag that an
    // outer one still holds.
    explicit FlagScope(bool &flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &flag_;
    bool old_;
};

} // namespace

// limits is kept by reference and must outlive the dialog.
NewPaperDlg::NewPaperDlg(QWidget *parent, const PaperSizeLimits &limits, bool allowBuiltInDelete,
                         const NewPaperStart &start)
    : QDialog(parent), availableMemory(physicalMemoryAvailable), limits_(limits),
      allowBuiltInDelete_(allowBuiltInDelete), presetFolder_(start.presetFolder),
      userParams_(start.paper), presetCombo_(new QComboBox(this)),
      registerButton_(new QPushButton(QStringLiteral("登録(&R)"), this)),
      deleteButton_(new QPushButton(QStringLiteral("削除(&E)"), this)),
      widthEdit_(new NumEdit(this)), heightEdit_(new NumEdit(this)),
      unitCombo_(new QComboBox(this)), dpiEdit_(new NumEdit(this)),
      recordCheck_(new QCheckBox(QStringLiteral("スクリプトを記録する(&S)"), this)) {
    setObjectName(QStringLiteral("newPaperDlg"));
    setWindowTitle(QStringLiteral("用紙の新規作成"));
    presetCombo_->setObjectName(QStringLiteral("presets"));
    widthEdit_->setObjectName(QStringLiteral("width"));
    heightEdit_->setObjectName(QStringLiteral("height"));
    unitCombo_->setObjectName(QStringLiteral("unit"));
    dpiEdit_->setObjectName(QStringLiteral("dpi"));
    recordCheck_->setObjectName(QStringLiteral("recordScript"));
    // The order is the unit code: the item index is used directly as shownUnit, 0 for pixels, 1
    // for mm and 2 for inches.
    unitCombo_->addItems({QStringLiteral("pixel"), QStringLiteral("mm"), QStringLiteral("inch")});
    // The buttons never take the default: Enter in a field means OK.
    registerButton_->setAutoDefault(false);
    deleteButton_->setAutoDefault(false);

    auto *presetRow = new QHBoxLayout;
    presetRow->addWidget(presetCombo_, 1);
    presetRow->addWidget(registerButton_);
    presetRow->addWidget(deleteButton_);
    auto *group = new QGroupBox(QStringLiteral("用紙設定"), this);
    auto *grid = new QGridLayout(group);
    const auto addRow = [grid](int row, const char *label, QWidget *field) {
        auto *text = new QLabel(QString::fromUtf8(label));
        text->setBuddy(field);
        grid->addWidget(text, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(0, "幅(&W)", widthEdit_);
    addRow(1, "高さ(&H)", heightEdit_);
    addRow(2, "単位(&U)", unitCombo_);
    auto *dpiRow = new QHBoxLayout;
    auto *dpiLabel = new QLabel(QStringLiteral("&DPI"), this);
    dpiLabel->setBuddy(dpiEdit_);
    dpiRow->addWidget(dpiLabel);
    dpiRow->addWidget(dpiEdit_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(presetRow);
    layout->addWidget(group);
    layout->addLayout(dpiRow);
    layout->addWidget(recordCheck_);
    layout->addWidget(makeOkCancel(*this));
    setTabOrder(presetCombo_, registerButton_);
    setTabOrder(registerButton_, deleteButton_);
    setTabOrder(deleteButton_, widthEdit_);
    setTabOrder(widthEdit_, heightEdit_);
    setTabOrder(heightEdit_, unitCombo_);
    setTabOrder(unitCombo_, dpiEdit_);
    setTabOrder(dpiEdit_, recordCheck_);

    connect(widthEdit_, &NumEdit::editUpdate, this, [this] { onSizeEdit(*widthEdit_); });
    connect(heightEdit_, &NumEdit::editUpdate, this, [this] { onSizeEdit(*heightEdit_); });
    // Typing a resolution updates only the field. The dpi member follows in onUnitChange() or
    // validateFields(), so the pixel sizes stay as they are until then.
    connect(dpiEdit_, &NumEdit::editUpdate, this, [this] { dpiEdit_->readValue(false); });
    // activated comes only from the user's own choice, so the setCurrentIndex() calls in this
    // class don't run these handlers.
    connect(unitCombo_, &QComboBox::activated, this, [this] { onUnitChange(); });
    connect(presetCombo_, &QComboBox::activated, this, [this] { applyPreset(true); });
    connect(registerButton_, &QPushButton::clicked, this, [this] { onRegister(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { onDelete(); });

    // The profile's last paper, kept inside the limits.
    currentPresetId = start.presetId < 0 ? kUserPresetId : start.presetId;
    NewPaperParams last = start.paper;
    limits_.clampSize(last);
    userParams_ = last;
    shownUnit = last.unit;
    dpi = last.dpi;
    pixelWidth = toPixels(last.width, last.unit, last.dpi);
    pixelHeight = toPixels(last.height, last.unit, last.dpi);
    recordScript = start.recordScript;
    loadPresets();
    // loadPresets() may fall back to a list without the profile's preset, so the id is checked
    // again.
    if (presets_.indexOf(currentPresetId) < 0)
        currentPresetId = kUserPresetId;
    if (const std::int32_t user = presets_.indexOf(kUserPresetId); user >= 0) {
        PaperPreset &entry = presets_.entries[static_cast<std::size_t>(user)];
        // Assigning through the base type replaces only the size, unit and resolution; the entry
        // keeps what PaperPreset adds, such as its id and name.
        static_cast<NewPaperParams &>(entry) = userParams_;
    }

    unitCombo_->setCurrentIndex(shownUnit);
    recordCheck_->setChecked(recordScript);
    fillPresetCombo();
    dpi = std::clamp(dpi, limits_.minDpi, limits_.maxDpi);
    dpiEdit_->step = stepForRange(std::int64_t{limits_.maxDpi} - limits_.minDpi);
    dpiEdit_->format.set(dpi, limits_.minDpi, limits_.maxDpi, 0);
    dpiEdit_->showValue();
    if (currentPresetId != kUserPresetId && currentPresetId != kSeparatorId &&
        presetCombo_->findData(currentPresetId) >= 0) {
        selectPresetItem(currentPresetId);
        // false, because the size fields hold nothing yet that could be stored as the user entry.
        applyPreset(false);
    } else {
        // Showing the sizes selects the user entry, as typing in them does.
        setupSizeFields();
        switchToUserEntry();
    }
    // The preset list takes the keyboard first: typing picks a size by its name.
    presetCombo_->setFocus();
}

NewPaperDlg::~NewPaperDlg() = default;

// The raw integer of the field, not the size: 210.5 mm is held as 2105. Divide by fieldScale() to
// get the size.
std::int32_t NewPaperDlg::widthField() const {
    return widthEdit_->format.value;
}

std::int32_t NewPaperDlg::heightField() const {
    return heightEdit_->format.value;
}

// One decimal for mm and two for inches, matching the decimals in setupSizeFields().
float NewPaperDlg::fieldScale() const {
    return shownUnit == 1 ? 10.0f : shownUnit == 2 ? 100.0f : 1.0f;
}

// Fills presets_ from the preset file, or with the built-in list when there is no folder or the
// file can't be opened or read; presetFile stays empty then.
void NewPaperDlg::loadPresets() {
    const std::string path = presetFolder_.empty() ? std::string() : paperPresetPath(presetFolder_);
    File file;
    std::int32_t selection = -1;
    if (!path.empty() && file.open(path, File::ModeRead | File::ShareDenyWrite) &&
        readPaperPresets(file, presets_, selection) == 0) {
        presetFile = path;
        const auto count = static_cast<std::int32_t>(presets_.entries.size());
        // The file stores the selection as a position in the list, which is turned into an id
        // here. It counts only if the profile's own preset isn't in the list.
        const std::int32_t fileId = selection >= 0 && selection < count
                                        ? presets_.entries[static_cast<std::size_t>(selection)].id
                                        : kUserPresetId;
        if (presets_.indexOf(currentPresetId) < 0)
            currentPresetId = fileId;
        return;
    }
    presets_.fillBuiltIn();
}

bool NewPaperDlg::savePresets() {
    if (presetFolder_.empty())
        return false;
    const std::string path = paperPresetPath(presetFolder_);
    // The combo position can be saved as a list position because fillPresetCombo() adds one item
    // for each entry, in the same order.
    const int selection = presetCombo_->currentIndex();
    FileCause cause{};
    const bool saved = replaceFile(
        path, [&](File &file) { return writePaperPresets(file, presets_, selection) == 0; },
        &cause);
    if (!saved) {
        // presetsChanged_ stays set after a failure, so the list still counts as unsaved.
        threadSink().warning("用紙設定ファイルを保存できませんでした...\n    file=" + path + "\n",
                             this);
        return false;
    }
    presetsChanged_ = false;
    presetFile = path;
    return true;
}

// The id travels as item data, separator included, which is how applyPreset() recognises a
// separator that was picked.
void NewPaperDlg::fillPresetCombo() {
    presetCombo_->clear();
    for (const PaperPreset &p : presets_.entries) {
        if (p.id == kSeparatorId)
            presetCombo_->addItem(QString::fromLatin1(kPresetSeparatorText), kSeparatorId);
        else
            presetCombo_->addItem(QString::fromStdString(p.name), p.id);
    }
}

void NewPaperDlg::selectPresetItem(std::int32_t id) {
    const int item = presetCombo_->findData(id);
    if (item >= 0)
        presetCombo_->setCurrentIndex(item);
}

// Needed after entries were added or removed, as the combo must mirror the list. The size fields
// aren't touched and go on showing the size they had.
void NewPaperDlg::refillAndSelect(std::int32_t id) {
    fillPresetCombo();
    selectPresetItem(id);
    currentPresetId = id;
    updateDeleteButton();
}

void NewPaperDlg::updateDeleteButton() {
    const std::int32_t id = currentPresetId;
    // Ids up to 127 can be deleted only with allowBuiltInDelete_, and the user entry not at all.
    deleteButton_->setEnabled(id != kUserPresetId && (allowBuiltInDelete_ || id > 127));
}

void NewPaperDlg::switchToUserEntry() {
    selectPresetItem(kUserPresetId);
    currentPresetId = kUserPresetId;
    deleteButton_->setEnabled(false);
}

// Takes the new unit from the combo, so the combo must be set before the call, and dpi and the
// pixel sizes must be up to date.
void NewPaperDlg::setupSizeFields() {
    shownUnit = std::clamp(unitCombo_->currentIndex(), 0, 2);
    PaperSizeLimits::Range widthRange{};
    PaperSizeLimits::Range heightRange{};
    limits_.toUnit(shownUnit, dpi, widthRange, heightRange);
    PaperPreset preset;
    const bool presetShown =
        currentPresetId != kUserPresetId && presets_.findById(currentPresetId, preset) >= 0;
    const float s = fieldScale();
    const std::int32_t decimals = shownUnit == 1 ? 1 : shownUnit == 2 ? 2 : 0;
    struct Field {
        NumEdit *edit;
        float pixels;
        float presetSize;
        PaperSizeLimits::Range range;
    };
    for (const Field &f : {Field{widthEdit_, pixelWidth, preset.width, widthRange},
                           Field{heightEdit_, pixelHeight, preset.height, heightRange}}) {
        std::int32_t lo = static_cast<std::int32_t>(s * f.range.min);
        std::int32_t hi = static_cast<std::int32_t>(s * f.range.max);
        std::int32_t value = 0;
        if (presetShown) {
            // Truncating after adding 0.1 keeps 639.95 at 640, while 595.28 becomes 595.
            if (shownUnit == 0)
                value = static_cast<std::int32_t>(f.pixels + 0.1f);
            else if (preset.unit == shownUnit)
                value = static_cast<std::int32_t>(s * f.presetSize + 0.01f);
            else
                value = static_cast<std::int32_t>(
                    pixelsToUnit(static_cast<float>(static_cast<std::int32_t>(
                                     toPixels(f.presetSize, preset.unit, dpi))),
                                 shownUnit, dpi) *
                    s);
            // A preset outside the limits is shown as it is.
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        } else {
            // Typed sizes are rounded to the nearest step of the field: 100 pixels at 72 dpi are
            // 35.278 mm, held as 353 and shown as 35.3.
            value =
                shownUnit == 0
                    ? static_cast<std::int32_t>(f.pixels + 0.1f)
                    : static_cast<std::int32_t>(pixelsToUnit(f.pixels, shownUnit, dpi) * s + 0.5f);
            value = std::clamp(value, lo, hi);
        }
        // The subtraction is done in 64 bits so that a wide range can't overflow.
        f.edit->step = stepForRange(std::int64_t{hi} - lo);
        f.edit->format.set(value, lo, hi, decimals);
        f.edit->showValue();
    }
}

// Reads the fields in shownUnit at the current dpi, so it must run before shownUnit changes; 2100
// in mm at 72 dpi gives about 595.28 pixels.
void NewPaperDlg::sizeFromFields() {
    const auto pixels = [this](std::int32_t value) {
        const auto v = static_cast<float>(value);
        if (shownUnit == 1)
            return v / 10.0f * static_cast<float>(dpi) * 0.03937008f;
        if (shownUnit == 2)
            return v / 100.0f * static_cast<float>(dpi);
        return v;
    };
    pixelWidth = pixels(widthField());
    pixelHeight = pixels(heightField());
}

void NewPaperDlg::storeUserEntry() {
    // While a preset is current the fields show its size, which must not overwrite what the user
    // typed earlier.
    if (currentPresetId != kUserPresetId)
        return;
    sizeFromFields();
    const std::int32_t user = presets_.indexOf(kUserPresetId);
    if (user < 0)
        return;
    PaperPreset &entry = presets_.entries[static_cast<std::size_t>(user)];
    entry.unit = shownUnit;
    entry.dpi = dpi;
    entry.width = static_cast<float>(widthField()) / fieldScale();
    entry.height = static_cast<float>(heightField()) / fieldScale();
}

void NewPaperDlg::applyPreset(bool fromSelection) {
    FlagScope applying(applyingPreset_);
    const std::int32_t id = presetCombo_->currentData().toInt();
    const std::int32_t index = presets_.indexOf(id);
    // The separator can be picked but stands for no size, so the combo goes back to the entry that
    // was current.
    if (id == kSeparatorId || index < 0) {
        selectPresetItem(currentPresetId);
        return;
    }
    // Must come before currentPresetId changes: storeUserEntry() saves the fields only while the
    // user entry is still current, and the fields are refilled below.
    if (fromSelection)
        storeUserEntry();
    currentPresetId = id;
    // A reference into the list, so the resolution and the clamped size stay in the entry and go
    // into the file with a later save.
    PaperPreset &entry = presets_.entries[static_cast<std::size_t>(index)];
    // A preset never changes the resolution.
    entry.dpi = dpi;
    limits_.clampSize(entry);
    shownUnit = entry.unit;
    unitCombo_->setCurrentIndex(shownUnit);
    pixelWidth = toPixels(entry.width, entry.unit, dpi);
    pixelHeight = toPixels(entry.height, entry.unit, dpi);
    setupSizeFields();
    updateDeleteButton();
}

void NewPaperDlg::onSizeEdit(NumEdit &edit) {
    // Stops a nested update if reading the field raises the signal again.
    if (inEditUpdate_)
        return;
    FlagScope updating(inEditUpdate_);
    // While applyPreset() fills the fields, an update must not move the selection away from the
    // preset being applied.
    if (!applyingPreset_)
        switchToUserEntry();
    edit.readValue(false);
}

// The combo already shows the new unit while shownUnit still holds the old one. The typed
// resolution is taken over first, so 2 inches with 300 typed become 600 pixels before the fields
// are refilled in the new unit.
void NewPaperDlg::onUnitChange() {
    dpiEdit_->readValue(false);
    const std::int32_t typed = dpiEdit_->format.value;
    dpi = std::clamp(typed, limits_.minDpi, limits_.maxDpi);
    if (dpi != typed)
        dpiEdit_->setValue(dpi, true);
    sizeFromFields(); // in the unit shown so far
    setupSizeFields();
    if (!applyingPreset_)
        switchToUserEntry();
}

// Stops at the first field that can't be read and puts the focus there. On success dpi and the
// pixel sizes match the fields.
bool NewPaperDlg::validateFields() {
    for (NumEdit *edit : {widthEdit_, heightEdit_, dpiEdit_}) {
        if (edit->readTrimmedText(false))
            continue;
        edit->focusAndSelect();
        QApplication::beep();
        threadSink().warning("設定値が範囲外か不正です！(51)\n", this);
        return false;
    }
    const std::int32_t typed = dpiEdit_->format.value;
    // A resolution outside the limits is corrected in the field without a question, unlike the
    // sizes, which checkSizeLimits() asks about.
    dpi = std::clamp(typed, limits_.minDpi, limits_.maxDpi);
    if (dpi != typed)
        dpiEdit_->setValue(dpi, true);
    sizeFromFields();
    return true;
}

// Asks about the width first and then the height. A refusal returns false at once, which keeps the
// dialog open; a size equal to a limit raises no question.
bool NewPaperDlg::checkSizeLimits() {
    const auto w = static_cast<std::int32_t>(pixelWidth + 0.1f);
    const auto h = static_cast<std::int32_t>(pixelHeight + 0.1f);
    if (w < limits_.minWidth) {
        if (!askOkCancel(this, formatText("指定された幅 %d は 最小幅 %d 以下です！\n最小幅に"
                                          "クリップします...\n",
                                          w, limits_.minWidth)))
            return false;
        pixelWidth = static_cast<float>(limits_.minWidth);
    } else if (w > limits_.maxWidth) {
        if (!askOkCancel(this, formatText("指定された幅 %d は 最大幅 %d を超えています！\n最大"
                                          "幅にクリップします...\n",
                                          w, limits_.maxWidth)))
            return false;
        pixelWidth = static_cast<float>(limits_.maxWidth);
    }
    if (h < limits_.minHeight) {
        if (!askOkCancel(this, formatText("指定された高さ %d は 最小高さ %d 以下です！\n最小高さ"
                                          "にクリップします...\n",
                                          h, limits_.minHeight)))
            return false;
        pixelHeight = static_cast<float>(limits_.minHeight);
    } else if (h > limits_.maxHeight) {
        if (!askOkCancel(this, formatText("指定された高さ %d は 最大高さ %d を超えています！\n最"
                                          "大高さにクリップします...\n",
                                          h, limits_.maxHeight)))
            return false;
        pixelHeight = static_cast<float>(limits_.maxHeight);
    }
    return true;
}

bool NewPaperDlg::checkMemory() {
    // Widened to 64 bits before multiplying: 20000 x 20000 x 20 is 8,000,000,000, too much for 32
    // bits.
    const auto w = static_cast<std::uint64_t>(static_cast<std::int32_t>(pixelWidth + 0.1f));
    const auto h = static_cast<std::uint64_t>(static_cast<std::int32_t>(pixelHeight + 0.1f));
    const std::uint64_t need = w * h * 20;
    // Without a query function the memory counts as 0, so the question is asked.
    const std::uint64_t available = availableMemory ? availableMemory() : 0;
    if (available > need)
        return true;
    // Shifted down to units of 1,048,576 bytes and capped so that it fits the %d in the text.
    const int mib = static_cast<int>(std::min<std::uint64_t>(available >> 20, INT32_MAX));
    // For 1000 x 1000 pixels the question appears at 20,000,000 bytes or less, and the stronger
    // text below 10,000,000. Either can be confirmed.
    const char *fmt =
        available < w * h * 10
            ? "用紙サイズ(w%d x h%d) に対して 使用可能メモリ(%dMB) が少なすぎます！\nメモリが"
              "不足すると動作速度は大幅に低下します...\n"
            : "用紙サイズ(w%d x h%d) に対して 使用可能メモリ(%dMB) が十分ではありません。\nメ"
              "モリが不足すると動作速度が大幅に低下することがあります...\n";
    return askOkCancel(this, formatText(fmt, static_cast<int>(w), static_cast<int>(h), mib));
}

void NewPaperDlg::accept() {
    if (!validateFields() || !checkSizeLimits() || !checkMemory())
        return;
    // Runs before the save so that the file gets the user entry as typed.
    storeUserEntry();
    // A changed user entry alone doesn't write the file; only registering or deleting sets the
    // flag. If saving fails, the user is warned and the dialog still closes.
    if (presetsChanged_ && !presets_.entries.empty())
        savePresets();
    recordScript = recordCheck_->isChecked();
    QDialog::accept();
}

void NewPaperDlg::onRegister() {
    if (!validateFields())
        return;
    TextInputDlg ask(this, "名前(&N)");
    ask.caption = "用紙設定の新規保存";
    if (ask.exec() != QDialog::Accepted || ask.text.empty())
        return;
    // The new preset becomes current below, so the typed sizes are stored in the user entry while
    // that is still the current one.
    storeUserEntry();
    PaperPreset preset;
    preset.unit = shownUnit;
    preset.dpi = dpi;
    preset.width = static_cast<float>(widthField()) / fieldScale();
    preset.height = static_cast<float>(heightField()) / fieldScale();
    preset.name = ask.text;
    std::int32_t id = 0;
    if (presets_.addUserPreset(preset, id) < 0)
        return; // the user range is full
    // The preset reaches the file only on OK; cancelling drops it with the dialog's list.
    presetsChanged_ = true;
    refillAndSelect(id);
}

void NewPaperDlg::onDelete() {
    const std::int32_t id = currentPresetId;
    // The same test as in updateDeleteButton(), repeated because this public method can be called
    // without the button.
    if (id == kUserPresetId || !(allowBuiltInDelete_ || id > 127))
        return;
    PaperPreset preset;
    if (presets_.findById(id, preset) < 0)
        return;
    if (!askOkCancel(this, "設定 '" + preset.name + "' を削除してもよろしいですか？\n"))
        return;
    if (presets_.removeById(id) < 0)
        return;
    presetsChanged_ = true;
    // The fields keep the deleted preset's size, which now counts as the user's own.
    refillAndSelect(kUserPresetId);
}

} // namespace morvane
