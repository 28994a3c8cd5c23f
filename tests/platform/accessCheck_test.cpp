/*
 * Checks that the access checker answers -1 until it has been loaded and then given a user, in
 * that order, and afterwards returns 1 with a rights mask for a path it finds and 0 for a missing
 * one.
 */
#include "platform/accessCheck.h"
#include "support/tempDir.h"
#include "support/unprivileged.h"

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
    // Loading alone is not enough: the user name refused before load left no user behind.
    EXPECT_EQ(check.effectiveRights(dir.path(), 1, mask), -1);
    ASSERT_TRUE(check.setUserName("someone"));
    EXPECT_EQ(check.isVirtualized(), 0);

    ASSERT_EQ(check.effectiveRights(dir.path(), 1, mask), 1);
    EXPECT_EQ(mask, kGenericReadRights | kGenericWriteRights);
    EXPECT_EQ(check.effectiveRights(dir.file("missing"), 1, mask), 0);

    // A folder without write rights, seen by a user whom the rights bind.
    EXPECT_EQ(checkAsUnprivileged({dir.path()},
                                  [&]() -> std::string {
                                      ::chmod(dir.path().c_str(), 0500);
                                      // Mode 0500 takes away write, so the mask must shrink to the
                                      // read rights. The mode returns to 0700 before the result is
                                      // judged, so both return paths leave the folder writable.
                                      std::uint32_t rights = 0;
                                      const int found =
                                          check.effectiveRights(dir.path(), 1, rights);
                                      ::chmod(dir.path().c_str(), 0700);
                                      if (found != 1 || rights != kGenericReadRights)
                                          return "result " + std::to_string(found) + ", rights " +
                                                 std::to_string(rights);
                                      return {};
                                  }),
              "");
}

} // namespace
} // namespace morvane
