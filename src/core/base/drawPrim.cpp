/*
 * Draws lines, outlines, checkerboards and antialiased spans and discs on flat images. The
 * antialiased shapes use 16.16 fixed point, where 0x10000 is one pixel or full coverage:
 * drawDiscLine stamps discs along a line, disc cuts each into rows or columns, and span mixes the
 * colour into those with separate amounts for the end pixels. Plain lines step from pixel centre
 * to pixel centre and call a pixel function with an interpolated value. Parts outside the image
 * are skipped here, because the pixel access underneath does no clipping.
 */
#include "core/base/drawPrim.h"

#include "core/base/pixelMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace morvane {

namespace {

using i64 = std::int64_t;

// The taper of a row whose distance from the centre is 0: no slope at all.
constexpr i64 kFlatTaper = std::numeric_limits<std::int32_t>::max();

void mixAt(std::uint32_t *pixel, std::uint32_t color, i64 amount) {
    mixPixelColor(*pixel, color, static_cast<std::uint32_t>(std::clamp<i64>(amount, 0, 255)));
}

// The 0.75-scaled amount of an end pixel of a plain span.
i64 edgeAmount(i64 coverage, i64 c) {
    // Full coverage at c = 0x10000 gives 0xC000 * 255 >> 16 = 191, not 255, so the ends of a plain
    // span stay softer than its inside.
    return (((((coverage * 0xC000) >> 16) * c) >> 16) * 255) >> 16;
}

// One run along a row (vertical false) or a column (vertical true); "along" is the run's
// coordinate, "across" the row or column it lies in. Arithmetic is 64-bit so that no radius
// or position can overflow; within the 32-bit range the results are the same.
bool span(Dib32 &image, bool vertical, const CoveragePoint &p, i64 a, std::uint32_t color,
          bool tapered, i64 s) {
    const i64 along = vertical ? p.y : p.x;
    const i64 across = (vertical ? p.x : p.y) >> 16;
    const i64 alongLimit = vertical ? image.height : image.width;
    const i64 acrossLimit = vertical ? image.width : image.height;
    if (!image.isValid() || across < 0 || across >= acrossLimit)
        return false;
    // a is the half length. Centre 5.5 with a = 1.25 covers 4.25 to 6.75: first is 4, end 7, count
    // 3, and covL and covR are both 0.75 (0xC000).
    const i64 left = along - a;
    const i64 right = along + a;
    i64 first = left >> 16;
    const i64 end = (right + 0xFFFF) >> 16; // one past the last pixel
    i64 count = end - first;
    i64 covL = 0;
    i64 covR = 0;
    // A run inside one pixel is covered by its whole length, 2 * a, and only amountR is drawn for
    // it.
    if (count <= 1) {
        count = 1;
        covL = covR = right - left;
    } else {
        covL = ((first + 1) << 16) - left;
        covR = right - ((right + 0xFFFF) & ~i64{0xFFFF}) + 0x10000;
    }
    const i64 c = p.c;
    const i64 full = (c * 255) >> 16;
    i64 amountL = 0;
    i64 amountR = 0;
    i64 half = 0;
    i64 centre = 0;
    if (tapered) {
        const i64 sc = std::min<i64>(s, 0x10000);
        if (first >= 0)
            covL = (covL * sc) >> 16;
        if (end - 1 < alongLimit)
            covR = (covR * sc) >> 16;
        amountL = (((covL * c) >> 16) * 255) >> 16;
        amountR = (((covR * c) >> 16) * 255) >> 16;
        // Both values come from the unclipped run, so the clipping at 0 below does not shift the
        // middle of the taper.
        half = (count + 1) / 2;
        centre = (first << 16) + ((count << 16) - 0x10000) / 2;
    } else {
        amountL = edgeAmount(covL, c);
        amountR = edgeAmount(covR, c);
    }
    if (first < 0) {
        // Pixel 0 is now an inner pixel of the run, so it gets the full amount instead of the
        // end's. A run from -2 with count 5 keeps 3 pixels.
        count += first;
        amountL = full;
        first = 0;
    }
    // A run that ends before the image would otherwise leave its last amount on pixel 0.
    if (first > alongLimit - 1 || count <= 0)
        return false;
    // The walk steps by one pixel along a row, by the signed row distance down a column.
    const i64 step = vertical ? image.stride / 4 : 1;
    std::uint32_t *const start =
        vertical
            ? image.pixel32(static_cast<std::int32_t>(across), static_cast<std::int32_t>(first))
            : image.pixel32(static_cast<std::int32_t>(first), static_cast<std::int32_t>(across));
    const auto draw = [&](i64 i, i64 amount) { mixAt(start + (i - first) * step, color, amount); };
    i64 i = first;
    if (count > 1) {
        draw(i++, amountL);
        --count;
    }
    for (; count > 1 && i < alongLimit; ++i, --count) {
        i64 amount = full;
        if (tapered) {
            const i64 d = std::abs(centre - (i << 16)) >> 16;
            // The amount rises by s per pixel towards the middle and is capped at full. With count
            // 5, half is 3; for s = 0x4000 the middle gets 3 * 0.25 = 0.75 of 255, so 191, and its
            // neighbours 0.5, so 127.
            amount = (std::min<i64>((half - d) * s, 0x10000) * full) >> 16;
        }
        draw(i, amount);
    }
    if (i < alongLimit)
        draw(i, amountR);
    return true;
}

// Takes a squared length in 1/256 units and returns the length in the same units: 1024 (4.0) gives
// 512 (2.0). Callers rule out w2 <= 0 first.
i64 halfChord(i64 w2) {
    return static_cast<i64>(std::sqrt(static_cast<float>(w2) / 256.0f) * 256.0f);
}

// The slope of the tent of a partial end row: half the chord over the distance from the centre.
// A centre lying exactly on the row's edge gives a flat row instead of a division by zero.
i64 rowTaper(i64 h, i64 dy) {
    if (dy == 0)
        return kFlatTaper;
    // h and dy are both in 1/256 pixel, so the quotient is 16.16: h = 256 and dy = -512 give a
    // ratio of 0.5, halved to 0x4000.
    return std::min(std::abs((h << 16) / dy) / 2, kFlatTaper);
}

// A disc of lines across "u" (y for row discs, x for column discs), each line a span.
bool disc(Dib32 &image, bool vertical, const CoveragePoint &centre, i64 r, std::uint32_t color) {
    i64 c = centre.c;
    // Below half a pixel of radius the disc becomes a single span of half the coverage; halving
    // can reach 0, and then nothing is drawn.
    if (r < 0x8000) {
        c >>= 1;
        if (c <= 0)
            return false;
        CoveragePoint q = centre;
        q.c = static_cast<std::int32_t>(c);
        return span(image, vertical, q, r, color, false, 0);
    }
    const i64 u = vertical ? centre.x : centre.y;
    const i64 limit = vertical ? image.width : image.height;
    // With u = 5.5 and r = 2.0 the disc runs from 3.5 to 7.5: first is 3, last 7, n 5, and fb, the
    // covered part of the last line, is 0.5.
    const i64 top = u - r;
    i64 first = top >> 16;
    const i64 last = ((u + r + 0xFFFF) >> 16) - 1;
    i64 n = last - first + 1;
    const i64 fb = (u + r) - (last << 16);
    const i64 r8 = r >> 8;
    const i64 r2 = (r8 * r8) >> 8;
    const auto line = [&](i64 index, i64 coverage) {
        CoveragePoint q = centre;
        (vertical ? q.x : q.y) = static_cast<std::int32_t>(index << 16);
        q.c = static_cast<std::int32_t>(coverage);
        return q;
    };
    const auto inside = [&](i64 index) { return index >= 0 && index < limit; };

    if (first >= 0 && n > 0) {
        // The first line is measured at its edge nearer the centre: in the example dy is 4 - 5.5 =
        // -1.5, and w2 = 4 - 2.25 = 1.75 is the squared half chord there.
        const i64 dy = ((first + 1) << 8) - (u >> 8);
        const i64 w2 = r2 - ((dy * dy) >> 8);
        if (w2 > 0) {
            const i64 coverage = (((((first + 1) << 16) - top) * 0xF800 >> 16) * c) >> 16;
            const i64 h = halfChord(w2);
            if (coverage > 0 && inside(first))
                span(image, vertical, line(first, coverage), h << 8, color, true, rowTaper(h, dy));
        }
        // A first line before the image is not consumed here; the loop below then starts at 0.
        // Either way innerEnd is the index of the last line.
        ++first;
        --n;
    }
    // Inner lines outside the image draw nothing, so only those inside are visited.
    const i64 innerEnd = first + std::max<i64>(n - 1, 0);
    for (i64 row = std::max<i64>(first, 0); row < std::min(innerEnd, limit); ++row) {
        // The extra 128 is half a pixel, so inner lines are measured at their middle.
        const i64 dy = (row << 8) - (u >> 8) + 128;
        const i64 w2 = r2 - ((dy * dy) >> 8);
        if (w2 > 0 && c > 0)
            span(image, vertical, line(row, c), halfChord(w2) << 8, color, false, 0);
    }
    if (n > 0 && inside(innerEnd)) {
        const i64 dy = (innerEnd << 8) - (u >> 8);
        const i64 w2 = r2 - ((dy * dy) >> 8);
        if (w2 > 0) {
            const i64 coverage = (((fb * 0xF800) >> 16) * c) >> 16;
            const i64 h = halfChord(w2);
            if (coverage > 0)
                span(image, vertical, line(innerEnd, coverage), h << 8, color, true,
                     rowTaper(h, dy));
        }
    }
    return true;
}

} // namespace

