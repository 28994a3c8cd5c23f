/*
 * Checks that a parallel loop runs each index exactly once and passes an item's exception on to
 * its caller. The counters are atomic because items may run on several threads at once.
 */
#include "platform/parallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace morvane {
namespace {

TEST(ParallelFor, RunsEveryItemOnceWhateverTheGrain) {
    // The grain of 1000 is larger than the 500 items.
    for (const std::size_t grain : {std::size_t{1}, std::size_t{4}, std::size_t{1000}}) {
        SCOPED_TRACE(grain);
        std::vector<std::atomic<int>> seen(500);
        parallelFor(seen.size(), grain, [&](std::size_t i) { ++seen[i]; });
        for (const auto &n : seen)
            ASSERT_EQ(n.load(), 1);
    }
    parallelFor(0, 1, [](std::size_t) { FAIL(); });
}

TEST(ParallelFor, AnItemsExceptionReachesTheCallerInsteadOfEndingTheProgram) {
    std::atomic<int> done{0};
    EXPECT_THROW(parallelFor(200, 1,
                             [&](std::size_t i) {
                                 if (i == 7)
                                     throw std::runtime_error("item 7");
                                 ++done;
                             }),
                 std::runtime_error);
    // Item 7 throws before it counts itself, so at most 199 are counted.
    EXPECT_LT(done.load(), 200);
}

} // namespace
} // namespace morvane
