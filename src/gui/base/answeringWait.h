#pragma once

#include "gui/base/waitCursor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <future>
#include <type_traits>
#include <utility>

namespace morvane {

// How often a wait looks whether what it waits for has come.
inline constexpr std::chrono::milliseconds kAnsweringWaitSlice{10};

// Turns the thread's event loop, handling the events that flags allow, until done() holds; done
// is asked every slice.
template <typename Done> void turnEventLoopUntil(Done done, QEventLoop::ProcessEventsFlags flags) {
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(kAnsweringWaitSlice);
    loop.exec(flags);
}

// Waits for future (a std::future or std::shared_future) under the wait cursor while the
// thread's windows keep answering: the event loop turns meanwhile, so that the window manager's
// pings are answered, windows repaint and timers run, while the user's input waits until the
// end, as it would behind a wait that held the thread. Gives up after limit; whether the future
// is ready. Without an application it only blocks.
template <typename Future>
bool waitAnswering(const Future &future,
                   std::chrono::milliseconds limit = std::chrono::milliseconds::max()) {
    using Clock = std::chrono::steady_clock;
    const auto ready = [&future] {
        return future.wait_for(std::chrono::milliseconds::zero()) == std::future_status::ready;
    };
    if (ready())
        return true;
    const Clock::time_point start = Clock::now();
    const auto over = [&] {
        return limit != std::chrono::milliseconds::max() && Clock::now() - start >= limit;
    };
    const WaitCursor cursor;
    if (QCoreApplication::instance() == nullptr) {
        if (limit == std::chrono::milliseconds::max())
            future.wait();
        else
            future.wait_for(limit);
        return ready();
    }
    turnEventLoopUntil([&] { return ready() || over(); }, QEventLoop::ExcludeUserInputEvents);
    // The input held back waits in the window system's queue, which the loop's next turn
    // handles only when woken: nothing else may come to wake it.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
    return ready();
}

// Runs work on a thread of its own and gives its result, waiting as waitAnswering does until it
// is done: for a call into another program or a device that may take seconds and cannot be
// abandoned half way.
template <typename Work> std::invoke_result_t<Work> runAnswering(Work work) {
    std::future<std::invoke_result_t<Work>> result =
        std::async(std::launch::async, std::move(work));
    waitAnswering(result);
    return result.get();
}

} // namespace morvane