void mixColorPixel(std::uint8_t *pixel, std::uint32_t color, std::int32_t amount) {
    mixAt(reinterpret_cast<std::uint32_t *>(pixel), color, amount);
}

bool drawLine(DibCore &image, Point p0, std::int32_t vs, Point p1, std::int32_t ve,
              std::uint32_t arg, PixelFn fn) {
    if (!image.isValid())
        return false;
    const auto inside = [&](i64 x, i64 y) {
        return x >= 0 && y >= 0 && x < image.width && y < image.height;
    };
    const i64 dx = i64{p1.x} - p0.x;
    const i64 dy = i64{p1.y} - p0.y;
    // A single point is handled apart because n would be 0 and the steps below divide by it.
    if (dx == 0 && dy == 0) {
        if (!inside(p0.x, p0.y))
            return false;
        fn(image.getPixelPtr(p0.x, p0.y), arg, vs);
        return true;
    }
    i64 x = (i64{p0.x} << 16) + 0x8000;
    i64 y = (i64{p0.y} << 16) + 0x8000;
    // The value in 16.16, scaled by 65536 / 255 with truncation, so its integer part follows
    // the byte values.
    i64 u = ((i64{vs} << 16) / 255) * 255;
    const i64 m = ((i64{ve - vs} << 16) / 255) * 255;
    // The longer axis moves exactly one pixel per step. From (0,0) to (4,2) n is 4 and sy is
    // 0x8000, so y runs 0, 1, 1, 2, 2 and both end points are visited.
    const i64 n = std::max(std::abs(dx), std::abs(dy));
    const i64 sx = (dx << 16) / n;
    const i64 sy = (dy << 16) / n;
    const i64 su = m / n;
    i64 count = 0;
    for (i64 k = 0; k <= n; ++k) {
        const i64 px = x >> 16;
        const i64 py = y >> 16;
        // Testing each point instead of cutting the line first keeps the visible part on the same
        // pixels as the unclipped line.
        if (inside(px, py)) {
            fn(image.getPixelPtr(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py)), arg,
               static_cast<std::int32_t>(u >> 16));
            ++count;
        }
        x += sx;
        y += sy;
        u += su;
    }
    return count > 0;
}

