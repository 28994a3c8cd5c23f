/*
 * Edits the shortcut keys of all actions on a working set, set_, which starts from the entries
 * given and is read back through collect. Choosing a command loads its entry into the key
 * controls, and the controls are written to the set only by the change and delete buttons. A key
 * can be chosen from the lists or captured by KeyInButton, which passes it to applyCapturedKey to
 * fill the same controls. category_ and slot_ name the command being edited; the key, conflict and
 * row updates depend on them. The file menu saves the whole set or replaces it with a loaded one.
 */
#include "gui/dialogs/options/shortcutDlg.h"

#include "core/app/shortcutActionNames.h"
#include "core/app/shortcutCatalogue.h"
#include "core/app/shortcutSetFile.h"
#include "core/base/messageSink.h"
#include "core/base/pathUtil.h"
#include "core/fileio/blockFileCodes.h"
#include "gui/base/fileMruDlg.h"
#include "gui/dialogs/dialogButtons.h"
#include "gui/platform/keyStrokes.h"
#include "platform/file.h"
#include "platform/keyboardLayout.h"
#include "platform/replaceFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace morvane {

namespace {

// Keys that can never be bound: TAB, RETURN, ESC, SPACE and the four arrows.
bool unbindable(std::uint32_t vk) {
    return vk == 0x09 || vk == 0x0D || vk == 0x1B || vk == 0x20 || (vk >= 0x25 && vk <= 0x28);
}

// The punctuation whose key differs between keyboard layouts, in the order they are tried.
constexpr char kLayoutChars[] = {'[', ']', '\\', ',', ';', '@'};
// The characters bound as typed, whatever key types them.
constexpr char kSymbolChars[] = {'@', '`', '^', '~'};
// The key groups offered, after "なし".
constexpr int kOfferedGroups[] = {2, 3, 4, 6, 7};

// What two bindings must share to clash. The character flag has to be among them: the character
// '`' has code 96, which as a virtual key is keypad 0. The remembered-character flag is left out,
// as it does not change which key is pressed.
constexpr std::uint16_t kMatchFlags =
    ShortcutEntry::kCtrl | ShortcutEntry::kShift | ShortcutEntry::kAlt | ShortcutEntry::kCharacter;

QString utf8(const std::string &text) {
    return QString::fromStdString(text);
}

int findData(const QComboBox &combo, int data) {
    return combo.findData(data);
}

} // namespace

ShortcutDlg::Selection ShortcutDlg::lastSelection;

KeyInButton::KeyInButton(ShortcutDlg &dialog, QWidget *parent)
    : QPushButton(QStringLiteral("キー入力(&I)"), parent), dialog_(dialog) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { setWaiting(!waiting_); });
}

// The early return keeps the grabbing and releasing of the keyboard in pairs. Both the captured
// key and the loss of focus end the waiting through here.
void KeyInButton::setWaiting(bool waiting) {
    if (waiting == waiting_)
        return;
    waiting_ = waiting;
    setText(waiting ? QStringLiteral("入力待ち") : QStringLiteral("キー入力(&I)"));
    // The next key is the button's wherever the focus was.
    pressedKey_ = 0;
    if (waiting) {
        setFocus(Qt::OtherFocusReason);
        grabKeyboard();
    } else {
        releaseKeyboard();
    }
}

