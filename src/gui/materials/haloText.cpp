#include "gui/materials/haloText.h"

#include "core/base/greyPixels.h"
#include "core/base/pixelMath.h"
#include "gui/base/dibDC32.h"
#include "gui/materials/haloGreys_p.h"
#include "gui/uiframe/uiDraw.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

namespace {

// The four white passes, then the pass in colour.
constexpr QPoint kPassOffsets[] = {{1, -1}, {1, 0}, {-1, -1}, {-1, 1}, {0, 0}};
constexpr int kWhitePasses = 4;

// A byte c mixed towards white by 0xA0: (c (255 - 0xA0) + 255 0xA0 + 127) / 255, rounded
// down. The numerator stays below 65535, so div255 gives the quotient exactly, and it does so
// in 16-bit lanes as well.
constexpr std::uint32_t kLightenAdd = 255 * 0xA0 + 127;
constexpr std::uint32_t lightened(std::uint32_t c) {
    return div255(c * (255 - 0xA0) + kLightenAdd);
}

// Over grey pixels the halo is a white layer of coverage 0xA0: the mix gives every byte what
// the painter's blend of white at that coverage gives.
constexpr std::uint8_t kHaloLeft = 255 - 0xA0;
constexpr bool haloIsWhiteLayer() {
    for (std::uint32_t c = 0; c < 256; ++c)
        if (lightened(c) != 255 - kHaloLeft + byteMul(c, kHaloLeft))
            return false;
    return true;
}
static_assert(haloIsWhiteLayer());

#if defined(__SSE2__)
// lightened for eight bytes, one in the low byte of each 16-bit lane.
inline __m128i lightened8(__m128i c) {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(255 - 0xA0)),
                                    _mm_set1_epi16(static_cast<short>(kLightenAdd)));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)),
                          8);
}
#endif

// The box behind the text (left, top, width w, height h) and one pixel more on each side
// horizontally, its B, G, R mixed towards white by 0xA0; the fourth bytes stay.
void lightenBehind(DibDC32 &image, std::int32_t left, std::int32_t top, std::int32_t w,
                   std::int32_t h) {
    Box halo{left - 1, top, w + 2, h};
    if (!clipBoxToSize(halo, {image.width, image.height}))
        return;
    for (std::int32_t y = halo.y; y < halo.y + halo.h; ++y) {
        std::uint32_t *row = image.pixel32(halo.x, y);
        std::int32_t x = 0;
#if defined(__SSE2__)
        const auto four = [](const std::uint32_t *at) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            const __m128i mixed = _mm_packus_epi16(lightened8(_mm_unpacklo_epi8(p, zero)),
                                                   lightened8(_mm_unpackhi_epi8(p, zero)));
            return _mm_or_si128(_mm_and_si128(p, fourth), _mm_andnot_si128(fourth, mixed));
        };
        if (halo.w >= 4) {
            // The last four pixels are mixed from what they hold now and stored after the
            // rest, so that the pixels they share with the last whole step get the same
            // value twice instead of being mixed twice.
            const __m128i last = four(row + halo.w - 4);
            for (; x + 4 <= halo.w; x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(row + x), four(row + x));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + halo.w - 4), last);
            continue;
        }
#endif
        for (; x < halo.w; ++x) {
            const std::uint32_t p = row[x];
            row[x] = (p & 0xFF000000u) | lightened(p & 0xFF) | lightened((p >> 8) & 0xFF) << 8 |
                     lightened((p >> 16) & 0xFF) << 16;
        }
    }
}

// Merges the h rows of n kept bytes of one glyph (n a multiple of 16, rows n apart) into a
// layer of the plan (rows stride apart): where either holds 255 the other stays. The two have
// no dot at the same pixel.
void mergeKept(std::uint8_t *plane, std::int32_t stride, const std::uint8_t *kept, std::int32_t n,
               std::int32_t h) {
    for (std::int32_t y = 0; y < h; ++y, plane += stride, kept += n) {
        std::int32_t i = 0;
#if defined(__SSE2__)
        for (; i < n; i += 16) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + i));
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(plane + i), _mm_and_si128(p, k));
        }
