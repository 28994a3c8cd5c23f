/*
 * Prepares and draws dabs that filter the pixels under the pen or replace their hue, saturation or
 * lightness. A prepare function builds the tables, kernel or flags in the engine's kind state,
 * sets the engine's margin and sets up the working buffers. The matching draw function loads both
 * buffers around the dab, trims the rectangle, filters buffer 0 into buffer 1 and hands buffer 1
 * to sourceDraw. Prepare has to run first, because drawing reads the margin and the tables it
 * left. Per-pixel filters share one row function, while median and sharpen use the buffer's own
 * neighbourhood routines.
 */
#include "core/brush/penFilterKinds_p.h"

#include "core/brush/penBufCore_p.h"
#include "core/brush/penKindState_p.h"
#include "core/brush/penKinds_p.h"
#include "core/brush/penTarget.h"
#include "core/brush/penTipEngine.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

// The values 0 to 7 come from the brush's mode options. kComponents is passed only by
// colourComponentDraw; read from the options, it would fall into the sharpen default.
enum FilterChoice : std::int32_t {
    kSharpen = 0,
    kMedian = 1,
    kContrast = 2,
    kGamma = 3,
    kGammaRGB = 4,
    kColourAdjust = 5,
    kGrey = 6,
    kGammaHLS = 7,
    kComponents = 100, // the colour-component kind, through the same row walk
};

// Bit i selects plane i, so 0x7 is B, G and R, and 0x8 is the fourth plane, which holds the grey
// value in grey mode.
constexpr std::uint32_t kColourPlanes = 0x7;
constexpr std::uint32_t kGreyPlane = 0x8;

// Only the low byte of the option counts. A value with no case of its own sharpens, both in
// filterPrepare and in filterDraw, so the two switches must keep the same default.
std::int32_t filterChoice(const PenTipEngine &engine) {
    return engine.method().modeOptions[6] & 0xFF;
}

// The work area of the HLS choices: the dab's box with two pixels of room on each side.
bool prepareWork(PenTipEngine &engine) {
    PenKindState &state = engine.kindState();
    if (!state.work)
        state.work = std::make_unique<FilterWork>();
    // The shift drops the fraction: a half extent of 5.75 pixels counts as 5 and gives 2 x 5 + 4 =
    // 14.
    const Point half = engine.halfExtents();
    const auto whole = [](std::int32_t v) { return static_cast<std::int32_t>(v >> 16); };
    return state.work->prepare(2 * whole(half.x) + 4, 2 * whole(half.y) + 4);
}

// Multiplying by 257 spreads 0..255 over the whole 16-bit range, 255 becoming 65535.
Hls16 hlsOf(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return rgbToHls16(static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
                      static_cast<std::uint16_t>(b * 257));
}

// Back from 16-bit HLS to the nearest 8-bit levels of B, G, R.
void writeHls(const Hls16 &hls, std::uint8_t *b, std::uint8_t *g, std::uint8_t *r) {
    // Adding 128 before dividing by 257 rounds to the nearest level and undoes the widening in
    // hlsOf: 32896 comes back as 128, and 65535 as 255 without overflowing the byte.
    std::uint16_t r16 = 0, g16 = 0, b16 = 0;
    hlsToRgb16(hls, r16, g16, b16);
    *r = static_cast<std::uint8_t>((r16 + 128u) / 257u);
    *g = static_cast<std::uint8_t>((g16 + 128u) / 257u);
    *b = static_cast<std::uint8_t>((b16 + 128u) / 257u);
}

// What the row function works with: it is called through the pen buffer, which passes only
// two ints on. Set for the duration of one call on the GUI thread.
struct RowJob {
    const PenKindState *state = nullptr;
    bool grey = false;
    Hls16 hls{};
};
// Points at a job on the caller's stack, so it must be null again before that job goes out of
// scope. It is per thread: filterRows called on another thread would find null and refuse.
thread_local const RowJob *activeJob = nullptr;