bool KeyInButton::event(QEvent *event) {
    if (!waiting_)
        return QPushButton::event(event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Every key goes to the button while it waits, the dialog's own keys included.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a fresh press is noted; a held key repeats and would otherwise be recorded again
        // and again.
        if (!key->isAutoRepeat())
            pressedKey_ = key->key();
        return true;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return true;
        const int k = key->key();
        // A release counts only for the key pressed last while waiting. The key that started the
        // waiting was pressed earlier, so its release is dropped.
        if (k != pressedKey_)
            return true;
        // A modifier alone does not end the waiting. For Ctrl+K, pressing K replaces Ctrl in
        // pressedKey_, and the release of K then captures the pair.
        if (k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta ||
            k == Qt::Key_AltGr)
            return true;
        // The keyboard is given back before the key is applied, so the button is in its normal
        // state whatever applyCapturedKey answers.
        setWaiting(false);
        // The modifiers are those held at the release, so Ctrl must still be down when K comes up.
        const Qt::KeyboardModifiers held = key->modifiers();
        const std::uint16_t vk =
            virtualKeyOf(k, (held & Qt::KeypadModifier) != 0, activeKeyboardLayout());
        if (!dialog_.applyCapturedKey(vk, (held & Qt::ControlModifier) != 0,
                                      (held & Qt::ShiftModifier) != 0,
                                      (held & Qt::AltModifier) != 0))
            QApplication::beep();
        return true;
    }
    default:
        return QPushButton::event(event);
    }
}

void KeyInButton::focusOutEvent(QFocusEvent *event) {
    // Without this the keyboard would stay grabbed after the user has moved to another control or
    // window.
    if (waiting_)
        setWaiting(false);
    QPushButton::focusOutEvent(event);
}

