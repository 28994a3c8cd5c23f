#include "platform/workerPool.h"

#include "platform/allocationFaults.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>
#include <system_error>

namespace morvane {

namespace {

// Set while this thread runs an item of a call, so that a call made from inside one runs inline.
thread_local bool insideItem = false;
thread_local std::size_t slot = 0;

// Restores the thread's item state when a run ends, however it ends.
class ItemScope {
public:
    explicit ItemScope(std::size_t slotNow) : outer_(insideItem), outerSlot_(slot) {
        insideItem = true;
        slot = slotNow;
    }
    ~ItemScope() {
        insideItem = outer_;
        slot = outerSlot_;
    }
    ItemScope(const ItemScope &) = delete;
    ItemScope &operator=(const ItemScope &) = delete;

private:
    bool outer_;
    std::size_t outerSlot_;
};

void runInline(std::size_t count, const std::function<void(std::size_t)> &fn) {
    const ItemScope scope(0);
    for (std::size_t i = 0; i < count; ++i)
        fn(i);
}

} // namespace

struct WorkerPool::Job {
    const std::function<void(std::size_t)> *fn = nullptr;
    std::size_t count = 0;
    std::size_t helpers = 0; // workers that may join, besides the caller
    std::size_t joined = 0;  // guarded by the pool's mutex_
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> failedAt{std::numeric_limits<std::size_t>::max()};
    std::mutex errorMutex;
    std::exception_ptr error;
};

WorkerPool &WorkerPool::instance() {
    // Never destroyed: a call made while static objects are destroyed still finds the pool.
    static WorkerPool &pool = *new WorkerPool;
    return pool;
}

WorkerPool::WorkerPool() {
    startWorkers(machineThreads() - 1);
}

std::size_t WorkerPool::machineThreads() {
    return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t WorkerPool::threadsFor(std::size_t count, std::size_t grain) const {
    if (insideItem || AllocationFaults::armed())
        return 1;
    return std::clamp<std::size_t>(count / std::max<std::size_t>(grain, 1), 1, threadCount());
}

std::size_t WorkerPool::grainForWork(std::size_t itemWork, std::size_t grain) const {
    const std::size_t least =
        processorsToSpare() ? std::min(workPerThread(), kSpareWorkPerThread) : workPerThread();
    const std::size_t item = std::max<std::size_t>(itemWork, 1);
    return std::max(grain, (least + item - 1) / item);
}

bool WorkerPool::processorsToSpare() {
    // The system's count of tasks ready to run, read again once it is older than this; 0 is
    // never read. Work that runs in one thread anyway does not read it.
    constexpr std::int64_t kFreshNs = 20'000'000;
    static std::atomic<std::int64_t> readAt{0};
    static std::atomic<bool> spare{false};
    if (insideItem || AllocationFaults::armed())
        return false;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::int64_t last = readAt.load(std::memory_order_relaxed);
    if ((last != 0 && now - last < kFreshNs) ||
        !readAt.compare_exchange_strong(last, now, std::memory_order_relaxed))
        return spare.load(std::memory_order_relaxed);
    // The fourth field of the load figures is "ready/total"; the reader itself is one of the
    // ready tasks. Without the figures the machine counts as busy. The three load averages
    // before it are skipped as words: read as numbers they would follow the locale's decimal
    // point, which the program sets from the user's.
    long ready = std::numeric_limits<long>::max();
    if (std::FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%*s %*s %*s %ld/", &ready) != 1)
            ready = std::numeric_limits<long>::max();
        std::fclose(f);
    }
    const bool spareNow = ready <= static_cast<long>(machineThreads() / 2);
    spare.store(spareNow, std::memory_order_relaxed);
    return spareNow;
}

std::size_t WorkerPool::workPerThread() const {
    return workPerThread_.load(std::memory_order_relaxed);
}

void WorkerPool::setWorkPerThread(std::size_t units) {
    workPerThread_.store(units, std::memory_order_relaxed);
}

std::size_t WorkerPool::threadSlot() {
    return slot;
}

std::size_t WorkerPool::threadCount() const {
    return threads_.load(std::memory_order_relaxed);
}

void WorkerPool::setThreadCount(std::size_t threads) {
    const std::lock_guard call(callMutex_);
    stopWorkers();
    startWorkers((threads == 0 ? machineThreads() : threads) - 1);
}

void WorkerPool::startWorkers(std::size_t helpers) {
    workers_.reserve(helpers);
    try {
        for (std::size_t i = 0; i < helpers; ++i)
            workers_.emplace_back(&WorkerPool::workerLoop, this);
    } catch (const std::system_error &) {
        // The system gave fewer threads than asked: the ones started do the work.
    }
    threads_.store(workers_.size() + 1, std::memory_order_relaxed);
}

void WorkerPool::stopWorkers() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &worker : workers_)
        worker.join();
    workers_.clear();
    const std::lock_guard lock(mutex_);
    stopping_ = false;
}

