#include "gui/app/idleDriver_p.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>

namespace morvane {

std::uint32_t tickCount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

namespace {

constexpr int kStarvationMs = 5000;

// The events after which idle work starts again from its first pass: what the user does,
// windows appearing or changing size, and objects deleted once they closed.
bool endsIdleness(const QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::WindowActivate:
    // A paper window or document deleted after it closed changes what the commands can do.
    case QEvent::DeferredDelete:
        return true;
    default:
        return false;
    }
}

} // namespace

IdleDriver::IdleDriver(std::function<bool(int)> onIdle, std::function<std::uint32_t()> lastUiPass,
                       QObject *parent)
    : QObject(parent), onIdle_(std::move(onIdle)), lastUiPass_(std::move(lastUiPass)) {
    pass_.setSingleShot(true);
    pass_.setInterval(0);
    connect(&pass_, &QTimer::timeout, this, &IdleDriver::runPass);
    later_.setSingleShot(true);
    connect(&later_, &QTimer::timeout, this, &IdleDriver::wake);
    starvation_.setInterval(kStarvationMs);
    connect(&starvation_, &QTimer::timeout, this, &IdleDriver::forcedPasses);
    starvation_.start();
    if (auto *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &IdleDriver::aboutToBlock);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

IdleDriver::~IdleDriver() {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void IdleDriver::wake() {
    wanted_ = true;
    count_ = 0;
    if (!starvation_.isActive())
        starvation_.start();
}

void IdleDriver::wakeAfter(std::uint32_t ms) {
    const int wait = static_cast<int>(std::min<std::uint32_t>(ms, kStarvationMs));
    if (!later_.isActive() || later_.remainingTime() > wait)
        later_.start(wait);
}

bool IdleDriver::eventFilter(QObject *watched, QEvent *event) {
    if (endsIdleness(event))
        wake();
    else if (event->type() == QEvent::MouseMove) {
        // Only a move to another place counts, as a mouse standing still sends none.
        const QPointF pos = static_cast<QMouseEvent *>(event)->globalPosition();
        if (pos != lastMousePos_) {
            lastMousePos_ = pos;
            wake();
        }
    }
    return QObject::eventFilter(watched, event);
}

void IdleDriver::aboutToBlock() {
    // The pass runs from a timer rather than inside the dispatcher's signal, so it sees a
    // consistent loop and may paint.
    if (!wanted_)
        emit quiet();
    else if (!pass_.isActive())
        pass_.start();
}

void IdleDriver::runPass() {
    if (!wanted_)
        return;
    if (!onIdle_(count_++)) {
        wanted_ = false;
        starvation_.stop();
    }
}

void IdleDriver::forcedPasses() {
    if (!wanted_)
        return;
    if (tickCount() - lastUiPass_() > static_cast<std::uint32_t>(kStarvationMs)) {
        onIdle_(0);
        onIdle_(1);
    }
}

} // namespace morvane
