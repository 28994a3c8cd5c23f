/*
 * Turns a paper guide into the window segment to draw, and finds the guide under a paper point.
 * project maps the guide and then calls clipToRect, which reads px, py, dx, dy and clip and leaves
 * the segment and count behind. Hit testing does not use the projection: hitGuideList measures in
 * paper pixels through guideDistance.
 */
#include "core/tools/projectedGuide.h"

#include <cmath>

namespace morvane {

namespace {

bool finite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

bool ProjectedGuide::project(const GuideLine &guide, const PaperWindowMap &map,
                             const Rect &clipRect) {
    // Set before the empty-rectangle return, so an earlier result does not survive as a visible
    // segment.
    count = -1;
    double ax = 0, ay = 0, bx = 0, by = 0;
    map.map(guide.x, guide.y, ax, ay);
    map.map(double{guide.x} + guide.dx, double{guide.y} + guide.dy, bx, by);
    px = static_cast<float>(ax);
    py = static_cast<float>(ay);
    dx = static_cast<float>(bx - ax);
    dy = static_cast<float>(by - ay);
    // The floats are tested as well, since a finite double can overflow when narrowed. A zero
    // direction matches no branch of clipToRect, which then leaves count at 0.
    if (!finite(ax, ay) || !finite(bx, by) || !std::isfinite(px) || !std::isfinite(py) ||
        !std::isfinite(dx) || !std::isfinite(dy))
        px = py = dx = dy = 0;
    if (clipRect.left >= clipRect.right || clipRect.top >= clipRect.bottom) {
        clip = {};
        return false;
    }
    clip = clipRect;
    clipToRect();
    return true;
}

std::int32_t ProjectedGuide::clipToRect() {
    const double l = clip.left, t = clip.top, r = clip.right, b = clip.bottom;
    const double gx = px, gy = py, ddx = dx, ddy = dy;
    count = 0;
    // A slanted line is cut with the two vertical sides, then the two horizontal ones. In the
    // rectangle 0, 0, 100, 50, a line through (10, 5) with direction (2, 1) meets the left side at
    // (0, 0) and the right at (100, 50); top and bottom give the same two points again and are
    // dropped.
    if (ddx != 0 && ddy != 0) {
        double hits[4][2];
        int n = 0;
        // A line through a corner crosses a vertical and a horizontal side there; the corner
        // counts once, so the segment still reaches the opposite side.
        const auto accept = [&](double x, double y) {
            for (int i = 0; i < n; ++i)
                if (hits[i][0] == x && hits[i][1] == y)
                    return;
            hits[n][0] = x;
            hits[n][1] = y;
            ++n;
        };
        const double sides[2] = {l, r};
        for (double x : sides) {
            const double y = (x - gx) / ddx * ddy + gy;
            if (t <= y && y <= b)
                accept(x, y);
        }
        const double tops[2] = {t, b};
        for (double y : tops) {
            const double x = (y - gy) / ddy * ddx + gx;
            if (l <= x && x <= r)
                accept(x, y);
        }
        if (n >= 2) {
            x0 = static_cast<float>(hits[0][0]);
            y0 = static_cast<float>(hits[0][1]);
            x1 = static_cast<float>(hits[1][0]);
            y1 = static_cast<float>(hits[1][1]);
            count = 2;
        }
    } else if (ddy == 0 && ddx != 0) {
        if (t <= gy && gy <= b) {
            x0 = static_cast<float>(l);
            x1 = static_cast<float>(r);
            y0 = y1 = py;
            count = 2;
        }
    } else if (ddx == 0 && ddy != 0) {
        if (l <= gx && gx <= r) {
            x0 = x1 = px;
            y0 = static_cast<float>(t);
            y1 = static_cast<float>(b);
            count = 2;
        }
    }
    return count;
}

double guideDistance(const GuideLine &guide, double x, double y) {
    if (!guide.isUsable())
        return -1;
    const double gdx = guide.dx, gdy = guide.dy;
    const double n = gdx * gdx + gdy * gdy;
    // Written as a negated test so that a NaN length is refused too.
    if (!(n > 0) || !std::isfinite(n))
        return -1;
    // The cross product of the direction and the offset, divided by the direction's length.
    return std::fabs(gdy * (x - guide.x) - gdx * (y - guide.y)) / std::sqrt(n);
}

std::int32_t hitGuideList(const std::vector<GuideLine> &guides, double x, double y,
                          double tolerance) {
    for (std::size_t i = 0; i < guides.size(); ++i) {
        const double d = guideDistance(guides[i], x, y);
        // The lower bound keeps the -1 of an unusable guide from passing as a very near hit.
        if (d >= 0 && d <= tolerance)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

} // namespace morvane