bool filterRows(std::uint8_t *const *dst, const std::int32_t *dstSteps, std::uint8_t *const *src,
                const std::int32_t *srcSteps, Size size, std::int32_t choice, std::int32_t) {
    const RowJob *job = activeJob;
    if (!job)
        return false;
    const PenKindState &state = *job->state;
    if (choice == kColourAdjust) {
        // The colour filter's own row operation, through the work area's colour image.
        FilterWork &work = *state.work;
        // The work area is sized again for this rectangle, since the one made in prepareWork came
        // from the stroke's half extents.
        if (!state.hls || !work.prepare(size.w, size.h))
            return false;
        applyHLSCurves(src, srcSteps, work, size.w, size.h, *state.hls);
        for (std::int32_t y = 0; y < size.h; ++y) {
            // The colour image holds four bytes per pixel with red first, so bytes 0, 1 and 2 go
            // to planes 2, 1 and 0. The fourth byte is not copied.
            const std::uint8_t *in = work.colour[1] + std::int64_t{y} * work.colourStep;
            for (std::int32_t x = 0; x < size.w; ++x) {
                dst[2][std::int64_t{y} * dstSteps[2] + x] = in[4 * x];
                dst[1][std::int64_t{y} * dstSteps[1] + x] = in[4 * x + 1];
                dst[0][std::int64_t{y} * dstSteps[0] + x] = in[4 * x + 2];
            }
        }
        return true;
    }
    for (std::int32_t y = 0; y < size.h; ++y) {
        const std::uint8_t *in[4];
        std::uint8_t *out[4];
        for (int i = 0; i < 4; ++i) {
            in[i] = src[i] + std::int64_t{y} * srcSteps[i];
            out[i] = dst[i] + std::int64_t{y} * dstSteps[i];
        }
        for (std::int32_t x = 0; x < size.w; ++x) {
            const std::uint32_t b = in[0][x], g = in[1][x], r = in[2][x];
            switch (choice) {
            case kContrast:
                // In grey mode only the fourth plane is filtered and the colour planes stay as
                // loaded.
                if (job->grey) {
                    out[3][x] = state.contrast->table[in[3][x]];
                } else {
                    out[0][x] = state.contrast->table[b];
                    out[1][x] = state.contrast->table[g];
                    out[2][x] = state.contrast->table[r];
                }
                break;
            case kGamma:
            case kGammaRGB:
                if (job->grey) {
                    // Grey mode uses the red table alone; for kGamma the three tables are built
                    // from the same value, so the choice of table makes no difference there.
                    out[3][x] = state.gamma->red[in[3][x]];
                } else {
                    out[0][x] = state.gamma->blue[b];
                    out[1][x] = state.gamma->green[g];
                    out[2][x] = state.gamma->red[r];
                }
                break;
            case kGrey: {
                // The greyscale filter's weights.
                const auto y8 = static_cast<std::uint8_t>((1225 * r + 2404 * g + 467 * b) >> 12);
                out[0][x] = out[1][x] = out[2][x] = y8;
                break;
            }
            case kGammaHLS: {
                Hls16 c = hlsOf(r, g, b);
                // The green table carries the saturation curve and the blue one the lightness
                // curve, as prepareGammaHLS fills them. Only the high byte is looked up and the
                // low byte is kept: 0x4080 with an entry of 0x50 for 0x40 becomes 0x5080.
                c.s = static_cast<std::uint16_t>(state.gamma->green[c.s >> 8] << 8 | (c.s & 0xFF));
                c.l = static_cast<std::uint16_t>(state.gamma->blue[c.l >> 8] << 8 | (c.l & 0xFF));
                writeHls(c, &out[0][x], &out[1][x], &out[2][x]);
                break;
            }
            case kComponents: {
                // Components that are not replaced keep the pixel's own value, so replacing only
                // the hue recolours a pixel without changing its saturation or lightness in HLS.
                Hls16 c = hlsOf(r, g, b);
                if (state.replaceHue)
                    c.h = job->hls.h;
                if (state.replaceSaturation)
                    c.s = job->hls.s;
                if (state.replaceLightness)
                    c.l = job->hls.l;
                writeHls(c, &out[0][x], &out[1][x], &out[2][x]);
                break;
            }
            // Sharpen and median need neighbouring pixels and have no case here.
            default:
                return false;
            }
        }
    }
    return true;
}

// Publishes the job for filterRows around one call. The margin passed is 0 because each output
// pixel depends only on the source pixel at the same place.
bool runRows(PenBufCore &dst, PenBufCore &src, const Rect &rect, std::int32_t choice,
             const RowJob &job) {
    activeJob = &job;
    const bool done = dst.applyRowFunction(rect, src, 0, filterRows, choice, 0);
    activeJob = nullptr;
    return done;
}

// The source and destination buffers loaded around the dab with extent pixels of room.
bool loadBoth(PenTipEngine &engine, const PenDab &dab, std::int32_t extent) {
    PenBufCore *src = engine.penBuffer(0);
    PenBufCore *dst = engine.penBuffer(1);
    if (!src || !dst)
        return false;
    // The destination is loaded as well as the source, because the filters write only some planes
    // and the rest must already hold pixels.
    const Point room = grownBy({dab.halfWidth, dab.halfHeight}, extent);
    const bool loaded =
        loadAround(*src, dab, room.x, room.y) && loadAround(*dst, dab, room.x, room.y);
    engine.kindState().lastDab = {dab.pixelX(), dab.pixelY()};
    return loaded;
}

