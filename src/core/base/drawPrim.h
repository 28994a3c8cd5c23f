#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"

#include <cstdint>

namespace morvane {

// Small rasterisers that draw straight into flat images: a fixed-point line handing each
// pixel to a pixel function, a two-colour rectangle outline, a checkerboard, and anti-aliased
// discs and spans. Colours are blended with mixPixelColor, so every amount keeps the pixels'
// alpha and amount 255 writes the colour's B, G, R exactly.

// A pixel function: (pixel address, argument, value 0..255).
using PixelFn = void (*)(std::uint8_t *pixel, std::uint32_t arg, std::int32_t value);
// The pixel function of the outlines: mixPixelColor on a four-byte pixel, arg the colour.
void mixColorPixel(std::uint8_t *pixel, std::uint32_t color, std::int32_t amount);

// A 16.16 position with a 16.16 coverage (0x10000 = full strength).
struct CoveragePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t c = 0x10000;
};

// Steps from p0 to p1 in max(|dx|, |dy|) equal 16.16 steps from the pixel centres, handing
// every position inside the image to fn with a value running from vs to ve (a vs strictly
// between 0 and 255 arrives as vs - 1 at the first pixel). True when a pixel was inside.
bool drawLine(DibCore &image, Point p0, std::int32_t vs, Point p1, std::int32_t ve,
              std::uint32_t arg, PixelFn fn);

// The one-pixel outline of the box, each corner drawn once: top and left in c1, right and
// bottom in c2 (a one-pixel-wide or -high box is one line in c1). The result of the last line;
// false for an empty box.
bool drawRectOutline(Dib32 &image, const Box &box, std::uint32_t c1, std::uint32_t c2);

// Fills the box (clipped to the image and written back) with cells of the given size,
// alternating 0x00C8C8C8 (even cells, the first one included) and 0x00E0E0E0. False when the
// box misses the image or a cell side is not positive.
bool fillChecker(Dib32 &image, Box &box, Size cell);

// One anti-aliased run of half width a (16.16) centred on the point, in row y >> 16
// (aaSpanRow) or column x >> 16 (aaSpanCol). The end pixels get 0.75 of their covered part;
// false when the run misses the image.
bool aaSpanRow(Dib32 &image, const CoveragePoint &p, std::int32_t a, std::uint32_t color);
bool aaSpanCol(Dib32 &image, const CoveragePoint &p, std::int32_t a, std::uint32_t color);
// The same with a tent profile of slope s (16.16) falling from the run's centre; the end
// pixels' covered parts are scaled by min(s, 1) where the run ends inside the image.
bool aaSpanRowTapered(Dib32 &image, const CoveragePoint &p, std::int32_t a, std::uint32_t color,
                      std::int32_t s);
bool aaSpanColTapered(Dib32 &image, const CoveragePoint &p, std::int32_t a, std::uint32_t color,
                      std::int32_t s);

// A filled anti-aliased disc of radius r (16.16) drawn row by row (aaDiscRows) or column by
// column (aaDiscCols). False only when the radius is under half a pixel and the halved
// coverage is 0, or such a small disc misses the image.
bool aaDiscRows(Dib32 &image, const CoveragePoint &centre, std::int32_t r, std::uint32_t color);
bool aaDiscCols(Dib32 &image, const CoveragePoint &centre, std::int32_t r, std::uint32_t color);

// A thick anti-aliased line: discs of radius r stamped at every step from the centre of p0 to
// the centre of p1 (column discs for mostly horizontal lines). True when a disc drew.
bool drawDiscLine(Dib32 &image, Point p0, Point p1, std::int32_t r, std::uint32_t color);

} // namespace morvane
