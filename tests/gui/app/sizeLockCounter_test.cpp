// The count of resize attempts refused by the size lock: the fourth attempt within 10 s asks.
#include "gui/app/sizeLockCounter_p.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(SizeLockCounter, FourAttemptsWithinTenSecondsAsk) {
    // One call of attempt: id stays the same through one drag, now is in milliseconds, and answer
    // is 0 when the question is due, 1 when it is not, -1 when now lies before the earlier times.
    struct Step {
        std::uintptr_t id;
        std::uint32_t now;
        std::int32_t answer;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // The 10 s run from the first attempt of a count and do not slide: 11001 is 10001 ms after
    // 1000, so ids 4 to 7 form a new count, although 2000, 3000, 11001 and 11002 lie within 10 s.
    const Case cases[] = {
        {"the fourth attempt asks", {{1, 1000, 1}, {2, 2000, 1}, {3, 3000, 1}, {4, 4000, 0}}},
        {"steps of one drag count once",
         {{1, 1000, 1}, {1, 1100, 1}, {2, 1200, 1}, {2, 1300, 1}, {3, 1400, 1}, {3, 1500, 1}}},
        {"after 10 s a new count starts",
         {{1, 1000, 1},
          {2, 2000, 1},
          {3, 3000, 1},
          {4, 11001, 1},
          {5, 11002, 1},
          {6, 11003, 1},
          {7, 11004, 0}}},
        {"a clock that went back starts again",
         {{1, 5000, 1}, {2, 6000, 1}, {3, 4000, -1}, {4, 4500, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SizeLockCounter counter;
        for (const Step &s : c.steps)
            EXPECT_EQ(counter.attempt(s.id, s.now), s.answer) << "at " << s.now;
    }
}

TEST(SizeLockCounter, ResetAfterTheQuestionStartsANewCount) {
    SizeLockCounter counter;
    for (std::uintptr_t id = 1; id <= 4; ++id)
        counter.attempt(id, 100 * std::uint32_t(id));
    counter.reset();
    // 500 is still within 10 s of the first attempt at 100, so the count of 1 comes from the
    // reset, not from elapsed time.
    EXPECT_EQ(counter.attempt(5, 500), 1);
    EXPECT_EQ(counter.count(), 1);
}

} // namespace
} // namespace morvane
