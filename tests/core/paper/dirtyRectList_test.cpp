/*
 * Checks that a small queue of rectangles joins neighbours, clips to its bounds, cuts parts away
 * and drops entries. The fixture empties the queue before a test runs, and results are read back
 * through entries() or count() and at(). Calls inside a test build on one another, so their order
 * matters. Right and bottom edges are exclusive.
 */
#include "core/paper/dirtyRectList.h"

#include <gtest/gtest.h>

#include <ostream>

namespace morvane {

// Stands outside the unnamed namespace because the test library finds it by argument-dependent
// lookup in the namespace of Rect; without it a failed comparison would print raw bytes.
void PrintTo(const Rect &r, std::ostream *os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

class DirtyRects : public ::testing::Test {
protected:
    void SetUp() override { q.reset(4, {0, 0, 1000, 1000}); }

    std::vector<Rect> entries() const {
        std::vector<Rect> out;
        for (std::int32_t i = 0; i < q.count(); ++i) {
            out.push_back(q.at(i));
        }
        return out;
    }

    DirtyRectList q;
};

TEST_F(DirtyRects, TouchingRectanglesMergeSeparateOnesQueue) {
    struct Case {
        const char *what;
        std::vector<Rect> added;
        std::vector<Rect> expected;
    };
    // Merging takes the bounding box. In the last case {10, 0, 30, 5} touches the first entry at x
    // = 10 and makes {0, 0, 30, 10}, whose right edge then meets the entry at x = 30, so a grown
    // entry is compared with the others again.
    const std::vector<Case> cases = {
        {"shared edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"shared corner", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 20, 20}}},
        {"one pixel apart", {{0, 0, 10, 10}, {11, 0, 20, 10}}, {{0, 0, 10, 10}, {11, 0, 20, 10}}},
        {"clipped to the bounds", {{-50, 990, 20, 2000}}, {{0, 990, 20, 1000}}},
        {"a merge that reaches a third entry collapses it",
         {{0, 0, 10, 10}, {30, 0, 40, 10}, {10, 0, 30, 5}},
         {{0, 0, 40, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        q.reset(4, {0, 0, 1000, 1000});
        for (const Rect &r : c.added) {
            EXPECT_TRUE(q.add(r));
        }
        EXPECT_EQ(entries(), c.expected);
    }
}

TEST_F(DirtyRects, RectangleOutsideThePaperIsRefused) {
    EXPECT_FALSE(q.add({1000, 0, 1100, 10}));
    EXPECT_FALSE(q.add({-20, -20, -1, -1}));
    EXPECT_FALSE(q.add({5, 5, 5, 50}));
    EXPECT_EQ(q.count(), 0);
}

TEST_F(DirtyRects, FullQueueMergesIntoTheNearestThenTheSmaller) {
    q.add({0, 0, 10, 10});
    q.add({100, 0, 150, 50}); // larger, same distance from the fifth as the next one
    // Farther from the fifth than the 40 of the first two: 40 across and also 90 down.
    q.add({0, 100, 10, 110});
    q.add({500, 500, 510, 510});
    ASSERT_EQ(q.count(), 4);
    // {50, 0, 60, 10} lies 40 from the first and 40 from the second entry: the smaller wins.
    EXPECT_TRUE(q.add({50, 0, 60, 10}));
    EXPECT_EQ(q.count(), 4);
    EXPECT_EQ(q.at(0), (Rect{0, 0, 60, 10}));
    // The grown entry now touches nothing else, so nothing collapsed.
    EXPECT_EQ(q.at(1), (Rect{100, 0, 150, 50}));
}

TEST_F(DirtyRects, SubtractCutsOnlyWholeSides) {
    q.add({10, 0, 20, 10});
    // An entry remains a single rectangle, so a cut must span a full side: 0..100 covers the width
    // 10..20, and the top moves from 0 to 5.
    q.subtract({0, 0, 100, 5});
    EXPECT_EQ(entries(), (std::vector<Rect>{{10, 5, 20, 10}}));
    q.subtract({12, 2, 14, 4}); // outside now; and an inner hole never cuts
    q.subtract({12, 6, 14, 8});
    EXPECT_EQ(entries(), (std::vector<Rect>{{10, 5, 20, 10}}));
    q.subtract({15, 0, 40, 40}); // the whole right side
    EXPECT_EQ(entries(), (std::vector<Rect>{{10, 5, 15, 10}}));
    q.subtract({0, 0, 100, 100}); // covered: removed
    EXPECT_EQ(q.count(), 0);
    EXPECT_FALSE(q.subtract({0, 0, 1, 1}));
}

TEST_F(DirtyRects, RemoveKeepsTheArrayAtItsCapacity) {
    q.add({0, 0, 10, 10});
    q.add({20, 0, 30, 10});
    EXPECT_FALSE(q.removeAt(2));
    EXPECT_TRUE(q.removeAt(0));
    EXPECT_EQ(q.count(), 1);
    EXPECT_EQ(q.arraySize(), 4);
    EXPECT_EQ(q.at(0), (Rect{20, 0, 30, 10}));
    // Slots past count() can still be read and hold an empty rectangle.
    EXPECT_EQ(q.at(3), Rect{});
    EXPECT_EQ(q.nearest({0, 0, 1, 1}), 0);
    q.removeAt(0);
    EXPECT_EQ(q.nearest({0, 0, 1, 1}), -1);
}

} // namespace
} // namespace morvane
