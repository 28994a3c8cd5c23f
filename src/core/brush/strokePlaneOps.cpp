/*
 * Does byte arithmetic on rectangles of single 8-bit planes. The pixel-by-pixel two-plane routines
 * go through pairRows, which cuts the rectangle to both images and hands matching rows to a small
 * row function; the one-plane routines cut with cutTo and loop themselves. highPassRect and
 * spreadKernelFilter demand that the source cover the pixels around the output, while
 * boxAverageRect asks for equal rectangles. No state is kept between calls.
 */
#include "core/brush/strokePlaneOps_p.h"

#include "core/base/blkImgChannel.h"
#include "core/base/channel.h"
#include "core/base/pixelMath.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/filters/filterWork.h"
#include "core/filters/planeKernels.h"
#include "core/paper/masks/maskCombine.h"

#include <algorithm>

namespace morvane {

namespace {

// The spread kernel, rows top to bottom; its row 3, column 3 lies over the output pixel.
constexpr std::int32_t kSpread[25] = {2, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 1, 0,
                                      1, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 2};
// A left rotation of three bits: 4 (100) becomes 1 (001) and 3 (011) becomes 6 (110). As a
// permutation it loses nothing, and three passes give back the original value.
constexpr std::uint8_t kLowBits[8] = {0, 2, 4, 6, 1, 3, 5, 7};

bool validPlane(const PlaneArrayN &image) {
    return image.isValid() && image.entryAt(0) != nullptr;
}

// r cut to the image; false when nothing is left or the image has no plane.
bool cutTo(const PlaneArrayN &image, Box &r) {
    return validPlane(image) && intersectBox(r, image.rect);
}

// Runs fn(dst row, src row, w) over r cut to both images.
template <typename Fn> bool pairRows(PlaneArrayN &dst, const PlaneArrayN &src, Box r, Fn fn) {
    // An empty cut counts as success, so false from the routines built on this means that an image
    // has no usable plane.
    if (!cutTo(dst, r) || !cutTo(src, r))
        return validPlane(dst) && validPlane(src);
    for (std::int32_t y = r.y; y < r.y + r.h; ++y)
        fn(planePixel(dst, r.x, y), planePixel(src, r.x, y), r.w);
    return true;
}

} // namespace

Box grownBox(const Box &r, std::int32_t n) {
    return {r.x - n, r.y - n, r.w + 2 * n, r.h + 2 * n};
}

// Subtracts the image's origin: with rect.x = 100, paper column 103 is column 3 of the plane.
std::uint8_t *planePixel(const PlaneArrayN &image, std::int32_t x, std::int32_t y) {
    return image.entryAt(0)->getPixelPtr(x - image.rect.x, y - image.rect.y);
}

std::int32_t planeStride(const PlaneArrayN &image) {
    return image.entryAt(0)->stride;
}

bool planeHolds(const PlaneArrayN &image, const Box &r) {
    Box inside = r;
    return validPlane(image) && intersectBox(inside, image.rect) && inside == r;
}

bool copyPlaneRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r) {
    return pairRows(dst, src, r, [](std::uint8_t *d, const std::uint8_t *s, std::int32_t w) {
        std::copy(s, s + w, d);
    });
}

bool capPlaneRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r, std::uint8_t cap) {
    return pairRows(dst, src, r, [cap](std::uint8_t *d, const std::uint8_t *s, std::int32_t w) {
        for (std::int32_t i = 0; i < w; ++i)
            d[i] = std::min(s[i], cap);
    });
}

bool maxPlaneRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r) {
    return pairRows(dst, src, r, maxRow);
}

bool subtractQuadrupleRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r) {
    return pairRows(dst, src, r, [](std::uint8_t *d, const std::uint8_t *s, std::int32_t w) {
        for (std::int32_t i = 0; i < w; ++i) {
            // A source of 64 or more wipes the pixel; a source of 30 takes off 120, so 200 becomes
            // 80.
            const std::int32_t t = std::min(255, 4 * s[i]);
            d[i] = static_cast<std::uint8_t>(std::max(0, d[i] - t));
        }
    });
}

std::uint8_t planeMaximum(const PlaneArrayN &image, Box r) {
    if (!cutTo(image, r))
        return 0;
    std::uint8_t n = 0;
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        const std::uint8_t *row = planePixel(image, r.x, y);
        n = std::max(n, *std::max_element(row, row + r.w));
    }
    return n;
}

void stretchPlaneRect(PlaneArrayN &image, Box r, std::uint32_t n) {
    // n is a divisor, so 0 leaves the plane alone; planeMaximum returns that same 0 for an empty
    // cut or an all-zero area.
    if (n == 0 || !cutTo(image, r))
        return;
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        std::uint8_t *row = planePixel(image, r.x, y);
        // With n the maximum of the area, the brightest pixel reaches 255. n = 100 turns 50 into
        // 127, and values above n are held at 255.
        for (std::int32_t i = 0; i < r.w; ++i)
            row[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, row[i] * 255u / n));
    }
}

