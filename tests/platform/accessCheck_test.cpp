#include "platform/accessCheck.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace morvane {
namespace {

TEST(AccessCheck, AnswersOnlyOnceLoadedAndGivenAUser) {
    TempDir dir;
    FileAccessCheck check;
    std::uint32_t mask = 0;
    EXPECT_FALSE(check.setUserName("someone"));
    EXPECT_EQ(check.isVirtualized(), -1);
    EXPECT_EQ(check.effectiveRights(dir.path(), 1, mask), -1);
    ASSERT_TRUE(check.load());
    EXPECT_EQ(check.effectiveRights(dir.path(), 1, mask), -1);
    ASSERT_TRUE(check.setUserName("someone"));
    EXPECT_EQ(check.isVirtualized(), 0);

    ASSERT_EQ(check.effectiveRights(dir.path(), 1, mask), 1);
    EXPECT_EQ(mask, kGenericReadRights | kGenericWriteRights);
    EXPECT_EQ(check.effectiveRights(dir.file("missing"), 1, mask), 0);

    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser may write everywhere";
    ::chmod(dir.path().c_str(), 0500);
    ASSERT_EQ(check.effectiveRights(dir.path(), 1, mask), 1);
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(mask, kGenericReadRights);
}

} // namespace
} // namespace morvane
