#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace morvane {

// Milliseconds of a steady clock, wrapping like a 32-bit tick count.
std::uint32_t tickCount();

// The application's idle ticks, read and moved on by its idle passes and by the frame's while
// a modal dialog runs.
// The least time between two command-update passes of one kind, in milliseconds.
inline constexpr std::uint32_t kCmdUiThrottleMs = 150;

struct IdleClock {
    // The last command update of the list windows.
    std::uint32_t lastIdleUpdate = 0;
    // The last command update of the frames.
    std::uint32_t lastCmdUiUpdate = 0;
    // The last script step that ran; 0 when the last pass advanced no script.
    std::uint32_t lastScriptStep = 0;
    // Milliseconds until a command update that a throttle held back may run; 0 when none is
    // owed. The application wakes its passes then.
    std::uint32_t heldBackFor = 0;

    // Whether a throttled command update last run at last may run now; when not, notes when
    // it may.
    bool throttleAllows(std::uint32_t last, std::uint32_t now) {
        const std::uint32_t since = now - last;
        if (since > kCmdUiThrottleMs)
            return true;
        const std::uint32_t wait = kCmdUiThrottleMs + 1 - since;
        if (heldBackFor == 0 || wait < heldBackFor)
            heldBackFor = wait;
        return false;
    }
};

// Runs the application's idle passes whenever the event loop has nothing left to do: each
// time the event dispatcher is about to block (in the main loop and in every modal loop), one
// pass runs with a count that grows from 0; while a pass asks for more, a zero timer wakes the
// loop for the next one. User input and wake() start the count again from 0. So idle work is
// done in small units between events and the program sleeps when there is none.
//
// A stream of timer events can keep the loop from ever blocking; a 5 s check then runs the
// passes 0 and 1 at once when the last user-interface pass is older than that.
class IdleDriver : public QObject {
    Q_OBJECT

public:
    // onIdle(count) does one pass and answers whether more passes are wanted; lastUiPass
    // gives the tick of the last tool-window command-update pass.
    IdleDriver(std::function<bool(int)> onIdle, std::function<std::uint32_t()> lastUiPass,
               QObject *parent = nullptr);
    ~IdleDriver() override;

    // Idle passes are wanted again, counting from 0.
    void wake();
    // Idle passes are wanted again once ms milliseconds have passed, without any input: a pass
    // held back by a throttle still comes, so what a command changed shows by itself. An
    // earlier call still waiting keeps the sooner time.
    void wakeAfter(std::uint32_t ms);
    bool idleWanted() const { return wanted_; }
    int count() const { return count_; }

signals:
    // The event loop is about to wait and no idle work is left: the program is quiet.
    void quiet();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aboutToBlock();
    void runPass();
    void forcedPasses();

    std::function<bool(int)> onIdle_;
    std::function<std::uint32_t()> lastUiPass_;
    bool wanted_ = true;
    int count_ = 0;
    QTimer pass_;
    QTimer later_;
    QTimer starvation_;
    QPointF lastMousePos_;
};

} // namespace morvane