bool drawRectOutline(Dib32 &image, const Box &box, std::uint32_t c1, std::uint32_t c2) {
    if (box.isEmpty())
        return false;
    const auto line = [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                          std::uint32_t color) {
        return drawLine(image, {x0, y0}, 255, {x1, y1}, 255, color, mixColorPixel);
    };
    const std::int32_t x = box.x;
    const std::int32_t y = box.y;
    const std::int32_t r = box.x + box.w - 1;
    const std::int32_t b = box.y + box.h - 1;
    if (box.w == 1)
        return line(x, y, x, b, c1);
    if (box.h == 1)
        return line(x, y, r, y, c1);
    // Each side stops one pixel before the next corner, so no pixel is mixed twice. For a 4 by 3
    // box the sides have 3, 2, 3 and 2 pixels, the whole border of 10.
    line(x, y, r - 1, y, c1);
    line(r, y, r, b - 1, c2);
    line(r, b, x + 1, b, c2);
    return line(x, b, x, y + 1, c1);
}

bool fillChecker(Dib32 &image, Box &box, Size cell) {
    // The pattern starts at the corner of the clipped box, which is also handed back to the
    // caller.
    if (cell.w <= 0 || cell.h <= 0 || !image.isValid() || !image.clipBox(box))
        return false;
    const i64 right = i64{box.x} + box.w;
    const i64 bottom = i64{box.y} + box.h;
    int band = 0;
    for (i64 y = box.y; y < bottom; y += cell.h, ++band) {
        int index = 0;
        for (i64 x = box.x; x < right; x += cell.w, ++index) {
            // Cells at the right and lower edges are cut to the box: a width of 20 with cells of 8
            // gives 8, 8 and 4.
            Box c{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                  static_cast<std::int32_t>(std::min<i64>(cell.w, right - x)),
                  static_cast<std::int32_t>(std::min<i64>(cell.h, bottom - y))};
            if (image.clipBox(c))
                image.fillBox(c, (band + index) % 2 ? 0x00E0E0E0u : 0x00C8C8C8u);
        }
    }
    return true;
}