// The working buffers for the dab's half extents plus extent pixels; buffer 0 is the source.
bool setupArea(PenTipEngine &engine, const PenDabPoint &first, std::int32_t extent) {
    const Point room = grownBy(engine.halfExtents(), extent);
    startOptionalCapture(engine, kPenBufBlk, first, room.x, room.y, false);
    return engine.source != nullptr;
}

} // namespace

std::int32_t buildSharpenKernel(PenTipEngine &engine, std::int32_t strength) {
    PenKindState &state = engine.kindState();
    engine.margin = 1;
    // The doubled strength, 2..100, is also the return value and, together with the kind and
    // filter choice, the key that decides whether the kernel is rebuilt.
    const std::int32_t c = 2 * std::clamp(strength, 1, 50);
    const std::int32_t mode = engine.method().kind << 8 | filterChoice(engine);
    if (c != state.sharpenStrength || mode != state.sharpenMode) {
        // At strength 50, c is 100 and e is 240, leaving a divisor of 999 - 960 = 39; at strength
        // 1, e is 17 and the divisor 931. The divisor therefore stays positive over the whole
        // clamped range.
        const double d = std::trunc(std::pow(std::pow(240.0, 1.5) * c * 0.01 + 0.5, 2.0 / 3.0));
        const auto e = static_cast<std::int32_t>(d);
        std::fill(std::begin(state.sharpenKernel), std::end(state.sharpenKernel), 0);
        state.sharpenKernel[4] = 999;
        state.sharpenKernel[1] = state.sharpenKernel[3] = -e;
        state.sharpenKernel[5] = state.sharpenKernel[7] = -e;
        // The divisor equals the sum of the kernel, so an evenly coloured area keeps its level.
        state.sharpenDivisor = 999 - 4 * e;
        state.sharpenStrength = c;
        state.sharpenMode = mode;
    }
    return c;
}

bool prepareContrast(PenTipEngine &engine, std::int32_t brightness, std::int32_t contrast) {
    PenKindState &state = engine.kindState();
    engine.margin = 1;
    if (!state.contrast) {
        state.contrast = std::make_unique<BrightContrastCurves>();
        state.contrast->reset();
    }
    // Both setters run before the test, so that a change to one value never hides a change to the
    // other. The false returned below means that no table had to be built, not that something
    // failed.
    const bool b = state.contrast->setBrightness(std::clamp(brightness, -100, 100));
    const bool c = state.contrast->setContrast(std::clamp(contrast, -100, 100));
    if (!b && !c)
        return false;
    state.contrast->buildTable();
    return true;
}

bool prepareGammaRGB(PenTipEngine &engine, std::int32_t red, std::int32_t green,
                     std::int32_t blue) {
    PenKindState &state = engine.kindState();
    engine.margin = 1;
    if (!state.gamma) {
        state.gamma = std::make_unique<GammaTables>();
        state.gamma->reset();
    }
    return state.gamma->setGamma(std::clamp(red, 10, 1000), std::clamp(green, 10, 1000),
                                 std::clamp(blue, 10, 1000));
}

// Filling all three tables from one value lets kGamma share the row code of kGammaRGB.
bool prepareGamma(PenTipEngine &engine, std::int32_t gamma) {
    return prepareGammaRGB(engine, gamma, gamma, gamma);
}

bool prepareHLS(PenTipEngine &engine, std::int32_t hue, std::int32_t saturation,
                std::int32_t lightness) {
    PenKindState &state = engine.kindState();
    engine.margin = 0;
    // The work area comes first: without it the curves are left untouched.
    if (!prepareWork(engine))
        return false;
    if (!state.hls) {
        state.hls = std::make_unique<CurvePair10>();
        state.hls->reset();
    }
    CurvePair10 &curves = *state.hls;
    curves.setHue(hue);
    if (saturation != curves.saturation) {
        // The new value is stored only after its curve was built, so a failed build is tried again
        // on the next call instead of being taken for current.
        if (!buildSaturationCurve(curves.saturationCurve, saturation))
            return false;
        curves.saturation = saturation;
    }
    if (lightness != curves.lightness) {
        if (!buildLightnessCurve(curves.lightnessCurve, lightness))
            return false;
        curves.lightness = lightness;
    }
    return true;
}

bool prepareGammaHLS(PenTipEngine &engine, std::int32_t saturation, std::int32_t lightness) {
    // The gamma call's answer is ignored, since the result here reports only whether the work area
    // is ready.
    prepareGammaRGB(engine, 100, saturation, lightness);
    engine.margin = 1;
    return prepareWork(engine);
}

