/*
 * Renders a disc or ellipse tip into a box of 8-bit alpha and answers lookups in it. Lengths are
 * 16.16 fixed point. A setter checks the radius, place sizes and clears the buffers, a span walker
 * draws, and finishAlpha derives any alpha the walker has not written and lays the texture in. The
 * distance and coverage buffers are kept, so rebuildAlpha can redo the alpha without drawing the
 * shape again. The ready flag drops before a setter changes the shape and rises again after the
 * last step succeeds.
 */
#include "core/brush/penShapeStamp.h"

#include "core/base/appServices.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penTipEngine.h"
#include "core/brush/stampSpanWalker_p.h"
#include "core/materials/penTextureSampler.h"
#include "core/materials/textureMaterial.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

constexpr float kDegree = 0.017453292519943295f;
// The largest half extent of a stamp: radii above 1664 pixels are refused.
constexpr std::int64_t kLargestHalf = 0x6800000;

StampCombineFn combineRoutine(std::int32_t index) {
    return stampCombineTable(appServices().cpuLevel).routine[std::clamp(index, 0, 2)];
}

// Makes array hold n elements. A block of up to twice the need (and a few KiB) is kept: a
// stroke's dabs change their box by a pixel from dab to dab, and each new block would cost an
// allocation, while a block kept from one huge dab would hold on to its memory.
bool fitArray(AlignedArray &array, std::uint64_t n) {
    const std::uint64_t have = array.count();
    // For 1000 elements of 4 bytes, a block of 1000 to 3024 elements is kept.
    if (array.data() && have >= n && have <= 2 * n + 4096 / array.elementSize())
        return true;
    return array.resize(n);
}

// The density of a pixel at distance d (0..65536) through a table of last + 1 entries
// (last >= 0); a distance outside takes entry 0. The quotient is a shift: the product is never
// negative.
std::int32_t densityAt(const std::int32_t *t, std::int32_t last, std::int32_t d) {
    if (d < 0 || d > 65536)
        return t[0];
    // With a last index of 255, a distance of 32768 reads entry 127; the last entry is reached at
    // exactly 65536.
    return t[(std::int64_t{last} * d) >> 16];
}

// The same through the engine's table; full density when the engine has no table.
std::int32_t tableValue(const PenTipEngine *engine, std::int32_t d) {
    const std::int32_t *t = engine ? engine->densityTable() : nullptr;
    if (!t)
        return PenDensityCurve::kFull;
    return densityAt(t, engine->lastIndex(), d);
}

} // namespace

PenShapeStamp::PenShapeStamp(PenTipEngine *e) : engine(e), combine(combineRoutine(1)) {}

PenShapeStamp::~PenShapeStamp() = default;

// Nothing is redrawn here. Clearing ready is enough, because setEllipse then cannot take its
// shortcut for an unchanged shape.
bool PenShapeStamp::setOptions(std::uint8_t density, std::uint8_t coverage, std::uint8_t curve) {
    bool changed = false;
    for (auto [slot, value] :
         {std::pair{&densityOption, density}, std::pair{&coverageOption, coverage},
          std::pair{&curveOption, curve}})
        if (*slot != value) {
            *slot = value;
            changed = true;
        }
    if (changed)
        ready = 0;
    return changed;
}

// The result is true even when the rebuild fails; that failure shows in ready.
bool PenShapeStamp::setTextureMode(std::int32_t mode, std::int32_t index, bool rebuild) {
    textureMode = mode;
    perLookupTexturing = 0;
    if (index != combineIndex) {
        combineIndex = std::clamp(index, 0, 2);
        combine = combineRoutine(combineIndex);
    }
    // Starts again from the kept distances and coverages, because a texture already combined into
    // the alpha cannot be taken out.
    if (rebuild && ready)
        ready = rebuildAlpha(engine) ? 1 : 0;
    return true;
}

bool PenShapeStamp::setCombine(std::int32_t index, bool rebuild) {
    if (index == combineIndex)
        return false;
    combineIndex = std::clamp(index, 0, 2);
    combine = combineRoutine(combineIndex);
    // Alpha without a texture does not depend on the combine routine, so it is rebuilt just when a
    // texture is in it or the mode calls for one.
    if (rebuild && ready && (appliedSerial != 0 || textureMode == PenMethodObj::TextureOutline))
        ready = rebuildAlpha(engine) ? 1 : 0;
    return true;
}