ShortcutDlg::ShortcutDlg(QWidget *parent, std::span<const ShortcutEntry> entries,
                         const KeyboardLayout &layout, std::string *folder,
                         const ToolRowNames *toolBox)
    : QDialog(parent), layout_(layout), folder_(folder), toolBox_(toolBox) {
    setWindowTitle(QStringLiteral("ショートカットキー設定"));
    build();
    // build comes before this, as the selection made below needs the lists and their connections.
    if (set_.init())
        set_.apply(entries);
    if (!set_.ready() || groups_->count() == 0 || keyGroup_->count() == 0) {
        threadSink().warning("ショートカットエディタの初期化に失敗しました！", this);
        // Queued, because the dialog is not running yet inside its constructor; the rejection
        // arrives once events are handled.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // Fails when the remembered category is not listed or has no rows; the first command is then
    // taken.
    if (!selectAction(lastSelection.category, lastSelection.slot))
        selectFirst();
}

void ShortcutDlg::build() {
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    file->addAction(QStringLiteral("設定の読み込み(&L)..."), this, &ShortcutDlg::chooseAndOpen);
    file->addAction(QStringLiteral("設定の保存(&S)..."), this, &ShortcutDlg::chooseAndSave);
    layout->setMenuBar(menuBar);

    auto *lists = new QGridLayout;
    groups_ = new QListWidget(this);
    groups_->setObjectName(QStringLiteral("1109"));
    commands_ = new QTreeWidget(this);
    commands_->setObjectName(QStringLiteral("1102"));
    commands_->setColumnCount(2);
    commands_->setHeaderHidden(true);
    commands_->setRootIsDecorated(false);
    commands_->setSelectionMode(QAbstractItemView::SingleSelection);
    commands_->header()->setStretchLastSection(false);
    commands_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    commands_->header()->resizeSection(1, 140);
    auto *groupLabel = new QLabel(QStringLiteral("グループ(&G)"), this);
    groupLabel->setBuddy(groups_);
    auto *commandLabel = new QLabel(QStringLiteral("コマンド(&D)"), this);
    commandLabel->setBuddy(commands_);
    lists->addWidget(groupLabel, 0, 0);
    lists->addWidget(commandLabel, 0, 1);
    lists->addWidget(groups_, 1, 0);
    lists->addWidget(commands_, 1, 1);
    lists->setColumnStretch(1, 3);
    layout->addLayout(lists);

    auto *box = new QGroupBox(QStringLiteral("ショートカットキー設定"), this);
    auto *keys = new QGridLayout(box);
    keyGroup_ = new QComboBox(box);
    keyGroup_->setObjectName(QStringLiteral("1107"));
    key_ = new QComboBox(box);
    key_->setObjectName(QStringLiteral("1108"));
    key_->setMinimumWidth(110);
    auto *keyLabel = new QLabel(QStringLiteral("キー(&K)"), box);
    keyLabel->setBuddy(keyGroup_);
    keyIn_ = new KeyInButton(*this, box);
    keyIn_->setObjectName(QStringLiteral("1114"));
    auto *change = new QPushButton(QStringLiteral("変更(&X)"), box);
    change->setObjectName(QStringLiteral("1111"));
    auto *remove = new QPushButton(QStringLiteral("削除(&E)"), box);
    remove->setObjectName(QStringLiteral("1046"));
    for (QPushButton *b : {change, remove})
        b->setAutoDefault(false);
    ctrl_ = new QCheckBox(QStringLiteral("&Ctrl"), box);
    ctrl_->setObjectName(QStringLiteral("1104"));
    shift_ = new QCheckBox(QStringLiteral("&Shift"), box);
    shift_->setObjectName(QStringLiteral("1105"));
    alt_ = new QCheckBox(QStringLiteral("&Alt"), box);
    alt_->setObjectName(QStringLiteral("1106"));
    conflicts_ = new QListWidget(box);
    conflicts_->setObjectName(QStringLiteral("1112"));
    conflicts_->setMaximumHeight(70);
    keys->addWidget(keyLabel, 0, 0, Qt::AlignRight);
    keys->addWidget(keyGroup_, 0, 1);
    keys->addWidget(key_, 0, 2);
    keys->addWidget(keyIn_, 0, 3);
    keys->addWidget(change, 0, 4);
    auto *checks = new QHBoxLayout;
    for (QCheckBox *c : {ctrl_, shift_, alt_})
        checks->addWidget(c);
    checks->addStretch();
    keys->addLayout(checks, 1, 1, 1, 3);
    keys->addWidget(remove, 1, 4);
    keys->addWidget(new QLabel(QStringLiteral("重複"), box), 2, 0, Qt::AlignRight | Qt::AlignTop);
    keys->addWidget(conflicts_, 2, 1, 1, 3);
    layout->addWidget(box);
    layout->addWidget(makeOkCancel(*this));
    resize(620, 480);

    keyGroup_->addItem(QStringLiteral("なし"), kNoGroup);
    // The group number is kept as item data, because the offered numbers have gaps and an index
    // does not give the group: index 4 holds group 6.
    for (const int g : kOfferedGroups)
        keyGroup_->addItem(QString::fromUtf8(keyGroupName(g)), g);
    keyGroup_->addItem(QStringLiteral("記号(文字)"), kSymbolGroup);
    for (std::int32_t c = 0; c < kShortcutCategoryCount; ++c) {
        auto *item = new QListWidgetItem(QString::fromUtf8(shortcutCategory(c)->name), groups_);
        item->setData(Qt::UserRole, c);
    }
    // Run once the group list has its items, since it selects item 0 and fills the key list to
    // match.
    resetKeyControls();

    connect(groups_, &QListWidget::currentRowChanged, this, [this] { fillCommands(); });
    connect(commands_, &QTreeWidget::currentItemChanged, this, [this] { onCommandSelected(); });
    // A new group starts without a key: the first entry is chosen, the modifiers are cleared and
    // locked, and the conflict list becomes empty because readKeyControls then gives nothing.
    connect(keyGroup_, &QComboBox::activated, this, [this] {
        fillKeys(keyGroup_->currentData().toInt());
        key_->setCurrentIndex(0);
        key_->setEnabled(keyGroup_->currentIndex() != 0);
        setChecksFrom(nullptr);
        refreshConflicts();
    });
    // Reading the controls and writing them back unlocks the modifiers that suit the key, and
    // locks Shift for a character. Choosing the first entry gives no value and locks all three.
    connect(key_, &QComboBox::activated, this, [this] {
        const std::optional<ShortcutEntry> entry = readKeyControls();
        setChecksFrom(entry ? &*entry : nullptr);
        refreshConflicts();
    });
    for (QCheckBox *c : {ctrl_, shift_, alt_})
        connect(c, &QCheckBox::clicked, this, [this] { refreshConflicts(); });
    connect(change, &QPushButton::clicked, this, &ShortcutDlg::changeKey);
    connect(remove, &QPushButton::clicked, this, &ShortcutDlg::deleteKey);
    connect(conflicts_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // Undoes the packing in refreshConflicts: 327683 is 5 * 65536 + 3, so category 3 and slot
        // 5.
        const int data = item->data(Qt::UserRole).toInt();
        selectAction(data & 0xFFFF, data >> 16);
    });
}