bool aaSpanRow(Dib32 &image, const CoveragePoint &p, std::int32_t a, std::uint32_t color) {
    return span(image, false, p, a, color, false, 0);
}

bool aaSpanCol(Dib32 &image, const CoveragePoint &p, std::int32_t a, std::uint32_t color) {
    return span(image, true, p, a, color, false, 0);
}

bool aaSpanRowTapered(Dib32 &image, const CoveragePoint &p, std::int32_t a, std::uint32_t color,
                      std::int32_t s) {
    return span(image, false, p, a, color, true, s);
}

bool aaSpanColTapered(Dib32 &image, const CoveragePoint &p, std::int32_t a, std::uint32_t color,
                      std::int32_t s) {
    return span(image, true, p, a, color, true, s);
}

bool aaDiscRows(Dib32 &image, const CoveragePoint &centre, std::int32_t r, std::uint32_t color) {
    return disc(image, false, centre, r, color);
}

bool aaDiscCols(Dib32 &image, const CoveragePoint &centre, std::int32_t r, std::uint32_t color) {
    return disc(image, true, centre, r, color);
}

bool drawDiscLine(Dib32 &image, Point p0, Point p1, std::int32_t r, std::uint32_t color) {
    CoveragePoint p{static_cast<std::int32_t>((i64{p0.x} << 16) + 0x8000),
                    static_cast<std::int32_t>((i64{p0.y} << 16) + 0x8000), 0x10000};
    if (p0 == p1)
        return aaDiscRows(image, p, r, color);
    const i64 dx = i64{p1.x} - p0.x;
    const i64 dy = i64{p1.y} - p0.y;
    const i64 n = std::max(std::abs(dx), std::abs(dy));
    const i64 sx = (dx << 16) / n;
    const i64 sy = (dy << 16) / n;
    // Mostly horizontal lines use discs built of columns and the others discs built of rows, so
    // the spans run across the line's longer axis.
    const bool columns = std::abs(dx) >= std::abs(dy);
    i64 x = p.x;
    i64 y = p.y;
    int drawn = 0;
    // Positions add up in 64 bits and are narrowed only for the stamp. Neighbouring discs can
    // overlap, and the pixels they share are then mixed more than once.
    for (i64 k = 0; k <= n; ++k, x += sx, y += sy) {
        p.x = static_cast<std::int32_t>(x);
        p.y = static_cast<std::int32_t>(y);
        if (columns ? aaDiscCols(image, p, r, color) : aaDiscRows(image, p, r, color))
            ++drawn;
    }
    return drawn > 0;
}

} // namespace morvane
