#include "gui/materials/haloText.h"

#include "core/base/greyPixels.h"
#include "core/base/pixelMath.h"
#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiDraw.h"
#include "platform/cpuLevel.h"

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
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HALO_TEXT_AVX2 1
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
    const auto look = [&](std::uint32_t p) {
        all &= p;
        colour |= p ^ (p >> 8);
    };
#if defined(__SSE2__)
    // Both are ANDs and ORs of the pixels, which a pixel looked at twice does not change: a
    // row's last four pixels are taken as one step even where they overlap the step before.
    if (box.w >= 4) {
        __m128i all4 = _mm_set1_epi32(-1), colour4 = _mm_setzero_si128();
        const auto four = [&](const std::uint32_t *at) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            all4 = _mm_and_si128(all4, p);
            colour4 = _mm_or_si128(colour4, _mm_xor_si128(p, _mm_srli_epi32(p, 8)));
        };
        for (std::int32_t y = box.y; y < box.y + box.h; ++y) {
            const std::uint32_t *row = image.pixel32(box.x, y);
            for (std::int32_t x = 0; x + 4 < box.w; x += 4)
                four(row + x);
            four(row + box.w - 4);
        }
        alignas(16) std::uint32_t lanes[2][4];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[0]), all4);
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes[1]), colour4);
        for (int i = 0; i < 4; ++i) {
            all &= lanes[0][i];
            colour |= lanes[1][i];
        }
        return {all == 0xFF000000u, (colour & 0xFFFF) == 0};
    }
#endif
    for (std::int32_t y = box.y; y < box.y + box.h; ++y) {
        const std::uint32_t *row = image.pixel32(box.x, y);
        for (std::int32_t x = 0; x < box.w; ++x)
            look(row[x]);
    }
    return {all == 0xFF000000u, (colour & 0xFFFF) == 0};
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

#if defined(HALO_TEXT_AVX2)
MORVANE_TARGET_AVX2_BEGIN

// lightened8 and byteMul8 for sixteen 16-bit lanes.
inline __m256i lightened16(__m256i c) {
    const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_set1_epi16(255 - 0xA0)),
                                       _mm256_set1_epi16(static_cast<short>(kLightenAdd)));
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}
inline __m256i byteMul16(__m256i x, __m256i a) {
    const __m256i t = _mm256_mullo_epi16(x, a);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

// blendGreyRow's sixteen pixels from the i-th of the row, in two halves to store.
template <int kLayers>
inline void blendGrey16(const std::uint32_t *pixels, std::int32_t i, std::int32_t lit,
                        std::int32_t litEnd, const std::uint8_t *plan, const std::ptrdiff_t *moved,
                        int layers, std::uint32_t ink, __m256i (&out)[2]) {
    if constexpr (kLayers > 0)
        layers = kLayers;
    const __m256i low = _mm256_set1_epi32(0xFF);
    const std::uint32_t *at = pixels + i;
    // The packs work within each 128-bit half: the permute puts the sixteen greys in order.
    __m256i g = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), low),
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 8)), low)),
        0xD8);
    if (i < litEnd && i + 16 > lit) {
        const __m256i light = lightened16(g);
        if (i >= lit && i + 16 <= litEnd) {
            g = light;
        } else {
            const __m256i x = _mm256_add_epi16(
                _mm256_set_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
                _mm256_set1_epi16(static_cast<short>(i)));
            const __m256i in = _mm256_and_si256(
                _mm256_cmpgt_epi16(x, _mm256_set1_epi16(static_cast<short>(lit - 1))),
                _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<short>(litEnd)), x));
            g = _mm256_blendv_epi8(g, light, in);
        }
    }
    if (plan) {
        const __m256i full = _mm256_set1_epi16(255);
        const __m256i inkWords = _mm256_set1_epi16(static_cast<short>(ink));
        for (int pass = 0; pass < 5; ++pass)
            for (int layer = 0; layer < layers; ++layer) {
                const __m256i k = _mm256_cvtepu8_epi16(_mm_loadu_si128(
                    reinterpret_cast<const __m128i *>(plan + moved[5 * layer + pass] + i)));
                const __m256i below = byteMul16(g, k);
                const __m256i in = _mm256_sub_epi16(full, k);
                g = pass < kWhitePasses ? _mm256_add_epi16(in, below)
                    : ink == 0          ? below
                                        : _mm256_add_epi16(byteMul16(inkWords, in), below);
            }
    }
    // B, G in the low word of each pixel and R, A in the high one; the unpacks work within
    // each 128-bit half, the permutes put the pixels back in order.
    const __m256i blueGreen = _mm256_or_si256(g, _mm256_slli_epi16(g, 8));
    const __m256i redAlpha = _mm256_or_si256(g, _mm256_set1_epi16(static_cast<short>(0xFF00)));
    const __m256i lo = _mm256_unpacklo_epi16(blueGreen, redAlpha);
    const __m256i hi = _mm256_unpackhi_epi16(blueGreen, redAlpha);
    out[0] = _mm256_permute2x128_si256(lo, hi, 0x20);
    out[1] = _mm256_permute2x128_si256(lo, hi, 0x31);
}

