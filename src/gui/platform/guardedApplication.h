#pragma once

#include <QApplication>

namespace morvane {

// The process's QApplication: every event is delivered inside an exception guard, so an
// exception thrown by a handler is reported and the program goes on instead of ending.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace morvane
