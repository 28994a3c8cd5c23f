#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace morvane {

// A pool of worker threads, one per processor, that heavy image work spreads its bands over.
// A call to run() returns only when every item has finished, and the calling thread works on
// the items too, so from outside the program stays single-threaded: nothing runs on after the
// call, and the caller sees the same results and the same error as a plain loop would give.
//
// The items run in one thread, in order, when
// - the call is made from inside an item (a nested call: the outer call already keeps every
//   thread busy, and waiting on the pool from a worker could deadlock),
// - another thread's call holds the pool (the threads are busy anyway),
// - the allocation-failure hook is armed (it counts allocations, and the k-th allocation must
//   be the same one on every run),
// - or there is not one `grain` of items per extra thread.
class WorkerPool {
public:
    static WorkerPool &instance();

    // Threads that take part in a call, the caller's counted; 1 runs everything on the caller.
    std::size_t threadCount() const;
    // Sets the number of threads taking part (0 = one per processor). Waits for a running call;
    // never called from inside an item.
    void setThreadCount(std::size_t threads);
    // One per processor the machine has.
    static std::size_t machineThreads();
    // The threads a call of count items and this grain made now spreads over, the caller's
    // counted (1 for a call that runs in one thread).
    std::size_t threadsFor(std::size_t count, std::size_t grain) const;
    // The grain for a call whose items are about itemWork units of work each (a pixel of one
    // layer or plane a unit): at least `grain` items, and at least workPerThread() units, to a
    // thread; while the machine has processors to spare, at least the smaller of that and
    // kSpareWorkPerThread.
    std::size_t grainForWork(std::size_t itemWork, std::size_t grain) const;
    // Units of work (a pixel of one layer or plane each) a thread is given at least on a busy
    // machine: about a millisecond of one core's blending. A call waits for the slowest worker
    // that took an item, and on a busy machine a worker can wait a whole time slice for a
    // core, so work smaller than this (a stroke step's rectangle, a small layer's preview)
    // stays on the calling thread there.
    std::size_t workPerThread() const;
    // Units a thread is given at least while fewer tasks are ready to run than half the
    // processors: the workers then start at once, and a stroke step's rectangle spread over
    // them is drawn in a fraction of the time (about an eighth of a millisecond of blending).
    static constexpr std::size_t kSpareWorkPerThread = std::size_t{1} << 18;
    // Whether fewer tasks are ready to run than half the machine's processors, as the system
    // counted them at most a few milliseconds ago.
    static bool processorsToSpare();
    // Sets it (0: only the grain counts); tests set it low to spread small fixtures.
    void setWorkPerThread(std::size_t units);
    // Which of its call's threads runs the current item: 0 for the caller and for every item
    // of a call that runs in one thread, 1 and up for the workers; always below threadsFor()
    // of that call, so a call can give each thread its own scratch.
    static std::size_t threadSlot();

    // Runs fn(0) .. fn(count - 1), items spread over the threads, at most one thread for every
    // `grain` items. The items must not depend on each other's order. When items throw, the
    // exception of the lowest-numbered one is thrown again here once all threads have stopped,
    // and items after it that had not started are skipped: what a plain loop would report.
    void run(std::size_t count, std::size_t grain, const std::function<void(std::size_t)> &fn);

    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

private:
    struct Job;

    WorkerPool();
    void startWorkers(std::size_t helpers);
    void stopWorkers();
    void workerLoop();
    static void runItems(Job &job, std::size_t slot);

    // Held by the caller of run() for the whole call; setThreadCount takes it too.
    mutable std::mutex callMutex_;
    // Guards job_, generation_, active_ and stopping_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    Job *job_ = nullptr;
    std::uint64_t generation_ = 0;
    std::size_t active_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
    std::atomic<std::size_t> threads_{1};
    std::atomic<std::size_t> workPerThread_{std::size_t{1} << 21};
};

// Sets the pool's thread count for one scope (a benchmark, a test comparing thread counts) and
// puts the previous count back when the scope ends.
class ScopedThreadCount {
public:
    explicit ScopedThreadCount(std::size_t threads);
    ~ScopedThreadCount();
    ScopedThreadCount(const ScopedThreadCount &) = delete;
    ScopedThreadCount &operator=(const ScopedThreadCount &) = delete;

private:
    std::size_t previous_;
};

// Sets the pool's work per thread for one scope (a test spreading a small fixture over the
// threads) and puts the previous figure back when the scope ends.
class ScopedWorkPerThread {
public:
    explicit ScopedWorkPerThread(std::size_t units);
    ~ScopedWorkPerThread();
    ScopedWorkPerThread(const ScopedWorkPerThread &) = delete;
    ScopedWorkPerThread &operator=(const ScopedWorkPerThread &) = delete;

private:
    std::size_t previous_;
};

} // namespace morvane
