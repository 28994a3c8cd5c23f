/*
 * Warps and rotates 8-bit images by walking the destination and looking up where each pixel comes
 * from in the source. The public warp and rotate entry points only choose a channel count and end
 * in one template, which inverts the forward coefficients, maps destination pixels back and blends
 * the source pixels around that point. Rotations first turn an angle and shift into such
 * coefficients. The quad and bound helpers apply the same forward coefficients to a rectangle
 * without touching pixels. No state is kept between calls.
 */
#include "platform/imageWarp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvane {
namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

// Catmull-Rom weights of the four taps around fraction t.
void cubicWeights(double t, double w[4]) {
    const double t2 = t * t, t3 = t2 * t;
    w[0] = -0.5 * t3 + t2 - 0.5 * t;
    w[1] = 1.5 * t3 - 2.5 * t2 + 1.0;
    w[2] = -1.5 * t3 + 2.0 * t2 + 0.5 * t;
    w[3] = 0.5 * t3 - 0.5 * t2;
}

// Rounds by adding a half and truncating. The clamp must precede the cast, because the negative
// cubic weights can push a sum below 0 or above 255: 127.6 gives 128, -3 gives 0, 260 gives 255.
std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// All checks come before the first write, so an error leaves dst untouched. The height of dst is
// not passed in, so the caller must guarantee that the rows of dstRect exist. Source and
// destination must not overlap, since neighbours are still read while results are written.
template <int Channels>
int warpAffine8u(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
                 std::uint8_t *dst, int dstStride, ImageRect dstRect, const AffineCoeffs c,
                 int interpolation) {
    if (!src || !dst || !c)
        return imageNullPointer;
    // Strides may be negative for bottom-up images, hence the absolute value, taken in 64 bits so
    // that the smallest int does not overflow.
    if (srcSize.width <= 0 || srcSize.height <= 0 ||
        std::abs(std::int64_t(srcStride)) < std::int64_t(srcSize.width) * Channels)
        return imageSizeError;
    // Only the part of srcRect inside the source image is read.
    const int sx0 = std::max(srcRect.x, 0), sy0 = std::max(srcRect.y, 0);
    const int sx1 =
        int(std::min<std::int64_t>(std::int64_t(srcRect.x) + srcRect.width, srcSize.width));
    const int sy1 =
        int(std::min<std::int64_t>(std::int64_t(srcRect.y) + srcRect.height, srcSize.height));
    if (srcRect.width <= 0 || srcRect.height <= 0 || sx0 >= sx1 || sy0 >= sy1 ||
        dstRect.width <= 0 || dstRect.height <= 0 || dstRect.x < 0 || dstRect.y < 0 ||
        std::abs(std::int64_t(dstStride)) < (std::int64_t(dstRect.x) + dstRect.width) * Channels)
        return imageRectError;
    // The flag has to be removed first, or a flagged mode would match none of the codes below.
    // Supersampling and Lanczos are refused here.
    interpolation &= ~interSmoothEdge;
    if (interpolation != interNearest && interpolation != interLinear &&
        interpolation != interCubic)
        return imageInterpolationError;
    // A determinant near zero means the map flattens the plane to a line or point and has no
    // usable inverse.
    const double det = c[0][0] * c[1][1] - c[0][1] * c[1][0];
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return imageFactorError;
    // Destination to source.
    const double a = c[1][1] / det, b = -c[0][1] / det;
    const double d = -c[1][0] / det, e = c[0][0] / det;
    // The inverse shift is the forward shift sent through the inverse matrix and negated: for a
    // pure move by 10, tx is -10 and destination pixel 10 reads source pixel 0.
    const double tx = -(a * c[0][2] + b * c[1][2]), ty = -(d * c[0][2] + e * c[1][2]);
    if (!std::isfinite(tx) || !std::isfinite(ty))
        return imageFactorError;

    // Clamps to the readable part of srcRect, not to the whole image, so pixels outside the
    // rectangle never bleed into the result.
    const auto pixel = [&](int x, int y) {
        x = std::clamp(x, sx0, sx1 - 1);
        y = std::clamp(y, sy0, sy1 - 1);
        return src + std::ptrdiff_t(y) * srcStride + std::ptrdiff_t(x) * Channels;
    };
    for (int j = dstRect.y; j < dstRect.y + dstRect.height; ++j) {
        std::uint8_t *row = dst + std::ptrdiff_t(j) * dstStride;
        for (int i = dstRect.x; i < dstRect.x + dstRect.width; ++i) {
            const double sx = a * i + b * j + tx, sy = d * i + e * j + ty;
            // The range is half-open to match the rounding of nearest: for columns 0 to 3 it
            // accepts -0.5 up to but not including 3.5, which would round to 4. The negated form
            // also skips NaN.
            if (!(sx >= sx0 - 0.5 && sx < sx1 - 0.5 && sy >= sy0 - 0.5 && sy < sy1 - 0.5))
                continue;
            std::uint8_t *out = row + std::ptrdiff_t(i) * Channels;
            if (interpolation == interNearest) {
                const std::uint8_t *p = pixel(int(std::floor(sx + 0.5)), int(std::floor(sy + 0.5)));
                std::copy(p, p + Channels, out);
                continue;
            }
            // Floor rather than a plain cast, which would truncate towards zero: sx = -0.3 gives
            // ix = -1 and fx = 0.7, and both linear taps then clamp to the edge column.
            const int ix = int(std::floor(sx)), iy = int(std::floor(sy));
            const double fx = sx - ix, fy = sy - iy;
            double wx[4], wy[4];
            int first, taps;
            if (interpolation == interLinear) {
                wx[0] = 1.0 - fx, wx[1] = fx, wy[0] = 1.0 - fy, wy[1] = fy;
                first = 0, taps = 2;
            } else {
                cubicWeights(fx, wx);
                cubicWeights(fy, wy);
                // Cubic taps start one pixel before ix, so the second weight belongs to ix itself.
                first = -1, taps = 4;
            }
            double acc[Channels] = {};
            for (int ty2 = 0; ty2 < taps; ++ty2)
                for (int tx2 = 0; tx2 < taps; ++tx2) {
                    const std::uint8_t *p = pixel(ix + first + tx2, iy + first + ty2);
                    const double w = wx[tx2] * wy[ty2];
                    for (int ch = 0; ch < Channels; ++ch)
                        acc[ch] += w * p[ch];
                }
            for (int ch = 0; ch < Channels; ++ch)
                out[ch] = toByte(acc[ch]);
        }
    }
    return imageOk;
}

} // namespace

