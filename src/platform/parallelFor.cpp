#include "platform/parallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace morvane {

void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t)> &fn) {
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = count / std::max<std::size_t>(grain, 1);
    const std::size_t threads = std::min({wanted, processors, std::size_t{8}});
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            fn(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr first;
    std::mutex firstLock;
    auto work = [&] {
        for (std::size_t i = next++; i < count && !failed; i = next++) {
            try {
                fn(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(firstLock);
                if (!first)
                    first = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    try {
        for (std::size_t t = 1; t < threads; ++t)
            pool.emplace_back(work);
    } catch (...) {
        // Fewer threads than wanted: the ones running and this one finish the work.
    }
    work();
    for (std::thread &thread : pool)
        thread.join();
    if (first)
        std::rethrow_exception(first);
}

} // namespace morvane