// Unless exactRadius is set, the radius is rounded down to a sixteenth of a pixel, at least one
// sixteenth, and handed back through r: 70000 becomes 69632. A radius of 0 therefore reaches the
// refusal below just when exactRadius is set.
bool PenShapeStamp::acceptRadius(std::int32_t &r) const {
    if (!exactRadius)
        r = std::max(r & ~0xFFF, 4096);
    // A radius of 0 (the built-in brushes carry such tips) draws nothing.
    return r > 0 && 2 * std::int64_t{r} <= 2 * kLargestHalf;
}

// Takes half extents and a centre, works out the pixel box around them and resets the three
// buffers to its size. On false some fields may already have changed, so the callers clear ready
// beforehand.
bool PenShapeStamp::place(std::int32_t sx, std::int32_t sy, Point p, bool rotate,
                          std::int32_t distance) {
    sizeX = sx;
    sizeY = sy;
    position = p;
    std::int64_t hx = sx, hy = sy;
    if (rotate) {
        // In this branch size is a percentage in 16.16, so 100 * 65536 gives a factor of 1.
        const float z = static_cast<float>(size) / 65536.0f * 0.01f;
        const float w = static_cast<float>(sx) / 65536.0f * z;
        const float h = static_cast<float>(sy) / 65536.0f * z;
        const float s = static_cast<float>(sine) / 65536.0f;
        const float c = static_cast<float>(cosine) / 65536.0f;
        // The half extents of the upright box around a turned rectangle: the farther of two
        // neighbouring corners on each axis. Half sides of 3 and 4 turned by 90 degrees give 4 and
        // 3.
        const float X = std::max(std::fabs(c * w - s * h), std::fabs(c * w + s * h));
        const float Y = std::max(std::fabs(c * h - s * w), std::fabs(c * h + s * w));
        // Rounds up to a multiple of 8 units. Too large a value becomes one just above the limit,
        // so that the check below refuses it and no oversized number is converted.
        const auto up8 = [](float v) {
            const double f = std::ceil(static_cast<double>(v) * 65536.0);
            return f > static_cast<double>(kLargestHalf) ? kLargestHalf + 8
                                                         : (static_cast<std::int64_t>(f) + 7) & ~7;
        };
        hx = up8(X);
        hy = up8(Y);
    }
    // Bounded stamps only: files can ask for any size.
    if (hx < 0 || hy < 0 || hx > kLargestHalf || hy > kLargestHalf)
        return false;
    halfX = static_cast<std::int32_t>(hx);
    halfY = static_cast<std::int32_t>(hy);
    // Summed in 64 bits, since a position near the ends of the 32-bit range would overflow with
    // the extent added.
    const std::int64_t l = std::int64_t{p.x} - hx, r = std::int64_t{p.x} + hx;
    const std::int64_t t = std::int64_t{p.y} - hy, b = std::int64_t{p.y} + hy;
    // The box runs from the floor of the low edge to the ceiling of the high one. A centre at 0
    // with a half extent of 1.5 pixels spans -1.5 to 1.5, so it starts at column -2 and is 4 wide.
    const std::int64_t fl = l >> 16, ft = t >> 16;
    const std::int64_t w = ((r + 0xFFFF) >> 16) - fl;
    const std::int64_t h = ((b + 0xFFFF) >> 16) - ft;
    // A zero extent on a whole pixel gives an empty box.
    if (w <= 0 || h <= 0)
        return false;
    // From here on, positions count from the corner of the box: in the same example the centre is
    // at 2 pixels, the left edge at 0.5 and the right edge at 3.5.
    centreX = static_cast<std::int32_t>(p.x - fl * 65536);
    centreY = static_cast<std::int32_t>(p.y - ft * 65536);
    left = static_cast<std::int32_t>(l - fl * 65536);
    right = static_cast<std::int32_t>(r - fl * 65536);
    top = static_cast<std::int32_t>(t - ft * 65536);
    bottom = static_cast<std::int32_t>(b - ft * 65536);
    scale = 1;
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    const auto n = static_cast<std::uint64_t>(w * h);
    if (!fitArray(distance_, n) || !fitArray(coverage_, n) || !fitArray(alpha_, n))
        return false;
    // fitArray may have kept a block with an earlier dab in it, so the whole box is reset. Pixels
    // that are not drawn keep coverage 0 and the given distance.
    std::fill_n(distanceData(), n, distance);
    std::fill_n(coverageData(), n, 0);
    std::fill_n(alpha_.data(), n, std::uint8_t{0});
    return true;
}

