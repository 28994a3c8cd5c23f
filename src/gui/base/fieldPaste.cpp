/*
 * Builds the context menus of text fields and spin boxes and carries out their pastes, with the
 * text coming from one replaceable source. A menu function reads the field's state into a
 * MenuState, collects the actions and gives both to buildMenu. The Paste entry leads to
 * pasteIntoField, which asks the current source for the text and inserts it. Entries are enabled
 * by the state at the time the menu is built, so a menu serves one showing.
 */
#include "gui/base/fieldPaste.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleHints>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>

namespace morvane {

namespace {

// Asks the desktop's clipboard, and waits with it: what there is without the program's own
// source.
class DesktopClipboard final : public FieldPasteSource {
public:
    bool hasText() override {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        return data != nullptr && data->hasText();
    }
    QString text(QClipboard::Mode mode) override {
        return QGuiApplication::clipboard()->text(mode);
    }
};

// Not owned, and null selects the desktop clipboard. A source must be replaced or reset to null
// before it is destroyed.
FieldPasteSource *installed = nullptr;

// The toolkit's own words for the menu entries, in its translation for the field's kind.
QString entry(const char *context, const char *text, QKeySequence::StandardKey key) {
    QString shown = QCoreApplication::translate(context, text);
    // A menu shows what follows the tab in its shortcut column. It is only text: the action gets
    // no shortcut and does not take the key from the field.
    if (key != QKeySequence::UnknownKey &&
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus())
        shown += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    return shown;
}

// What a field's menu offers, in the field's words (its toolkit's context).
struct MenuState {
    const char *context;
    bool editable;
    bool undo;
    bool redo;
    bool selected;
    bool hasText;
    bool allSelected;
};

struct MenuActions {
    std::function<void()> undo, redo, cut, copy, paste, remove, selectAll;
};

// The entries every kind of field answers alike; delete and select all differ.
template <typename Field> MenuActions actionsOf(Field *field) {
    // remove and selectAll are still empty in the result. The caller must set both, because
    // calling an empty std::function throws.
    MenuActions act;
    act.undo = [field] { field->undo(); };
    act.redo = [field] { field->redo(); };
    act.cut = [field] { field->cut(); };
    act.copy = [field] { field->copy(); };
    act.paste = [field] { pasteIntoField(field, QClipboard::Clipboard); };
    return act;
}

QMenu *buildMenu(QWidget *field, const MenuState &s, const MenuActions &act) {
    auto *menu = new QMenu(field);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    // The menu deletes itself when it closes, so a caller must not keep the pointer beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const char *text, QKeySequence::StandardKey key, bool enabled,
                         const std::function<void()> &run) {
        QAction *action = menu->addAction(entry(s.context, text, key));
        action->setEnabled(enabled);
        // With the field as context object the connection ends when the field is destroyed, so run
        // never works on a dead field.
        QObject::connect(action, &QAction::triggered, field, run);
    };
    if (s.editable) {
        add("&Undo", QKeySequence::Undo, s.undo, act.undo);
        add("&Redo", QKeySequence::Redo, s.redo, act.redo);
        menu->addSeparator();
        add("Cu&t", QKeySequence::Cut, s.selected, act.cut);
    }
    add("&Copy", QKeySequence::Copy, s.selected, act.copy);
    if (s.editable) {
        add("&Paste", QKeySequence::Paste, fieldPasteSource().hasText(), act.paste);
        add("Delete", QKeySequence::UnknownKey, s.selected, act.remove);
    }
    menu->addSeparator();
    // This has to stay the last entry, because the spin box menu finds it by that place to change
    // its words.
    add("Select All", QKeySequence::SelectAll, s.hasText && !s.allSelected, act.selectAll);
    return menu;
}

template <typename Field> bool editable(const Field *field) {
    return (field->textInteractionFlags() & Qt::TextEditable) != 0;
}

// A multi-line field's menu: both kinds answer alike, in the words of their shared control.
template <typename Field> QMenu *multiLineMenu(Field *field) {
    const QTextDocument *document = field->document();
    const QTextCursor cursor = field->textCursor();
    const bool undoRedo = field->isUndoRedoEnabled();
    // characterCount includes the closing paragraph separator: "abc" counts 4, and a full
    // selection of it has 3 characters. An empty document also passes as fully selected, but
    // Select All is then off for lack of text.
    const MenuState state{"QWidgetTextControl",
                          editable(field),
                          undoRedo && document->isUndoAvailable(),
                          undoRedo && document->isRedoAvailable(),
                          cursor.hasSelection(),
                          !document->isEmpty(),
                          cursor.selectedText().size() == document->characterCount() - 1};
    MenuActions act = actionsOf(field);
    act.remove = [field] {
        // textCursor hands out a copy, so it is given back to the field after the edit.
        QTextCursor cursor = field->textCursor();
        cursor.removeSelectedText();
        field->setTextCursor(cursor);
    };
    act.selectAll = [field] { field->selectAll(); };
    return buildMenu(field, state, act);
}

template <typename Field> void pasteIntoMultiLine(Field *field, QClipboard::Mode mode) {
    // The event loop turns while another program's text is awaited: the field may be gone.
    const QPointer<Field> alive(field);
    const QString text = fieldPasteSource().text(mode);
    // These tests follow the wait because the field may have been destroyed or made read-only
    // during it. alive has to be tested before editable touches the field.
    if (text.isEmpty() || alive.isNull() || !editable(field))
        return;
    QTextCursor cursor = field->textCursor();
    // insertText replaces the selection, if there is one, and inserts the text as plain text.
    cursor.insertText(text);
    field->setTextCursor(cursor);
}

// A one-line field's menu, select all taking what selectAll selects.
QMenu *lineMenu(QLineEdit *field, const std::function<void()> &selectAll) {
    // In a password field or any other echo mode but Normal, Cut, Copy and Delete stay disabled,
    // so hidden text does not reach the clipboard from this menu.
    const bool normal = field->echoMode() == QLineEdit::Normal;
    const MenuState state{"QLineEdit",
                          !field->isReadOnly(),
                          field->isUndoAvailable(),
                          field->isRedoAvailable(),
                          field->hasSelectedText() && normal,
                          !field->text().isEmpty(),
                          field->selectedText() == field->text()};
    MenuActions act = actionsOf(field);
    act.remove = [field] { field->del(); };
    act.selectAll = selectAll;
    return buildMenu(field, state, act);
}

// What a spin box keeps to itself and to its kinds.
struct SpinBoxAccess : QAbstractSpinBox {
    using QAbstractSpinBox::lineEdit;
    using QAbstractSpinBox::stepEnabled;
};

} // namespace

