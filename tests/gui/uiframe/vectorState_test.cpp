#include "gui/uiframe/vectorState.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace morvane {
namespace {

#if defined(__x86_64__)
// Whether the processor reports which register states are in use (XGETBV with ECX = 1).
bool reportsStatesInUse() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & 4u);
}

// Whether the upper halves of the 256-bit registers are in use.
bool upperHalvesInUse() {
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return lo & 4u;
}
#endif

TEST(VectorState, TheUpperHalvesAreUnusedAfterwards) {
#if defined(__x86_64__)
    if (!cpuHasAvx2() || !reportsStatesInUse())
        GTEST_SKIP() << "the processor cannot show the state";
    // A 256-bit add, as Qt's fills leave behind.
    asm volatile("vxorps %%ymm1, %%ymm1, %%ymm1\n\tvaddps %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
    ASSERT_TRUE(upperHalvesInUse());
    clearUpperVectorState();
    EXPECT_FALSE(upperHalvesInUse());
#else
    GTEST_SKIP() << "x86-64 only";
#endif
}

} // namespace
} // namespace morvane