// Guards the rebuild of a stamp whose box is empty or whose buffers are smaller than the box.
bool PenShapeStamp::buffersReady() const {
    const auto n = static_cast<std::uint64_t>(std::int64_t{width} * height);
    return n > 0 && distance_.data() && coverage_.data() && alpha_.data() &&
           distance_.count() >= n && coverage_.count() >= n && alpha_.count() >= n;
}

// The result says whether the walker has already written the alpha, not whether the drawing
// succeeded; finishAlpha acts on it.
bool PenShapeStamp::renderDisc() {
    StampSpanWalker walker(*this, nullptr);
    if (walker.prepare())
        walker.walkDisc();
    return walker.alphaWritten();
}

bool PenShapeStamp::renderEllipse() {
    StampSpanWalker walker(*this, &ellipse);
    if (walker.prepare())
        walker.walkEllipse(ellipse);
    return walker.alphaWritten();
}

// rebuildAlpha lays the texture in by itself, so it is applied here just for alpha the walker
// wrote. Doing both would combine it twice, as the combination works in place.
bool PenShapeStamp::finishAlpha(bool written) {
    if (!written)
        return rebuildAlpha(engine);
    applyTexture();
    return true;
}

bool PenShapeStamp::setCircle(std::int32_t &r, const Point *p) {
    if (!acceptRadius(r))
        return false;
    ready = 0;
    imageTip = nullptr;
    size = r;
    if (!place(r, r, p ? *p : Point{}, false, 65536))
        return false;
    // The values of an unturned, unflattened shape. They also let a later setEllipse with the same
    // radius and position, a flattening of 100 and an angle of 0 return at once.
    flattening = 100;
    angle = 0;
    radians = 0.0f;
    sine = 0;
    cosine = 65536;
    if (!finishAlpha(renderDisc()))
        return false;
    ready = 1;
    return true;
}

bool PenShapeStamp::setEllipse(std::int32_t &r, std::int32_t flat, std::int32_t deg,
                               const Point *p) {
    if (!acceptRadius(r))
        return false;
    // The distance writers divide by the flattening: below 1 % it is taken as 1 %.
    flat = std::max(flat, 1);
    const Point at = p ? *p : Point{};
    // An unchanged, finished shape is kept as it is. A change through setOptions clears ready and
    // so gets past this test.
    if (ready && size == r && flattening == flat && angle == deg && position == at && !imageTip)
        return true;
    ready = 0;
    imageTip = nullptr;
    size = r;
    flattening = flat;
    angle = deg;
    radians = static_cast<float>(deg) * kDegree;
    ellipse.set(static_cast<float>(r) / 65536.0f, static_cast<float>(flat), radians);
    sine = static_cast<std::int32_t>(ellipse.s * 65536.0f);
    cosine = static_cast<std::int32_t>(ellipse.c * 65536.0f);
    // Checked as doubles before the conversion to 32 bits. The negated form also refuses a NaN,
    // which fails both comparisons.
    const double sx = std::ceil(static_cast<double>(ellipse.X) * 65536.0);
    const double sy = std::ceil(static_cast<double>(ellipse.Y) * 65536.0);
    if (!(sx <= static_cast<double>(kLargestHalf) && sy <= static_cast<double>(kLargestHalf)))
        return false;
    if (!place(static_cast<std::int32_t>(ellipse.X * 65536.0f),
               static_cast<std::int32_t>(ellipse.Y * 65536.0f), at, false, 65536))
        return false;
    if (!finishAlpha(renderEllipse()))
        return false;
    ready = 1;
    return true;
}

