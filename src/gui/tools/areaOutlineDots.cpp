// The rubber band's dotted line: plotted pixel by pixel into the window image, clipped to the
// paper's quadrilateral.
#include "gui/tools/areaOutline.h"

#include <QImage>

#include <cstdlib>

namespace morvane {

namespace {

// Signed area test of the pixel centre against one edge of the clip quadrilateral.
std::int64_t edgeSide(Point a, Point b, std::int64_t x, std::int64_t y) {
    // The offsets from a drop eight fraction bits before multiplying, because two full 16.16 spans
    // of about 2^32 would overflow 64 bits. Only the sign of the result is used.
    return (std::int64_t{b.x} - a.x) * ((y - a.y) >> 8) -
           (std::int64_t{b.y} - a.y) * ((x - a.x) >> 8);
}

bool insideQuad(const std::array<Point, 4> &q, std::int32_t x, std::int32_t y, bool clockwise) {
    // Adding 0x8000 tests the pixel's centre: x = 3 becomes 229376, which is 3.5 in 16.16.
    const std::int64_t fx = (std::int64_t{x} << 16) + 0x8000, fy = (std::int64_t{y} << 16) + 0x8000;
    for (int i = 0; i < 4; ++i) {
        const std::int64_t s = edgeSide(q[static_cast<std::size_t>(i)],
                                        q[static_cast<std::size_t>((i + 1) % 4)], fx, fy);
        // Zero passes for either winding, so a centre exactly on an edge counts as inside.
        if (clockwise ? s < 0 : s > 0)
            return false;
    }
    return true;
}

bool quadClockwise(const std::array<Point, 4> &q) {
    double area = 0.0;
    for (int i = 0; i < 4; ++i) {
        const Point a = q[static_cast<std::size_t>(i)],
                    b = q[static_cast<std::size_t>((i + 1) % 4)];
        // Shoelace sum: with y growing downwards, a positive total means the corners run clockwise
        // on screen.
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return area >= 0.0;
}

} // namespace

void plotDottedLine(QImage &target, Point from, Point to, const std::array<Point, 4> &clip,
                    std::int32_t &phase) {
    const bool clockwise = quadClockwise(clip);
    const std::int32_t w = target.width(), h = target.height();
    std::int32_t x = from.x, y = from.y;
    // Bresenham with dy kept negative, so one error term serves every slope: (0,0) to (4,2) visits
    // (1,1), (2,1), (3,2) and (4,2).
    const std::int32_t dx = std::abs(to.x - x), dy = -std::abs(to.y - y);
    const std::int32_t sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
    std::int32_t err = dx + dy;
    for (;;) {
        // The image bounds must be tested first, since scanLine and row[x] need valid indices.
        if (x >= 0 && y >= 0 && x < w && y < h && insideQuad(clip, x, y, clockwise)) {
            auto *row = reinterpret_cast<std::uint32_t *>(target.scanLine(y));
            row[x] = (phase & 1) == 0 ? 0xFF000000u : 0xFFFFFFFFu;
        }
        // Clipped pixels advance the phase too, so the dots stay put when the clip changes.
        ++phase;
        if (x == to.x && y == to.y)
            break;
        const std::int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace morvane