std::int32_t ShortcutDlg::currentCategory() const {
    const QListWidgetItem *item = groups_->currentItem();
    return item != nullptr ? item->data(Qt::UserRole).toInt() : -1;
}

QString ShortcutDlg::keyText(const ShortcutEntry &entry) const {
    std::string text;
    entry.keyText(text, layout_);
    return utf8(text);
}

// Rebuilds the command rows for the chosen group and gives their number. Commands are left out
// when their id is 0 or they have no name, so a row number is not a slot number and the slot is
// kept as data of the row.
int ShortcutDlg::fillCommands() {
    const std::int32_t category = currentCategory();
    commands_->clear();
    const ShortcutCategory *actions = shortcutCategory(category);
    if (actions == nullptr)
        return 0;
    for (const ShortcutAction &action : actions->actions) {
        if (action.command == 0)
            continue;
        std::string categoryName, name;
        if (!shortcutActionName(category, action.slot, categoryName, name, toolBox_))
            continue;
        auto *row = new QTreeWidgetItem(commands_);
        row->setText(0, utf8(name));
        row->setData(0, Qt::UserRole, action.slot);
        const ShortcutEntry *entry = set_.entry(category, action.slot);
        row->setText(1, entry != nullptr ? keyText(*entry) : QStringLiteral("--"));
    }
    return commands_->topLevelItemCount();
}

void ShortcutDlg::selectFirst() {
    // The first category may be the one shown already; its rows are refilled all the same, so
    // that they show the keys of a set just loaded.
    if (groups_->currentRow() == 0)
        fillCommands();
    else
        groups_->setCurrentRow(0);
    // Setting the current item runs onCommandSelected, which loads the command's key into the
    // controls.
    if (commands_->topLevelItemCount() > 0) {
        commands_->setCurrentItem(commands_->topLevelItem(0));
        commands_->scrollToItem(commands_->topLevelItem(0));
    }
    commands_->setFocus();
}

void ShortcutDlg::onCommandSelected() {
    const QTreeWidgetItem *row = commands_->currentItem();
    // Refilling the list can leave no current row. category_ and slot_ then keep the last command
    // until another is chosen.
    if (row == nullptr)
        return;
    const std::int32_t category = currentCategory();
    const std::int32_t slot = row->data(0, Qt::UserRole).toInt();
    // The controls are loaded only for a different command, so choosing the same one again keeps a
    // key picked but not yet applied.
    if (category != category_ || slot != slot_) {
        // showEntry gives false for an unbound command or a key the lists do not offer, and may
        // have changed some controls by then; the reset clears such leftovers.
        if (!showEntry(category, slot))
            resetKeyControls();
        category_ = category;
        slot_ = slot;
    }
    // Must follow the update of category_ and slot_: the refresh inside showEntry still skips the
    // previous command and could list the new one as a conflict with itself.
    refreshConflicts();
}

void ShortcutDlg::resetKeyControls() {
    keyGroup_->setCurrentIndex(0);
    fillKeys(kNoGroup);
    key_->setEnabled(false);
    setChecksFrom(nullptr);
}