void WorkerPool::workerLoop() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] {
            return stopping_ || (job_ && generation_ != seen && job_->joined < job_->helpers);
        });
        if (stopping_)
            return;
        seen = generation_;
        Job &job = *job_;
        const std::size_t mySlot = ++job.joined;
        ++active_;
        lock.unlock();
        runItems(job, mySlot);
        lock.lock();
        if (--active_ == 0)
            done_.notify_one();
    }
}

void WorkerPool::runItems(Job &job, std::size_t slotNow) {
    const ItemScope scope(slotNow);
    for (std::size_t i = job.next++; i < job.count; i = job.next++) {
        // Items are handed out in order, so once one after the failed item comes up, every
        // item a plain loop would have run before the failure has started.
        if (i > job.failedAt.load())
            break;
        try {
            (*job.fn)(i);
        } catch (...) {
            const std::lock_guard lock(job.errorMutex);
            if (i < job.failedAt.load()) {
                job.failedAt.store(i);
                job.error = std::current_exception();
            }
        }
    }
}

void WorkerPool::run(std::size_t count, std::size_t grain,
                     const std::function<void(std::size_t)> &fn) {
    if (count == 0)
        return;
    if (insideItem || AllocationFaults::armed())
        return runInline(count, fn);
    std::size_t threads = threadsFor(count, grain);
    std::unique_lock call(callMutex_, std::defer_lock);
    if (threads > 1) {
        if (!call.try_lock())
            return runInline(count, fn);
        threads = std::min(threads, workers_.size() + 1);
    }
    if (threads <= 1) {
        // Too little work to share: a plain loop, whose items may still spread their own.
        if (call.owns_lock())
            call.unlock();
        for (std::size_t i = 0; i < count; ++i)
            fn(i);
        return;
    }

    Job job;
    job.fn = &fn;
    job.count = count;
    job.helpers = threads - 1;
    {
        const std::lock_guard lock(mutex_);
        job_ = &job;
        ++generation_;
    }
    wake_.notify_all();
    runItems(job, 0);
    {
        // No worker joins once the job is withdrawn, and the job lives until the last has left.
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return active_ == 0; });
        job_ = nullptr;
    }
    if (job.error)
        std::rethrow_exception(job.error);
}

ScopedThreadCount::ScopedThreadCount(std::size_t threads)
    : previous_(WorkerPool::instance().threadCount()) {
    WorkerPool::instance().setThreadCount(threads);
}

ScopedThreadCount::~ScopedThreadCount() {
    WorkerPool::instance().setThreadCount(previous_);
}

ScopedWorkPerThread::ScopedWorkPerThread(std::size_t units)
    : previous_(WorkerPool::instance().workPerThread()) {
    WorkerPool::instance().setWorkPerThread(units);
}

ScopedWorkPerThread::~ScopedWorkPerThread() {
    WorkerPool::instance().setWorkPerThread(previous_);
}

} // namespace morvane
