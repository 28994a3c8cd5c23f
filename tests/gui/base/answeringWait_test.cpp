// A wait for another program or a device that keeps the event loop turning under the wait
// cursor, gives up at its limit and hands back the result of work run beside it.

#include "gui/base/answeringWait.h"

#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace morvane::test {
namespace {

using namespace std::chrono_literals;

class AnsweringWaitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    // Counts the timer's turns while the wait cursor shows.
    void SetUp() override {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            if (cursor != nullptr && cursor->shape() == Qt::WaitCursor)
                ++turnsUnderWaitCursor;
        });
        timer.start(1ms);
    }
    QTimer timer;
    int turnsUnderWaitCursor = 0;
};

// An answer that only a turn of the event loop brings ends the wait; one that never comes ends
// it at the limit; one already there does not show the wait cursor at all.
TEST_F(AnsweringWaitTest, EndsAtTheAnswerOrAtTheLimit) {
    std::promise<int> answer;
    QTimer::singleShot(20ms, [&] { answer.set_value(7); });
    std::future<int> future = answer.get_future();
    EXPECT_TRUE(waitAnswering(future, 60s));
    EXPECT_EQ(future.get(), 7);
    EXPECT_GT(turnsUnderWaitCursor, 0);

    std::promise<int> never;
    const std::shared_future<int> silent = never.get_future().share();
    turnsUnderWaitCursor = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(waitAnswering(silent, 50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    EXPECT_GT(turnsUnderWaitCursor, 0);

    std::promise<int> given;
    given.set_value(1);
    turnsUnderWaitCursor = 0;
    EXPECT_TRUE(waitAnswering(given.get_future().share()));
    EXPECT_EQ(turnsUnderWaitCursor, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Work that takes a while runs on a thread of its own and its result comes back, the event loop
// turning meanwhile.
TEST_F(AnsweringWaitTest, RunsWorkBesideTheEventLoop) {
    const std::thread::id gui = std::this_thread::get_id();
    std::thread::id ranOn;
    const std::string result = runAnswering([&] {
        ranOn = std::this_thread::get_id();
        std::this_thread::sleep_for(30ms);
        return std::string("done");
    });
    EXPECT_EQ(result, "done");
    EXPECT_NE(ranOn, gui);
    EXPECT_GT(turnsUnderWaitCursor, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace morvane::test