void ShortcutDlg::fillKeys(int group) {
    key_->clear();
    // This entry stands first in every filling of the list; readKeyControls takes index 0 as no
    // key and does not look at the data.
    key_->addItem(QStringLiteral("なし"), 256);
    if (group == kSymbolGroup) {
        for (const char c : kSymbolChars)
            key_->addItem(QString(QChar(c)), static_cast<int>(c));
        return;
    }
    if (group < 0 || group > 9)
        return;
    // The keys come from the virtual key codes below 0xA0 that keyGroup puts in this group,
    // without those that can never be bound.
    for (std::uint32_t vk = 0; vk < 0xA0; ++vk)
        if (keyGroup(vk) == group && !unbindable(vk))
            key_->addItem(utf8(keyName(vk, layout_)), static_cast<int>(vk));
    if (group == 4)
        for (const char c : kLayoutChars) {
            // These characters sit on different keys in different layouts, so the layout is asked
            // for the key, and a character it cannot type is not offered.
            const std::uint16_t scan = layout_.keyScan(c);
            if (scan != KeyboardLayout::kNoKey)
                key_->addItem(QString(QChar(c)), static_cast<int>(scan));
        }
}

void ShortcutDlg::setChecksFrom(const ShortcutEntry *entry) {
    if (entry == nullptr) {
        for (QCheckBox *c : {ctrl_, shift_, alt_}) {
            c->setChecked(false);
            c->setEnabled(false);
        }
        return;
    }
    ctrl_->setEnabled(true);
    alt_->setEnabled(true);
    ctrl_->setChecked((entry->flags & ShortcutEntry::kCtrl) != 0);
    alt_->setChecked((entry->flags & ShortcutEntry::kAlt) != 0);
    // A character entry types its character; Shift is part of it.
    shift_->setEnabled(!entry->isCharacter());
    shift_->setChecked(!entry->isCharacter() && (entry->flags & ShortcutEntry::kShift) != 0);
}

// Loads the binding of a command into the key controls. False means the command has no key or the
// lists do not offer it, and the caller must then reset the controls.
bool ShortcutDlg::showEntry(std::int32_t category, std::int32_t slot) {
    const ShortcutEntry *entry = set_.entry(category, slot);
    if (entry == nullptr || entry->key == 0)
        return false;
    int group = -1;
    // Tested before the code itself, since a remembered character is offered in group 4 whatever
    // group its key code would give.
    if ((entry->flags & ShortcutEntry::kRememberedChar) != 0 && entry->character != 0)
        group = 4;
    else if (entry->isCharacter())
        group = kSymbolGroup;
    else if (entry->key < 0xA0)
        group = keyGroup(entry->key);
    const int groupIndex = group >= 0 ? findData(*keyGroup_, group) : -1;
    if (groupIndex < 0)
        return false;
    keyGroup_->setCurrentIndex(groupIndex);
    key_->setEnabled(groupIndex != 0);
    // The key list must be filled for the group before the key is searched in it.
    fillKeys(group);
    setChecksFrom(entry);
    const int keyIndex = findData(*key_, entry->key);
    if (keyIndex < 0)
        return false;
    key_->setCurrentIndex(keyIndex);
    refreshConflicts();
    return true;
}

