#include "gui/base/fieldPasteFilter.h"

#include "gui/base/fieldPaste.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace morvane {

namespace {

const char kFilterName[] = "fieldPasteFilter";
const char kOwnPaste[] = "morvaneHandlesItsOwnPaste";

// The editable multi-line field of kind Field that the widget is, or whose viewport (which
// takes its mouse input) it is; null for any other.
template <typename Field> Field *multiLineField(QWidget *widget) {
    for (QWidget *w : {widget, widget->parentWidget()}) {
        auto *field = qobject_cast<Field *>(w);
        if (field != nullptr && (field == widget || field->viewport() == widget))
            return (field->textInteractionFlags() & Qt::TextEditable) != 0 ? field : nullptr;
    }
    return nullptr;
}

// The editable line the widget stands for: a one-line field, or the line of a spin box or of
// an editable combo box (which take the keys for their line); null for any other.
QLineEdit *lineField(QWidget *widget) {
    QLineEdit *line = qobject_cast<QLineEdit *>(widget);
    if (auto *box = qobject_cast<QAbstractSpinBox *>(widget))
        line = spinBoxLine(box);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        line = combo->lineEdit();
    return line != nullptr && !line->isReadOnly() ? line : nullptr;
}

// Whether the widget shows the menu its kind has (and not one of its owner's or none).
bool defaultMenu(const QWidget *widget) {
    return widget->contextMenuPolicy() == Qt::DefaultContextMenu;
}

// The menu of the field the widget is, or null where the toolkit's menu reads nothing or the
// field asked for another menu. A combo box hands its event to its line whatever the line's
// own policy; a multi-line field's menu follows the field's policy, wherever the click was.
QMenu *contextMenu(QWidget *widget) {
    if (auto *box = qobject_cast<QAbstractSpinBox *>(widget))
        return defaultMenu(box) && !box->isReadOnly() ? fieldContextMenu(box) : nullptr;
    if (QLineEdit *line = lineField(widget))
        return defaultMenu(widget) ? fieldContextMenu(line) : nullptr;
    if (auto *field = multiLineField<QPlainTextEdit>(widget))
        return defaultMenu(field) ? fieldContextMenu(field) : nullptr;
    if (auto *field = multiLineField<QTextEdit>(widget))
        return defaultMenu(field) ? fieldContextMenu(field) : nullptr;
    return nullptr;
}

// Pastes the source's text (of mode) into the field the widget is; whether it is one.
bool paste(QWidget *widget, QClipboard::Mode mode) {
    if (QLineEdit *line = lineField(widget)) {
        pasteIntoField(line, mode);
    } else if (auto *field = multiLineField<QPlainTextEdit>(widget)) {
        pasteIntoField(field, mode);
    } else if (auto *field = multiLineField<QTextEdit>(widget)) {
        pasteIntoField(field, mode);
    } else {
        return false;
    }
    return true;
}

// A middle click puts the caret where it was before the selection goes in.
bool pasteSelectionAt(QWidget *widget, QPoint at) {
    if (auto *line = qobject_cast<QLineEdit *>(widget); line != nullptr && lineField(line)) {
        line->deselect();
    } else if (auto *field = multiLineField<QPlainTextEdit>(widget)) {
        field->setTextCursor(field->cursorForPosition(at));
    } else if (auto *field = multiLineField<QTextEdit>(widget)) {
        field->setTextCursor(field->cursorForPosition(at));
    } else {
        return false;
    }
    return paste(widget, QClipboard::Selection);
}

// The widget the event went to, unless it is a field that handles its pastes itself (or the
// viewport of one).
QWidget *takenWidget(QObject *watched) {
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr)
        return nullptr;
    const QWidget *parent = widget->parentWidget();
    const bool own = widget->property(kOwnPaste).toBool() ||
                     (parent != nullptr && parent->property(kOwnPaste).toBool());
    return own ? nullptr : widget;
}

class FieldPasteFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::ContextMenu:
            if (QWidget *widget = takenWidget(watched)) {
                if (QMenu *menu = contextMenu(widget)) {
                    menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
                    event->accept();
                    return true;
                }
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
                if (QWidget *widget = takenWidget(watched);
                    widget && paste(widget, QClipboard::Clipboard))
                    return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (const auto *mouse = static_cast<QMouseEvent *>(event);
                mouse->button() == Qt::MiddleButton &&
                QGuiApplication::clipboard()->supportsSelection()) {
                QWidget *widget = takenWidget(watched);
                if (widget && pasteSelectionAt(widget, mouse->position().toPoint()))
                    return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installFieldPasteFilter(QApplication &app) {
    if (app.findChild<QObject *>(QString::fromLatin1(kFilterName), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new FieldPasteFilter(&app);
    filter->setObjectName(QString::fromLatin1(kFilterName));
    app.installEventFilter(filter);
}

void handlesItsOwnPaste(QWidget *field) {
    field->setProperty(kOwnPaste, true);
}

} // namespace morvane
