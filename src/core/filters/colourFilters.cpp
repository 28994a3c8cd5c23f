/*
 * Runs the colour filters over planes in the order blue, green, red, alpha. Each public filter
 * checks or updates its tables, picks a pixel routine and calls runColour, which checks the images
 * and lets the block runner call that routine with an untyped parameter. Most routines are table
 * lookups through tablePlanes; grey and negative compute their values directly. The hue filter
 * instead converts each pixel to 16-bit hue, lightness and saturation and back, using the colour
 * images in the shared FilterWork. Tables belong to the caller and persist between calls, so a
 * setter may report that there is nothing to do.
 */
#include "core/filters/colourFilters.h"

#include "core/base/pixelMath.h"
#include "core/filters/filterRunner.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// Plane i through table[i] where given, copied otherwise.
void tablePlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                 std::uint8_t *const dst[4], std::int32_t dstStep, std::int32_t w, std::int32_t h,
                 const std::uint8_t *const tables[4]) {
    // A null table means the plane is copied, not skipped, so the destination gets all four planes
    // whichever channels a filter changes.
    for (int i = 0; i < 4; ++i) {
        if (!tables[i]) {
            copy8(src[i], srcStep[i], dst[i], dstStep, {w, h});
            continue;
        }
        const std::uint8_t *t = tables[i];
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint8_t *s = rowOf(src[i], srcStep[i], y);
            std::uint8_t *d = rowOf(dst[i], dstStep, y);
            for (std::int32_t x = 0; x < w; ++x)
                d[x] = t[s[x]];
        }
    }
}

// Bit i of channels selects plane i. A value of 5 sends blue and red through the table and copies
// green and alpha.
struct LutParam {
    const std::uint8_t *table;
    std::uint32_t channels;
};

void lutPlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
               std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &, std::int32_t w,
               std::int32_t h, const void *param) {
    const auto &p = *static_cast<const LutParam *>(param);
    const std::uint8_t *tables[4];
    for (int i = 0; i < 4; ++i)
        tables[i] = (p.channels >> i) & 1 ? p.table : nullptr;
    tablePlanes(src, srcStep, dst, dstStep, w, h, tables);
}

// The tables are listed in plane order, blue first. The null entry at the end carries alpha over
// unchanged.
void gammaPlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                 std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &, std::int32_t w,
                 std::int32_t h, const void *param) {
    const auto &g = *static_cast<const GammaTables *>(param);
    const std::uint8_t *const tables[4] = {g.blue, g.green, g.red, nullptr};
    tablePlanes(src, srcStep, dst, dstStep, w, h, tables);
}

// Alpha goes through the red table, so the red gamma is the one that counts here. The three colour
// planes are copied.
void gammaAlphaPlane(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                     std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &, std::int32_t w,
                     std::int32_t h, const void *param) {
    const auto &g = *static_cast<const GammaTables *>(param);
    const std::uint8_t *const tables[4] = {nullptr, nullptr, nullptr, g.red};
    tablePlanes(src, srcStep, dst, dstStep, w, h, tables);
}

// Channel 0 maps all three colours, 1 red, 2 green and 3 blue, each through its own table. Channel
// 4 maps alpha through the red table. Planes that match no case keep a null table and are copied.
template <int Channel>
void levelsPlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                  std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &, std::int32_t w,
                  std::int32_t h, const void *param) {
    const auto &l = *static_cast<const LevelParams *>(param);
    const std::uint8_t *tables[4] = {};
    if (Channel == 0 || Channel == 3)
        tables[0] = l.blue.table;
    if (Channel == 0 || Channel == 2)
        tables[1] = l.green.table;
    if (Channel == 0 || Channel == 1)
        tables[2] = l.red.table;
    if (Channel == 4)
        tables[3] = l.red.table;
    tablePlanes(src, srcStep, dst, dstStep, w, h, tables);
}

// The three weights sum to 4096, so a grey pixel keeps its value and the result stays within 255.
// Pure red at 255 gives (312375 + 2048) >> 12 = 76. Alpha is copied after the colours.
void greyPlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &, std::int32_t w,
                std::int32_t h, const void *) {
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t *b = rowOf(src[0], srcStep[0], y);
        const std::uint8_t *g = rowOf(src[1], srcStep[1], y);
        const std::uint8_t *r = rowOf(src[2], srcStep[2], y);
        std::uint8_t *db = rowOf(dst[0], dstStep, y);
        std::uint8_t *dg = rowOf(dst[1], dstStep, y);
        std::uint8_t *dr = rowOf(dst[2], dstStep, y);
        for (std::int32_t x = 0; x < w; ++x) {
            // 0.299, 0.587, 0.114 in 12-bit fixed point, rounded.
            const std::uint32_t v = (1225u * r[x] + 2404u * g[x] + 467u * b[x] + 2048u) >> 12;
            db[x] = dg[x] = dr[x] = static_cast<std::uint8_t>(v);
        }
    }
    copy8(src[3], srcStep[3], dst[3], dstStep, {w, h});
}