// blendGreyRow for n >= 16 pixels, sixteen at a time.
template <int kLayers>
void blendGreyRowAvx2(std::uint32_t *pixels, std::int32_t n, std::int32_t lit, std::int32_t litEnd,
                      const std::uint8_t *plan, const std::ptrdiff_t *moved, int layers,
                      std::uint32_t ink) {
    const auto store = [](std::uint32_t *at, const __m256i(&out)[2]) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(at), out[0]);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(at + 8), out[1]);
    };
    // As in blendGreyRow, the last sixteen are blended first and stored last.
    __m256i last[2], out[2];
    blendGrey16<kLayers>(pixels, n - 16, lit, litEnd, plan, moved, layers, ink, last);
    for (std::int32_t i = 0; i + 16 <= n; i += 16) {
        blendGrey16<kLayers>(pixels, i, lit, litEnd, plan, moved, layers, ink, out);
        store(pixels + i, out);
    }
    store(pixels + n - 16, last);
}

MORVANE_TARGET_AVX2_END
#endif

// The label over one row of n opaque grey pixels at once: the pixels from lit to litEnd
// (counted from the row's first) mixed towards white as lightenBehind mixes them, then, when
// plan is given, the five passes. plan + moved[5 * layer + pass] is the coverage a pass leaves
// to the row's pixels from one layer of the plan (its bytes moved by the pass's offset); each
// pass blends the layers in order. kLayers fixes the count of layers, or is 0 to take layers.
// Pixels stay grey and opaque: each pixel's grey is its low byte, and the row is read and
// written once.
template <int kLayers>
void blendGreyRow(std::uint32_t *pixels, std::int32_t n, std::int32_t lit, std::int32_t litEnd,
                  const std::uint8_t *plan, const std::ptrdiff_t *moved, int layers,
                  std::uint32_t ink) {
    if constexpr (kLayers > 0)
        layers = kLayers;
    std::int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i inkWords = _mm_set1_epi16(static_cast<short>(ink));
    const __m128i lanes = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0);
    // The row's eight pixels from the i-th, blended, in two halves to store.
    const auto eight = [&](std::int32_t i, __m128i(&out)[2]) {
        const std::uint32_t *at = pixels + i;
        __m128i g = _mm_packs_epi32(
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), low),
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 4)), low));
        if (i < litEnd && i + 8 > lit) {
            const __m128i light = lightened8(g);
            if (i >= lit && i + 8 <= litEnd) {
                g = light;
            } else {
                const __m128i x = _mm_add_epi16(lanes, _mm_set1_epi16(static_cast<short>(i)));
                const __m128i in =
                    _mm_and_si128(_mm_cmpgt_epi16(x, _mm_set1_epi16(static_cast<short>(lit - 1))),
                                  _mm_cmplt_epi16(x, _mm_set1_epi16(static_cast<short>(litEnd))));
                g = _mm_or_si128(_mm_and_si128(in, light), _mm_andnot_si128(in, g));
            }
        }
        if (plan)
            for (int pass = 0; pass < 5; ++pass)
                for (int layer = 0; layer < layers; ++layer) {
                    const __m128i k =
                        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(
                                              plan + moved[5 * layer + pass] + i)),
                                          zero);
                    // Black weighed by the coverage adds nothing to the grey left below.
                    g = pass < kWhitePasses ? blendPass8(g, k, true, inkWords)
                        : ink == 0          ? byteMul8(g, k)
                                            : blendPass8(g, k, false, inkWords);
                }
        // B, G in the low word of each pixel and R, A in the high one.
        const __m128i blueGreen = _mm_or_si128(g, _mm_slli_epi16(g, 8));
        const __m128i redAlpha = _mm_or_si128(g, _mm_set1_epi16(static_cast<short>(0xFF00)));
        out[0] = _mm_unpacklo_epi16(blueGreen, redAlpha);
        out[1] = _mm_unpackhi_epi16(blueGreen, redAlpha);
    };
    const auto store = [&](std::int32_t i, const __m128i(&out)[2]) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + i), out[0]);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + i + 4), out[1]);
    };
    if (n >= 8) {
        // The last eight pixels are blended from what they hold now and stored after the
        // rest, so that the pixels they share with the last whole step get the same value
        // twice instead of being blended twice.
        __m128i last[2], out[2];
        eight(n - 8, last);
        for (; i + 8 <= n; i += 8) {
            eight(i, out);
            store(i, out);
        }
        store(n - 8, last);
        i = n;
    }
