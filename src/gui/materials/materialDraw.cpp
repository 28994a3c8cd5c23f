#include "gui/materials/materialDraw.h"

#include "core/base/pixelMath.h"
#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiBitmaps.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvane {

namespace {

QColor colourOf(ListColour c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The small picture of the shared set that marks a reduced icon: the top-right corner mark.
constexpr int kReducedMarkPicture = UiBitmaps::kCornerTriangle;

// Premultiplied pixels over n pixels of a row: alpha 0 leaves a pixel, 255 takes the source,
// else each colour byte is s + d (255 - a) / 255 rounded to nearest (wrapping past 255, as a
// source that is not truly premultiplied gives) and the result is opaque.
void blendPremultipliedRow(const std::uint32_t *from, std::uint32_t *to, std::int32_t n) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(127);
    const __m128i one = _mm_set1_epi16(1);
    // The d (255 - a) / 255 of two pixels' bytes widened to 16 bits, a in each pixel's lane 3.
    // The sum stays below 65536: d (255 - a) + 127 <= 65152, and div255 adds 255 at most.
    const auto under = [&](__m128i s16, __m128i d16) {
        __m128i a = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a)), half);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
    };
    // Four pixels (or the first two, or the first one, of s and d) over d.
    const auto over = [&](__m128i s, __m128i d) {
        // Icons are mostly clear or opaque: steps of those alone skip the blend.
        const __m128i alpha = _mm_and_si128(s, alphaBits);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaBits);
        if (_mm_movemask_epi8(_mm_or_si128(clear, opaque)) == 0xFFFF)
            return _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, d));
        const __m128i lo = under(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = under(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        const __m128i out = _mm_or_si128(_mm_add_epi8(s, _mm_packus_epi16(lo, hi)), alphaBits);
        return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), zero)) == 0xFFFF)
            continue;
        auto *at = reinterpret_cast<__m128i *>(to + i);
        _mm_storeu_si128(at, over(s, _mm_loadu_si128(at)));
    }
    // The last two pixels and the last one through the same steps, loaded alone: the lanes
    // past them are clear and leave nothing.
    if (i + 2 <= n) {
        auto *at = reinterpret_cast<__m128i *>(to + i);
        _mm_storel_epi64(at, over(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + i)),
                                  _mm_loadl_epi64(at)));
        i += 2;
    }
    if (i < n) {
        const __m128i s = _mm_cvtsi32_si128(static_cast<int>(from[i]));
        to[i] = static_cast<std::uint32_t>(
            _mm_cvtsi128_si32(over(s, _mm_cvtsi32_si128(static_cast<int>(to[i])))));
        ++i;
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t src = from[i];
        const std::uint32_t a = src >> 24;
        if (a == 0)
            continue;
        std::uint32_t &dst = to[i];
        if (a == 255) {
            dst = src;
            continue;
        }
        std::uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t s8 = (src >> shift) & 0xFF, d8 = (dst >> shift) & 0xFF;
            out |= ((s8 + div255(d8 * (255 - a) + 127)) & 0xFF) << shift;
        }
        dst = out;
    }
}

} // namespace

std::int32_t iconCellSide(std::int32_t kind) {
    return kind <= 0 ? 24 : kind == 1 ? 32 : 48;
}

void drawFrameRect(DibDC32 &target, const Box &box, ListColour colour) {
    if (box.w <= 0 || box.h <= 0 || target.surface().isNull())
        return;
    if (box.w < 2 || box.h < 2) {
        QPainter p(&target.surface());
        p.setPen(QPen(colourOf(colour), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.x, box.y, box.w - 1, box.h - 1);
        return;
    }
    // The outline's pixels written straight, as the painter's one-pixel pen sets them: a
    // list draws one frame per cell, and a painter costs more than the cell.
    const std::uint32_t pixel =
        0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
    const std::int32_t x0 = std::max(box.x, 0), x1 = std::min(box.x + box.w, target.width);
    const std::int32_t y0 = std::max(box.y, 0), y1 = std::min(box.y + box.h, target.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (const std::int32_t y : {box.y, box.y + box.h - 1})
        if (y >= y0 && y < y1)
            std::fill(target.pixel32(x0, y), target.pixel32(x0, y) + (x1 - x0), pixel);
    // The sides down the rows by the stride: a pixel a row.
    const std::int32_t right = box.x + box.w - 1;
    const bool hasLeft = box.x >= x0, hasRight = right < x1;
    std::uint32_t *const top = target.pixel32(0, y0);
    const std::ptrdiff_t step = target.stride / 4;
    for (std::int32_t y = 0; y < y1 - y0; ++y) {
        std::uint32_t *const row = top + y * step;
        if (hasLeft)
            row[box.x] = pixel;
        if (hasRight)
            row[right] = pixel;
    }
}

void drawReducedMark(Dib32 &target, const Box &cell, std::int32_t iconKind) {
    const int left = cell.x + cell.w - (iconKind == 0 ? 7 : 9);
    UiBitmaps::draw(target, Point{left, cell.y}, kReducedMarkPicture);
}

void pasteStripIcon(Dib32 &image, const Dib32 &strip, std::int32_t n, std::int32_t x,
                    std::int32_t y, const Box &clip) {
    const std::int32_t side = strip.height;
    if (!strip.isValid() || !image.isValid() || n < 0 || side <= 0 || n >= strip.width / side)
        return;
    // The strip's pixels that land inside clip and the image, as offsets into the icon.
    const std::int32_t x0 = std::max({clip.x, 0, x}), y0 = std::max({clip.y, 0, y});
    const std::int32_t x1 = std::min({clip.x + clip.w, image.width, x + side});
    const std::int32_t y1 = std::min({clip.y + clip.h, image.height, y + side});
    for (std::int32_t dy = y0; dy < y1; ++dy)
        blendPremultipliedRow(strip.pixel32(n * side + x0 - x, dy - y), image.pixel32(x0, dy),
                              x1 - x0);
}

const QFont &listLabelFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("Sans Serif"));
        f.setPixelSize(8);
        return f;
    }();
    return font;
}

} // namespace morvane
