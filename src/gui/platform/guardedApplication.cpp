#include "gui/platform/guardedApplication.h"

#include "core/base/appException.h"

namespace morvane {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

// The window procedures' guard: memory, file and our own exceptions are reported as their
// kind says, anything else with its record; the event counts as not handled.
bool GuardedApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportException(e);
    } catch (...) {
        reportUnexpectedException("QApplication::notify", saveCaughtException());
    }
    return false;
}

} // namespace morvane
