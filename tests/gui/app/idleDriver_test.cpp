#include "gui/app/idleDriver_p.h"

#include "gui/base/guiTestApp.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

// Runs the event loop for about ms milliseconds.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds or five seconds have passed: a busy machine may take
// far longer than usual to go idle, and the test must not fail for that.
template <typename Done> void spinUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        spin(10);
}

TEST(IdleDriver, PassesCountUpUntilNoWorkIsLeftAndStartAgainAfterInput) {
    guiTestApp();
    std::vector<int> counts;
    int work = 3;
    IdleDriver driver(
        [&](int count) {
            counts.push_back(count);
            return count < 1 || work-- > 0;
        },
        [] { return tickCount(); });
    spinUntil([&] { return !driver.idleWanted(); });
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(driver.idleWanted());

    // Nothing runs while the program waits.
    spin(100);
    EXPECT_EQ(counts.size(), 5u);

    // A key press makes idle work start over from the first pass.
    counts.clear();
    QWidget target;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&target, &key);
    spinUntil([&] { return !driver.idleWanted(); });
    EXPECT_EQ(counts, (std::vector<int>{0, 1}));

    // So does a window deleted once it closed, with no input after it.
    counts.clear();
    (new QWidget)->deleteLater();
    spinUntil([&] { return counts.size() >= 2 && !driver.idleWanted(); });
    EXPECT_EQ(counts, (std::vector<int>{0, 1}));
}

// The program is quiet only once its idle work is done: what an outside driver waits for.
TEST(IdleDriver, IsQuietOnlyWhenNoIdleWorkIsLeft) {
    guiTestApp();
    int work = 3;
    int passesWhenQuiet = -1;
    int passes = 0;
    IdleDriver driver(
        [&](int) {
            ++passes;
            return work-- > 0;
        },
        [] { return tickCount(); });
    QObject::connect(&driver, &IdleDriver::quiet, [&] {
        if (passesWhenQuiet < 0)
            passesWhenQuiet = passes;
    });
    spinUntil([&] { return passesWhenQuiet >= 0; });
    EXPECT_EQ(passesWhenQuiet, 4) << "quiet before the passes were done";
    passesWhenQuiet = -1;
    work = 2;
    passes = 0;
    driver.wake();
    spinUntil([&] { return passesWhenQuiet >= 0; });
    EXPECT_EQ(passesWhenQuiet, 3);
}

// A pass held back by a throttle (the command update right after another) is owed: the
// passes come back by themselves once it may run, with no input in between.
TEST(IdleDriver, PassesAskedForLaterComeWithoutInput) {
    guiTestApp();
    std::vector<int> counts;
    bool heldBack = true;
    IdleDriver *self = nullptr;
    IdleDriver driver(
        [&](int count) {
            counts.push_back(count);
            if (count == 0 && heldBack) {
                heldBack = false;
                self->wakeAfter(30);
            }
            return count < 1;
        },
        [] { return tickCount(); });
    self = &driver;
    spinUntil([&] { return counts.size() >= 4; });
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_FALSE(driver.idleWanted());
}

TEST(IdleDriver, RunsInsideAModalLoopToo) {
    guiTestApp();
    int passes = 0;
    QEventLoop inner; // what a modal dialog runs
    IdleDriver driver(
        [&](int count) {
            ++passes;
            if (count == 2)
                inner.quit();
            return count < 2;
        },
        [] { return tickCount(); });
    QTimer::singleShot(5000, &inner, &QEventLoop::quit);
    inner.exec();
    spin(50);
    EXPECT_EQ(passes, 3);
}

} // namespace
} // namespace morvane
