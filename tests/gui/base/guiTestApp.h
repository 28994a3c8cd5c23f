#pragma once

#include <QApplication>
#include <QFontDatabase>
#include <QTimer>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <functional>

namespace morvane {

// The one QApplication of a GUI test program, made on first use and kept for the run.
inline QApplication &guiTestApp() {
    static int argc = 1;
    static char name[] = "morvane-test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        auto *made = new QApplication(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
        // Fontconfig keeps a few blocks of its parsed configuration for the life of the
        // process. Matching them against the leak suppressions makes the checker read its
        // own debug information at every exit, about half a second per test process; the
        // font list loaded here, with the checker looking away, keeps them out of the report.
        __lsan::ScopedDisabler fontListIsKeptForTheRun;
        QFontDatabase::families();
#endif
        return made;
    }();
    return *app;
}

// Runs act on the modal dialog of type T as soon as it shows; call before the dialog's exec.
template <typename T> void whenModalShows(std::function<void(T *)> act) {
    auto *timer = new QTimer(&guiTestApp());
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dlg);
        }
    });
    timer->start(10);
}

} // namespace morvane