// The plain per-pixel form, used for very small boxes. Density and coverage multiply in 16.16, and
// the top part of the product is the alpha.
bool PenShapeStamp::buildAlpha(const PenTipEngine *e) {
    const std::int64_t n = std::int64_t{width} * height;
    const std::int32_t *dist = distanceData();
    const std::int32_t *cov = coverageData();
    std::uint8_t *alpha = alpha_.data();
    for (std::int64_t i = 0; i < n; ++i) {
        std::int64_t a;
        if (densityOption) {
            std::int64_t v = PenDensityCurve::kFull;
            if (curveOption)
                v = tableValue(e, dist[i]);
            if (coverageOption)
                v = (std::int64_t{cov[i]} * v) >> 16;
            // A density of 0xFF0000 at half coverage, 32768, leaves 8355840 and thus an alpha of
            // 127.
            a = v >> 16;
        } else {
            // Without the density option coverage alone decides, even when the coverage option is
            // off.
            a = (std::int64_t{cov[i]} * 255) >> 16;
        }
        alpha[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(a, 0, 255));
    }
    applyTexture();
    return true;
}

// Makes the choice between the option combinations once per stamp instead of once per pixel.
bool PenShapeStamp::buildAlphaFast(const PenTipEngine *e) {
    const std::int64_t n = std::int64_t{width} * height;
    const std::int32_t *dist = distanceData();
    const std::int32_t *cov = coverageData();
    std::uint8_t *alpha = alpha_.data();
    // The engine's table and its last index, read once (tableValue reads them per pixel).
    const std::int32_t *table = e ? e->densityTable() : nullptr;
    const std::int32_t last = table ? e->lastIndex() : 0;
    const auto density = [&](std::int64_t i) {
        return curveOption && table ? densityAt(table, last, dist[i]) : PenDensityCurve::kFull;
    };
    if (densityOption && curveOption && coverageOption) {
        alphaOfRun(e, 0, n);
    } else if (densityOption && curveOption) {
        // Density without coverage (only files ask for it): the density alone.
        for (std::int64_t i = 0; i < n; ++i)
            alpha[i] = static_cast<std::uint8_t>(std::clamp(density(i) >> 16, 0, 255));
    } else if (densityOption && !coverageOption) {
        // Neither curve nor coverage counts, so the whole box is solid, including pixels outside
        // the outline.
        std::fill_n(alpha, n, std::uint8_t{255});
    } else {
        // Also serves density with coverage but no curve: full density times coverage comes to the
        // same coverage * 255 >> 16.
        for (std::int64_t i = 0; i < n; ++i)
            alpha[i] = static_cast<std::uint8_t>(
                std::clamp<std::int64_t>((std::int64_t{cov[i]} * 255) >> 16, 0, 255));
    }
    applyTexture();
    return true;
}

// A box of 3 by 4 is the first to qualify; 11 pixels or fewer go through buildAlpha.
bool PenShapeStamp::takesFastAlpha() const {
    return std::int64_t{width} * height > 11;
}

// True when rebuildAlpha would end in alphaOfRun, so that alpha written run by run matches a
// rebuild. Keep it in step with the first case of buildAlphaFast.
bool PenShapeStamp::alphaFollowsRuns() const {
    return densityOption && curveOption && coverageOption && takesFastAlpha();
}

void PenShapeStamp::alphaOfRun(const PenTipEngine *e, std::int64_t at, std::int64_t count) {
    const std::int64_t n = std::int64_t{width} * height;
    // A run that reaches past the box is cut at its end; the start is taken as given.
    const std::int64_t end = std::min(n, at + count);
    const std::int32_t *dist = distanceData();
    // The engine's table and its last index, read once (tableValue reads them per pixel).
    const std::int32_t *table = e ? e->densityTable() : nullptr;
    const std::int32_t last = table ? e->lastIndex() : 0;
    // The test for a table is made once here, outside the pixel loop.
    if (!table)
        alphaOfRunBy(at, end, [](std::int64_t) { return PenDensityCurve::kFull; });
    else
        alphaOfRunBy(at, end, [=](std::int64_t i) { return densityAt(table, last, dist[i]); });
}

