#include "gui/base/emptyPasteGuard.h"

#include "gui/base/fieldPaste.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace morvane {

namespace {

const char kGuardName[] = "emptyPasteGuard";

// Whether the object is an editable multi-line text field, or the viewport that takes its
// mouse input.
template <typename Field> bool isEditableField(QWidget *widget) {
    for (QWidget *w : {widget, widget->parentWidget()}) {
        auto *field = qobject_cast<Field *>(w);
        if (field != nullptr && (field == widget || field->viewport() == widget))
            return (field->textInteractionFlags() & Qt::TextEditable) != 0;
    }
    return false;
}

bool isEditableTextField(QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    // A field that takes its pastes through the program's source never pastes empty data.
    return widget != nullptr && !pastesThroughSource(widget) &&
           (isEditableField<QPlainTextEdit>(widget) || isEditableField<QTextEdit>(widget));
}

bool nothingToPaste(QClipboard::Mode mode) {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard != nullptr ? clipboard->mimeData(mode) : nullptr;
    return data == nullptr || data->formats().isEmpty();
}

class EmptyPasteGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // A middle click pastes the X selection where the window system has one.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton &&
                isEditableTextField(watched) && QGuiApplication::clipboard()->supportsSelection() &&
                nothingToPaste(QClipboard::Selection))
                return true;
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) &&
                isEditableTextField(watched) && nothingToPaste(QClipboard::Clipboard))
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installEmptyPasteGuard(QApplication &app) {
    if (app.findChild<QObject *>(QString::fromLatin1(kGuardName), Qt::FindDirectChildrenOnly))
        return;
    auto *guard = new EmptyPasteGuard(&app);
    guard->setObjectName(QString::fromLatin1(kGuardName));
    app.installEventFilter(guard);
}

} // namespace morvane