FieldPasteSource &fieldPasteSource() {
    static DesktopClipboard desktop;
    // The choice is made on every call, so a paste from a menu already open uses the source
    // installed at that moment.
    return installed != nullptr ? *installed : desktop;
}

void setFieldPasteSource(FieldPasteSource *source) {
    installed = source;
}

QMenu *fieldContextMenu(QLineEdit *field) {
    return lineMenu(field, [field] { field->selectAll(); });
}

QMenu *fieldContextMenu(QPlainTextEdit *field) {
    return multiLineMenu(field);
}

QMenu *fieldContextMenu(QTextEdit *field) {
    return multiLineMenu(field);
}

QLineEdit *spinBoxLine(QAbstractSpinBox *box) {
    // lineEdit is protected, and the using declaration in SpinBoxAccess makes it nameable here.
    // The member pointer still has the base class's type, so it works on any QAbstractSpinBox
    // without a cast.
    return (box->*&SpinBoxAccess::lineEdit)();
}

QMenu *fieldContextMenu(QAbstractSpinBox *box) {
    // The box's own selectAll leaves out a prefix and suffix, which the line's selectAll would
    // select too.
    QMenu *menu = lineMenu(spinBoxLine(box), [box] { box->selectAll(); });
    menu->actions().constLast()->setText(
        entry("QAbstractSpinBox", "&Select All", QKeySequence::SelectAll));
    menu->addSeparator();
    // The box itself says which steps are possible: a QSpinBox at its maximum that does not wrap
    // offers only the step down.
    const QAbstractSpinBox::StepEnabled steps = (box->*&SpinBoxAccess::stepEnabled)();
    QAction *up = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "&Step up"));
    up->setEnabled(steps.testFlag(QAbstractSpinBox::StepUpEnabled));
    QObject::connect(up, &QAction::triggered, box, [box] { box->stepBy(1); });
    QAction *down = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "Step &down"));
    down->setEnabled(steps.testFlag(QAbstractSpinBox::StepDownEnabled));
    QObject::connect(down, &QAction::triggered, box, [box] { box->stepBy(-1); });
    return menu;
}

void pasteIntoField(QLineEdit *field, QClipboard::Mode mode) {
    const QPointer<QLineEdit> alive(field);
    const QString text = fieldPasteSource().text(mode);
    // The pointer is tested before the field is used, as the field may vanish while the source
    // waits. insert replaces a selection and respects the field's validator and maximum length.
    if (!text.isEmpty() && !alive.isNull() && !field->isReadOnly())
        field->insert(text);
}

void pasteIntoField(QPlainTextEdit *field, QClipboard::Mode mode) {
    pasteIntoMultiLine(field, mode);
}

void pasteIntoField(QTextEdit *field, QClipboard::Mode mode) {
    pasteIntoMultiLine(field, mode);
}

} // namespace morvane