// dst and src must be different planes: each square reads neighbours that an in-place run would
// already have overwritten.
bool highPassRect(PlaneArrayN &dst, const PlaneArrayN &src, const Box &r, std::int32_t radius) {
    Box out = r;
    if (!cutTo(dst, out))
        return validPlane(dst);
    if (!planeHolds(src, grownBox(out, radius)))
        return false;
    const std::int32_t side = 2 * radius + 1;
    const std::int32_t stride = planeStride(src);
    for (std::int32_t y = out.y; y < out.y + out.h; ++y) {
        std::uint8_t *d = planePixel(dst, out.x, y);
        for (std::int32_t i = 0; i < out.w; ++i) {
            const std::uint8_t *corner = planePixel(src, out.x + i - radius, y - radius);
            std::int32_t sum = 0;
            for (std::int32_t j = 0; j < side; ++j)
                for (std::int32_t k = 0; k < side; ++k)
                    sum += corner[std::int64_t{j} * stride + k];
            const std::int32_t centre = planePixel(src, out.x + i, y)[0];
            // Even areas give 0, since the weights cancel. With radius 1, a centre of 10 among
            // zeros gives 9 * 10 - 10 = 80; a pixel darker than its surroundings goes negative and
            // is held at 0.
            d[i] = static_cast<std::uint8_t>(std::clamp(side * side * centre - sum, 0, 255));
        }
    }
    return true;
}

bool boxAverageRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r, std::int32_t f) {
    if (!validPlane(dst) || !validPlane(src) || dst.rect != src.rect || f < 0)
        return false;
    if (!intersectBox(r, dst.rect))
        return true;
    // The filter takes plane coordinates, and one local box serves both planes, which is why their
    // rectangles must match.
    const Box local{r.x - dst.rect.x, r.y - dst.rect.y, r.w, r.h};
    return boxFilterImage(*dst.entryAt(0), *src.entryAt(0), local,
                          BoxKernel{2 * f + 1, 2 * f + 1, f, f});
}

bool spreadKernelFilter(PlaneArrayN &dst, const PlaneArrayN &src, Box r) {
    // Unlike in the pairRows routines, an empty cut is reported as false.
    if (!validPlane(dst) || !validPlane(src) || !intersectBox(r, grownBox(dst.rect, -2)))
        return false;
    // A pixel at x = 10 reads columns 7 to 11, hence four more columns and rows than r itself.
    if (!planeHolds(src, Box{r.x - 3, r.y - 3, r.w + 4, r.h + 4}))
        return false;
    // The weights add up to 12 but are divided by 11, so even areas brighten: 110 becomes 120.
    convolve8(planePixel(src, r.x, r.y), planeStride(src), planePixel(dst, r.x, r.y),
              planeStride(dst), r.size(), BoxKernel{5, 5, 3, 3}, kSpread, 11);
    return true;
}

void rotateLowBits(PlaneArrayN &image, Box r) {
    if (!cutTo(image, r))
        return;
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        std::uint8_t *row = planePixel(image, r.x, y);
        for (std::int32_t i = 0; i < r.w; ++i)
            row[i] = static_cast<std::uint8_t>((row[i] & 0xF8) | kLowBits[row[i] & 7]);
    }
}

bool composeOutRect(PlaneArrayN &dst, const PlaneArrayN &src, Box r) {
    return pairRows(dst, src, r, [](std::uint8_t *d, const std::uint8_t *s, std::int32_t w) {
        // Paint already in dst holds back the source: src 200 with dst 55 gives 200 * 200 / 255 =
        // 156.
        for (std::int32_t i = 0; i < w; ++i)
            d[i] = static_cast<std::uint8_t>(s[i] * (255u - d[i]) / 255u);
    });
}

void scalePlaneRect(PlaneArrayN &image, Box r, std::uint32_t k) {
    if (!cutTo(image, r))
        return;
    for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
        std::uint8_t *row = planePixel(image, r.x, y);
        // k = 255 keeps the values and a smaller k darkens; a larger one brightens, up to the cap
        // of 255.
        for (std::int32_t i = 0; i < r.w; ++i)
            row[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, row[i] * k / 255u));
    }
}

void eraseRowByCoverage(std::uint8_t *row, const std::uint8_t *coverage, std::int32_t n) {
    BlendDispatch::rowReduce(row, row, coverage, n);
}

void lerpRowByMask(std::uint8_t *row, const std::uint8_t *source, const std::uint8_t *mask,
                   std::int32_t n) {
    maskMerge8(row, 0, source, 0, mask, 0, Size{n, 1});
}

// Stops at the first short row. The rows before it are already in the flat plane, so a false
// result can leave it partly filled.
bool readBlockRows(const BlkImgChannel &from, PlaneArrayN &to, const Box &r) {
    const auto w = static_cast<std::uint32_t>(r.w);
    for (std::int32_t y = r.y; y < r.y + r.h; ++y)
        if (from.readRow(Point{r.x, y}, r.w, planePixel(to, r.x, y), w) != w)
            return false;
    return true;
}

bool writeBlockRows(BlkImgChannel &to, const PlaneArrayN &from, const Box &r) {
    const auto w = static_cast<std::uint32_t>(r.w);
    for (std::int32_t y = r.y; y < r.y + r.h; ++y)
        if (to.writeRow(Point{r.x, y}, r.w, planePixel(from, r.x, y), w) != w)
            return false;
    return true;
}

} // namespace morvane
