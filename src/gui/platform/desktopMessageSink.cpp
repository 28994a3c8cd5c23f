/*
 * Shows the program's messages as Qt dialogs and turns a quit request into the end of the event
 * loop. showBox maps the icon and button parts of the style to Qt's values, waits for the answer
 * and maps the pressed button back to a BoxResult. Without an application object, or in an
 * unattended run, it hands the call to the base sink instead.
 */
#include "gui/platform/desktopMessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

namespace morvane {

namespace {

QMessageBox::Icon iconOf(BoxStyle style) {
    switch (boxIcon(style)) {
    case BoxStyle::IconStop:
        return QMessageBox::Critical;
    case BoxStyle::IconQuestion:
        return QMessageBox::Question;
    case BoxStyle::IconExclamation:
        return QMessageBox::Warning;
    case BoxStyle::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons buttonsOf(BoxStyle style) {
    switch (boxButtons(style)) {
    case BoxStyle::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxStyle::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxStyle::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

BoxResult resultOf(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return BoxResult::Ok;
    case QMessageBox::Cancel:
        return BoxResult::Cancel;
    case QMessageBox::Yes:
        return BoxResult::Yes;
    case QMessageBox::No:
        return BoxResult::No;
    default:
        return BoxResult::Cancel;
    }
}

} // namespace

BoxResult DesktopMessageSink::showBox(std::string_view text, WindowHandle owner,
                                      std::string_view caption, BoxStyle style) {
    // QMessageBox needs a live QApplication, so a message raised before it is built must not reach
    // the dialog code.
    if (!qApp || unattended_)
        return MessageSink::showBox(text, owner, caption, style);
    QMessageBox box(iconOf(style), QString::fromUtf8(caption.data(), caption.size()),
                    QString::fromUtf8(text.data(), text.size()), buttonsOf(style),
                    static_cast<QWidget *>(owner));
    box.setWindowModality(Qt::ApplicationModal);
    return resultOf(box.exec());
}

void DesktopMessageSink::requestQuit(int exitCode) {
    MessageSink::requestQuit(exitCode);
    // Queued because QCoreApplication::exit does nothing while no event loop runs: the posted call
    // waits for the loop, and runs on the application's thread whichever thread asked.
    if (qApp)
        QMetaObject::invokeMethod(
            qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

} // namespace morvane
