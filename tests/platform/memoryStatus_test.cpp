/*
 * Checks how text in the form of Linux's /proc memory files becomes the fields of one
 * MemoryStatus. One parser fills the physical, page file and load figures, the other the virtual
 * ones. The parser tests use literal text, so their figures are exact; the last test asks the
 * running system and can only compare the figures with each other.
 */
#include "platform/memoryStatus.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

constexpr std::uint64_t kKiB = 1024;

TEST(MemoryStatus, MemInfoGivesPhysicalPageFileAndLoad) {
    const char *text = "MemTotal:       16000000 kB\n"
                       "MemFree:         1000000 kB\n"
                       "MemAvailable:    4000000 kB\n"
                       "SwapCached:            0 kB\n"
                       "SwapTotal:       2000000 kB\n"
                       "SwapFree:        1500000 kB\n";
    MemoryStatus s;
    ASSERT_TRUE(parseMemInfo(text, s));
    EXPECT_EQ(s.totalPhys, 16000000 * kKiB);
    EXPECT_EQ(s.availPhys, 4000000 * kKiB);
    // MemAvailable counts as available, not MemFree: (16000000 - 4000000) / 16000000 is 75 percent
    // in use.
    EXPECT_EQ(s.memoryLoad, 75u);
    // The page file figures are memory plus swap: 16000000 + 2000000 in total and 4000000 +
    // 1500000 available.
    EXPECT_EQ(s.totalPageFile, 18000000 * kKiB);
    EXPECT_EQ(s.availPageFile, 5500000 * kKiB);
}

TEST(MemoryStatus, DamagedOrPartialMemInfoNeverGivesImpossibleFigures) {
    struct Case {
        const char *name;
        const char *text;
        bool ok;
        std::uint64_t availPhys;
        std::uint64_t availPageFile;
    };
    // Without MemAvailable the parser falls back to MemFree. Available figures are capped by their
    // totals: 900 kB of 100 becomes 100, and 50 kB of free swap counts as 5, giving 10 + 5 = 15.
    const Case cases[] = {
        {"old kernel", "MemTotal: 100 kB\nMemFree: 40 kB\n", true, 40 * kKiB, 40 * kKiB},
        {"available above total", "MemTotal: 100 kB\nMemAvailable: 900 kB\n", true, 100 * kKiB,
         100 * kKiB},
        {"swap free above total",
         "MemTotal: 100 kB\nMemAvailable: 10 kB\nSwapTotal: 5 kB\nSwapFree: 50 kB\n", true,
         10 * kKiB, 15 * kKiB},
        {"no total", "MemFree: 40 kB\n", false, 0, 0},
        {"zero total", "MemTotal: 0 kB\n", false, 0, 0},
        {"garbage number", "MemTotal: x kB\n", false, 0, 0},
        {"overflowing number", "MemTotal: 99999999999999999999999 kB\n", false, 0, 0},
        {"key as prefix only", "MemTotalX: 5 kB\n", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh status for each case, so that a failed parse must leave the available figures at
        // zero.
        MemoryStatus s;
        EXPECT_EQ(parseMemInfo(c.text, s), c.ok);
        EXPECT_EQ(s.availPhys, c.availPhys);
        EXPECT_EQ(s.availPageFile, c.availPageFile);
        EXPECT_LE(s.memoryLoad, 100u);
        EXPECT_LE(s.availPhys, s.totalPhys);
    }
}

TEST(MemoryStatus, ProcessVirtualFromVmSize) {
    MemoryStatus s;
    ASSERT_TRUE(parseProcessVirtual("Name:\tx\nVmPeak:\t 900 kB\nVmSize:\t 500 kB\n", 1 << 20, s));
    EXPECT_EQ(s.totalVirtual, 1u << 20);
    EXPECT_EQ(s.availVirtual, (1u << 20) - 500 * kKiB);
    // 5000 kB in use is more than the limit of 1000 bytes, so the unsigned difference must stop at
    // 0 instead of wrapping round.
    EXPECT_TRUE(parseProcessVirtual("VmSize: 5000 kB\n", 1000, s));
    EXPECT_EQ(s.availVirtual, 0u);
    MemoryStatus untouched;
    EXPECT_FALSE(parseProcessVirtual("VmPeak: 1 kB\n", 1000, untouched));
    EXPECT_EQ(untouched.totalVirtual, 0u);
}

TEST(MemoryStatus, QueryOnThisSystemIsConsistent) {
    MemoryStatus s;
    ASSERT_TRUE(queryMemoryStatus(s));
    EXPECT_GT(s.totalPhys, 0u);
    EXPECT_LE(s.availPhys, s.totalPhys);
    EXPECT_LE(s.memoryLoad, 100u);
    EXPECT_GE(s.totalPageFile, s.totalPhys);
    EXPECT_GT(s.totalVirtual, 0u);
    EXPECT_LT(s.availVirtual, s.totalVirtual); // this process uses some address space
}

} // namespace
} // namespace morvane
