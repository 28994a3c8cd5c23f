// The paste of the multi-line text fields with and without something on the clipboard: with
// data of no format there the paste keys do nothing (unguarded, the field reads a format the
// data does not have and the program ends); with text there they paste it.
#include "gui/base/emptyPasteGuard.h"

#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace morvane {
namespace {

template <typename Field> void pasteKeys(Field &field) {
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_V, Qt::ControlModifier},
                                         std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&field, &press);
    }
}

template <typename Field> void checkField() {
    QApplication &app = guiTestApp();
    installEmptyPasteGuard(app);
    Field field;
    field.setPlainText(QStringLiteral("ab"));
    field.show();
    // Data without any format: what the X clipboard hands out while nothing is copied.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    pasteKeys(field);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("ab"));
    QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
    field.moveCursor(QTextCursor::End);
    pasteKeys(field);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("abxyxy"));
    QGuiApplication::clipboard()->clear();
}

TEST(EmptyPasteGuard, PlainTextFieldsPasteOnlyWhatThereIs) {
    checkField<QPlainTextEdit>();
}

TEST(EmptyPasteGuard, RichTextFieldsPasteOnlyWhatThereIs) {
    checkField<QTextEdit>();
}

} // namespace
} // namespace morvane
