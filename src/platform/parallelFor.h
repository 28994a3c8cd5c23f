#pragma once

#include <cstddef>
#include <functional>

namespace morvane {

// Runs fn(0) .. fn(count - 1) spread over worker threads (the caller's thread among them, at
// most one per processor, never more than 8, and one for every `grain` items, so that small
// jobs stay on the caller's thread) and returns when every call has finished.
// The items must not depend on each other's order. The first exception an item throws is
// thrown again here once all threads have stopped; the items not yet started are skipped.
void parallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t)> &fn);

} // namespace morvane
