#include "platform/workerPool.h"

#include "platform/allocationFaults.h"
#include "platform/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morvane {
namespace {

constexpr std::size_t kThreadCounts[] = {1, 2, 3, 8};

TEST(WorkerPool, RunsEveryItemOnceAtEveryThreadCountAndGrain) {
    for (const std::size_t threads : kThreadCounts) {
        const ScopedThreadCount scoped(threads);
        ASSERT_EQ(WorkerPool::instance().threadCount(), threads);
        for (const std::size_t grain : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, grain " + std::to_string(grain));
            std::vector<std::atomic<int>> seen(500);
            parallelFor(seen.size(), grain, [&](std::size_t i) { ++seen[i]; });
            for (const auto &n : seen)
                ASSERT_EQ(n.load(), 1);
        }
    }
}

TEST(WorkerPool, TheCallerAndEveryWorkerRunAtOnce) {
    // Each item waits until all four are running: that happens only when the caller and three
    // workers each hold one at the same time.
    const ScopedThreadCount scoped(4);
    std::atomic<int> arrived{0};
    std::atomic<int> metAll{0};
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> callerTookOne{false};
    parallelFor(4, 1, [&](std::size_t) {
        if (std::this_thread::get_id() == caller)
            callerTookOne = true;
        ++arrived;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (arrived.load() < 4 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        if (arrived.load() == 4)
            ++metAll;
    });
    EXPECT_EQ(metAll.load(), 4);
    EXPECT_TRUE(callerTookOne.load());
}

TEST(WorkerPool, EachThreadOfACallHasASlotOfItsOwnBelowTheCallsThreadCount) {
    for (const std::size_t threads : kThreadCounts) {
        const ScopedThreadCount scoped(threads);
        for (const std::size_t count : {std::size_t{3}, std::size_t{400}}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count));
            const std::size_t slots = WorkerPool::instance().threadsFor(count, 1);
            ASSERT_EQ(slots, std::min(threads, count));
            std::vector<std::atomic<bool>> busy(slots);
            std::atomic<int> clashes{0}, outside{0};
            parallelFor(count, 1, [&](std::size_t) {
                const std::size_t slot = WorkerPool::threadSlot();
                if (slot >= slots) {
                    ++outside;
                    return;
                }
                if (busy[slot].exchange(true))
                    ++clashes;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                busy[slot] = false;
            });
            EXPECT_EQ(outside.load(), 0);
            EXPECT_EQ(clashes.load(), 0);
        }
    }
}

TEST(WorkerPool, ReportsTheFirstFailingItemAsAPlainLoopWould) {
    for (const std::size_t threads : kThreadCounts) {
        SCOPED_TRACE(threads);
        const ScopedThreadCount scoped(threads);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> seen(300);
            try {
                parallelFor(seen.size(), 1, [&](std::size_t i) {
                    ++seen[i];
                    if (i == 40 || i == 41 || i == 200)
                        throw std::runtime_error("item " + std::to_string(i));
                });
                FAIL() << "no exception";
            } catch (const std::runtime_error &e) {
                ASSERT_STREQ(e.what(), "item 40");
            }
            // Everything a plain loop ran before the failure has run, each item once.
            for (std::size_t i = 0; i <= 40; ++i)
                ASSERT_EQ(seen[i].load(), 1) << i;
            for (const auto &n : seen)
                ASSERT_LE(n.load(), 1);
        }
    }
}

TEST(WorkerPool, ANestedCallRunsInlineOnTheOuterItemsThread) {
    const ScopedThreadCount scoped(8);
    std::vector<std::atomic<int>> seen(16 * 64);
    std::atomic<int> strays{0};
    parallelFor(16, 1, [&](std::size_t outer) {
        const std::thread::id mine = std::this_thread::get_id();
        parallelFor(64, 1, [&](std::size_t inner) {
            // The inner call has one thread, so its scratch for slot 0 is the only one.
            if (std::this_thread::get_id() != mine || WorkerPool::threadSlot() != 0)
                ++strays;
            ++seen[outer * 64 + inner];
        });
    });
    EXPECT_EQ(strays.load(), 0);
    for (const auto &n : seen)
        ASSERT_EQ(n.load(), 1);
}