// Inverting the bits of a byte gives 255 minus its value, so 200 becomes 55. Planes whose bit in
// channels is clear are copied.
void negatePlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
                  std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &, std::int32_t w,
                  std::int32_t h, const void *param) {
    const std::uint32_t channels = *static_cast<const std::uint32_t *>(param);
    for (int i = 0; i < 4; ++i) {
        if (!((channels >> i) & 1)) {
            copy8(src[i], srcStep[i], dst[i], dstStep, {w, h});
            continue;
        }
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint8_t *s = rowOf(src[i], srcStep[i], y);
            std::uint8_t *d = rowOf(dst[i], dstStep, y);
            for (std::int32_t x = 0; x < w; ++x)
                d[x] = static_cast<std::uint8_t>(~s[x]);
        }
    }
}

// Common entry of all the filters here. param travels as a bare pointer, so its type must be the
// one the pixel routine casts to. Some callers point it at a local or an argument, so it must not
// be kept after the call. False comes back before any block is run when the work buffers cannot be
// prepared or the images do not match the checks.
bool runColour(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
               FilterWork &work, const Box *clip, FilterBlockFn block, FilterPixelFn pixel,
               const void *param) {
    if (!prepareFilterWork(work, dst) || !checkFilterImages(dst, src, mask))
        return false;
    FilterJob job;
    job.work = &work;
    job.clip = clip;
    job.param = param;
    job.pixel = pixel;
    return runBlockFilter(rect, dst, src, mask, block, job);
}

// ---- Hue, lightness and saturation ---------------------------------------------------------

double hueToChannel(double m1, double m2, double h) {
    // Callers pass a hue in 0..1 moved by at most a third, so a single wrap in either direction is
    // enough.
    if (h < 0.0)
        h += 1.0;
    if (h > 1.0)
        h -= 1.0;
    // The channel climbs from m1 to m2 over the first sixth of the circle, stays at m2 up to one
    // half, falls back until two thirds and rests at m1 for the remainder. With h = 1/12 the climb
    // is half done and the result lies midway between m1 and m2.
    if (6.0 * h < 1.0)
        return m1 + (m2 - m1) * 6.0 * h;
    if (2.0 * h < 1.0)
        return m2;
    if (3.0 * h < 2.0)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6.0;
    return m1;
}

// Rounds first and clamps before the cast, because converting a double outside the target's range
// to an integer is undefined. Slight overshoot from the colour arithmetic therefore ends at 0 or
// 65535.
std::uint16_t toUnit16(double v) {
    const double r = std::nearbyint(v * 65535.0);
    return static_cast<std::uint16_t>(r <= 0.0 ? 0.0 : (r >= 65535.0 ? 65535.0 : r));
}

} // namespace

Hls16 rgbToHls16(std::uint16_t r16, std::uint16_t g16, std::uint16_t b16) {
    // The usual hexcone model: L = (max + min) / 2, S by the lower or upper half, H in sixths.
    const double r = r16 / 65535.0, g = g16 / 65535.0, b = b16 / 65535.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2.0;
    // Greys leave early with hue and saturation 0. Going on would divide by a zero spread, and for
    // black by a zero sum as well.
    if (mx == mn)
        return {0, toUnit16(l), 0};
    const double d = mx - mn;
    const double s = l <= 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
    double h;
    // Exact comparison works because mx is a copy of one of the three values. On a tie red is
    // taken before green and green before blue. Pure green gives h = 2, a third of the circle,
    // stored as 21845.
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = 2.0 + (b - r) / d;
    else
        h = 4.0 + (r - g) / d;
    h /= 6.0;
    // Only the red case can go negative, when blue exceeds green; those hues belong at the upper
    // end of the circle.
    if (h < 0.0)
        h += 1.0;
    // Hue is scaled by 65536, not 65535, because it is a circle: a value that rounds up to 65536
    // is the same as 0, and the mask makes it so. Lightness and saturation are plain ranges that
    // end at 65535.
    const auto hue = static_cast<std::uint32_t>(std::nearbyint(h * 65536.0)) & 0xFFFF;
    return {static_cast<std::uint16_t>(hue), toUnit16(l), toUnit16(s)};
}

