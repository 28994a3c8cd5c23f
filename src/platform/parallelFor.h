#pragma once

#include <cstddef>
#include <functional>

namespace morvane {

// Runs fn(0) .. fn(count - 1) on the worker pool (the caller's thread among its threads, one
// thread for every `grain` items at most, so that small jobs stay on the caller's thread) and
// returns when every call has finished. The items must not depend on each other's order.
// When items throw, the lowest-numbered item's exception is thrown again here once all
// threads have stopped, and the items after it not yet started are skipped. Calls made from
// inside an item, and calls made while the allocation-failure hook counts, run in order on the
// calling thread.
void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t)> &fn);

} // namespace morvane