template <class Density>
void PenShapeStamp::alphaOfRunBy(std::int64_t at, std::int64_t end, Density density) {
    // Counted over the whole box, not the run, so a pixel gets the same formula however the runs
    // are divided. With 14 pixels, 0 to 11 are grouped and 12 and 13 form the tail.
    const std::int64_t n = std::int64_t{width} * height;
    const std::int32_t *cov = coverageData();
    std::uint8_t *alpha = alpha_.data();
    // Groups of four multiply the top bytes; the last n mod 4 pixels of the box take the whole
    // product, as the vector rows and their tail always have.
    // A coverage below 256 gives 0 either way (the density is at most 0xFF0000), and most of a
    // small stamp's box lies outside its outline: those pixels skip the table.
    const std::int64_t grouped = std::min(end, n - n % 4);
    for (std::int64_t i = at; i < grouped; ++i) {
        const std::int32_t c = cov[i];
        std::int64_t a = 0;
        // Dropping the low bytes can cost a level: full density with a coverage of 33000 gives 127
        // here and 128 in the tail.
        if (c >= 256)
            a = std::clamp<std::int64_t>((std::int64_t{density(i) >> 8} * (c >> 8)) >> 16, 0, 255);
        alpha[i] = static_cast<std::uint8_t>(a);
    }
    // A run may begin inside the tail, hence the larger of the two starts.
    for (std::int64_t i = std::max(at, grouped); i < end; ++i) {
        const std::int64_t a = (std::int64_t{density(i)} * cov[i]) >> 32;
        alpha[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(a, 0, 255));
    }
}

bool PenShapeStamp::rebuildAlpha(const PenTipEngine *e) {
    if (!buffersReady())
        return false;
    if (takesFastAlpha())
        return buildAlphaFast(e);
    return buildAlpha(e);
}

bool PenShapeStamp::textureEnabled() const {
    if (!sampler || !sampler->isActive())
        return false;
    const ToneMaterial *holder = sampler->holder();
    return holder && holder->isEnabled();
}

void PenShapeStamp::combineTexture() {
    const Channel &tex = sampler->workImage();
    if (!tex.isValid() || tex.width <= 0 || tex.height <= 0 || !combine)
        return;
    // Columns beyond the texture's width keep their plain alpha, whereas rows wrap around.
    const std::int32_t n = std::min(width, tex.width);
    std::uint8_t *alpha = alpha_.data();
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t *row = alpha + std::int64_t{y} * width;
        // A stamp taller than the texture reads it again from its top.
        combine(row, row, tex.getPixelPtr(0, y % tex.height), n);
    }
}

bool PenShapeStamp::applyTexture() {
    // 0 means that the alpha holds no texture; textureCurrent and setCombine rely on it.
    appliedSerial = 0;
    if (!textureEnabled() || textureMode != PenMethodObj::TextureOutline)
        return false;
    combineTexture();
    appliedSerial = sampler->serial();
    return true;
}

// Tells whether the alpha still matches the texture state. Modes 0 and 2 want no texture in it;
// mode 1 wants the sampler's present serial, or none while the texture is off.
bool PenShapeStamp::textureCurrent() const {
    switch (textureMode) {
    case 0:
    case 2:
        return appliedSerial == 0;
    case 1:
        if (appliedSerial == 0)
            return !textureEnabled();
        return textureEnabled() && sampler->serial() == appliedSerial;
    default:
        return true;
    }
}

bool PenShapeStamp::containsPoint(Point p) const {
    const Point m = mapPoint(p);
    return m.x >= 0 && m.y >= 0 && m.x < width && m.y < height;
}

// The corners relative to the centre, in 16.16. A box 4 wide with its centre at 2 pixels and a
// scale of 1 runs from -131072 to 131072.
void PenShapeStamp::bounds(Point &topLeft, Point &bottomRight) const {
    topLeft = {-centreX, -centreY};
    bottomRight = {width * 65536 / scale - centreX, height * 65536 / scale - centreY};
}