#endif
        for (; i < n; ++i)
            plane[i] &= kept[i];
    }
}

// Whether n kept bytes of one glyph (a multiple of 16) have a dot where a layer of the plan
// has one.
bool keptRowMeets(const std::uint8_t *plane, const std::uint8_t *kept, std::int32_t n) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128i none = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i < n; i += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + i));
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(p, k), none)) != 0xFFFF)
            return true;
    }
#endif
    for (; i < n; ++i)
        if ((plane[i] | kept[i]) != 0xFF)
            return true;
    return false;
}

// byteMul for every coverage a (the row) and byte x: the blend's products are two loads.
using Products = std::array<std::array<std::uint8_t, 256>, 256>;
const Products &products() {
    static const Products table = [] {
        Products t{};
        for (std::uint32_t a = 0; a < 256; ++a)
            for (std::uint32_t x = 0; x < 256; ++x)
                t[a][x] = static_cast<std::uint8_t>(byteMul(x, a));
        return t;
    }();
    return table;
}

// The painter's source-over of the opaque colour (B, G, R bytes) at coverage c on an opaque
// pixel. A grey colour on a grey pixel needs the sum of one channel only.
inline std::uint32_t blendOver(const Products &mul, std::uint32_t pixel,
                               const std::uint32_t (&bgr)[3], bool greyInk, std::uint32_t c) {
    const std::uint8_t *in = mul[c].data();
    const std::uint8_t *kept = mul[255 - c].data();
    if (greyInk && ((pixel ^ (pixel >> 8)) & 0xFFFF) == 0) {
        const std::uint32_t v = std::uint32_t{in[bgr[0]]} + kept[pixel & 0xFF];
        return 0xFF000000u | v | v << 8 | v << 16;
    }
    std::uint32_t out = 0xFF000000u;
    for (int i = 0; i < 3; ++i)
        out |= (std::uint32_t{in[bgr[i]]} + kept[(pixel >> (8 * i)) & 0xFF]) << (8 * i);
    return out;
}

} // namespace

