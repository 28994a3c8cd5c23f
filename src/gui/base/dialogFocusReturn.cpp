#include "gui/base/dialogFocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

namespace morvane {

namespace {

const char kFilterName[] = "dialogFocusReturn";
const char kOpenerName[] = "dialogOpener";

// The window that was active when a dialog came up, kept with the dialog (as its child) so that
// it goes with it.
class Opener : public QObject {
public:
    Opener(QDialog &dialog, QWidget *window) : QObject(&dialog), window(window) {
        setObjectName(QLatin1String(kOpenerName));
    }
    QPointer<QWidget> window;
};

Opener *openerOf(const QDialog &dialog) {
    return static_cast<Opener *>(
        dialog.findChild<QObject *>(QLatin1String(kOpenerName), Qt::FindDirectChildrenOnly));
}

class DialogFocusReturn : public QObject {
public:
    explicit DialogFocusReturn(QObject *parent) : QObject(parent) {
        setObjectName(QLatin1String(kFilterName));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog == nullptr || !dialog->isWindow())
            return false;
        Opener *opener = openerOf(*dialog);
        if (type == QEvent::Show) {
            QWidget *active = QApplication::activeWindow();
            if (opener == nullptr)
                opener = new Opener(*dialog, nullptr);
            opener->window = active != dialog ? active : nullptr;
            return false;
        }
        // Only a dialog that holds the keyboard as it goes leaves the focus to nobody. The
        // toolkit has let go of its active window by now; the window system's focus is still
        // the dialog's.
        if (QGuiApplication::focusWindow() == nullptr ||
            QGuiApplication::focusWindow() != dialog->windowHandle())
            return false;
        QWidget *back = opener != nullptr ? opener->window.data() : nullptr;
        if (back == nullptr && dialog->parentWidget() != nullptr)
            back = dialog->parentWidget()->window();
        if (back != nullptr && back != dialog && back->isVisible())
            back->activateWindow();
        return false;
    }
};

} // namespace

void installDialogFocusReturn(QApplication &app) {
    if (app.findChild<QObject *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly) ==
        nullptr)
        app.installEventFilter(new DialogFocusReturn(&app));
}

} // namespace morvane
