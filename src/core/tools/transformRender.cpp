#include "core/tools/transformRender.h"

#include "core/base/appException.h"
#include "core/base/channel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane {

namespace {

constexpr std::int32_t kBlock = 64;

// Coordinates the warps accept: anything beyond this is no pixel of any image.
constexpr double kCoordLimit = 1.0e9;

bool finiteMatrix(const Matrix3 &m) {
    return std::all_of(m, m + 9, [](double v) { return std::isfinite(v); });
}

std::int32_t truncCoord(double v) {
    return static_cast<std::int32_t>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// Samples plane at (sx, sy) into *out; false when the position lies outside the plane.
bool sample(const Channel &src, double sx, double sy, std::int32_t interpolation,
            std::uint8_t *out) {
    const std::int32_t w = src.width, h = src.height;
    if (interpolation == kInterNearest) {
        const double fx = std::floor(sx + 0.5), fy = std::floor(sy + 0.5);
        if (fx < 0 || fy < 0 || fx > w - 1 || fy > h - 1)
            return false;
        *out = *src.getPixelPtr(static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy));
        return true;
    }
    // Linear: the four neighbours, the last row and column repeated at the far edges.
    constexpr double eps = 1e-9;
    if (sx < -eps || sy < -eps || sx > w - 1 + eps || sy > h - 1 + eps)
        return false;
    sx = std::clamp(sx, 0.0, static_cast<double>(w - 1));
    sy = std::clamp(sy, 0.0, static_cast<double>(h - 1));
    const auto x0 = static_cast<std::int32_t>(sx), y0 = static_cast<std::int32_t>(sy);
    const std::int32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double ax = sx - x0, ay = sy - y0;
    const std::uint8_t *r0 = src.getPixelPtr(0, y0);
    const std::uint8_t *r1 = src.getPixelPtr(0, y1);
    const double top = r0[x0] + (r0[x1] - r0[x0]) * ax;
    const double bottom = r1[x0] + (r1[x1] - r1[x0]) * ax;
    *out = static_cast<std::uint8_t>(top + (bottom - top) * ay + 0.5);
    return true;
}

// The block's pixels, allocated; null outside the grid or when memory is short.
std::uint8_t *blockPixels(BlkImgChannel &channel, BlockPoint block, std::int32_t &step) {
    ImgBlock *b = channel.findBlock(block);
    if (!b)
        return nullptr;
    try {
        if (!channel.allocBlockData(*b) || !b->image)
            return nullptr;
    } catch (const AppException &) {
        return nullptr;
    }
    step = b->image->stride;
    return b->image->getPixelPtr(0, 0);
}

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// (u, v) in the unit square with P = a + u E + v F + u v G for the quad a, b, c, d.
bool invertBilinear(const double q[8], double px, double py, double &u, double &v) {
    const double ex = q[2] - q[0], ey = q[3] - q[1];
    const double fx = q[6] - q[0], fy = q[7] - q[1];
    const double gx = q[0] - q[2] + q[4] - q[6], gy = q[1] - q[3] + q[5] - q[7];
    const double hx = px - q[0], hy = py - q[1];
    const double k2 = cross(gx, gy, fx, fy);
    const double k1 = cross(ex, ey, fx, fy) + cross(hx, hy, gx, gy);
    const double k0 = cross(hx, hy, ex, ey);
    constexpr double eps = 1e-9;
    const auto uFor = [&](double t) {
        const double dx = ex + gx * t, dy = ey + gy * t;
        if (std::fabs(dx) >= std::fabs(dy))
            return dx == 0.0 ? std::numeric_limits<double>::quiet_NaN() : (hx - fx * t) / dx;
        return (hy - fy * t) / dy;
    };
    const auto inside = [&](double a) { return a >= -eps && a <= 1.0 + eps; };
    double roots[2];
    int n = 0;
    if (k2 == 0.0) {
        if (k1 == 0.0)
            return false;
        roots[n++] = -k0 / k1;
    } else {
        const double disc = k1 * k1 - 4.0 * k0 * k2;
        if (disc < 0.0)
            return false;
        // The stable form of the two roots.
        const double q2 = -0.5 * (k1 + std::copysign(std::sqrt(disc), k1));
        roots[n++] = q2 / k2;
        if (q2 != 0.0)
            roots[n++] = k0 / q2;
    }
    for (int i = 0; i < n; ++i) {
        const double t = roots[i];
        const double s = uFor(t);
        if (inside(t) && inside(s)) {
            u = std::clamp(s, 0.0, 1.0);
            v = std::clamp(t, 0.0, 1.0);
            return true;
        }
    }
    return false;
}

// The forward box of points (x, y) with the 2.9-pixel margin of the warps.
Box boundsOf(const double *xs, const double *ys, int n) {
    const double minX = *std::min_element(xs, xs + n), maxX = *std::max_element(xs, xs + n);
    const double minY = *std::min_element(ys, ys + n), maxY = *std::max_element(ys, ys + n);
    const std::int32_t x0 = truncCoord(minX), y0 = truncCoord(minY);
    const std::int64_t x1 = truncCoord(maxX + 2.9), y1 = truncCoord(maxY + 2.9);
    const std::int64_t w =
        std::clamp<std::int64_t>(x1 - x0, 0, std::numeric_limits<std::int32_t>::max());
    const std::int64_t h =
        std::clamp<std::int64_t>(y1 - y0, 0, std::numeric_limits<std::int32_t>::max());
    return {x0, y0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}

// Clips the source rectangle to the planes (after moving it to plane coordinates).
bool clipSource(const PlaneArrayN &src, Box &srcRect) {
    const Box origin = src.box();
    srcRect.x -= origin.x;
    srcRect.y -= origin.y;
    return clipBoxToSize(srcRect, {origin.w, origin.h});
}

bool samePlanes(const BlkPlanes &dst, const PlaneArrayN &src) {
    if (dst.planeCount != src.planeCount)
        return false;
    for (std::int32_t i = 0; i < src.planeCount; ++i)
        if (!dst.plane(i) || !src.entryAt(i) || !src.entryAt(i)->isValid())
            return false;
    return true;
}

bool clipToTarget(const BlkPlanes &dst, const Box *clip, Box &box) {
    return intersectBox(box, dst.box()) && (!clip || intersectBox(box, *clip));
}

template <typename Fn> void forBlocks(const BlkPlanes &dst, const Box &box, Fn fn) {
    const BlockBase &g = dst.grid;
    const std::int32_t bx0 = g.blockOf(box.x), bx1 = g.blockOf(box.x + box.w - 1);
    const std::int32_t by0 = g.blockOf(box.y), by1 = g.blockOf(box.y + box.h - 1);
    for (std::int32_t by = by0; by <= by1; ++by)
        for (std::int32_t bx = bx0; bx <= bx1; ++bx)
            fn(BlockPoint{bx, by});
}

bool drawablePlane(const BlkPlanes &dst) {
    const BlkImgChannel *p = dst.plane(0);
    return p && (p->getKind() == 1 || p->getKind() == 2);
}

} // namespace

bool invertAffine(const Matrix3 &m, Matrix3 &out) {
    const double d = m[0] * m[4] - m[1] * m[3];
    if (d == 0.0 || !std::isfinite(d)) {
        const Matrix3 id = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(id, id + 9, out);
        return false;
    }
    const Matrix3 inv = {m[4] / d,  -m[1] / d, (m[1] * m[5] - m[2] * m[4]) / d,
                         -m[3] / d, m[0] / d,  -(m[0] * m[5] - m[3] * m[2]) / d,
                         0,         0,         1};
    std::copy(inv, inv + 9, out);
    return true;
}

bool invertMatrix3(const Matrix3 &m, Matrix3 &out) {
    const double a = m[4] * m[8] - m[5] * m[7];
    const double b = m[5] * m[6] - m[3] * m[8];
    const double c = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * a + m[1] * b + m[2] * c;
    if (det == 0.0 || !std::isfinite(det)) {
        const Matrix3 id = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(id, id + 9, out);
        return false;
    }
    const Matrix3 adj = {a, m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                         b, m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                         c, m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    for (int i = 0; i < 9; ++i)
        out[i] = adj[i] / det;
    return true;
}

bool fitAffineToCorners(double x0, double y0, double x1, double y1, const Point corners[4],
                        Matrix3 &out) {
    const Matrix3 s = {x0, x1, x1, y0, y0, y1, 1, 1, 1};
    Matrix3 si;
    const bool ok = invertMatrix3(s, si);
    const auto fx = [&](int i) { return corners[i].x / 65536.0; };
    const auto fy = [&](int i) { return corners[i].y / 65536.0; };
    const Matrix3 d = {fx(0), fx(1), fx(2), fy(0), fy(1), fy(2), 1, 1, 1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = d[r * 3] * si[c] + d[r * 3 + 1] * si[3 + c] + d[r * 3 + 2] * si[6 + c];
    return ok;
}

bool fitBilinear(const Box &r, const double q[8], double coeffs[8]) {
    if (r.x < 0 || r.y < 0 || r.w <= 1 || r.h <= 1)
        return false;
    if (!std::all_of(q, q + 8, [](double v) { return std::isfinite(v); }))
        return false;
    // No three corners on one line (which also covers two corners in one place).
    for (int skip = 0; skip < 4; ++skip) {
        int idx[3], n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != skip)
                idx[n++] = i;
        const double area =
            cross(q[2 * idx[1]] - q[2 * idx[0]], q[2 * idx[1] + 1] - q[2 * idx[0] + 1],
                  q[2 * idx[2]] - q[2 * idx[0]], q[2 * idx[2] + 1] - q[2 * idx[0] + 1]);
        if (std::fabs(area) < 1e-9)
            return false;
    }
    // With s, t the unit-square parameters: x' = q0 + s (q1 - q0) + t (q3 - q0) + s t g, and
    // s = (x - rx) / (w - 1), t = (y - ry) / (h - 1); expand into the x y, x, y, 1 terms.
    const double sw = 1.0 / (r.w - 1), th = 1.0 / (r.h - 1);
    for (int axis = 0; axis < 2; ++axis) {
        const double a = q[axis], b = q[2 + axis], c = q[4 + axis], d = q[6 + axis];
        const double e = b - a, f = d - a, g = a - b + c - d;
        // value = a + e s + f t + g s t
        const double gs = g * sw * th;
        double *k = coeffs + 4 * axis;
        k[0] = gs;
        k[1] = e * sw - gs * r.y;
        k[2] = f * th - gs * r.x;
        k[3] = a - e * sw * r.x - f * th * r.y + gs * r.x * r.y;
    }
    return true;
}

bool warpAffineBlock(BlkImgChannel &channel, BlockPoint block, const Channel &src,
                     const Matrix3 &matrix, std::int32_t interpolation) {
    if (!channel.inRange(block) || !src.isValid() || !finiteMatrix(matrix))
        return false;
    Matrix3 moved;
    std::copy(matrix, matrix + 9, moved);
    moved[2] -= static_cast<double>(kBlock) * block.col;
    moved[5] -= static_cast<double>(kBlock) * block.row;
    Matrix3 inv;
    if (!invertAffine(moved, inv))
        return false;
    std::int32_t step = 0;
    std::uint8_t *pixels = blockPixels(channel, block, step);
    if (!pixels)
        return false;
    // Source positions in 16.16 fixed point, stepped along each row (the step's rounding
    // moves a position by at most 64 / 131072 pixel across a block).
    const std::int64_t lastX = std::int64_t{src.width - 1} << 16;
    const std::int64_t lastY = std::int64_t{src.height - 1} << 16;
    const auto fixed = [](double v) {
        return static_cast<std::int64_t>(std::clamp(v, -kCoordLimit, kCoordLimit) * 65536.0);
    };
    const std::int64_t stepX = fixed(inv[0]), stepY = fixed(inv[3]);
    const std::uint8_t *top = src.getPixelPtr(0, 0);
    const std::int64_t stride = src.stride;
    for (std::int32_t j = 0; j < kBlock; ++j) {
        std::uint8_t *row = pixels + static_cast<std::int64_t>(step) * j;
        std::int64_t fx = fixed(inv[1] * j + inv[2]), fy = fixed(inv[4] * j + inv[5]);
        for (std::int32_t i = 0; i < kBlock; ++i, fx += stepX, fy += stepY) {
            if (interpolation == kInterNearest) {
                const std::int64_t nx = (fx + 0x8000) >> 16, ny = (fy + 0x8000) >> 16;
                if (nx < 0 || ny < 0 || nx >= src.width || ny >= src.height)
                    continue;
                row[i] = top[ny * stride + nx];
                continue;
            }
            if (fx < 0 || fy < 0 || fx > lastX || fy > lastY)
                continue;
            // Linear: the four neighbours with 8-bit weights, the last row and column
            // repeated at the far edges.
            const std::int64_t x0 = fx >> 16, y0 = fy >> 16;
            const std::int64_t dx = x0 + 1 < src.width ? 1 : 0;
            const std::int64_t dy = y0 + 1 < src.height ? stride : 0;
            const std::uint32_t ax = static_cast<std::uint32_t>(fx >> 8) & 0xFF;
            const std::uint32_t ay = static_cast<std::uint32_t>(fy >> 8) & 0xFF;
            const std::uint8_t *p = top + y0 * stride + x0;
            const std::uint32_t t = p[0] * (256 - ax) + p[dx] * ax;
            const std::uint32_t b = p[dy] * (256 - ax) + p[dy + dx] * ax;
            row[i] = static_cast<std::uint8_t>((t * (256 - ay) + b * ay + 0x8000) >> 16);
        }
    }
    return true;
}

bool warpBilinearBlock(BlkImgChannel &channel, BlockPoint block, const Channel &src,
                       const QuadRecord &quad, std::int32_t interpolation) {
    if (!channel.inRange(block) || !src.isValid())
        return false;
    const Box &r = quad.srcRect;
    if (r.w <= 1 || r.h <= 1)
        return false;
    std::int32_t step = 0;
    std::uint8_t *pixels = blockPixels(channel, block, step);
    if (!pixels)
        return false;
    for (std::int32_t j = 0; j < kBlock; ++j) {
        std::uint8_t *row = pixels + static_cast<std::int64_t>(step) * j;
        for (std::int32_t i = 0; i < kBlock; ++i) {
            double u, v;
            if (!invertBilinear(quad.quad, i, j, u, v))
                continue;
            const double sx = r.x + u * (r.w - 1), sy = r.y + v * (r.h - 1);
            // Only the source rectangle is read.
            if (sx < r.x - 0.5 || sy < r.y - 0.5 || sx > r.x + r.w - 0.5 || sy > r.y + r.h - 0.5)
                continue;
            sample(src, sx, sy, interpolation, row + i);
        }
    }
    return true;
}

bool renderLayerByMatrix(BlkPlanes &dst, const PlaneArrayN &src, Box &srcRect, Box &result,
                         const Matrix3 &m, std::int32_t interpolation, const Box *clip) {
    // A matrix from a recording is checked before any coordinate is made from it.
    if (!finiteMatrix(m) || !clipSource(src, srcRect) || !samePlanes(dst, src))
        return false;
    Matrix3 inv;
    if (!invertAffine(m, inv))
        return false;
    const double cx[4] = {double(srcRect.x), double(srcRect.x) + srcRect.w,
                          double(srcRect.x) + srcRect.w, double(srcRect.x)};
    const double cy[4] = {double(srcRect.y), double(srcRect.y), double(srcRect.y) + srcRect.h,
                          double(srcRect.y) + srcRect.h};
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = m[0] * cx[i] + m[1] * cy[i] + m[2];
        ys[i] = m[3] * cx[i] + m[4] * cy[i] + m[5];
    }
    Box box = boundsOf(xs, ys, 4);
    if (!clipToTarget(dst, clip, box))
        return true;
    if (!drawablePlane(dst))
        return true;
    const Size srcSize{src.box().w, src.box().h};
    forBlocks(dst, box, [&](BlockPoint bp) {
        // The block's footprint in the source: skip blocks the source cannot reach.
        const double bx[4] = {double(kBlock) * bp.col, double(kBlock) * (bp.col + 1),
                              double(kBlock) * (bp.col + 1), double(kBlock) * bp.col};
        const double by[4] = {double(kBlock) * bp.row, double(kBlock) * bp.row,
                              double(kBlock) * (bp.row + 1), double(kBlock) * (bp.row + 1)};
        double fx[4], fy[4];
        for (int i = 0; i < 4; ++i) {
            fx[i] = inv[0] * bx[i] + inv[1] * by[i] + inv[2];
            fy[i] = inv[3] * bx[i] + inv[4] * by[i] + inv[5];
        }
        Box foot = boundsOf(fx, fy, 4);
        if (!clipBoxToSize(foot, srcSize))
            return;
        for (std::int32_t i = 0; i < dst.planeCount; ++i)
            warpAffineBlock(*dst.plane(i), bp, *src.entryAt(i), m, interpolation);
    });
    result = box;
    return true;
}

bool renderLayerByCorners(BlkPlanes &dst, const PlaneArrayN &src, Box &srcRect, Box &result,
                          const Point corners[4], std::int32_t interpolation, const Box *clip) {
    if (dst.kind() < 8 || dst.kind() > 12 || src.kind() < 1 || src.kind() > 3)
        return false;
    QuadRecord rec;
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = rec.quad[2 * i] = corners[i].x / 65536.0;
        ys[i] = rec.quad[2 * i + 1] = corners[i].y / 65536.0;
    }
    Box box = boundsOf(xs, ys, 4);
    rec.srcRect = srcRect;
    rec.srcRect.x -= src.box().x;
    rec.srcRect.y -= src.box().y;
    if (!clipSource(src, srcRect) || !samePlanes(dst, src))
        return false;
    if (!clipToTarget(dst, clip, box))
        return true;
    double coeffs[8];
    if (drawablePlane(dst) && fitBilinear(rec.srcRect, rec.quad, coeffs)) {
        forBlocks(dst, box, [&](BlockPoint bp) {
            QuadRecord moved = rec;
            for (int i = 0; i < 4; ++i) {
                moved.quad[2 * i] -= static_cast<double>(kBlock) * bp.col;
                moved.quad[2 * i + 1] -= static_cast<double>(kBlock) * bp.row;
            }
            for (std::int32_t i = 0; i < dst.planeCount; ++i)
                warpBilinearBlock(*dst.plane(i), bp, *src.entryAt(i), moved, interpolation);
        });
    }
    result = box;
    return true;
}

} // namespace morvane