void drawHaloText(DibDC32 &image, QPainter &painter, const QFont &font, const Box &box,
                  const QString &text, bool right, std::uint32_t colour) {
    if (text.isEmpty() || !image.isValid())
        return;
    // Whole in a smaller size rather than cut at the box.
    const QFont fitted = fittedFont(font, text, box.w);
    painter.setFont(fitted);
    const QFontMetrics metrics(fitted);
    const int w = metrics.horizontalAdvance(text), h = metrics.height();
    const int left = right ? box.x + box.w - w : box.x;
    lightenBehind(image, left, box.y, w, std::min(h, box.h));
    const QRect r(left, box.y, w + 1, box.h);
    for (int pass = 0; pass < 5; ++pass) {
        painter.setPen(pass < kWhitePasses ? QColor(Qt::white) : qColorOf(colour));
        painter.drawText(r.translated(kPassOffsets[pass]), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

HaloText::HaloText(const QFont &font, std::size_t maxMasks) : font_(font), maxMasks_(maxMasks) {
    QTextLayout layout(QStringLiteral("0"), font_);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() == 1)
        raw_ = runs.front().rawFont();
    // The text's rectangle is centred on the line's ascent and descent, which are whole
    // 64ths of a pixel.
    lineHeight_ = line.ascent() + line.descent();
    ascent64_ = qRound(line.ascent() * 64);
    height_ = QFontMetrics(font_).height();
    maskSide_ = 4 * (static_cast<std::int32_t>(std::ceil(lineHeight_)) + 2);
}

bool HaloText::shapedAsPlain(const QString &text, const Glyph *const *glyphs, int count) const {
    QTextLayout layout(text, font_);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || !(runs.front().rawFont() == raw_))
        return false;
    const QList<quint32> indexes = runs.front().glyphIndexes();
    const QList<QPointF> positions = runs.front().positions();
    if (indexes.size() != count || positions.size() != count)
        return false;
    std::int32_t pen = 0;
    for (int i = 0; i < count; ++i) {
        if (indexes[i] != glyphs[i]->index || qRound(positions[i].x() * 64) != pen ||
            qRound(positions[i].y() * 64) != ascent64_)
            return false;
        pen += glyphs[i]->advance;
    }
    return true;
}

// A label looks up its characters, pairs and masks once each: the lookups that find them
// known are inlined into draw, what finds them first stays out of its way.
inline const HaloText::Glyph *HaloText::glyphOf(char16_t c) {
    if (c < kFirst || c > kLast)
        return nullptr;
    const std::size_t i = c - kFirst;
    if (chars_[i] == Check::Unknown)
        checkChar(i);
    return chars_[i] == Check::Plain ? &glyphs_[i] : nullptr;
}

[[gnu::noinline]] void HaloText::checkChar(std::size_t i) {
    chars_[i] = Check::Shaped;
    if (!raw_.isValid())
        return;
    const QString s(QChar{static_cast<char16_t>(kFirst + i)});
    const QList<quint32> indexes = raw_.glyphIndexesForString(s);
    const QList<QPointF> advances =
        indexes.size() == 1 ? raw_.advancesForGlyphIndexes(indexes) : QList<QPointF>{};
    if (advances.size() == 1 && indexes[0] != 0 &&
        advances[0].x() == QFontMetricsF(font_).horizontalAdvance(s)) {
        glyphs_[i] = {indexes[0], qRound(advances[0].x() * 64)};
        const Glyph *one = &glyphs_[i];
        if (shapedAsPlain(s, &one, 1))
            chars_[i] = Check::Plain;
    }
}

inline bool HaloText::plainPair(char16_t a, char16_t b) {
    Check &known = pairs_[(a - kFirst) * kChars + (b - kFirst)];
    if (known == Check::Unknown)
        checkPair(a, b, known);
    return known == Check::Plain;
}

[[gnu::noinline]] void HaloText::checkPair(char16_t a, char16_t b, Check &known) {
    const Glyph *both[] = {glyphOf(a), glyphOf(b)};
    const QChar pair[] = {QChar{a}, QChar{b}};
    known = both[0] && both[1] && shapedAsPlain(QString(pair, 2), both, 2) ? Check::Plain
                                                                           : Check::Shaped;
}

inline const HaloText::Mask &HaloText::maskOf(std::uint32_t glyph, std::int32_t fx,
                                              std::int32_t fy) {
    const std::uint64_t key = std::uint64_t{glyph} << 16 | static_cast<std::uint64_t>(fx) << 8 |
                              static_cast<std::uint64_t>(fy);
    // The last mask looked up for each slot of a small table answers most lookups; the
    // masks stay where the map put them until it is cleared, and the table with it.
    Recent &recent = recent_[(key * 0x9E3779B97F4A7C15ull) >> 56];
    if (recent.mask && recent.key == key)
        return *recent.mask;
    const Mask &mask = keptMask(key);
    recent = {key, &mask};
    return mask;
}

[[gnu::noinline]] const HaloText::Mask &HaloText::keptMask(std::uint64_t key) {
    auto [at, fresh] = masks_.try_emplace(key);
    Mask &mask = at->second;
    if (!fresh)
        return mask;
    const auto glyph = static_cast<std::uint32_t>(key >> 16);
    const auto fx = static_cast<std::int32_t>(key >> 8 & 0xFF);
    const auto fy = static_cast<std::int32_t>(key & 0xFF);
    // White on opaque black: each pixel's blue byte is the coverage the painter blends with.
    QImage raster(maskSide_, maskSide_, QImage::Format_ARGB32);
    raster.fill(0xFF000000u);
    const std::int32_t origin = maskSide_ / 2;
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    {
        QPainter painter(&raster);
        painter.setPen(Qt::white);
        painter.drawGlyphRun(QPointF(origin + fx / 64.0, origin + fy / 64.0), run);
    }
    mask.fits = true;
    for (std::int32_t y = 0; y < maskSide_; ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(raster.constScanLine(y));
        for (std::int32_t x = 0; x < maskSide_; ++x)
            if (const std::uint32_t c = row[x] & 0xFF) {
                if (x == 0 || y == 0 || x == maskSide_ - 1 || y == maskSide_ - 1)
                    mask.fits = false;
                const Dot dot{static_cast<std::int16_t>(x - origin),
                              static_cast<std::int16_t>(y - origin), static_cast<std::uint8_t>(c)};
                mask.ink = mask.dots.empty() ? Box{dot.x, dot.y, 1, 1}
                                             : unionOfBoxes(mask.ink, {dot.x, dot.y, 1, 1});
                mask.dots.push_back(dot);
            }
    }
    mask.stride = (mask.ink.w + 15) & ~15;
    mask.kept.assign(static_cast<std::size_t>(mask.stride) * static_cast<std::size_t>(mask.ink.h),
                     255);
    for (const Dot &dot : mask.dots)
        mask.kept[static_cast<std::size_t>((dot.y - mask.ink.y) * mask.stride + dot.x -
                                           mask.ink.x)] =
            static_cast<std::uint8_t>(255 - dot.coverage);
    return mask;
}

void HaloText::draw(DibDC32 &image, const Box &box, QStringView text, bool right,
                    std::uint32_t colour) {
    if (text.isEmpty() || !image.isValid())
        return;
    const auto passes = [&] {
        QPainter painter(&image.surface());
        painter.setFont(font_);
        drawHaloText(image, painter, font_, box, text.toString(), right, colour);
    };
    // Masks are kept for the next labels up to a bound; a text that would pass it starts the
    // cache afresh, so that the masks of this text stay where they are until it is drawn.
    if (static_cast<std::size_t>(text.size()) > maxMasks_)
        return passes();
    if (masks_.size() + static_cast<std::size_t>(text.size()) > maxMasks_) {
        masks_.clear();
        recent_ = {};
    }
    // The pen's line, 1/64 pixel.
    const std::int32_t y64 = qRound((box.y + (box.h - lineHeight_) / 2) * 64) + ascent64_;
    const std::int32_t penY = y64 >> 6;
    // The glyphs and their masks, with the pen positions from the text's left. The left is a
    // whole pixel, so a glyph's fraction of a pixel, and with it its mask, does not depend on
    // where the text goes. The ink's bounds from the text's left, right and bottom exclusive;
    // empty while no glyph has a dot.
    inked_.clear();
    std::int32_t pen = 0;
    std::int32_t inkLeft = std::numeric_limits<std::int32_t>::max(), inkTop = inkLeft;
    std::int32_t inkRight = std::numeric_limits<std::int32_t>::min(), inkBottom = inkRight;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const Glyph *g = glyphOf(c);
        if (!g || (i > 0 && !plainPair(text[i - 1].unicode(), c)))
            return passes();
        const Mask &m = maskOf(g->index, pen & 63, y64 & 63);
        if (!m.fits)
            return passes();
        const std::int32_t penX = pen >> 6;
        if (!m.dots.empty()) {
            inkLeft = std::min(inkLeft, penX + m.ink.x);
            inkTop = std::min(inkTop, penY + m.ink.y);
            inkRight = std::max(inkRight, penX + m.ink.x + m.ink.w);
            inkBottom = std::max(inkBottom, penY + m.ink.y + m.ink.h);
        }
        inked_.push_back({&m, penX, penY});
        pen += g->advance;
    }
    // The text's width as the font metrics round it. The passes clip the ink to the text's
    // rectangle, w + 1 wide over the box's rows.
    const std::int32_t w = (pen + 32) >> 6;
    // A text wider than its box is drawn by the passes, in a smaller size.
    if (w > box.w)
        return passes();
    const bool inked = inkLeft < inkRight;
    if (inked && (inkLeft < 0 || inkRight > w + 1 || inkTop < box.y || inkBottom > box.y + box.h))
        return passes();
    const std::int32_t left = right ? box.x + box.w - w : box.x;
    for (Inked &m : inked_)
        m.x += left;
    // The blend below is the painter's on opaque pixels only. The passes move the ink one
    // pixel at most, so they reach the ink's bounds grown by one (reach). When every pixel the
    // label changes (around: the halo and the reach) is opaque, so is every pixel blended; else
    // each blended pixel is looked at.
    const Box halo{left - 1, box.y, w + 2, std::min(height_, box.h)};
    const Box reach =
        inked ? Box{left + inkLeft - 1, inkTop - 1, inkRight - inkLeft + 2, inkBottom - inkTop + 2}
              : Box{};
    const Box around = halo.isEmpty() ? reach : reach.isEmpty() ? halo : unionOfBoxes(halo, reach);
    Box span = around;
    if (!clipBoxToSize(span, {image.width, image.height}))
        return;
    // The greys of around's pixels in the image, laid out as the plan, read with the look at
    // what lies under the label.
    const PlanSize size = planSize(around);
    if (greys_.size() < size.cells)
        greys_.resize(size.cells);
    const GreysUnder below =
        greysUnder(image.pixel32(span.x, span.y), image.stride, span.w, span.h,
                   greys_.data() + (span.y - around.y) * around.w + (span.x - around.x), around.w);
    if (!below.opaque)
        for (const QPoint d : kPassOffsets)
            for (const Inked &m : inked_)
                for (const Dot &dot : m.mask->dots) {
                    const std::int32_t x = m.x + dot.x + d.x(), y = m.y + dot.y + d.y();
                    if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                        (*image.pixel32(x, y) >> 24) != 0xFF)
                        return passes();
                }
    const std::uint32_t ink[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
    const bool greyInk = ink[0] == ink[1] && ink[1] == ink[2];
    if (below.opaque && below.grey && greyInk)
        if (const int layers = planGlyphs(around, halo))
            return blendGrey(image, around, span, layers, ink[0]);
    lightenBehind(image, left, box.y, w, halo.h);
    const bool inside = reach.x >= 0 && reach.y >= 0 && reach.x + reach.w <= image.width &&
                        reach.y + reach.h <= image.height;
    blendColour(image, inside, ink);
}