bool filterPrepare(PenTipEngine &engine, const PenDabPoint &first) {
    const std::int16_t *o = engine.method().modeOptions;
    switch (filterChoice(engine)) {
    case kMedian:
        // For the median the margin is also the filter radius that filterDraw passes on.
        engine.margin = std::clamp<std::int32_t>(o[0], 1, 50);
        break;
    case kContrast:
        prepareContrast(engine, o[0], o[1]);
        break;
    case kGamma:
        prepareGamma(engine, o[0]);
        break;
    case kGammaRGB:
        prepareGammaRGB(engine, o[0], o[1], o[2]);
        break;
    case kColourAdjust:
        prepareHLS(engine, o[0], o[1], o[2]);
        break;
    case kGrey:
        engine.margin = 0;
        prepareWork(engine);
        break;
    case kGammaHLS:
        prepareGammaHLS(engine, o[0], o[1]);
        break;
    default:
        buildSharpenKernel(engine, o[0]);
        break;
    }
    // Each case above has set the margin by now, so the buffers get that many pixels plus one
    // around the dab: a median of radius 5 asks for 6.
    return setupArea(engine, first, engine.margin + 1);
}

bool filterDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    // Without pressure there is nothing to draw, which counts as success.
    if (dab.pressure < 1)
        return true;
    const std::int32_t m = engine.margin;
    // Sharpen and median read up to the margin beyond the rectangle, so those pixels must be
    // loaded before filtering.
    if (!loadBoth(engine, dab, m >= 1 ? m + 1 : 2))
        return false;
    Rect rect = dab.clipped;
    if (!trimDabRows(dab, target, rect))
        return false;
    PenBufCore &src = *engine.penBuffer(0);
    PenBufCore &dst = *engine.penBuffer(1);
    const bool grey = engine.greyMode == 1;
    const std::uint32_t planes = grey ? kGreyPlane : kColourPlanes;
    const PenKindState &state = engine.kindState();
    RowJob job;
    job.state = &state;
    job.grey = grey;
    bool done = false;
    // The tables are created on demand by the prepare functions, so each case checks the ones it
    // needs before running the rows.
    switch (const std::int32_t choice = filterChoice(engine)) {
    case kMedian:
        done = dst.medianFrom(src, rect, m, planes);
        break;
    case kContrast:
        done = state.contrast && runRows(dst, src, rect, choice, job);
        break;
    case kGamma:
    case kGammaRGB:
        done = state.gamma && runRows(dst, src, rect, choice, job);
        break;
    case kColourAdjust:
    case kGrey:
        done = state.work && runRows(dst, src, rect, choice, job);
        break;
    case kGammaHLS:
        done = state.gamma && state.work && runRows(dst, src, rect, choice, job);
        break;
    default:
        // The anchor (1, 1) is the centre of the 3 x 3 kernel, which reaches one pixel beyond the
        // rectangle; that is the margin set by buildSharpenKernel. Reading one buffer and writing
        // the other keeps filtered pixels out of their neighbours' sums.
        done = dst.convolveFrom(src, rect, state.sharpenKernel, {3, 3}, {1, 1},
                                state.sharpenDivisor, planes);
        break;
    }
    if (!done)
        return false;
    return sourceDraw(engine, dab, target, dst, rect);
}

bool colourComponentPrepare(PenTipEngine &engine, const PenDabPoint &first) {
    PenKindState &state = engine.kindState();
    const std::uint32_t c = engine.colors.foreground;
    // The foreground is converted once here and serves each dab whose colour was not jittered.
    state.brushHls = hlsOf((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    const std::int16_t *o = engine.method().modeOptions;
    state.replaceHue = o[0] != 0;
    state.replaceSaturation = o[1] != 0;
    state.replaceLightness = o[2] != 0;
    engine.margin = 0;
    prepareWork(engine);
    return setupArea(engine, first, 1);
}

bool colourComponentDraw(PenTipEngine &engine, PenDab &dab, PenTarget &target) {
    if (dab.pressure < 1)
        return true;
    // The one pixel of room matches what colourComponentPrepare set up.
    if (!loadBoth(engine, dab, 1))
        return false;
    Rect rect = dab.clipped;
    const PenKindState &state = engine.kindState();
    // With no component chosen the filter would change nothing, so the dab ends here.
    if (!trimDabRows(dab, target, rect) ||
        !(state.replaceHue || state.replaceSaturation || state.replaceLightness))
        return false;
    RowJob job;
    job.state = &state;
    job.hls = state.brushHls;
    // A jittered dab brings its own colour.
    if (dab.colour != dab.baseColour)
        job.hls = hlsOf((dab.colour >> 16) & 0xFF, (dab.colour >> 8) & 0xFF, dab.colour & 0xFF);
    PenBufCore &src = *engine.penBuffer(0);
    PenBufCore &dst = *engine.penBuffer(1);
    if (!runRows(dst, src, rect, kComponents, job))
        return false;
    return sourceDraw(engine, dab, target, dst, rect);
}

} // namespace morvane