TEST(WorkerPool, RunsInOrderOnTheCallerWhileAllocationFailuresAreCounted) {
    const ScopedThreadCount scoped(8);
    const ScopedAllocationFault fault(1000000, AllocationFaults::Form::ReturnNull);
    std::vector<std::size_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    parallelFor(200, 1, [&](std::size_t i) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        order.push_back(i);
    });
    EXPECT_FALSE(elsewhere);
    ASSERT_EQ(order.size(), 200u);
    for (std::size_t i = 0; i < order.size(); ++i)
        ASSERT_EQ(order[i], i);
}

// Every thread a call spreads over gets at least the work per thread, rounded up to whole
// items, and never less than the caller's grain; the scope puts the figure back.
TEST(WorkerPool, AGrainForWorkGivesEachThreadTheLeastWork) {
    const ScopedThreadCount scoped(8);
    const std::size_t before = WorkerPool::instance().workPerThread();
    {
        const ScopedWorkPerThread least(1000);
        const struct {
            std::size_t itemWork, grain, count, grainWanted, threadsWanted;
        } cases[] = {
            {10, 1, 50, 100, 1},   // 500 units in all: one thread
            {10, 1, 250, 100, 2},  // 2500 units: two threads of at least 1000
            {300, 1, 40, 4, 8},    // 1000 / 300 rounds up: 3 items would be 900 units
            {2000, 3, 40, 3, 8},   // items larger than the least: the grain counts
            {0, 1, 1000, 1000, 1}, // an item of no work counts as one unit
            {1, 1, 8000, 1000, 8}, // exactly the least to each of eight threads
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(c.itemWork) + " units, grain " + std::to_string(c.grain));
            const std::size_t grain = WorkerPool::instance().grainForWork(c.itemWork, c.grain);
            EXPECT_EQ(grain, c.grainWanted);
            EXPECT_EQ(WorkerPool::instance().threadsFor(c.count, grain), c.threadsWanted);
        }
    }
    EXPECT_EQ(WorkerPool::instance().workPerThread(), before);
    const ScopedWorkPerThread none(0);
    EXPECT_EQ(WorkerPool::instance().grainForWork(5, 4), 4u);
}

// Above the spare figure, the least work a thread is given follows the machine: the spare
// figure while half the processors are free, else the set one.
TEST(WorkerPool, AFreeMachineSpreadsSmallerWork) {
    const std::size_t spare = WorkerPool::kSpareWorkPerThread;
    const ScopedWorkPerThread least(8 * spare);
    for (int i = 0; i < 3; ++i) {
        const bool free = WorkerPool::processorsToSpare();
        const std::size_t grain = WorkerPool::instance().grainForWork(spare / 4, 1);
        // The machine may change between the two questions; the grain is one of the two.
        EXPECT_TRUE(grain == 4 || grain == 32) << grain;
        if (free == WorkerPool::processorsToSpare())
            EXPECT_EQ(grain, free ? 4u : 32u);
    }
}

TEST(WorkerPool, CallsFromTwoThreadsAtOnceBothFinish) {
    const ScopedThreadCount scoped(3);
    std::vector<std::atomic<int>> seen(2 * 2000);
    auto call = [&](std::size_t half) {
        for (int round = 0; round < 20; ++round)
            parallelFor(2000, 1, [&](std::size_t i) { ++seen[half * 2000 + i]; });
    };
    std::thread other(call, 1);
    call(0);
    other.join();
    for (const auto &n : seen)
        ASSERT_EQ(n.load(), 20);
}

} // namespace
} // namespace morvane