void hlsToRgb16(const Hls16 &hls, std::uint16_t &r, std::uint16_t &g, std::uint16_t &b) {
    const double l = hls.l / 65535.0, s = hls.s / 65535.0, h = hls.h / 65536.0;
    // Without saturation the hue has no effect, and returning the stored lightness avoids a trip
    // through doubles, so greys come back exact.
    if (hls.s == 0) {
        r = g = b = hls.l;
        return;
    }
    // m2 and m1 are the largest and smallest channel, with lightness midway between them.
    // Lightness 0.5 at full saturation gives 1 and 0; lightness 0.75 gives 1 and 0.5. The three
    // channels then read the same curve a third of the circle apart.
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    r = toUnit16(hueToChannel(m1, m2, h + 1.0 / 3.0));
    g = toUnit16(hueToChannel(m1, m2, h));
    b = toUnit16(hueToChannel(m1, m2, h - 1.0 / 3.0));
}

// Fills two interleaved images in the work area, red first: colour[0] gets the unchanged source
// and colour[1] the filtered pixels. Both share colourStep, and each needs room for w by h pixels
// of four bytes.
void applyHLSCurves(const std::uint8_t *const planes[4], const std::int32_t steps[4],
                    FilterWork &work, std::int32_t w, std::int32_t h, const CurvePair10 &curves) {
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t *pb = rowOf(planes[0], steps[0], y);
        const std::uint8_t *pg = rowOf(planes[1], steps[1], y);
        const std::uint8_t *pr = rowOf(planes[2], steps[2], y);
        const std::uint8_t *pa = rowOf(planes[3], steps[3], y);
        std::uint8_t *in = rowOf(work.colour[0], work.colourStep, y);
        std::uint8_t *out = rowOf(work.colour[1], work.colourStep, y);
        for (std::int32_t x = 0; x < w; ++x) {
            in[4 * x] = pr[x];
            in[4 * x + 1] = pg[x];
            in[4 * x + 2] = pb[x];
            in[4 * x + 3] = pa[x];
            // Multiplying by 257 spreads 0..255 exactly over 0..65535, so 255 becomes 65535 and
            // the way back can restore the same level.
            Hls16 c = rgbToHls16(static_cast<std::uint16_t>(pr[x] * 257),
                                 static_cast<std::uint16_t>(pg[x] * 257),
                                 static_cast<std::uint16_t>(pb[x] * 257));
            // The cast wraps the sum at 65536, which is one full turn of the hue circle: 60000
            // shifted by 10000 becomes 4464.
            c.h = static_cast<std::uint16_t>(c.h + curves.hueShift);
            // Dropping six bits turns 0..65535 into an index of 0..1023, so both curves need 1024
            // entries. The entries are full 16-bit values that replace lightness and saturation.
            c.l = curves.lightnessCurve[c.l >> 6];
            c.s = curves.saturationCurve[c.s >> 6];
            std::uint16_t r, g, b;
            hlsToRgb16(c, r, g, b);
            // Back to 8 bits: the nearest level of the x 257 scale.
            out[4 * x] = static_cast<std::uint8_t>((r + 128u) / 257u);
            out[4 * x + 1] = static_cast<std::uint8_t>((g + 128u) / 257u);
            out[4 * x + 2] = static_cast<std::uint8_t>((b + 128u) / 257u);
            out[4 * x + 3] = pa[x];
        }
    }
}

namespace {

// The hue filter as a pixel routine: the colour image it makes (red, green, blue, alpha) split
// into the blue, green, red and alpha outputs.
void hlsPlanes(const std::uint8_t *const src[4], const std::int32_t srcStep[4],
               std::uint8_t *const dst[4], std::int32_t dstStep, FilterWork &work, std::int32_t w,
               std::int32_t h, const void *param) {
    // The conversion must finish for the whole block before the split below, which reads colour[1]
    // and nothing from the source planes.
    applyHLSCurves(src, srcStep, work, w, h, *static_cast<const CurvePair10 *>(param));
    std::uint8_t *const order[4] = {dst[2], dst[1], dst[0], dst[3]};
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t *c = rowOf(work.colour[1], work.colourStep, y);
        for (int i = 0; i < 4; ++i) {
            std::uint8_t *d = rowOf(order[i], dstStep, y);
            for (std::int32_t x = 0; x < w; ++x)
                d[x] = c[4 * x + i];
        }
    }
}

} // namespace

