#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(CpuLevel, X86_64AlwaysHasSse2) {
#if defined(__x86_64__)
    EXPECT_GE(detectCpuLevel(), 3);
#endif
    EXPECT_LE(detectCpuLevel(), 5);
}

// Only the SSE3 bit decides whether the processor gets the slow-processor warning (class 0);
// who made it does not enter.
TEST(CpuLevel, TheClassFollowsTheSseBitsOfTheFeatureWord) {
    constexpr unsigned kSse3 = 1u << 0, kSsse3 = 1u << 9, kSse41 = 1u << 19;
    struct Case {
        unsigned ecx;
        int cls;
    } cases[] = {{0, 0},
                 {kSsse3 | kSse41, 0},
                 {kSse3, 1},
                 {kSse3 | kSsse3, 2},
                 {kSse3 | kSsse3 | kSse41, 3},
                 {kSse3 | kSse41, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(cpuClassOf({c.ecx, 0}), c.cls) << std::hex << c.ecx;
#if defined(__x86_64__)
    EXPECT_EQ(cpuClassOf(cpuidFlags()) > 0, detectCpuLevel() >= 4);
#endif
}

} // namespace
} // namespace morvane