// Builds an entry from the controls without storing it; changeKey stores the result and
// refreshConflicts uses it as a pattern. It gives nothing while no key is chosen.
std::optional<ShortcutEntry> ShortcutDlg::readKeyControls() const {
    if (key_->currentIndex() <= 0)
        return std::nullopt;
    ShortcutEntry e;
    e.key = static_cast<std::uint16_t>(key_->currentData().toInt() & 0xFFFF);
    // category_ and slot_ are -1 while no command is chosen. They are raised to 0 because the
    // fields are unsigned and would turn -1 into 65535.
    e.category = static_cast<std::uint16_t>(std::max(category_, 0));
    e.item = static_cast<std::uint16_t>(std::max(slot_, 0));
    if (ctrl_->isChecked())
        e.flags |= ShortcutEntry::kCtrl;
    if (alt_->isChecked())
        e.flags |= ShortcutEntry::kAlt;
    if (keyGroup_->currentData().toInt() == kSymbolGroup) {
        // Shift is removed because the character already says whether it is needed. With '@' and
        // Ctrl checked the result is key 64 with the Ctrl and character flags.
        e.flags = static_cast<std::uint16_t>((e.flags & ~ShortcutEntry::kShift) |
                                             ShortcutEntry::kCharacter);
        return e;
    }
    if (shift_->isChecked())
        e.flags |= ShortcutEntry::kShift;
    // A key that types one of these characters also records the character, which showEntry uses to
    // find its group. The first match in the array wins.
    for (const char c : kLayoutChars)
        if (e.key == layout_.keyScan(c)) {
            e.flags |= ShortcutEntry::kRememberedChar;
            e.character = static_cast<std::uint16_t>(static_cast<unsigned char>(c));
            break;
        }
    return e;
}

void ShortcutDlg::updateRowKey() {
    QTreeWidgetItem *row = commands_->currentItem();
    // The row can be missing after the group was switched, while category_ and slot_ still name a
    // command; the set is then up to date and only the text is skipped.
    if (const ShortcutEntry *entry = set_.entry(category_, slot_); row != nullptr && entry)
        row->setText(1, keyText(*entry));
}

// Writes the chosen key into the working set through the pointer to its entry. The whole entry is
// replaced, which is why readKeyControls fills in category and item as well. With no key chosen
// the binding is cleared as in deleteKey. Conflicts are only shown, they do not stop the change.
void ShortcutDlg::changeKey() {
    ShortcutEntry *slot = set_.entry(category_, slot_);
    if (slot == nullptr)
        return;
    if (const std::optional<ShortcutEntry> entry = readKeyControls()) {
        *slot = *entry;
    } else {
        slot->key = 0;
        slot->flags = 0;
    }
    updateRowKey();
}

// Clears the binding in the set but leaves the key controls as they are, so the change button can
// put the same key back.
void ShortcutDlg::deleteKey() {
    ShortcutEntry *slot = set_.entry(category_, slot_);
    if (slot == nullptr)
        return;
    slot->key = 0;
    slot->flags = 0;
    updateRowKey();
}

// Lists the other commands bound to the key now in the controls, whether or not it has been
// applied. Every slot of the set is compared, so each change of key, modifier or command has to
// call this again.
void ShortcutDlg::refreshConflicts() {
    conflicts_->clear();
    const std::optional<ShortcutEntry> probe = readKeyControls();
    if (!probe)
        return;
    for (std::int32_t c = 0; c < set_.categoryCount(); ++c)
        for (std::int32_t s = 0; s < set_.slotCount(c); ++s) {
            const ShortcutEntry *e = set_.entry(c, s);
            // XOR leaves the flags in which the two differ, and the mask drops those that do not
            // matter: Ctrl against Ctrl+Shift leaves Shift and is no conflict. The command being
            // edited is skipped.
            if (e->key != probe->key || ((e->flags ^ probe->flags) & kMatchFlags) != 0 ||
                (c == category_ && s == slot_))
                continue;
            std::string categoryName, name;
            QString text;
            if (shortcutActionName(c, s, categoryName, name, toolBox_))
                text = utf8(categoryName + " : " + name);
            else
                text = QStringLiteral("%1 : %2").arg(c).arg(s);
            auto *item = new QListWidgetItem(text, conflicts_);
            // Packs the slot above the low 16 bits and the category into them, for the double
            // click handler to take apart.
            item->setData(Qt::UserRole, s * 65536 + c);
        }
}

