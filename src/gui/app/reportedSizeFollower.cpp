#include "gui/app/reportedSizeFollower_p.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

namespace morvane {

namespace {

constexpr char kFollowerName[] = "reportedSizeFollower";

class ReportedSizeFollower final : public QObject {
public:
    explicit ReportedSizeFollower(QWidget &widget) : QObject(&widget), widget_(widget) {
        setObjectName(QLatin1String(kFollowerName));
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // The window system shows the window after each report of its geometry.
        if (event->type() == QEvent::Expose) {
            const QSize reported = static_cast<QWindow *>(watched)->size();
            if (widget_.isVisible() && !reported.isEmpty() && reported != widget_.size()) {
                // The report Qt held back, passed on as Qt passes one: the widget takes the
                // size without asking the window manager again, which would take a request
                // for a maximised window as the size to restore it to.
                QResizeEvent resize(reported, widget_.size());
                QCoreApplication::sendEvent(watched, &resize);
            }
        }
        return false;
    }

private:
    QWidget &widget_;
};

} // namespace

void followReportedSize(QWidget &window) {
    QWindow *handle = window.windowHandle();
    if (handle == nullptr ||
        window.findChild<QObject *>(QLatin1String(kFollowerName), Qt::FindDirectChildrenOnly))
        return;
    handle->installEventFilter(new ReportedSizeFollower(window));
}

} // namespace morvane
