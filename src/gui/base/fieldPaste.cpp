#include "gui/base/fieldPaste.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace morvane {

namespace {

const char kThroughSource[] = "morvanePastesThroughSource";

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

FieldPasteSource *installed = nullptr;

// The toolkit's own words for the menu entries, in its translation for the field's kind.
QString entry(const char *context, const char *text, QKeySequence::StandardKey key) {
    QString shown = QCoreApplication::translate(context, text);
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

// The entries both kinds of field answer alike; delete differs.
template <typename Field> MenuActions actionsOf(Field *field) {
    MenuActions act;
    act.undo = [field] { field->undo(); };
    act.redo = [field] { field->redo(); };
    act.cut = [field] { field->cut(); };
    act.copy = [field] { field->copy(); };
    act.paste = [field] { pasteIntoField(field, QClipboard::Clipboard); };
    act.selectAll = [field] { field->selectAll(); };
    return act;
}

QMenu *buildMenu(QWidget *field, const MenuState &s, const MenuActions &act) {
    auto *menu = new QMenu(field);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const char *text, QKeySequence::StandardKey key, bool enabled,
                         const std::function<void()> &run) {
        QAction *action = menu->addAction(entry(s.context, text, key));
        action->setEnabled(enabled);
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
    add("Select All", QKeySequence::SelectAll, s.hasText && !s.allSelected, act.selectAll);
    return menu;
}

bool editable(const QPlainTextEdit *field) {
    return (field->textInteractionFlags() & Qt::TextEditable) != 0;
}

// Sends a multi-line field's context menu, paste keys and middle click to the source.
class ThroughSource final : public QObject {
public:
    explicit ThroughSource(QPlainTextEdit *field) : QObject(field), field_(field) {
        field->installEventFilter(this);
        field->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::ContextMenu:
            fieldContextMenu(field_)->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        case QEvent::KeyPress:
            if (watched != field_ || !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
                break;
            if (editable(field_))
                pasteIntoField(field_, QClipboard::Clipboard);
            return true;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (watched != field_->viewport() || mouse->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection())
                break;
            if (editable(field_)) {
                field_->setTextCursor(field_->cursorForPosition(mouse->position().toPoint()));
                pasteIntoField(field_, QClipboard::Selection);
            }
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit *field_;
};

} // namespace

FieldPasteSource &fieldPasteSource() {
    static DesktopClipboard desktop;
    return installed != nullptr ? *installed : desktop;
}

void setFieldPasteSource(FieldPasteSource *source) {
    installed = source;
}

QMenu *fieldContextMenu(QLineEdit *field) {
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
    return buildMenu(field, state, act);
}

QMenu *fieldContextMenu(QPlainTextEdit *field) {
    const QTextDocument *document = field->document();
    const QTextCursor cursor = field->textCursor();
    const bool undoRedo = field->isUndoRedoEnabled();
    const MenuState state{"QWidgetTextControl",
                          editable(field),
                          undoRedo && document->isUndoAvailable(),
                          undoRedo && document->isRedoAvailable(),
                          cursor.hasSelection(),
                          !document->isEmpty(),
                          cursor.selectedText().size() == document->characterCount() - 1};
    MenuActions act = actionsOf(field);
    act.remove = [field] {
        QTextCursor cursor = field->textCursor();
        cursor.removeSelectedText();
        field->setTextCursor(cursor);
    };
    act.selectAll = [field] { field->selectAll(); };
    return buildMenu(field, state, act);
}

void pasteIntoField(QLineEdit *field, QClipboard::Mode mode) {
    const QString text = fieldPasteSource().text(mode);
    if (!text.isEmpty() && !field->isReadOnly())
        field->insert(text);
}

void pasteIntoField(QPlainTextEdit *field, QClipboard::Mode mode) {
    const QString text = fieldPasteSource().text(mode);
    if (text.isEmpty() || !editable(field))
        return;
    QTextCursor cursor = field->textCursor();
    cursor.insertText(text);
    field->setTextCursor(cursor);
}

void pasteThroughSource(QPlainTextEdit *field) {
    field->setProperty(kThroughSource, true);
    new ThroughSource(field);
}

bool pastesThroughSource(const QObject *field) {
    // The field's viewport takes its mouse input.
    const QObject *parent = field->parent();
    return field->property(kThroughSource).toBool() ||
           (parent != nullptr && parent->property(kThroughSource).toBool());
}

} // namespace morvane