void HaloText::blendGrey(DibDC32 &image, const Box &around, const Box &span, int layers,
                         std::uint32_t ink) {
    // Grey ink on grey pixels stays grey: the label's greys go once through the halo's layer
    // and the five passes, each pass over the glyphs' layers in order, and back to the image.
    // The products are worked out, not looked up: a label touches a few hundred scattered
    // entries of the 64 KiB table, which pushed the pen-tip engine's data out of the cache
    // between one icon and the next.
    const PlanSize size = planSize(around);
    // Each pass reads the glyphs' layers moved by its offset: the plan's row below for a pass
    // that moves the ink up, the byte on the left for a pass that moves it right.
    const std::uint8_t *const glyphs = planes_.data() + size.cells + kPlanLead + around.w;
    std::array<const std::uint8_t *, 1 + 5 * kMaxLayers> steps;
    steps[0] = planes_.data();
    for (int pass = 0; pass < 5; ++pass)
        for (int layer = 0; layer < layers; ++layer)
            steps[static_cast<std::size_t>(1 + pass * layers + layer)] =
                glyphs + static_cast<std::ptrdiff_t>(layer) * size.layer -
                kPassOffsets[pass].y() * around.w - kPassOffsets[pass].x();
    blendGreyLayers(greys_.data(), size.cells, steps.data(), 1 + 5 * layers,
                    1 + kWhitePasses * layers, ink);
    pixelsOfGreyRows(greys_.data() + (span.y - around.y) * around.w + (span.x - around.x), around.w,
                     image.pixel32(span.x, span.y), image.stride, span.w, span.h);
}

