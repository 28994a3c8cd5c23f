#include "gui/materials/haloText.h"

#include "core/base/greyPixels.h"
#include "core/base/pixelMath.h"
#include "gui/base/dibDC32.h"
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

// What lies under the label: whether every pixel of box (clipped to the image) is opaque, and
// whether every one is grey (its three colour bytes equal).
struct Under {
    bool opaque, grey;
};
Under under(const DibDC32 &image, Box box) {
    if (!clipBoxToSize(box, {image.width, image.height}))
        return {true, true};
    std::uint32_t all = 0xFF000000u, colour = 0;
    for (std::int32_t y = box.y; y < box.y + box.h; ++y) {
        const std::uint32_t *row = image.pixel32(box.x, y);
        for (std::int32_t x = 0; x < box.w; ++x) {
            all &= row[x];
            colour |= (row[x] ^ (row[x] >> 8)) & 0xFFFF;
        }
    }
    return {all == 0xFF000000u, colour == 0};
}

// x * a / 255, rounded as the painter rounds it when it weighs a colour by a coverage.
constexpr std::uint32_t byteMul(std::uint32_t x, std::uint32_t a) {
    const std::uint32_t t = x * a;
    return ((t + (t >> 8) + 0x80) >> 8) & 0xFF;
}

#if defined(__SSE2__)
// byteMul of eight 16-bit lanes holding bytes.
inline __m128i byteMul8(__m128i x, __m128i a) {
    const __m128i t = _mm_mullo_epi16(x, a);
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}
#endif

#if defined(__SSE2__)
// One pass over eight greys, one in the low byte of each 16-bit lane, with the coverage left
// to each (k): white, or the grey ink (inkWords) weighed by the coverage, over the grey.
inline __m128i blendPass8(__m128i g, __m128i k, bool white, __m128i inkWords) {
    const __m128i below = byteMul8(g, k), in = _mm_sub_epi16(_mm_set1_epi16(255), k);
    return _mm_add_epi16(white ? in : byteMul8(inkWords, in), below);
}
#endif

// blendPass8 for one grey.
inline std::uint8_t blendPass(std::uint32_t grey, std::uint32_t k, bool white, std::uint32_t ink) {
    const std::uint32_t in = 255 - k;
    return static_cast<std::uint8_t>((white ? in : byteMul(ink, in)) + byteMul(grey, k));
}

// One pass over n greys (a multiple of 16) with the coverage left to each (255 - coverage):
// white, or the grey ink weighed by the coverage, over what the greys hold. A kept coverage
// of 255 leaves its grey as it is.
void blendRow(std::uint8_t *greys, const std::uint8_t *kept, std::int32_t n, bool white,
              std::uint32_t ink) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i inkWords = _mm_set1_epi16(static_cast<short>(ink));
    for (; i + 16 <= n; i += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i *>(greys + i));
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept + i));
        const __m128i lo =
            blendPass8(_mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(k, zero), white, inkWords);
        const __m128i hi =
            blendPass8(_mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(k, zero), white, inkWords);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(greys + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        greys[i] = blendPass(greys[i], kept[i], white, ink);
}

// The five passes over n greys (a multiple of 16) at once, kept[pass] the coverage each pass
// leaves to them: the greys are read and written once instead of once a pass.
void blendRowPasses(std::uint8_t *greys, const std::uint8_t *const (&kept)[5], std::int32_t n,
                    std::uint32_t ink) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i inkWords = _mm_set1_epi16(static_cast<short>(ink));
    for (; i + 16 <= n; i += 16) {
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i *>(greys + i));
        __m128i lo = _mm_unpacklo_epi8(g, zero), hi = _mm_unpackhi_epi8(g, zero);
        for (int pass = 0; pass < 5; ++pass) {
            const bool white = pass < kWhitePasses;
            const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept[pass] + i));
            lo = blendPass8(lo, _mm_unpacklo_epi8(k, zero), white, inkWords);
            hi = blendPass8(hi, _mm_unpackhi_epi8(k, zero), white, inkWords);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(greys + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        for (int pass = 0; pass < 5; ++pass)
            greys[i] = blendPass(greys[i], kept[pass][i], pass < kWhitePasses, ink);
}

// Merges n kept bytes of one glyph (a multiple of 16) into a pass's plane: where either holds
// 255 the other stays. False, with the plane part merged, when both have a dot at a pixel.
bool mergeKeptRow(std::uint8_t *plane, const std::uint8_t *kept, std::int32_t n) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128i none = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 16 <= n; i += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + i));
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kept + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(p, k), none)) != 0xFFFF)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(plane + i), _mm_and_si128(p, k));
    }