// Brings a command to the front by category and slot, for the remembered selection and for a
// double click on a conflict. A slot that has no row falls back to the first row; false comes only
// for a category that is not listed or has no rows.
bool ShortcutDlg::selectAction(std::int32_t category, std::int32_t slot) {
    if (category < 0)
        return false;
    if (currentCategory() != category) {
        int found = -1;
        for (int i = 0; i < groups_->count(); ++i)
            if (groups_->item(i)->data(Qt::UserRole).toInt() == category)
                found = i;
        if (found < 0)
            return false;
        // The change of row runs fillCommands before this call returns, so the rows read below are
        // those of the new category.
        groups_->setCurrentRow(found);
    }
    if (commands_->topLevelItemCount() == 0)
        return false;
    QTreeWidgetItem *row = commands_->topLevelItem(0);
    for (int i = 0; i < commands_->topLevelItemCount(); ++i)
        if (commands_->topLevelItem(i)->data(0, Qt::UserRole).toInt() == slot)
            row = commands_->topLevelItem(i);
    // This reaches onCommandSelected, which loads the key controls and sets category_ and slot_.
    commands_->setCurrentItem(row);
    commands_->scrollToItem(row);
    commands_->setFocus();
    return true;
}

// Turns a captured key into a choice in the key controls and leaves the set alone. Symbols typed
// as characters are tried first, then the key's own group, then the layout punctuation and last
// the keypad operators. False, which makes the button beep, means that the key may not be bound or
// that no offered group holds it.
bool ShortcutDlg::applyCapturedKey(std::uint16_t vk, bool ctrl, bool shift, bool alt) {
    if (vk == 0 || unbindable(vk))
        return false;
    int group = -1;
    std::uint16_t key = vk;
    for (const char c : kSymbolChars) {
        const std::uint16_t scan = layout_.keyScan(c);
        // The low byte of the scan is the key, and its Shift state must equal the one held. On a
        // US layout Shift+2 matches '@', while 2 alone does not and goes on as a plain key.
        if (scan != KeyboardLayout::kNoKey && (scan & 0xFF) == vk &&
            ((scan & KeyboardLayout::kShiftState) != 0) == shift) {
            group = kSymbolGroup;
            key = static_cast<std::uint16_t>(static_cast<unsigned char>(c));
            // Shift was used up in typing the character, so it is not kept as a modifier.
            shift = false;
            break;
        }
    }
    if (group < 0 && vk < 0xA0)
        group = keyGroup(vk);
    if (group < 0) {
        for (const char c : kLayoutChars)
            if (layout_.keyScan(c) == vk)
                group = 4;
        if (group < 0) {
            // The main keyboard's operators stand for the keypad's.
            static constexpr std::pair<char, std::uint16_t> kKeypad[] = {
                {'*', 0x6A}, {'+', 0x6B}, {'-', 0x6D}, {'.', 0x6E}, {'/', 0x6F}};
            // Only the low byte is compared, so Shift plays no part. On a US layout the '.' key,
            // 0xBE, becomes the keypad's 0x6E.
            for (const auto &[c, pad] : kKeypad)
                if ((layout_.keyScan(c) & 0xFF) == vk) {
                    group = 4;
                    key = pad;
                    break;
                }
        }
        if (group < 0)
            return false;
    }
    const int groupIndex = findData(*keyGroup_, group);
    if (groupIndex < 0)
        return false;
    keyGroup_->setCurrentIndex(groupIndex);
    key_->setEnabled(groupIndex != 0);
    // Filled before findData below, which searches only the keys of the group now listed.
    fillKeys(group);
    for (QCheckBox *c : {ctrl_, shift_, alt_})
        c->setEnabled(true);
    ctrl_->setChecked(ctrl);
    shift_->setChecked(shift);
    alt_->setChecked(alt);
    const int keyIndex = findData(*key_, key);
    key_->setCurrentIndex(keyIndex >= 0 ? keyIndex : 0);
    // All three boxes were unlocked above to take the captured state; reading the controls back
    // locks Shift again when the key is a character.
    if (const std::optional<ShortcutEntry> entry = readKeyControls())
        setChecksFrom(&*entry);
    refreshConflicts();
    return true;
}