int HaloText::planGlyphs(const Box &around, const Box &halo) {
    const PlanSize size = planSize(around);
    const std::int32_t stride = around.w;
    planes_.assign(size.cells + size.layer, 255);
    // The halo's layer: one run from the halo's first pixel to its last, then the pixels of
    // that run right of the halo's rows back to 255. The halo lies inside around, and around is
    // wider by one column at most (the ink lies in the text's rectangle, which the halo holds
    // with a column to spare on the left), so most labels have no such pixels and the others
    // one a row.
    if (!halo.isEmpty()) {
        std::uint8_t *const lit =
            planes_.data() + (halo.y - around.y) * stride + (halo.x - around.x);
        std::memset(lit, kHaloLeft, static_cast<std::size_t>((halo.h - 1) * stride + halo.w));
        if (halo.w < stride)
            for (std::int32_t y = 0; y + 1 < halo.h; ++y)
                std::fill(lit + y * stride + halo.w, lit + (y + 1) * stride, std::uint8_t{255});
    }
    int layers = 1;
    // The right edge of each layer's ink; a glyph whose ink starts there or further right
    // meets no dot of that layer.
    std::array<std::int32_t, kMaxLayers> right;
    right[0] = around.x;
    for (const Inked &m : inked_) {
        const Mask &mask = *m.mask;
        if (mask.dots.empty())
            continue;
        const std::int32_t x = m.x + mask.ink.x;
        const std::ptrdiff_t at =
            static_cast<std::ptrdiff_t>(size.cells) + kPlanLead +
            static_cast<std::ptrdiff_t>(m.y + mask.ink.y - around.y + 1) * stride + (x - around.x);
        const auto meets = [&](int layer) {
            if (x >= right[static_cast<std::size_t>(layer)])
                return false;
            const std::uint8_t *row = planes_.data() + layer * size.layer + at;
            const std::uint8_t *kept = mask.kept.data();
            for (std::int32_t y = 0; y < mask.ink.h; ++y, row += stride, kept += mask.stride)
                if (keptRowMeets(row, kept, mask.stride))
                    return true;
            return false;
        };
        // A glyph goes above the highest layer it shares a pixel with, so that where glyphs
        // overlap each pass blends them in the text's order.
        int to = layers;
        while (to > 0 && !meets(to - 1))
            --to;
        if (to == kMaxLayers)
            return 0;
        if (to == layers) {
            planes_.resize(size.cells + size.layer * static_cast<std::size_t>(++layers), 255);
            right[static_cast<std::size_t>(to)] = around.x;
        }
        std::uint8_t *const plane = planes_.data() + to * size.layer + at;
        // Most glyphs of a small font are at most 16 pixels wide: one step a row.
        if (mask.stride == 16)
            mergeKept(plane, stride, mask.kept.data(), 16, mask.ink.h);
        else
            mergeKept(plane, stride, mask.kept.data(), mask.stride, mask.ink.h);
        std::int32_t &edge = right[static_cast<std::size_t>(to)];
        edge = std::max(edge, x + mask.ink.w);
    }
    return layers;
}