bool filterHLS(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
               const HlsParams &params, CurvePair10 &curves, FilterWork &work, const Box *clip) {
    curves.setHue(params.hue);
    // A curve is rebuilt only when its setting differs from the stored one. The new setting is
    // stored only after a successful build, so a curve that could not be made is not taken for
    // current later.
    if (params.saturation != curves.saturation &&
        buildSaturationCurve(curves.saturationCurve, params.saturation))
        curves.saturation = params.saturation;
    if (params.lightness != curves.lightness &&
        buildLightnessCurve(curves.lightnessCurve, params.lightness))
        curves.lightness = params.lightness;
    // An out-of-range hue would shift past the half circle the parameter stands for.
    if (params.saturation < -100 || params.saturation > 100 || params.lightness < -100 ||
        params.lightness > 100 || params.hue < -200 || params.hue > 200)
        return false;
    // Unlike the gamma and levels filters, this one has no exit for unchanged settings: curves
    // that are already up to date are simply used again.
    return runColour(dst, src, mask, rect, work, clip, filterBlockRGB, hlsPlanes, &curves);
}

bool filterBrightContrast(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask,
                          Box &rect, const BrightContrastParams &params,
                          BrightContrastCurves &curves, std::uint32_t channels, FilterWork &work,
                          const Box *clip) {
    // Outside -100..100 the curve exponents turn negative.
    if (params.brightness < -100 || params.brightness > 100 || params.contrast < -100 ||
        params.contrast > 100)
        return false;
    // Both setters run before the test. Joined in one condition, a change of brightness would skip
    // the contrast setter and the table would be built from the old contrast.
    const bool changedB = curves.setBrightness(params.brightness);
    const bool changedC = curves.setContrast(params.contrast);
    // False also means that neither setting changed, in which case the destination is not written.
    // The table is rebuilt from both curves when either one did.
    if (!changedB && !changedC)
        return false;
    curves.buildTable();
    const LutParam param{curves.table, channels};
    return runColour(dst, src, mask, rect, work, clip, filterBlock, lutPlanes, &param);
}

bool filterGamma(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                 const GammaParams &params, GammaTables &tables, FilterWork &work,
                 const Box *clip) {
    // When setGamma returns false the filter stops before the destination is touched, so a caller
    // cannot count on a copy of the source being there.
    if (!tables.setGamma(params.red, params.green, params.blue))
        return false;
    return runColour(dst, src, mask, rect, work, clip, filterBlockRGB, gammaPlanes, &tables);
}

bool filterGammaAlpha(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                      const GammaParams &params, GammaTables &tables, FilterWork &work,
                      const Box *clip) {
    // All three gammas are handed over and can affect whether the call goes on, although the pixel
    // routine then reads the red table alone.
    if (!tables.setGamma(params.red, params.green, params.blue))
        return false;
    return runColour(dst, src, mask, rect, work, clip, filterBlock, gammaAlphaPlane, &tables);
}

bool filterLevels(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                  const LevelSetting &setting, LevelParams &tables, FilterWork &work,
                  const Box *clip) {
    if (!tables.setLevels(setting))
        return false;
    // Starts with the routine for all three colours, so a channel value outside 1..3 maps red,
    // green and blue together.
    FilterPixelFn fn = levelsPlanes<0>;
    if (setting.channel == 1)
        fn = levelsPlanes<1>;
    else if (setting.channel == 2)
        fn = levelsPlanes<2>;
    else if (setting.channel == 3)
        fn = levelsPlanes<3>;
    return runColour(dst, src, mask, rect, work, clip, filterBlockRGB, fn, &tables);
}

bool filterLevelsAlpha(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                       const LevelSetting &setting, LevelParams &tables, FilterWork &work,
                       const Box *clip) {
    // The setting's channel does not choose the routine here: alpha is mapped through the red
    // table whatever it says.
    if (!tables.setLevels(setting))
        return false;
    return runColour(dst, src, mask, rect, work, clip, filterBlock, levelsPlanes<4>, &tables);
}

bool filterGreyscale(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                     FilterWork &work, const Box *clip) {
    // greyPlanes ignores its parameter, so null is enough; there are no tables to update and the
    // filter runs on each call.
    return runColour(dst, src, mask, rect, work, clip, filterBlockRGB, greyPlanes, nullptr);
}

bool filterNegative(BlkPlanes &dst, const PlaneArrayN &src, const PlaneArrayN *mask, Box &rect,
                    std::uint32_t channels, FilterWork &work, const Box *clip) {
    // The routine reads the mask through the address of this function's own argument, which lives
    // until runColour returns. A mask of 0 copies all four planes.
    return runColour(dst, src, mask, rect, work, clip, filterBlock, negatePlanes, &channels);
}

} // namespace morvane
