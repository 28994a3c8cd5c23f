// Every kind of text field, once the filter is on the application, opens the program's menu
// and pastes through the program's source of pastes, never through the desktop's clipboard
// (which waits on another program that holds it and never answers). Without a source of its
// own, a paste from a clipboard holding data of no format does nothing (a multi-line field
// left to itself reads a format the data does not have and the program ends).
#include "gui/base/fieldPasteFilter.h"

#include "gui/base/guiTestApp.h"
#include "gui/base/standInPasteSource.h"
#include "gui/uiframe/numEdit.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace morvane {
namespace {

// A kind of field, made with "7" in it, and the text it shows.
struct FieldKind {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<QString(QWidget &)> text;
    // Whether Ctrl+V pastes: a number field takes no character keys but digits.
    bool ctrlVPastes = true;
};

template <typename Field> std::unique_ptr<QWidget> lineWithSeven() {
    auto field = std::make_unique<Field>();
    field->setText(QStringLiteral("7"));
    return field;
}

template <typename Box> std::unique_ptr<QWidget> spinBoxAtSeven() {
    auto box = std::make_unique<Box>();
    box->setRange(0, 100000);
    box->setValue(7);
    return box;
}

template <typename Field> std::unique_ptr<QWidget> multiLineWithSeven() {
    auto field = std::make_unique<Field>();
    field->setPlainText(QStringLiteral("7"));
    return field;
}

QString lineText(QWidget &w) {
    return static_cast<QLineEdit &>(w).text();
}
QString spinBoxText(QWidget &w) {
    return static_cast<QAbstractSpinBox &>(w).text();
}

const FieldKind kFields[] = {
    {"a one-line field", lineWithSeven<QLineEdit>, lineText},
    {"a spin box", spinBoxAtSeven<QSpinBox>, spinBoxText},
    {"a spin box of fractions", spinBoxAtSeven<QDoubleSpinBox>, spinBoxText},
    {"an editable combo box",
     [] {
         auto combo = std::make_unique<QComboBox>();
         combo->setEditable(true);
         combo->setEditText(QStringLiteral("7"));
         return std::unique_ptr<QWidget>(std::move(combo));
     },
     [](QWidget &w) { return static_cast<QComboBox &>(w).currentText(); }},
    {"a number field", lineWithSeven<NumEdit>, lineText, false},
    {"a multi-line field (the text tool's)", multiLineWithSeven<QPlainTextEdit>,
     [](QWidget &w) { return static_cast<QPlainTextEdit &>(w).toPlainText(); }},
    {"a rich-text field", multiLineWithSeven<QTextEdit>,
     [](QWidget &w) { return static_cast<QTextEdit &>(w).toPlainText(); }},
};

// The widget that keys sent to the field reach: the end of its focus proxies.
QWidget &keyTarget(QWidget &field) {
    QWidget *target = &field;
    while (target->focusProxy() != nullptr)
        target = target->focusProxy();
    return *target;
}

// Ctrl+A, which every kind of field answers by selecting its whole text.
void selectAll(QWidget &keys) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(&keys, &press);
}

// A right click as the window system delivers it, to the widget under the point: the press,
// the menu's event, the release.
void rightClick(QWidget &field) {
    const QPoint at(8, field.height() / 2);
    QWidget *under = field.childAt(at);
    if (under == nullptr)
        under = &field;
    const QPoint local = under->mapFrom(&field, at);
    const QPoint global = field.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(under, &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, local, global);
    QApplication::sendEvent(under, &menu);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(under, &release);
}

class FieldPasteFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        installFieldPasteFilter(guiTestApp());
        QGuiApplication::clipboard()->clear();
        setFieldPasteSource(&source);
    }
    void TearDown() override { setFieldPasteSource(nullptr); }

    StandInPasteSource source;
};

// The right click opens one menu at once, its paste enabled as the source knows though the
// desktop's clipboard is empty; the paste keys insert the source's text, each reading it once.
TEST_F(FieldPasteFilterTest, EveryFieldsMenuAndPasteKeysTakeTheSource) {
    for (const FieldKind &kind : kFields) {
        SCOPED_TRACE(kind.name);
        source.reset(true);
        const std::unique_ptr<QWidget> field = kind.make();
        field->resize(160, 60);
        field->show();
        rightClick(*field);
        const QList<QMenu *> menus = field->findChildren<QMenu *>();
        ASSERT_EQ(menus.size(), 1);
        EXPECT_EQ(source.hasTextAsked, 1);
        EXPECT_TRUE(source.textAsked.isEmpty()) << "the menu waited for the text";
        bool pasteEnabled = false;
        for (const QAction *a : menus[0]->actions()) {
            const QString shown = a->text().section(u'\t', 0, 0);
            if (shown == QCoreApplication::translate("QLineEdit", "&Paste") ||
                shown == QCoreApplication::translate("QWidgetTextControl", "&Paste"))
                pasteEnabled = a->isEnabled();
        }
        EXPECT_TRUE(pasteEnabled);
        delete menus[0];

        QWidget &keys = keyTarget(*field);
        selectAll(keys);
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_V, Qt::ControlModifier},
                                             std::pair{Qt::Key_Insert, Qt::ShiftModifier}}) {
            QKeyEvent press(QEvent::KeyPress, key, modifiers,
                            key == Qt::Key_V ? QStringLiteral("\x16") : QString());
            QApplication::sendEvent(&keys, &press);
        }
        const int pastes = kind.ctrlVPastes ? 2 : 1;
        EXPECT_EQ(source.textAsked, QList<QClipboard::Mode>(pastes, QClipboard::Clipboard));
        EXPECT_EQ(kind.text(*field), QStringLiteral("42").repeated(pastes));
    }
}

// With no source of the program's, the desktop's clipboard holding data of no format (what
// the X clipboard hands out while nothing is copied) pastes nothing; text there is pasted.
TEST_F(FieldPasteFilterTest, DataWithoutAFormatPastesNothing) {
    setFieldPasteSource(nullptr);
    for (const FieldKind &kind : kFields) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<QWidget> field = kind.make();
        field->show();
        QWidget &keys = keyTarget(*field);
        const auto pasteKeys = [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
            QApplication::sendEvent(&keys, &press);
        };
        const QString before = kind.text(*field);
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        pasteKeys();
        EXPECT_EQ(kind.text(*field), before);
        QGuiApplication::clipboard()->setText(QStringLiteral("1"));
        selectAll(keys);
        pasteKeys();
        EXPECT_EQ(kind.text(*field), QStringLiteral("1"));
        QGuiApplication::clipboard()->clear();
    }
}

} // namespace
} // namespace morvane
