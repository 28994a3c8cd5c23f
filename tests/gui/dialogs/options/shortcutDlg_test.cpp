// The shortcut editor: keys pressed on the key-entry button on both keyboards, the conflict
// list, the change and delete buttons, what OK hands back, and the set files.
#include "core/app/shortcutCatalogue.h"
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/options/shortcutDlg.h"
#include "platform/keyboardLayout.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace morvane {
namespace {

constexpr std::uint16_t kF5 = 0x74;

ShortcutEntry bound(std::uint16_t key, std::uint16_t flags, std::uint16_t category,
                    std::uint16_t slot) {
    ShortcutEntry e;
    e.key = key;
    e.flags = flags;
    e.category = category;
    e.item = slot;
    return e;
}

class ShortcutDlgTest : public ::testing::Test {
protected:
    ShortcutDlgTest() { ShortcutDlg::lastSelection = {}; }

    static QComboBox &combo(ShortcutDlg &d, int id) {
        return *d.findChild<QComboBox *>(QString::number(id));
    }
    static QCheckBox &check(ShortcutDlg &d, int id) {
        return *d.findChild<QCheckBox *>(QString::number(id));
    }
    static QStringList conflicts(ShortcutDlg &d) {
        QStringList texts;
        const auto *list = d.findChild<QListWidget *>(QStringLiteral("1112"));
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    static QString rowKey(ShortcutDlg &d) {
        return d.findChild<QTreeWidget *>(QStringLiteral("1102"))->currentItem()->text(1);
    }

    QApplication &app_ = guiTestApp();
    RecordingMessageSink::Installed sink;
};

struct Captured {
    KeyboardLayout::Kind layout;
    std::uint16_t vk;
    bool shift;
    int group;       // item data of the key-group combo, -1: refused
    int key;         // item data of the key combo
    bool shiftShown; // the Shift box afterwards
};

TEST_F(ShortcutDlgTest, CapturedKeysFillTheKeyControlsOnBothKeyboards) {
    using K = KeyboardLayout::Kind;
    const Captured cases[] = {
        {K::Us, kF5, true, 7, kF5, true},
        {K::Us, 0x41, false, 2, 0x41, false},
        // '@' is Shift+2 on the US keyboard and a key of its own on the Japanese one; either
        // way it is the character, typed without Shift.
        {K::Us, 0x32, true, ShortcutDlg::kSymbolGroup, '@', false},
        {K::Japanese106, 0xC0, false, ShortcutDlg::kSymbolGroup, '@', false},
        {K::Japanese106, 0x32, true, 3, 0x32, true},
        {K::Us, 0xDB, false, 4, 0xDB, false}, // '['
        {K::Us, 0xBD, false, 4, 0x6D, false}, // the main '-' stands for the keypad's
        {K::Us, 0x19, false, -1, 0, false},   // KANJI: its group is not offered
        {K::Us, 0x09, false, -1, 0, false},   // TAB is never bound
    };
    for (const Captured &c : cases) {
        const KeyboardLayout &layout =
            c.layout == K::Us ? KeyboardLayout::us() : KeyboardLayout::japanese106();
        ShortcutDlg d(nullptr, {}, layout);
        const bool taken = d.applyCapturedKey(c.vk, false, c.shift, false);
        EXPECT_EQ(taken, c.group >= 0) << c.vk;
        if (!taken) {
            EXPECT_EQ(combo(d, 1107).currentIndex(), 0) << "left as it was";
            continue;
        }
        EXPECT_EQ(combo(d, 1107).currentData().toInt(), c.group) << c.vk;
        EXPECT_EQ(combo(d, 1108).currentData().toInt() & 0xFF, c.key & 0xFF) << c.vk;
        EXPECT_EQ(check(d, 1105).isChecked(), c.shiftShown) << c.vk;
    }
}

TEST_F(ShortcutDlgTest, TheKeyEntryButtonTakesTheNextKeyWithItsModifiers) {
    ShortcutDlg d(nullptr, {}, KeyboardLayout::us());
    auto *button = d.findChild<QPushButton *>(QStringLiteral("1114"));
    const auto send = [button](QEvent::Type type, int key, Qt::KeyboardModifiers held) {
        QKeyEvent event(type, key, held);
        QCoreApplication::sendEvent(button, &event);
    };
    // The release of the mnemonic's own letter, pressed before the wait began, is not taken as
    // the key.
    button->click();
    EXPECT_EQ(button->text(), "入力待ち");
    send(QEvent::KeyRelease, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(button->text(), "入力待ち") << "a key pressed before the wait";

    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(button->text(), "入力待ち") << "a modifier alone keeps it waiting";
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    send(QEvent::KeyPress, Qt::Key_F6, Qt::ControlModifier);
    send(QEvent::KeyRelease, Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(button->text(), "キー入力(&I)");
    EXPECT_EQ(combo(d, 1108).currentText(), "F6");
    EXPECT_TRUE(check(d, 1104).isChecked());
}

TEST_F(ShortcutDlgTest, ChangeBindsTheKeyAndTheConflictsListTheOtherActions) {
    const std::vector<ShortcutEntry> table = {bound(kF5, 0, 0, 2), bound(kF5, 0, 0, 3),
                                              bound(kF5, ShortcutEntry::kCtrl, 0, 8)};
    ShortcutDlg d(nullptr, table, KeyboardLayout::us());
    ASSERT_TRUE(d.selectAction(0, 1)); // the About box, unbound
    EXPECT_EQ(rowKey(d), "--");
    ASSERT_TRUE(d.applyCapturedKey(kF5, false, false, false));
    // Ctrl+F5 differs in its modifiers and is no conflict.
    EXPECT_EQ(conflicts(d), (QStringList{"アプリケーション : 環境設定",
                                         "アプリケーション : ショートカットキー設定"}));
    d.changeKey();
    EXPECT_EQ(rowKey(d), "F5");
    d.accept();
    const std::vector<ShortcutEntry> out = d.collect();
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], bound(kF5, 0, 0, 1));
    EXPECT_EQ(ShortcutDlg::lastSelection.category, 0);
    EXPECT_EQ(ShortcutDlg::lastSelection.slot, 1);

    // The next opening starts on the same action; delete unbinds it.
    ShortcutDlg again(nullptr, out, KeyboardLayout::us());
    EXPECT_EQ(combo(again, 1108).currentText(), "F5");
    again.deleteKey();
    EXPECT_EQ(rowKey(again), "--");
    EXPECT_EQ(again.collect().size(), 3u);
}

TEST_F(ShortcutDlgTest, EntriesOutsideTheCatalogueAreDroppedWhenTheDialogOpens) {
    const std::vector<ShortcutEntry> table = {bound(kF5, 0, 19, 0), bound(kF5, 0, 0, 999),
                                              bound(0x41, 0, 0, 2)};
    ShortcutDlg d(nullptr, table, KeyboardLayout::us());
    EXPECT_EQ(d.collect(), (std::vector<ShortcutEntry>{bound(0x41, 0, 0, 2)}));
}

TEST_F(ShortcutDlgTest, SetFilesRoundTripAndAFailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("mine.scs");
    const std::vector<ShortcutEntry> table = {bound(kF5, ShortcutEntry::kShift, 0, 2),
                                              bound(0x41, 0, 3, 0)};
    {
        ShortcutDlg d(nullptr, table, KeyboardLayout::us());
        ASSERT_TRUE(d.saveSetFile(path));
    }
    ShortcutDlg d(nullptr, {}, KeyboardLayout::us());
    ASSERT_TRUE(d.openSetFile(path));
    std::vector<ShortcutEntry> expected = table;
    EXPECT_EQ(d.collect(), expected);

    // Loaded while its category is shown, the set's keys show in the rows at once.
    ASSERT_TRUE(d.selectAction(0, 2));
    d.deleteKey();
    EXPECT_EQ(rowKey(d), "--");
    ASSERT_TRUE(d.openSetFile(path));
    const auto *rows = d.findChild<QTreeWidget *>(QStringLiteral("1102"));
    QString shown;
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        if (rows->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 2)
            shown = rows->topLevelItem(i)->text(1);
    EXPECT_EQ(shown, "Shift+F5");

    // An empty set is not saved; a file that is no set changes nothing.
    ShortcutDlg empty(nullptr, {}, KeyboardLayout::us());
    EXPECT_FALSE(empty.saveSetFile(path));
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).back(),
              "ショートカット設定が空です！\n");
    ASSERT_TRUE(writeFileBytes(dir.file("bad.scs"), "SCTS"));
    EXPECT_FALSE(d.openSetFile(dir.file("bad.scs")));
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).back(),
              "ショートカット設定の読み込みに失敗しました！ (err=13)\n");
    EXPECT_EQ(d.collect(), expected);

    // A save that cannot be written is reported and leaves the old file whole.
    const std::string before = readFileBytes(path);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    const bool saved = d.saveSetFile(path);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_FALSE(saved);
        EXPECT_EQ(readFileBytes(path), before);
    }
}

} // namespace
} // namespace morvane
