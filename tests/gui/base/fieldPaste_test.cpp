// The text fields' context menu and paste take the program's source of pastes, never the
// desktop's clipboard: the menu's paste is enabled from what the source knows without waiting,
// and only a paste asks for the text.
#include "gui/base/fieldPaste.h"

#include "gui/base/guiTestApp.h"
#include "gui/base/standInPasteSource.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>

#include <functional>
#include <memory>

namespace morvane {
namespace {

// The field kinds, each with the way its menu is opened by the user and its text read.
struct FieldKind {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<void(QWidget &)> openMenu;
    std::function<QString(QWidget &)> text;
};

// The menu that opened on the field, or null.
QMenu *openedMenu(QWidget &field) {
    return field.findChild<QMenu *>(QStringLiteral("qt_edit_menu"));
}

QAction *action(QMenu &menu, const QString &text) {
    for (QAction *a : menu.actions()) {
        if (a->text().section(u'\t', 0, 0) == text)
            return a;
    }
    return nullptr;
}

class FieldPasteTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        setFieldPasteSource(&source);
    }
    void TearDown() override { setFieldPasteSource(nullptr); }

    StandInPasteSource source;
};

const FieldKind kFields[] = {
    {"a one-line field",
     [] {
         auto field = std::make_unique<QLineEdit>();
         field->setText(QStringLiteral("7"));
         return std::unique_ptr<QWidget>(std::move(field));
     },
     [](QWidget &w) { fieldContextMenu(&static_cast<QLineEdit &>(w))->popup(QPoint(4, 4)); },
     [](QWidget &w) { return static_cast<QLineEdit &>(w).text(); }},
    {"a multi-line field",
     [] {
         auto field = std::make_unique<QPlainTextEdit>();
         field->setPlainText(QStringLiteral("7"));
         return std::unique_ptr<QWidget>(std::move(field));
     },
     [](QWidget &w) { fieldContextMenu(&static_cast<QPlainTextEdit &>(w))->popup(QPoint(4, 4)); },
     [](QWidget &w) { return static_cast<QPlainTextEdit &>(w).toPlainText(); }},
};

// The menu opens without asking for the text, its paste enabled as the source knows; chosen, it
// inserts the source's text in place of the selection.
TEST_F(FieldPasteTest, MenuPasteFollowsTheSourceAndOnlyThePasteReadsIt) {
    for (const FieldKind &kind : kFields) {
        for (const bool hasText : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (hasText ? " with text" : " without text"));
            source.reset(hasText);
            const std::unique_ptr<QWidget> field = kind.make();
            field->show();
            kind.openMenu(*field);
            QPointer<QMenu> menu = openedMenu(*field);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(source.hasTextAsked, 1);
            EXPECT_TRUE(source.textAsked.isEmpty()) << "the menu waited for the text";
            const char *context = &kind == &kFields[0] ? "QLineEdit" : "QWidgetTextControl";
            QAction *pasteAction = action(*menu, QCoreApplication::translate(context, "&Paste"));
            ASSERT_NE(pasteAction, nullptr);
            EXPECT_EQ(pasteAction->isEnabled(), hasText);
            if (hasText) {
                QAction *all = action(*menu, QCoreApplication::translate(context, "Select All"));
                ASSERT_NE(all, nullptr);
                all->trigger();
                pasteAction->trigger();
                EXPECT_EQ(kind.text(*field), QStringLiteral("42"));
                EXPECT_EQ(source.textAsked, QList{QClipboard::Clipboard});
            }
            menu->close();
            delete menu;
        }
    }
}

// A spin box's menu adds the steps to its line's and selects the number without its prefix.
TEST_F(FieldPasteTest, SpinBoxMenuStepsAndSelectsTheNumber) {
    source.reset(true);
    QSpinBox box;
    box.setRange(0, 10);
    box.setValue(10);
    box.setPrefix(QStringLiteral("x"));
    box.show();
    QPointer<QMenu> menu = fieldContextMenu(&box);
    const auto find = [&](const char *text) {
        return action(*menu, QCoreApplication::translate("QAbstractSpinBox", text));
    };
    QAction *up = find("&Step up");
    QAction *down = find("Step &down");
    QAction *all = find("&Select All");
    QAction *paste = action(*menu, QCoreApplication::translate("QLineEdit", "&Paste"));
    ASSERT_TRUE(up && down && all && paste);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    EXPECT_TRUE(paste->isEnabled());
    down->trigger();
    EXPECT_EQ(box.value(), 9);
    all->trigger();
    EXPECT_EQ(spinBoxLine(&box)->selectedText(), QStringLiteral("9"));
    EXPECT_TRUE(source.textAsked.isEmpty());
    delete menu;
}

} // namespace
} // namespace morvane