#endif
    for (; i < n; ++i) {
        std::uint32_t g = pixels[i] & 0xFF;
        if (i >= lit && i < litEnd)
            g = lightened(g);
        if (plan)
            for (int pass = 0; pass < 5; ++pass)
                for (int layer = 0; layer < layers; ++layer)
                    g = blendPass(g, plan[moved[5 * layer + pass] + i], pass < kWhitePasses, ink);
        pixels[i] = 0xFF000000u | g * 0x010101u;
    }
}

// A row blend of the grey labels, blendGreyRow's or its AVX2 form.
using GreyRowBlend = void (*)(std::uint32_t *pixels, std::int32_t n, std::int32_t lit,
                              std::int32_t litEnd, const std::uint8_t *plan,
                              const std::ptrdiff_t *moved, int layers, std::uint32_t ink);

// The fastest row blend for rows of n pixels and the count of layers.
GreyRowBlend greyRowBlendFor(std::int32_t n, int layers) {
#if defined(HALO_TEXT_AVX2)
    static const bool wide = cpuHasAvx2();
    if (wide && n >= 16)
        return layers == 1 ? blendGreyRowAvx2<1> : blendGreyRowAvx2<0>;
#endif
    return layers == 1 ? blendGreyRow<1> : blendGreyRow<0>;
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
    if (c < kFirst || c > kLast)
        return nullptr;
    const std::size_t i = c - kFirst;
    if (chars_[i] == Check::Unknown)
        checkChar(i);
    return chars_[i] == Check::Plain ? &glyphs_[i] : nullptr;
}

void HaloText::checkChar(std::size_t i) {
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
    // The last mask looked up for each slot of a small table answers most lookups; the
    // masks stay where the map put them until it is cleared, and the table with it.
    Recent &recent = recent_[(key * 0x9E3779B97F4A7C15ull) >> 56];
    if (recent.mask && recent.key == key)
        return *recent.mask;
    auto [at, fresh] = masks_.try_emplace(key);
    Mask &mask = at->second;
    recent = {key, &mask};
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
    // The ink's bounds, right and bottom exclusive; empty while no glyph has a dot.
    std::int32_t inkLeft = r.x + r.w, inkTop = r.y + r.h, inkRight = r.x, inkBottom = r.y;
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
            inkLeft = std::min(inkLeft, ink.x);
            inkTop = std::min(inkTop, ink.y);
            inkRight = std::max(inkRight, ink.x + ink.w);
            inkBottom = std::max(inkBottom, ink.y + ink.h);
        }
        inked_.push_back({&m, penX, penY});
    }
    // The blend below is the painter's on opaque pixels only. The passes move the ink one
    // pixel at most, so they reach the ink's bounds grown by one (reach). When every pixel the
    // label changes (around: the halo and the reach) is opaque, so is every pixel blended; else
    // each blended pixel is looked at.
    const Box halo{left - 1, box.y, w + 2, std::min(height_, box.h)};
    const Box reach = inkLeft < inkRight ? Box{inkLeft - 1, inkTop - 1, inkRight - inkLeft + 2,
                                               inkBottom - inkTop + 2}
                                         : Box{};
    const Box around = halo.isEmpty() ? reach : reach.isEmpty() ? halo : unionOfBoxes(halo, reach);
    if (around.isEmpty())
        return;
    const Under below = under(image, around);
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
        if (const int layers = planGlyphs(around))
            return blendGrey(image, around, halo, reach, layers, ink[0]);
    lightenBehind(image, left, box.y, w, halo.h);
    const bool inside = reach.x >= 0 && reach.y >= 0 && reach.x + reach.w <= image.width &&
                        reach.y + reach.h <= image.height;
    blendColour(image, inside, ink);
}