#endif
    for (; i < n; ++i) {
        if (plane[i] != 255 && kept[i] != 255)
            return false;
        plane[i] &= kept[i];
    }
    return true;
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
    const QFontMetrics metrics(font);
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

const HaloText::Glyph *HaloText::glyphOf(char16_t c) {
    if (c < kFirst || c > kLast || !raw_.isValid())
        return nullptr;
    const std::size_t i = c - kFirst;
    if (chars_[i] == Check::Unknown) {
        chars_[i] = Check::Shaped;
        const QString s(QChar{c});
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
    return chars_[i] == Check::Plain ? &glyphs_[i] : nullptr;
}

bool HaloText::plainPair(char16_t a, char16_t b) {
    Check &known = pairs_[(a - kFirst) * kChars + (b - kFirst)];
    if (known == Check::Unknown) {
        const Glyph *both[] = {glyphOf(a), glyphOf(b)};
        const QChar pair[] = {QChar{a}, QChar{b}};
        known = both[0] && both[1] && shapedAsPlain(QString(pair, 2), both, 2) ? Check::Plain
                                                                               : Check::Shaped;
    }
    return known == Check::Plain;
}

const HaloText::Mask &HaloText::maskOf(std::uint32_t glyph, std::int32_t fx, std::int32_t fy) {
    const std::uint64_t key = std::uint64_t{glyph} << 16 | static_cast<std::uint64_t>(fx) << 8 |
                              static_cast<std::uint64_t>(fy);
    auto [at, fresh] = masks_.try_emplace(key);
    Mask &mask = at->second;
    if (!fresh)
        return mask;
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

void HaloText::draw(DibDC32 &image, const Box &box, const QString &text, bool right,
                    std::uint32_t colour) {
    if (text.isEmpty() || !image.isValid())
        return;
    const auto passes = [&] {
        QPainter painter(&image.surface());
        painter.setFont(font_);
        drawHaloText(image, painter, font_, box, text, right, colour);
    };
    // Masks are kept for the next labels up to a bound; a text that would pass it starts the
    // cache afresh, so that the masks of this text stay where they are until it is drawn.
    if (static_cast<std::size_t>(text.size()) > maxMasks_)
        return passes();
    if (masks_.size() + static_cast<std::size_t>(text.size()) > maxMasks_)
        masks_.clear();
    // The glyphs with their pen positions from the text's left, 1/64 pixel.
    placed_.clear();
    std::int32_t pen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const Glyph *g = glyphOf(c);
        if (!g || (i > 0 && !plainPair(text[i - 1].unicode(), c)))
            return passes();
        placed_.push_back({g, pen});
        pen += g->advance;
    }
    // The text's width as the font metrics round it, and its rectangle as the passes use it.
    const std::int32_t w = (pen + 32) >> 6;
    const std::int32_t left = right ? box.x + box.w - w : box.x;
    const Box r{left, box.y, w + 1, box.h};
    const std::int32_t y64 = qRound((box.y + (box.h - lineHeight_) / 2) * 64) + ascent64_;
    const std::int32_t penY = y64 >> 6;
    inked_.clear();
    Box inkBounds{};
    for (const Placed &p : placed_) {
        const std::int32_t x64 = left * 64 + p.x;
        const Mask &m = maskOf(p.glyph->index, x64 & 63, y64 & 63);
        const std::int32_t penX = x64 >> 6;
        if (!m.fits)
            return passes();
        // Ink outside the rectangle would be clipped by the passes.
        if (!m.dots.empty()) {
            const Box ink{penX + m.ink.x, penY + m.ink.y, m.ink.w, m.ink.h};
            if (ink.x < r.x || ink.y < r.y || ink.x + ink.w > r.x + r.w ||
                ink.y + ink.h > r.y + r.h)
                return passes();
            inkBounds = inkBounds.w > 0 ? unionOfBoxes(inkBounds, ink) : ink;
        }
        inked_.push_back({&m, penX, penY});
    }
    // The blend below is the painter's on opaque pixels only. The passes move the ink one
    // pixel at most: when the ink's bounds grown by one (reach) are opaque, so is every pixel
    // blended; else each blended pixel is looked at.
    const Box reach{inkBounds.x - 1, inkBounds.y - 1, inkBounds.w + 2, inkBounds.h + 2};
    const Under below = under(image, reach);
    if (!below.opaque)
        for (const QPoint d : kPassOffsets)
            for (const Inked &m : inked_)
                for (const Dot &dot : m.mask->dots) {
                    const std::int32_t x = m.x + dot.x + d.x(), y = m.y + dot.y + d.y();
                    if (x >= 0 && y >= 0 && x < image.width && y < image.height &&
                        (*image.pixel32(x, y) >> 24) != 0xFF)
                        return passes();
                }
    lightenBehind(image, left, box.y, w, std::min(height_, box.h));
    const std::uint32_t ink[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
    const bool greyInk = ink[0] == ink[1] && ink[1] == ink[2];
    if (below.opaque && below.grey && greyInk && reach.w + 15 <= kRow)
        return blendGrey(image, reach, ink[0]);
    const bool inside = reach.x >= 0 && reach.y >= 0 && reach.x + reach.w <= image.width &&
                        reach.y + reach.h <= image.height;
    blendColour(image, inside, ink);
}

void HaloText::blendGrey(DibDC32 &image, const Box &reach, std::uint32_t ink) {
    // Grey ink on grey pixels stays grey: the passes blend one byte per pixel of the reach,
    // and the bytes inside the image go back to it once they are done. Each blend reads only
    // its own pixel, so the bytes of the reach beyond the image may hold anything.
    Box kept = reach;
    if (!clipBoxToSize(kept, {image.width, image.height}))
        return;
    greys_.resize(static_cast<std::size_t>(kRow) * static_cast<std::size_t>(reach.h));
    const auto at = [&](std::int32_t x, std::int32_t y) {
        return static_cast<std::ptrdiff_t>(y - reach.y) * kRow + (x - reach.x);
    };
    const std::int32_t w = kept.w;
    for (std::int32_t y = kept.y; y < kept.y + kept.h; ++y) {
        const std::uint32_t *row = image.pixel32(kept.x, y);
        std::uint8_t *to = greys_.data() + at(kept.x, y);
        for (std::int32_t x = 0; x < w; ++x)
            to[x] = static_cast<std::uint8_t>(row[x]);
    }
    std::uint8_t *const bytes = greys_.data();
    // The products are worked out, not looked up: a label touches a few hundred scattered
    // entries of the 64 KiB table, which pushed the pen-tip engine's data out of the cache
    // between one icon and the next. The glyphs' kept bytes are laid out once over the reach,
    // each pass reads them moved by its offset, and each row of the label goes through the
    // five passes at once.
    const std::int32_t n = (reach.w + 15) & ~15;
    if (planGlyphs(reach)) {
        const std::int32_t stride = planStride(reach);
        for (std::int32_t y = kept.y - reach.y; y < kept.y + kept.h - reach.y; ++y) {
            const std::uint8_t *rows[5];
            for (int pass = 0; pass < 5; ++pass)
                rows[pass] = planes_.data() +
                             static_cast<std::ptrdiff_t>(y + 1 - kPassOffsets[pass].y()) * stride +
                             kPlanLeft - kPassOffsets[pass].x();
            blendRowPasses(bytes + static_cast<std::ptrdiff_t>(y) * kRow, rows, n, ink);
        }
    } else {
        // Two glyphs of a pass overlap: a glyph's box is blended whole, row by row, a pass
        // after the other; its pixels without a dot are left as they are by the blend itself.
        for (int pass = 0; pass < 5; ++pass) {
            const bool white = pass < kWhitePasses;
            const QPoint d = kPassOffsets[pass];
            for (const Inked &m : inked_) {
                const Mask &mask = *m.mask;
                // The ink's bytes lie inside the reach, and each row of kept inside its row.
                std::uint8_t *row = bytes + at(m.x + d.x() + mask.ink.x, m.y + d.y() + mask.ink.y);
                const std::uint8_t *left = mask.kept.data();
                for (std::int32_t y = 0; y < mask.ink.h; ++y, row += kRow, left += mask.stride)
                    blendRow(row, left, mask.stride, white, ink);
            }
        }
    }
    for (std::int32_t y = kept.y; y < kept.y + kept.h; ++y)
        pixelsOfGreys(greys_.data() + at(kept.x, y), image.pixel32(kept.x, y), kept.w);
}

bool HaloText::planGlyphs(const Box &reach) {
    const std::int32_t stride = planStride(reach);
    planes_.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(reach.h + 2), 255);
    for (const Inked &m : inked_) {
        const Mask &mask = *m.mask;
        std::uint8_t *row = planes_.data() +
                            static_cast<std::ptrdiff_t>(m.y + mask.ink.y - reach.y + 1) * stride +
                            kPlanLeft + (m.x + mask.ink.x - reach.x);
        const std::uint8_t *kept = mask.kept.data();
        for (std::int32_t y = 0; y < mask.ink.h; ++y, row += stride, kept += mask.stride)
            if (!mergeKeptRow(row, kept, mask.stride))
                return false;
    }
    return true;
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
