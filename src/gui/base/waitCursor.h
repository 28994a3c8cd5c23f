#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace morvane {

// Shows the wait cursor for the lifetime of the object, restored on every way out.
class WaitCursor {
public:
    WaitCursor() {
        if (qGuiApp != nullptr)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor() {
        if (qGuiApp != nullptr)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace morvane