// Corners are pixel centres, so a rectangle at x = 10 with width 4 spans 10 to 13, and a single
// pixel gives four equal points.
int affineQuad(ImageRect rect, const AffineCoeffs c, double quad[4][2]) {
    if (!c || !quad)
        return imageNullPointer;
    if (rect.width <= 0 || rect.height <= 0)
        return imageRectError;
    const double x0 = rect.x, y0 = rect.y;
    const double x1 = double(rect.x) + rect.width - 1, y1 = double(rect.y) + rect.height - 1;
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        quad[i][0] = c[0][0] * corners[i][0] + c[0][1] * corners[i][1] + c[0][2];
        quad[i][1] = c[1][0] * corners[i][0] + c[1][1] * corners[i][1] + c[1][2];
    }
    return imageOk;
}

// An affine map keeps straight edges straight, so the extremes lie at the corners. On error bound
// is not written. The result bounds pixel centres and leaves out the half pixel around them.
int affineBound(ImageRect rect, const AffineCoeffs c, double bound[2][2]) {
    double quad[4][2];
    if (!bound)
        return imageNullPointer;
    if (const int st = affineQuad(rect, c, quad))
        return st;
    bound[0][0] = bound[1][0] = quad[0][0];
    bound[0][1] = bound[1][1] = quad[0][1];
    for (int i = 1; i < 4; ++i) {
        bound[0][0] = std::min(bound[0][0], quad[i][0]);
        bound[1][0] = std::max(bound[1][0], quad[i][0]);
        bound[0][1] = std::min(bound[0][1], quad[i][1]);
        bound[1][1] = std::max(bound[1][1], quad[i][1]);
    }
    return imageOk;
}

// The four channels are interpolated independently; none weights the others.
int warpAffine8uC4(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
                   std::uint8_t *dst, int dstStride, ImageRect dstRect, const AffineCoeffs c,
                   int interpolation) {
    return warpAffine8u<4>(src, srcSize, srcStride, srcRect, dst, dstStride, dstRect, c,
                           interpolation);
}

// Linear and cubic produce in-between levels along a mask's edges; nearest keeps only levels
// present in the source.
int warpAffine8uC1(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
                   std::uint8_t *dst, int dstStride, ImageRect dstRect, const AffineCoeffs c,
                   int interpolation) {
    return warpAffine8u<1>(src, srcSize, srcStride, srcRect, dst, dstStride, dstRect, c,
                           interpolation);
}

// At 90 degrees the point (1, 0) goes to (0, -1), which is upwards on screen.
void rotateCoeffs(double angle, double xShift, double yShift, AffineCoeffs c) {
    const double s = std::sin(angle * degree), co = std::cos(angle * degree);
    c[0][0] = co, c[0][1] = s, c[0][2] = xShift;
    c[1][0] = -s, c[1][1] = co, c[1][2] = yShift;
}

// The shift is the centre minus its rotated image, so the centre maps to itself. For centre (10,
// 20) and 90 degrees the rotated point is (20, -10) and the shift is (-10, 30).
void rotateShift(double xCentre, double yCentre, double angle, double *xShift, double *yShift) {
    AffineCoeffs c;
    rotateCoeffs(angle, 0.0, 0.0, c);
    *xShift = xCentre - (c[0][0] * xCentre + c[0][1] * yCentre);
    *yShift = yCentre - (c[1][0] * xCentre + c[1][1] * yCentre);
}

namespace {

template <int Channels>
int rotate8u(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
             std::uint8_t *dst, int dstStride, ImageRect dstRect, double angle, double xShift,
             double yShift, int interpolation) {
    // Runs before the pointer and size checks of the warp, so a non-finite angle or shift is
    // reported first, even with a null image.
    if (!std::isfinite(angle) || !std::isfinite(xShift) || !std::isfinite(yShift))
        return imageFactorError;
    AffineCoeffs c;
    rotateCoeffs(angle, xShift, yShift, c);
    return warpAffine8u<Channels>(src, srcSize, srcStride, srcRect, dst, dstStride, dstRect, c,
                                  interpolation);
}

} // namespace

int rotate8uC1(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
               std::uint8_t *dst, int dstStride, ImageRect dstRect, double angle, double xShift,
               double yShift, int interpolation) {
    return rotate8u<1>(src, srcSize, srcStride, srcRect, dst, dstStride, dstRect, angle, xShift,
                       yShift, interpolation);
}

// The destination is not enlarged to fit: what turns out of dstRect is dropped. affineBound with
// the coefficients from rotateCoeffs gives the extent needed.
int rotate8uC4(const std::uint8_t *src, ImageSize srcSize, int srcStride, ImageRect srcRect,
               std::uint8_t *dst, int dstStride, ImageRect dstRect, double angle, double xShift,
               double yShift, int interpolation) {
    return rotate8u<4>(src, srcSize, srcStride, srcRect, dst, dstStride, dstRect, angle, xShift,
                       yShift, interpolation);
}

} // namespace morvane
