#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

namespace morvane {

// The one QApplication of a GUI test program, made on first use and kept for the run.
inline QApplication &guiTestApp() {
    static int argc = 1;
    static char name[] = "morvane-test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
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
