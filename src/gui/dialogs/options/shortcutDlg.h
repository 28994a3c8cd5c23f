#pragma once

#include "core/app/shortcutSet.h"

#include <QDialog>
#include <QPushButton>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class QCheckBox;
class QComboBox;
class QListWidget;
class QTreeWidget;

namespace morvane {

class KeyboardLayout;
class ShortcutDlg;
class ToolRowNames;

// The key-entry button: a click makes it wait for a key; the next key released that is not a
// modifier is handed to the dialog with the modifiers held, and the button stops waiting (also
// when it loses the focus).
class KeyInButton : public QPushButton {
    Q_OBJECT
public:
    KeyInButton(ShortcutDlg &dialog, QWidget *parent);
    bool waiting() const { return waiting_; }
    void setWaiting(bool waiting);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ShortcutDlg &dialog_;
    bool waiting_ = false;
    // The key pressed while waiting; only its release is taken, so the release of a key pressed
    // before the wait began (the mnemonic's own letter) is not.
    int pressedKey_ = 0;
};

// The shortcut editor "ショートカットキー設定": the catalogue's actions one category at a time
// with their keys; a key is chosen from the lists or pressed on the key-entry button, placed
// with "変更", and the other actions bound to the same key are listed. Sets are saved to and
// opened from shortcut set files through the dialog's menu. OK hands the working set back.
class ShortcutDlg : public QDialog {
    Q_OBJECT
public:
    // entries: the table's current keys; folder: where the set files are chosen (kept).
    ShortcutDlg(QWidget *parent, std::span<const ShortcutEntry> entries,
                const KeyboardLayout &layout, std::string *folder = nullptr,
                const ToolRowNames *toolBox = nullptr);

    // The dialog's bindings after OK, category by category, slot by slot.
    std::vector<ShortcutEntry> collect() const;
    const ShortcutSet &workingSet() const { return set_; }

    // The key pressed on the key-entry button (a key code with the modifiers held): the key
    // controls show it; false, with a beep, when it cannot be bound.
    bool applyCapturedKey(std::uint16_t vk, bool ctrl, bool shift, bool alt);
    // Shows an action: its category and row selected; false when it is not listed.
    bool selectAction(std::int32_t category, std::int32_t slot);
    // The key controls as an entry for the current action; none for "なし".
    std::optional<ShortcutEntry> readKeyControls() const;
    // "変更" and "削除".
    void changeKey();
    void deleteKey();
    // The set files; the message of a failure is shown.
    bool saveSetFile(const std::string &path);
    bool openSetFile(const std::string &path);

    // The action selected when the dialog last closed with OK in this run of the program.
    struct Selection {
        std::int32_t category = -1;
        std::int32_t slot = -1;
    };
    static Selection lastSelection;

    void accept() override;

    // The key-group combo's item data of the symbol characters and of "なし".
    static constexpr int kSymbolGroup = 98;
    static constexpr int kNoGroup = 99;

private:
    void build();
    std::int32_t currentCategory() const;
    int fillCommands();
    void onCommandSelected();
    bool showEntry(std::int32_t category, std::int32_t slot);
    void resetKeyControls();
    void fillKeys(int group);
    void setChecksFrom(const ShortcutEntry *entry);
    void refreshConflicts();
    void updateRowKey();
    void selectFirst();
    void chooseAndSave();
    void chooseAndOpen();
    QString keyText(const ShortcutEntry &entry) const;

    const KeyboardLayout &layout_;
    std::string *folder_;
    const ToolRowNames *toolBox_;
    ShortcutSet set_;
    std::int32_t category_ = -1, slot_ = -1;
    QListWidget *groups_ = nullptr;
    QTreeWidget *commands_ = nullptr;
    QListWidget *conflicts_ = nullptr;
    QComboBox *keyGroup_ = nullptr, *key_ = nullptr;
    QCheckBox *ctrl_ = nullptr, *shift_ = nullptr, *alt_ = nullptr;
    KeyInButton *keyIn_ = nullptr;
};

} // namespace morvane
