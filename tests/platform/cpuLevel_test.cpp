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

} // namespace
} // namespace morvane
