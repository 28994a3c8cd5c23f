/*
 * Turns presses on a hue ring and its inner triangle or square into colours, places the markers
 * for given colours and paints the pictures. forSize scales a fixed 300-pixel layout to the
 * display size, and the hit test, picks and markers all work from that geometry. Triangle and
 * square picks clamp the point into their shape, then huePickFromHls or huePickFromHsv fills in
 * the pixel and the other colour model. Hues are 16.16 degrees, and the other components are 16.16
 * values from 0 to 255.
 */
#include "core/app/hueRing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace morvane {

namespace {

// Vertices in source pixels. paintHuePicker repeats these numbers as literals, so both places have
// to change together or picks will no longer match the painted colours.
constexpr double kTop[] = {92, 52};
constexpr double kRight[] = {254, 145};
constexpr double kBottom[] = {92, 238};
constexpr double kCentre = 146.5;
constexpr double kOuter = 149;
// The HSV square (x, y, width, height) and the pixels the triangle's painting visits (x0, y0,
// x1, y1, the ends excluded).
constexpr std::int32_t kSquare[] = {70, 71, 152, 151};
constexpr std::int32_t kTriangleArea[] = {91, 51, 255, 239};

// Lightness and saturation (0..1) of a point of the triangle, measured from the top vertex x
// and the right vertex y; half the height and the width of the triangle.
void triangleValues(double gx, double dy, double half, double width, double &light, double &sat) {
    // gx is clamped first because the allowed height depends on it. With half 93 and width 162,
    // the point gx 81, dy 0 has limit 46.5, lightness 0.5, row 162 and saturation 0.5.
    const double g = std::clamp(gx, 0.0, width);
    const double limit = half - (width > 0 ? g / width * half : 0);
    dy = std::clamp(dy, -limit, limit);
    light = 1 - std::clamp((dy + half) / (2 * half), 0.0, 1.0);
    const double row = width * (1 - std::abs(dy) / half);
    // The left edge is tested before the row length: at its two corners both are zero, and the
    // answer there is saturation 0 instead of a division by zero.
    sat = g == 0 ? 0 : row == 0 ? 1 : std::clamp(g / row, 0.0, 1.0);
}

} // namespace