std::vector<ShortcutEntry> ShortcutDlg::collect() const {
    std::vector<ShortcutEntry> out;
    set_.collect(out);
    return out;
}

void ShortcutDlg::accept() {
    // Kept only on OK, so after a cancel the next dialog opens on the command remembered before.
    lastSelection = {category_, slot_};
    QDialog::accept();
}

// Writes the bound keys to a file and reports a failure itself; an empty set is refused before the
// file is touched.
bool ShortcutDlg::saveSetFile(const std::string &path) {
    const std::vector<ShortcutEntry> entries = collect();
    if (entries.empty()) {
        threadSink().warning("ショートカット設定が空です！\n", this);
        return false;
    }
    // Written beside the old file and renamed over it: a failure keeps the old set.
    std::int32_t code = BlockCode::kCannotOpen;
    const bool written = replaceFile(path, [&](File &file) {
        // code is set only if the writer runs. If the file could not be created it keeps
        // kCannotOpen, which the message then shows.
        code = writeShortcutSet(entries, file);
        return code == BlockCode::kOk;
    });
    if (written)
        return true;
    // The contents were written but putting the file in place failed, so the message must not show
    // the code for success.
    if (code == BlockCode::kOk)
        code = BlockCode::kWriteError;
    char text[128];
    std::snprintf(text, sizeof text, "ショートカット設定の保存に失敗しました！ (err=%d)\n", code);
    threadSink().warning(text, this);
    return false;
}

// Reads into a separate list and touches the working set only when that succeeded and brought
// entries, so a bad or empty file leaves the present keys as they were.
bool ShortcutDlg::openSetFile(const std::string &path) {
    std::vector<ShortcutEntry> loaded;
    std::int32_t code = BlockCode::kCannotOpen;
    File file;
    if (file.open(path, File::ModeRead | File::ShareDenyWrite))
        code = readShortcutSet(loaded, file);
    if (code == BlockCode::kOk && !loaded.empty()) {
        // Cleared before the loaded entries are applied, so that old bindings do not mix with
        // those of the file.
        set_.clearKeys();
        set_.apply(loaded);
        // Forgets the edited command. Otherwise onCommandSelected could find the same category and
        // slot again and leave the old key in the controls.
        category_ = slot_ = -1;
        selectFirst();
        return true;
    }
    if (code == BlockCode::kOk) {
        threadSink().warning("ショートカット設定が空のため更新しませんでした...\n", this);
        return false;
    }
    char text[128];
    std::snprintf(text, sizeof text, "ショートカット設定の読み込みに失敗しました！ (err=%d)\n",
                  code);
    threadSink().warning(text, this);
    return false;
}

void ShortcutDlg::chooseAndSave() {
    std::string own;
    // Without a folder from the caller a local string takes its place, and the folder chosen is
    // forgotten when this returns.
    std::string &folder = folder_ != nullptr ? *folder_ : own;
    std::string path;
    if (!runFileMruDialog(this, false, "ショートカット設定の保存", ".scs",
                          "Shortcut set (*.scs)|*.scs||", folder, path))
        return;
    std::string title = getFileTitle(path);
    // Lowered before the comparison so that the reserved name is refused in any letter case, such
    // as "Default". The cast to unsigned char in the lambda's parameter keeps tolower defined for
    // bytes above 127.
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (title == "default") {
        threadSink().warning("default はシステム予約のため指定できません！\n", this);
        return;
    }
    saveSetFile(path);
}

void ShortcutDlg::chooseAndOpen() {
    std::string own;
    std::string &folder = folder_ != nullptr ? *folder_ : own;
    std::string path;
    if (runFileMruDialog(this, true, "ショートカット設定を開く", ".scs",
                         "Shortcut set (*.scs)|*.scs||", folder, path))
        openSetFile(path);
}

} // namespace morvane
