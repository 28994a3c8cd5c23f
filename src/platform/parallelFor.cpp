/*
 * Passes the loop unchanged to the shared WorkerPool instance, which runs it.
 */
#include "platform/parallelFor.h"

#include "platform/workerPool.h"

namespace morvane {

void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t)> &fn) {
    WorkerPool::instance().run(count, grain, fn);
}

} // namespace morvane
