// The text fields' context menu and paste take the program's source of pastes, never the
// desktop's clipboard: the menu's paste is enabled from what the source knows without waiting,
// and only a paste asks for the text.
#include "gui/base/fieldPaste.h"

#include "gui/base/emptyPasteGuard.h"
#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <memory>

namespace morvane {
namespace {

// A source that knows whether it has text and counts what it is asked.
struct StandInSource final : FieldPasteSource {
    bool text_ = false;
    int hasTextAsked = 0;
    QList<QClipboard::Mode> textAsked;

    bool hasText() override {
        ++hasTextAsked;
        return text_;
    }
    QString text(QClipboard::Mode mode) override {
        textAsked.append(mode);
        return text_ ? QStringLiteral("42") : QString();
    }
    void reset(bool withText) {
        text_ = withText;
        hasTextAsked = 0;
        textAsked.clear();
    }
};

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

    StandInSource source;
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
    {"the text tool's field",
     [] {
         auto field = std::make_unique<QPlainTextEdit>();
         field->setPlainText(QStringLiteral("7"));
         pasteThroughSource(field.get());
         return std::unique_ptr<QWidget>(std::move(field));
     },
     [](QWidget &w) {
         auto &field = static_cast<QPlainTextEdit &>(w);
         QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                                 field.viewport()->mapToGlobal(QPoint(4, 4)));
         QApplication::sendEvent(field.viewport(), &event);
     },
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

// Both paste keys in the text tool's field paste through the source.
TEST_F(FieldPasteTest, PasteKeysReadTheSource) {
    installEmptyPasteGuard(guiTestApp());
    source.reset(true);
    QPlainTextEdit field;
    pasteThroughSource(&field);
    field.show();
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_V, Qt::ControlModifier},
                                         std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&field, &press);
    }
    EXPECT_EQ(source.textAsked, (QList{QClipboard::Clipboard, QClipboard::Clipboard}));
    EXPECT_EQ(field.toPlainText(), QStringLiteral("4242"));
}

} // namespace
} // namespace morvane
