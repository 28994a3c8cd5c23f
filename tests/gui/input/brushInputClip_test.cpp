// The brush input keeps every stroke point within the range the stroke commands take: the
// pointer's path is cut where it leaves that range.
#include "gui/input/brushInputClip.h"

#include "core/cmd/strokeCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

// Held as std::int32_t so that it fits the braced StrokePoint values without narrowing; 2 * kL
// serves as a place beyond the edge.
constexpr std::int32_t kL = static_cast<std::int32_t>(StrokeCommands::kPointLimit);
constexpr std::int32_t kFull = 65536;

// Copies the first count entries so that a step compares as a vector; a count of 0 gives an empty
// one.
std::vector<StrokePoint> points(const StrokeLimitClip::Step &s) {
    return {s.points, s.points + s.count};
}

TEST(StrokeLimitClip, CutsThePathWhereItLeavesAndComesBackIntoTheRange) {
    struct Case {
        const char *what;
        StrokePoint from, to;
        std::vector<StrokePoint> sent;
    };
    // Leaving from (0, 0) to (2 * kL, kL) meets the edge halfway, so y is half of kL and the
    // pressure has gone from 65536 to 32768. Coming in gives two points, as the edge has to be
    // sent before the position inside.
    const Case cases[] = {
        {"inside stays whole", {0, 0, kFull}, {1000, -2000, 0}, {{1000, -2000, 0}}},
        {"leaving ends at the edge, on the line",
         {0, 0, kFull},
         {2 * kL, kL, 0},
         {{kL, (kL + 1) / 2, kFull / 2}}},
        {"coming in starts at the edge",
         {-2 * kL, 0, kFull},
         {0, 0, kFull},
         {{-kL, 0, kFull}, {0, 0, kFull}}},
        {"crossing enters and leaves",
         {-2 * kL, 0, kFull},
         {2 * kL, 0, kFull},
         {{-kL, 0, kFull}, {kL, 0, kFull}}},
        {"beyond all the way sends nothing", {-2 * kL, 0, kFull}, {-2 * kL, kL, kFull}, {}},
        {"passing the corner outside sends nothing",
         {-2 * kL, 0, kFull},
         {0, INT32_MIN, kFull},
         {}},
        {"far beyond 16.16 keeps its side",
         {0, 0, kFull},
         {INT32_MIN, 0, kFull},
         {{-kL, 0, kFull}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StrokeLimitClip clip;
        EXPECT_EQ(clip.start(c.from), StrokeLimitClip::inside(c.from));
        EXPECT_EQ(points(clip.follow(c.to)), c.sent);
    }
}

TEST(StrokeLimitClip, FollowsOnFromTheLastPointerPosition) {
    StrokeLimitClip clip;
    ASSERT_TRUE(clip.start({0, 0, kFull}));
    EXPECT_EQ(points(clip.follow({2 * kL, 0, kFull})), (std::vector<StrokePoint>{{kL, 0, kFull}}));
    EXPECT_TRUE(points(clip.follow({INT32_MAX, 0, kFull})).empty()) << "still beyond";
    // On the way from INT32_MAX to 0 the edge lies about halfway, so y has reached 2 of its 4
    // there. A path followed from the edge point (kL, 0) would give y = 0.
    EXPECT_EQ(points(clip.follow({0, 4, kFull})),
              (std::vector<StrokePoint>{{kL, 2, kFull}, {0, 4, kFull}}))
        << "back from where the pointer was, not from the edge";
}

} // namespace
} // namespace morvane