void HaloText::blendGrey(DibDC32 &image, const Box &around, const Box &halo, const Box &reach,
                         int layers, std::uint32_t ink) {
    // Grey ink on grey pixels stays grey: each row of the label is lightened and blended
    // through the five passes at once, in place. The products are worked out, not looked up:
    // a label touches a few hundred scattered entries of the 64 KiB table, which pushed the
    // pen-tip engine's data out of the cache between one icon and the next.
    Box span = around;
    if (!clipBoxToSize(span, {image.width, image.height}))
        return;
    const std::int32_t stride = planStride(around);
    // The halo's columns from the span's left; the halo lies inside around.
    const std::int32_t lit = halo.x - span.x, litEnd = halo.x + halo.w - span.x;
    // Each pass reads the plan moved by its offset: the plan's row below for a pass that moves
    // the ink up, the byte on the left for a pass that moves it right.
    const std::size_t layerSize = planes_.size() / static_cast<std::size_t>(layers);
    std::array<std::ptrdiff_t, 5 * kMaxLayers> moved;
    for (int layer = 0; layer < layers; ++layer)
        for (int pass = 0; pass < 5; ++pass)
            moved[static_cast<std::size_t>(5 * layer + pass)] =
                static_cast<std::ptrdiff_t>(layer * layerSize) - kPassOffsets[pass].y() * stride -
                kPassOffsets[pass].x();
    // The plan's byte under the span's first pixel, in its row.
    const std::uint8_t *plan = planes_.data() +
                               static_cast<std::ptrdiff_t>(span.y - around.y + 1) * stride +
                               kPlanLeft + (span.x - around.x);
    const GreyRowBlend blendRow = greyRowBlendFor(span.w, layers);
    const std::int32_t litTop = halo.y, litBottom = halo.y + halo.h;
    const std::int32_t inkTop = reach.y, inkBottom = reach.y + reach.h;
    for (std::int32_t y = span.y; y < span.y + span.h; ++y, plan += stride) {
        const bool lighten = y >= litTop && y < litBottom;
        const bool inked = y >= inkTop && y < inkBottom;
        if (lighten || inked)
            blendRow(image.pixel32(span.x, y), span.w, lighten ? lit : 0, lighten ? litEnd : 0,
                     inked ? plan : nullptr, moved.data(), layers, ink);
    }
}

int HaloText::planGlyphs(const Box &around) {
    const std::int32_t stride = planStride(around);
    const std::size_t layerSize =
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(around.h + 2);
    planes_.assign(layerSize, 255);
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
            static_cast<std::ptrdiff_t>(m.y + mask.ink.y - around.y + 1) * stride + kPlanLeft +
            (x - around.x);
        const auto meets = [&](int layer) {
            if (x >= right[static_cast<std::size_t>(layer)])
                return false;
            const std::uint8_t *row = planes_.data() + layer * layerSize + at;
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
            planes_.resize(layerSize * static_cast<std::size_t>(++layers), 255);
            right[static_cast<std::size_t>(to)] = around.x;
        }
        std::uint8_t *const plane = planes_.data() + to * layerSize + at;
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