void HaloText::blendColour(DibDC32 &image, bool inside, const std::uint32_t (&ink)[3]) {
    const Products &mul = products();
    const std::uint32_t white[3] = {255, 255, 255};
    const bool greyInk = ink[0] == ink[1] && ink[1] == ink[2];
    // When the ink moved by a pass's offset stays inside the image, no dot needs its own
    // bounds test and each is reached from the first pixel by its row and column.
    std::uint32_t *const first = image.pixel32(0, 0);
    const std::ptrdiff_t stride = image.height > 1 ? image.pixel32(0, 1) - first : 0;
    for (int pass = 0; pass < 5; ++pass) {
        const std::uint32_t(&bgr)[3] = pass < kWhitePasses ? white : ink;
        const bool grey = pass < kWhitePasses || greyInk;
        const QPoint d = kPassOffsets[pass];
        for (const Inked &m : inked_) {
            const std::int32_t mx = m.x + d.x(), my = m.y + d.y();
            if (inside) {
                for (const Dot &dot : m.mask->dots) {
                    std::uint32_t &p = first[(my + dot.y) * stride + mx + dot.x];
                    p = blendOver(mul, p, bgr, grey, dot.coverage);
                }
                continue;
            }
            for (const Dot &dot : m.mask->dots) {
                const std::int32_t x = mx + dot.x, y = my + dot.y;
                if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                    continue;
                std::uint32_t &p = *image.pixel32(x, y);
                p = blendOver(mul, p, bgr, grey, dot.coverage);
            }
        }
    }
}

} // namespace morvane
