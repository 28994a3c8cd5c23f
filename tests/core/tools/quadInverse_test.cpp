#include "core/tools/quadInverse_p.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

struct Quad {
    float x0, y0, xb, yb, xc, yc, xa, ya; // Q0, Qb (u), Qc (opposite), Qa (v)
};

TEST(QuadInverseMap, CornersMapToTheUnitSquare) {
    const Quad quads[] = {
        {10, 20, 110, 30, 120, 90, 20, 80}, // parallelogram: D = 0
        {0, 0, 100, 10, 130, 140, -10, 90}, // D.x and D.y non-zero
        {5, 5, 60, -5, 80, 70, 0, 50},
    };
    for (const auto &q : quads) {
        QuadInverseMap m;
        m.setCorners(q.x0, q.y0, q.xb, q.yb, q.xc, q.yc, q.xa, q.ya);
        struct Corner {
            float x, y, u, v;
        };
        const Corner corners[] = {
            {q.x0, q.y0, 0, 0}, {q.xb, q.yb, 1, 0}, {q.xa, q.ya, 0, 1}, {q.xc, q.yc, 1, 1}};
        for (const auto &c : corners) {
            QuadSolution s;
            ASSERT_TRUE(m.solve(c.x, c.y, s)) << c.x << "," << c.y;
            EXPECT_NEAR(s.u, c.u, 1e-4) << c.x << "," << c.y;
            EXPECT_NEAR(s.v, c.v, 1e-4) << c.x << "," << c.y;
        }
    }
}

TEST(QuadInverseMap, ParallelogramGivesTheAffineSolutionInside) {
    QuadInverseMap m;
    m.setCorners(10, 20, 110, 30, 120, 90, 20, 80);
    QuadSolution s;
    ASSERT_TRUE(m.solve(10 + 0.25f * 100 + 0.5f * 10, 20 + 0.25f * 10 + 0.5f * 60, s));
    EXPECT_NEAR(s.u, 0.25f, 1e-5);
    EXPECT_NEAR(s.v, 0.5f, 1e-5);
}

TEST(QuadInverseMap, DegenerateQuadsAndMissingSolutionsGiveFalse) {
    QuadInverseMap line;
    // The diagonal lies along the first edge: c13 = 0.
    line.setCorners(0, 0, 10, 0, 20, 0, 0, 10);
    QuadSolution s;
    EXPECT_FALSE(line.solve(5, 5, s));
    // A strongly bent quad: far outside it the quadratic has no real root.
    QuadInverseMap bent;
    bent.setCorners(0, 0, 100, 0, 1, 1, 0, 100);
    bool anyMissing = false;
    for (float x = -400; x <= 400 && !anyMissing; x += 25)
        for (float y = -400; y <= 400 && !anyMissing; y += 25)
            anyMissing = !bent.solve(x, y, s);
    EXPECT_TRUE(anyMissing);
}

} // namespace
} // namespace morvane
