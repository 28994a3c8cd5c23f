/*
 * Blends one row of four-byte pixels at a time with a colour row and an alpha row. Each operation
 * first calls startRow, which refills those rows if needed and lets the span processor edit them,
 * then works on separate byte planes and writes the result back into the pixels. prepare must have
 * succeeded first, and n must stay within the width given to it. The rows and their fill counts
 * are shared by successive calls, so a run of rows with the same colour and alpha can skip the
 * refill. The coverage forms build the alpha row themselves and then run the plain operation.
 */
#include "core/blend/rowBlender.h"

#include "core/base/greyPixels.h"
#include "core/blend/blendDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane {
namespace {

// Keeps the rounding up to 32 and the four-byte pixel offsets (up to 4 * 2^24) well inside 32
// bits.
constexpr std::int32_t kMaxWidth = 1 << 24;

// 255 minus the luma of a packed colour, in the integer weights of the program.
std::uint8_t inverseGreyConst(std::uint32_t c) {
    return std::uint8_t(255 - greyOfPixel(c));
}

// 255 minus the grey of the image library's colour-to-grey conversion, rounded to nearest.
std::uint8_t inverseGreyRow(std::uint32_t c) {
    const float g = 0.114f * float(c & 0xFF) + 0.5871f * float((c >> 8) & 0xFF) +
                    0.299f * float((c >> 16) & 0xFF);
    // Adding 0.5 before the cut to an integer rounds to nearest. Pure green gives 0.5871 * 255 =
    // 149.7, so grey 150 and a result of 105. White gives 0 and black 255.
    return std::uint8_t(255 - std::min(255, std::int32_t(g + 0.5f)));
}

} // namespace

// The share of the new colour in a pixel whose alpha after the union is a: w * 255 / a, rounded to
// nearest with ties to even, at most 255. A zero a would divide by zero and yields 0. For w = 1, a
// = 2 the quotient 127.5 becomes 128; for w = 1, a = 6 the quotient 42.5 stays 42.
std::uint8_t normalColourWeight(std::uint32_t w, std::uint32_t a) {
    if (a == 0)
        return 0;
    const std::uint32_t num = w * 255;
    std::uint32_t q = num / a;
    const std::uint32_t twice = 2 * (num % a);
    if (twice > a || (twice == a && (q & 1)))
        ++q;
    return std::uint8_t(std::min<std::uint32_t>(q, 255));
}

RowBlender::RowBlender(std::uint32_t colour, std::uint32_t alpha, SpanProcessor *processor)
    : colour_(colour), alpha_(alpha), processor_(processor) {
    // A processor that rewrites the rows makes every row start from fresh constant rows.
    colourReusable_ = alphaReusable_ = !processor || !processor->mayChangeRows();
}

bool RowBlender::prepare(std::int32_t width) {
    if (width <= 0 || width > kMaxWidth)
        return false;
    // Rounded up to a multiple of 32: a width of 100 gives 128.
    const std::int32_t a = (width + 31) & ~31;
    if (!colourRow_.resize(std::uint64_t(a)) || !alphaRow_.resize(std::uint64_t(a)))
        return false;
    for (AlignedArray *buffer : {&sourcePlanes_, &destinationPlanes_, &workRows_})
        if (!buffer->resize(std::uint64_t(a)))
            return false;
    // capacity_ is also the distance between planes in packDestination. Both rows are filled to
    // the full capacity here, so the first row with the constructor's colour and alpha needs no
    // refill unless a processor may change the rows.
    capacity_ = a;
    std::fill_n(colourRow(), a, colour_);
    std::memset(alphaRow(), int(alpha_ & 0xFF), std::size_t(a));
    colourFilled_ = alphaFilled_ = a;
    return true;
}

void RowBlender::applySpanProcessor(SpanProcessor *processor, std::int32_t x, std::int32_t y,
                                    std::int32_t n, std::uint8_t *alphaRow,
                                    std::uint32_t *colourRow) {
    if (processor)
        processor->processRow(x, y, n, alphaRow, colourRow);
}

void RowBlender::startRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint32_t colour,
                          std::uint32_t alpha, bool needColour) {
    // The filled counts tell how much of a row still holds the constant. After a new alpha with n
    // = 50, a row of 80 with that same alpha must be filled again, while one of 40 need not. An
    // alpha row that comes from a source or from coverage must not be overwritten.
    if (!alphaSource_ && !coverage_ && (!alphaReusable_ || alpha != alpha_ || n > alphaFilled_)) {
        std::memset(alphaRow(), int(alpha & 0xFF), std::size_t(n));
        alpha_ = alpha;
        alphaFilled_ = n;
    }
    if (needColour && !colourSource_ &&
        (!colourReusable_ || colour != colour_ || n > colourFilled_)) {
        std::fill_n(colourRow(), n, colour);
        colour_ = colour;
        colourFilled_ = n;
    }
    // Runs after the fills, so the processor edits complete rows and its changes reach the blend.
    if (processor_)
        applySpanProcessor(processor_, x, y, n, alphaRow(), colourRow());
}