// Gives a pointer to the alpha from p to the right, or null outside the box. Without per-lookup
// texturing it points into the stamp's own buffer and count is not checked, so the caller must
// stop at the end of the row.
const std::uint8_t *PenShapeStamp::alphaAt(Point p, std::int32_t count, std::int32_t &outScale) {
    outScale = scale;
    if (!containsPoint(p) || !alpha_.data())
        return nullptr;
    const Point m = mapPoint(p);
    const std::uint8_t *row = alpha_.data() + std::int64_t{m.y} * width + m.x;
    if (!perLookupTexturing)
        return row;
    std::uint8_t *scratch = sampler ? sampler->scratchRow() : nullptr;
    // The combined row and the texture row share the scratch space, hence twice the count. The
    // result lies in the sampler's memory and lasts until that space is written again.
    count = std::min(count, width - m.x);
    if (!scratch || count <= 0 || sampler->scratchCapacity() < 2 * count)
        return nullptr;
    // The texture row goes behind the combined row in the scratch space.
    std::uint8_t *texture = scratch + count;
    if (!sampler->readRow(m.x + sampler->offsetX(), m.y + sampler->offsetY(), texture, count))
        return nullptr;
    combine(scratch, row, texture, count);
    return scratch;
}

// Hands out the buffer directly, so the whole block must lie in the box, at scale 1 and with no
// texture left to combine per lookup. On null the caller needs another way, such as alphaAt;
// stride is set in either case.
const std::uint8_t *PenShapeStamp::alphaBlock(Point p, std::int32_t count, std::int32_t rows,
                                              std::int32_t &stride) const {
    stride = width;
    if (perLookupTexturing || scale != 1 || !alpha_.data() || rows <= 0 || count <= 0)
        return nullptr;
    const Point m = mapPoint(p);
    if (!containsPoint(p) || std::int64_t{m.y} + rows > height || count > width - m.x)
        return nullptr;
    return alpha_.data() + std::int64_t{m.y} * width + m.x;
}

// Looks for a pixel with alpha above 0 within ax columns and ay rows of p and returns it as a
// moved point. False when the window misses the box or holds no ink.
bool PenShapeStamp::nearestInk(Point p, std::int32_t ax, std::int32_t ay, Point &out) const {
    if (!alpha_.data() || ax < 0 || ay < 0)
        return false;
    Point m = mapPoint(p);
    const std::int64_t wx0 = std::max<std::int64_t>(0, std::int64_t{m.x} - ax);
    const std::int64_t wx1 = std::min<std::int64_t>(width - 1, std::int64_t{m.x} + ax);
    const std::int64_t wy0 = std::max<std::int64_t>(0, std::int64_t{m.y} - ay);
    const std::int64_t wy1 = std::min<std::int64_t>(height - 1, std::int64_t{m.y} + ay);
    if (wx0 > wx1 || wy0 > wy1)
        return false;
    // A point outside the box starts from the closest pixel of the window.
    const auto x0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(m.x, wx0, wx1));
    const auto y0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(m.y, wy0, wy1));
    const std::uint8_t *alpha = alpha_.data();
    // Searches from the start column to the right, then to the left of it. The first hit wins, so
    // ink 4 pixels to the right is taken before ink 2 pixels to the left.
    const auto searchRow = [&](std::int64_t y, std::int32_t &found) {
        const std::uint8_t *row = alpha + y * width;
        for (std::int64_t x = x0; x <= wx1; ++x)
            if (row[x]) {
                found = static_cast<std::int32_t>(x);
                return true;
            }
        for (std::int64_t x = std::int64_t{x0} - 1; x >= wx0; --x)
            if (row[x]) {
                found = static_cast<std::int32_t>(x);
                return true;
            }
        return false;
    };
    const auto hit = [&](std::int64_t y, std::int32_t x) {
        // Moves p by whole pixels from the start pixel, so the fraction in p is kept.
        out = {p.x + (x - x0) * 65536, p.y + static_cast<std::int32_t>(y - y0) * 65536};
        return true;
    };
    std::int32_t x = 0;
    // The start row and those above it come first, then the rows below; a hit above wins over a
    // closer one below.
    for (std::int64_t y = y0; y >= wy0; --y)
        if (searchRow(y, x))
            return hit(y, x);
    for (std::int64_t y = std::int64_t{y0} + 1; y <= wy1; ++y)
        if (searchRow(y, x))
            return hit(y, x);
    return false;
}

} // namespace morvane