std::int32_t truncToInt(double v) {
    // The bounds are one beyond the int32 limits because the fraction is dropped: 2147483647.5
    // still converts. NaN fails both comparisons and takes the early return.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

HuePick huePickFromHls(const HlsColor &hls) {
    HuePick out;
    out.hls = hls;
    Rgb8 rgb;
    hlsToRgb(hls, rgb);
    out.foreground = pixelOf(rgb);
    rgbToHsv(rgb, out.hsv);
    // A grey has no hue of its own after the trip through RGB, so the requested hue is put back;
    // otherwise the ring would lose its position at zero saturation.
    out.hsv.hue = hls.hue;
    return out;
}

HuePick huePickFromHsv(const HsvColor &hsv) {
    HuePick out;
    out.hsv = hsv;
    Rgb8 rgb;
    hsvToRgb(hsv, rgb);
    out.foreground = pixelOf(rgb);
    rgbToHls(rgb, out.hls);
    out.hls.hue = hsv.hue;
    return out;
}

HueRingGeometry HueRingGeometry::forSize(std::int32_t w, std::int32_t h) {
    HueRingGeometry g;
    const double sx = double(w) / kSource, sy = double(h) / kSource;
    g.top = {kTop[0] * sx, kTop[1] * sy};
    g.right = {kRight[0] * sx, kRight[1] * sy};
    g.bottom = {kBottom[0] * sx, kBottom[1] * sy};
    g.centre = {kCentre * sx, kCentre * sy};
    g.outer = kOuter * sx;
    // Integer arithmetic keeps the pick rectangle on whole pixels. At 300 x 300 it starts at (71,
    // 73) and measures 155 x 154.
    g.squareX = w * 70 / kSource + 1;
    g.squareY = h * 71 / kSource + 2;
    g.squareW = w * 152 / kSource + 3;
    g.squareH = h * 151 / kSource + 3;
    return g;
}

std::int32_t hueRingPressMode(const HueRingGeometry &g, std::int32_t px, std::int32_t py) {
    const double d = std::hypot(px - 2 - g.centre.x, py - 2 - g.centre.y);
    // The ring's press zone starts a tenth of the way into its width. At size 300 the inner radius
    // is 107.5 and the outer 149, so m is 111.65 and a press at distance 110 still goes to the
    // inner picker.
    const double m = g.inner() + 0.1 * (g.outer - g.inner());
    if (d >= m && d <= g.outer)
        return 2;
    return d < m ? 1 : 0;
}

double hueRingAngle(const HueRingGeometry &g, std::int32_t px, std::int32_t py) {
    double a = std::atan2(py - 2 - g.centre.y, px - 2 - g.centre.x) * 180 / std::numbers::pi;
    // atan2 answers from -180 to 180, and since y grows downward the angle runs clockwise:
    // straight up gives -90, which becomes 270.
    while (a < 0)
        a += 360;
    return a;
}

HuePick pickHueRing(double degrees, const HlsColor &hls) {
    HlsColor h = hls;
    h.hue = truncToInt(degrees * 65536);
    return huePickFromHls(h);
}

HuePick pickHueTriangle(const HueRingGeometry &g, std::int32_t px, std::int32_t py,
                        std::int32_t renderedHue) {
    const double half = g.right.y - g.top.y, width = g.right.x - g.top.x;
    double light = 0, sat = 0;
    triangleValues(px - 2 - g.top.x, py - 2 - g.right.y, half, width, light, sat);
    return huePickFromHls(
        {renderedHue, truncToInt(light * 255 * 65536), truncToInt(sat * 255 * 65536)});
}

HuePick pickHueSquare(const HueRingGeometry &g, std::int32_t px, std::int32_t py,
                      std::int32_t renderedHue) {
    // A zero size is handled apart because std::clamp needs an upper bound no smaller than the
    // lower one.
    const std::int32_t x =
        g.squareW == 0 ? g.squareX : std::clamp(px, g.squareX, g.squareX + g.squareW - 1);
    const std::int32_t y =
        g.squareH == 0 ? g.squareY : std::clamp(py, g.squareY, g.squareY + g.squareH - 1);
    // Dividing by the size less one lets the first row reach exactly 255 and the last exactly 0; a
    // single row has no span to divide by.
    const double value = g.squareH > 1 ? 255 - (y - g.squareY) * 255.0 / (g.squareH - 1) : 255;
    const double sat = g.squareW > 1 ? (x - g.squareX) * 255.0 / (g.squareW - 1) : 0;
    return huePickFromHsv({renderedHue, truncToInt(sat * 65536), truncToInt(value * 65536)});
}

PointF hueMarkerOfTriangle(const HueRingGeometry &g, const HlsColor &hls) {
    const double f = std::clamp(hls.saturation / 65536.0 / 255, 0.0, 1.0);
    const double gl = std::clamp(1 - hls.lightness / 65536.0 / 255, 0.0, 1.0);
    const double half = g.right.y - g.top.y, width = g.right.x - g.top.x;
    // Undoes triangleValues: r is the height from the middle row, and the row's length there
    // scales the saturation. At size 300, half lightness with full saturation gives (256, 147).
    const double r = (2 * gl - 1) * half;
    return {2 + (width - std::abs(r) / half * width) * f + g.top.x, 2 + r + g.right.y};
}

PointF hueMarkerOfSquare(const HueRingGeometry &g, const HsvColor &hsv) {
    const double s = hsv.saturation / 65536.0 / 255, v = hsv.value / 65536.0 / 255;
    return {double(truncToInt(s * (g.squareW - 1) + g.squareX)),
            double(truncToInt((g.squareH - 1) * (1 - v) + g.squareY))};
}

HuePickerArea huePickerArea(bool hsvMode) {
    constexpr std::int32_t n = HueRingGeometry::kSource;
    if (hsvMode)
        return {kSquare[0], kSquare[1], std::min(kSquare[0] + kSquare[2], n),
                std::min(kSquare[1] + kSquare[3], n)};
    return {kTriangleArea[0], kTriangleArea[1], kTriangleArea[2], kTriangleArea[3]};
}

void paintHuePicker(std::vector<std::uint32_t> &picture, bool hsvMode, std::int32_t hue) {
    constexpr std::int32_t n = HueRingGeometry::kSource;
    // A picture that already has this size keeps its pixels, so the ring around the picker
    // survives a repaint.
    picture.resize(std::size_t{n} * n);
    if (hsvMode) {
        constexpr std::int32_t x0 = kSquare[0], y0 = kSquare[1], w = kSquare[2], h = kSquare[3];
        for (std::int32_t i = 0; i < h && y0 + i < n; ++i) {
            const std::int32_t value = (65536 - i * 65536 / (h - 1)) * 255;
            for (std::int32_t j = 0; j < w && x0 + j < n; ++j) {
                Rgb8 rgb;
                // The division comes before the factor 255, because 151 * 65536 * 255 would not
                // fit in an int32.
                hsvToRgb({hue, j * 65536 / (w - 1) * 255, value}, rgb);
                picture[std::size_t(y0 + i) * n + std::size_t(x0 + j)] = 0xFF000000u | pixelOf(rgb);
            }
        }
        return;
    }
    constexpr double half = 145 - 52, width = 162;
    for (std::int32_t y = kTriangleArea[1]; y < kTriangleArea[3]; ++y) {
        for (std::int32_t x = kTriangleArea[0]; x < kTriangleArea[2]; ++x) {
            const double g = x - 92, dy = y - 145;
            if (g < 0 || g > width)
                continue;
            // Pixels outside the triangle must be skipped here, since triangleValues would clamp
            // them to an edge and give them a colour.
            const double m = half - g / width * half;
            if (dy < -m || dy > m)
                continue;
            double light = 0, sat = 0;
            triangleValues(g, dy, half, width, light, sat);
            Rgb8 rgb;
            hlsToRgb({hue, truncToInt(light * 255 * 65536), truncToInt(sat * 255 * 65536)}, rgb);
            picture[std::size_t(y) * n + std::size_t(x)] = 0xFF000000u | pixelOf(rgb);
        }
    }
}

std::vector<std::uint32_t> makeHueRingPicture() {
    constexpr std::int32_t n = HueRingGeometry::kSource;
    constexpr double inner = 108, outer = 145;
    std::vector<std::uint32_t> picture(std::size_t{n} * n, 0);
    for (std::int32_t y = 0; y < n; ++y) {
        for (std::int32_t x = 0; x < n; ++x) {
            const double dx = x + 0.5 - kCentre, dy = y + 0.5 - kCentre;
            const double d = std::hypot(dx, dy);
            // Coverage of the pixel by the ring, one pixel of smoothing at both edges.
            const double cover = std::clamp(std::min(d - inner + 0.5, outer - d + 0.5), 0.0, 1.0);
            if (cover <= 0)
                continue;
            double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
            if (a < 0)
                a += 360;
            Rgb8 rgb;
            hsvToRgb({truncToInt(a * 65536), 255 * 65536, 255 * 65536}, rgb);
            // A pixel centre at distance 108 is half covered and gets alpha 128. The colour itself
            // is stored without being multiplied by alpha.
            const auto alpha = static_cast<std::uint32_t>(cover * 255 + 0.5);
            picture[std::size_t(y) * n + std::size_t(x)] = alpha << 24 | pixelOf(rgb);
        }
    }
    return picture;
}

} // namespace morvane