void RowBlender::splitDestination(const std::uint8_t *dst, std::int32_t n) {
    std::uint8_t *b = plane(destinationPlanes_, 0), *g = plane(destinationPlanes_, 1);
    std::uint8_t *r = plane(destinationPlanes_, 2), *a = plane(destinationPlanes_, 3);
    for (std::int32_t i = 0; i < n; ++i) {
        b[i] = dst[4 * i];
        g[i] = dst[4 * i + 1];
        r[i] = dst[4 * i + 2];
        a[i] = dst[4 * i + 3];
    }
}

// Without withAlpha the alpha bytes in dst keep their old values.
void RowBlender::packDestination(std::uint8_t *dst, std::int32_t n, bool withAlpha) const {
    const std::uint8_t *d = destinationPlanes_.data();
    const std::int32_t c = capacity_;
    for (std::int32_t i = 0; i < n; ++i) {
        dst[4 * i] = d[i];
        dst[4 * i + 1] = d[c + i];
        dst[4 * i + 2] = d[2 * c + i];
        if (withAlpha)
            dst[4 * i + 3] = d[3 * c + i];
    }
}

// Loads the alpha plane alone; the colour planes keep leftovers from earlier rows, so the result
// goes back through storeAlpha, not packDestination.
std::uint8_t *RowBlender::loadAlpha(const std::uint8_t *dst, std::int32_t n) {
    std::uint8_t *a = plane(destinationPlanes_, 3);
    for (std::int32_t i = 0; i < n; ++i)
        a[i] = dst[4 * i + 3];
    return a;
}

void RowBlender::storeAlpha(std::uint8_t *dst, std::int32_t n) {
    const std::uint8_t *a = plane(destinationPlanes_, 3);
    for (std::int32_t i = 0; i < n; ++i)
        dst[4 * i + 3] = a[i];
}

// Splits the colour row into byte planes and mixes each into its destination plane with the same
// weights. The top byte of a colour is ignored.
void RowBlender::mixColourPlanes(const std::uint8_t *weights, std::int32_t n) {
    const std::uint32_t *colour = colourRow();
    std::uint8_t *s[3] = {plane(sourcePlanes_, 0), plane(sourcePlanes_, 1),
                          plane(sourcePlanes_, 2)};
    for (std::int32_t i = 0; i < n; ++i) {
        s[0][i] = std::uint8_t(colour[i]);
        s[1][i] = std::uint8_t(colour[i] >> 8);
        s[2][i] = std::uint8_t(colour[i] >> 16);
    }
    for (int k = 0; k < 3; ++k)
        BlendDispatch::rowMix(plane(destinationPlanes_, k), s[k], weights, n);
}

std::uint8_t *RowBlender::blendColor(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                     std::int32_t n, std::uint32_t colour, std::uint32_t alpha) {
    startRow(x, y, n, colour, alpha, true);
    splitDestination(dst, n);
    mixColourPlanes(alphaRow(), n);
    packDestination(dst, n, false);
    // weights_ points into a working row, so its contents last only until a later call rewrites
    // that row.
    weights_ = alphaRow();
    return dst;
}

std::uint8_t *RowBlender::blendNormal(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                      std::int32_t n, std::uint32_t colour, std::uint32_t alpha) {
    startRow(x, y, n, colour, alpha, true);
    splitDestination(dst, n);
    const std::uint8_t *w = alphaRow();
    std::uint8_t *a = plane(destinationPlanes_, 3);
    // The union must come first, because the colour weights divide by the new alpha. Weight 128
    // over alpha 128 gives about 192, and the colour weight is 128 * 255 / 192 = 170. Over a
    // transparent pixel the new alpha equals w, so the weight is 255 and the hidden old colour
    // does not show through.
    BlendDispatch::rowUnion(a, w, n);
    std::uint8_t *cw = workRows_.data();
    for (std::int32_t i = 0; i < n; ++i)
        cw[i] = normalColourWeight(w[i], a[i]);
    mixColourPlanes(cw, n);
    packDestination(dst, n, true);
    weights_ = cw;
    return dst;
}

std::uint8_t *RowBlender::addAlpha(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                   std::int32_t n, std::uint32_t colour, std::uint32_t alpha) {
    startRow(x, y, n, colour, alpha, false);
    std::uint8_t *a = loadAlpha(dst, n);
    BlendDispatch::rowUnion(a, alphaRow(), n);
    storeAlpha(dst, n);
    weights_ = alphaRow();
    return dst;
}

// Lowers the alpha in place by the alpha row; the colour bytes are left alone.
std::uint8_t *RowBlender::eraseAlpha(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                     std::int32_t n, std::uint32_t colour, std::uint32_t alpha) {
    startRow(x, y, n, colour, alpha, false);
    std::uint8_t *a = loadAlpha(dst, n);
    BlendDispatch::rowReduce(a, a, alphaRow(), n);
    storeAlpha(dst, n);
    weights_ = alphaRow();
    return dst;
}

// Treats the alpha channel as the picture: it is mixed towards the inverse grey of the colour, so
// dark colours raise it and light ones lower it. The colour bytes of dst do not change.
std::uint8_t *RowBlender::blendSingleColor(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                           std::int32_t n, std::uint32_t colour,
                                           std::uint32_t alpha) {
    startRow(x, y, n, colour, alpha, true);
    std::uint8_t *source = plane(sourcePlanes_, 0);
    // Here the whole row has one colour, so one grey value serves all n pixels. A row that a
    // source or a processor may vary is converted pixel by pixel, with the other grey formula.
    if (colourReusable_ && !colourSource_) {
        std::memset(source, inverseGreyConst(colour), std::size_t(n));
    } else {
        const std::uint32_t *c = colourRow();
        for (std::int32_t i = 0; i < n; ++i)
            source[i] = inverseGreyRow(c[i]);
    }
    std::uint8_t *a = loadAlpha(dst, n);
    BlendDispatch::rowMix(a, source, alphaRow(), n);
    storeAlpha(dst, n);
    weights_ = alphaRow();
    return dst;
}

// Turns coverage into an alpha row scaled by alpha_, the constant alpha last in use, and runs op
// on it. A zero flag returns before any state changes. With a zero alpha the row stays zero, yet
// op still runs, so the processor is called and weights_ is set.
std::uint8_t *RowBlender::coverageForm(RowOp op, std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                       std::int32_t n, std::uint32_t colour, std::int32_t flag,
                                       const float *coverage) {
    if (flag == 0)
        return dst;
    alphaReusable_ = false;
    alphaSource_ = false;
    // While this is set, startRow leaves the alpha row built below as it is.
    coverage_ = coverage;
    std::uint8_t *a = alphaRow();
    std::memset(a, 0, std::size_t(n));
    if ((alpha_ & 0xFF) != 0) {
        const float scale = float(alpha_ & 0xFF);
        for (std::int32_t i = 0; i < n; ++i) {
            // Coverage 0.5 with alpha 200 gives 100. Negative products and NaN fail the comparison
            // and become 0, and coverage above 1 is capped at 255.
            const float v = std::nearbyint(coverage[i] * scale);
            a[i] = v > 0.0f ? std::uint8_t(std::min(v, 255.0f)) : 0;
        }
    }
    (this->*op)(dst, x, y, n, colour, alpha_);
    // Plain operations after this one refill the alpha row from the constant alpha.
    coverage_ = nullptr;
    // The row now holds coverage, not the constant, so nothing in it counts as filled.
    alphaFilled_ = 0;
    return dst;
}

// This and the other coverage forms take no alpha argument; the strength comes from alpha_.
std::uint8_t *RowBlender::blendColorCoverage(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                             std::int32_t n, std::uint32_t colour,
                                             std::int32_t flag, const float *coverage) {
    return coverageForm(&RowBlender::blendColor, dst, x, y, n, colour, flag, coverage);
}

std::uint8_t *RowBlender::blendNormalCoverage(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                              std::int32_t n, std::uint32_t colour,
                                              std::int32_t flag, const float *coverage) {
    return coverageForm(&RowBlender::blendNormal, dst, x, y, n, colour, flag, coverage);
}

std::uint8_t *RowBlender::addAlphaCoverage(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                           std::int32_t n, std::uint32_t colour, std::int32_t flag,
                                           const float *coverage) {
    return coverageForm(&RowBlender::addAlpha, dst, x, y, n, colour, flag, coverage);
}

std::uint8_t *RowBlender::eraseAlphaCoverage(std::uint8_t *dst, std::int32_t x, std::int32_t y,
                                             std::int32_t n, std::uint32_t colour,
                                             std::int32_t flag, const float *coverage) {
    return coverageForm(&RowBlender::eraseAlpha, dst, x, y, n, colour, flag, coverage);
}

std::uint8_t *RowBlender::blendSingleColorCoverage(std::uint8_t *dst, std::int32_t x,
                                                   std::int32_t y, std::int32_t n,
                                                   std::uint32_t colour, std::int32_t flag,
                                                   const float *coverage) {
    return coverageForm(&RowBlender::blendSingleColor, dst, x, y, n, colour, flag, coverage);
}

} // namespace morvane
