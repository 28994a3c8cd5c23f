// Growing and shrinking masks by an elliptical structuring element.
#include "core/paper/masks/maskGrow.h"

#include "core/base/appException.h"
#include "core/base/blockAdapters.h"
#include "core/base/bmpif.h"
#include "core/paper/masks/maskList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace morvane {

void ellipseHalfChords(std::int32_t *table, std::int32_t rx, std::int32_t ry) {
    if (rx <= 0) {
        table[0] = ry;
        return;
    }
    const double ratio = static_cast<double>(ry) / rx;
    table[rx] = static_cast<std::int32_t>(ratio * rx);
    for (std::int32_t d = 1; d <= rx; ++d) {
        const double e = d - 0.5;
        const auto h = static_cast<std::int32_t>(ratio * std::sqrt(double(rx) * rx - e * e));
        table[rx + d] = table[rx - d] = h;
    }
}

namespace {

struct MaxOp {
    static std::uint8_t apply(std::uint8_t a, std::uint8_t b) { return a > b ? a : b; }
};
struct MinOp {
    static std::uint8_t apply(std::uint8_t a, std::uint8_t b) { return a < b ? a : b; }
};

// The morphology over one area. Column arrays are kept as ry + 1 rows of extremes (row k
// holds, per column, the extreme of the 2k + 1 pixels centred on the current row), each
// padded with rx zero columns on both sides; an output row is then the extreme over the
// element's columns d of row H[d] shifted by d, which runs as whole-row byte loops.
template <typename Op> bool morph(BMPIF &image, std::int32_t rx, std::int32_t ry, const Box *area) {
    if (rx < 0 || ry < 0 || rx > kMaxImageSide || ry > kMaxImageSide ||
        image.getBytesPerPixel() != 1 || !image.isValid())
        return false;
    Box r = image.getRect();
    if (area && !intersectBox(r, *area))
        return true;
    if (r.isEmpty())
        return true;
    if (rx == 0 && ry == 0)
        return true;
    const std::int32_t w = r.w, h = r.h;
    const std::size_t padded = static_cast<std::size_t>(w) + 2 * static_cast<std::size_t>(rx);
    const auto levels = static_cast<std::size_t>(ry) + 1;
    std::vector<std::uint8_t> ringStore, columns, out;
    std::vector<std::int32_t> chords;
    std::vector<std::uint8_t *> ring;
    try {
        ringStore.assign(levels * static_cast<std::size_t>(w), 0);
        columns.assign(levels * padded, 0);
        out.resize(static_cast<std::size_t>(w));
        chords.resize(2 * static_cast<std::size_t>(rx) + 1);
        ring.resize(levels);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    ellipseHalfChords(chords.data(), rx, ry);
    for (std::size_t j = 0; j < levels; ++j)
        ring[j] = ringStore.data() + j * static_cast<std::size_t>(w);
    auto level = [&](std::size_t k) { return columns.data() + k * padded + rx; };
    auto readInto = [&](std::uint8_t *dst, std::int32_t y) {
        if (y >= h) {
            std::memset(dst, 0, static_cast<std::size_t>(w));
            return true;
        }
        return image.readRow(r.x, r.y + y, w, dst, w) == w;
    };

    // Ring row 0 is the zero row above the area; rows 1..ry the area's first rows.
    for (std::int32_t j = 1; j <= ry; ++j)
        if (!readInto(ring[static_cast<std::size_t>(j)], j - 1))
            return false;
    constexpr bool dilation = std::is_same_v<Op, MaxOp>;
    if (dilation)
        for (std::size_t k = 1; k < levels; ++k) {
            std::uint8_t *v = level(k);
            std::memcpy(v, level(k - 1), static_cast<std::size_t>(w));
            const std::uint8_t *row = ring[k];
            for (std::int32_t x = 0; x < w; ++x)
                v[x] = Op::apply(v[x], row[x]);
        }

    for (std::int32_t y = 0; y < h; ++y) {
        std::rotate(ring.begin(), ring.begin() + 1, ring.end());
        if (!readInto(ring[levels - 1], y + ry))
            return false;
        for (std::size_t k = levels - 1; k >= 1; --k) {
            std::uint8_t *v = level(k);
            const std::uint8_t *below = level(k - 1), *a = ring[k - 1], *b = ring[k];
            for (std::int32_t x = 0; x < w; ++x)
                v[x] = Op::apply(Op::apply(below[x], a[x]), b[x]);
        }
        std::memcpy(level(0), ring[0], static_cast<std::size_t>(w));

        std::uint8_t *o = out.data();
        std::memcpy(o, level(static_cast<std::size_t>(chords[rx])), static_cast<std::size_t>(w));
        for (std::int32_t d = 1; d <= rx; ++d) {
            const std::uint8_t *v = level(static_cast<std::size_t>(chords[rx + d]));
            const std::uint8_t *left = v - d, *right = v + d;
            for (std::int32_t x = 0; x < w; ++x)
                o[x] = Op::apply(o[x], Op::apply(left[x], right[x]));
        }
        if (image.writeRow(r.x, r.y + y, w, o, w) != w)
            return false;
    }
    return true;
}

} // namespace

bool dilateEllipse(BMPIF &image, std::int32_t rx, std::int32_t ry, const Box *area) {
    return morph<MaxOp>(image, rx, ry, area);
}

bool erodeEllipse(BMPIF &image, std::int32_t rx, std::int32_t ry, const Box *area) {
    return morph<MinOp>(image, rx, ry, area);
}

std::unique_ptr<Mask> MaskList::growShrink(std::int32_t index, std::int32_t rx, std::int32_t ry,
                                           bool grow) {
    const Mask *old = at(index);
    Box content;
    // A radius of 0 has no element to work with: refused like any radius out of range. The
    // dialog offers 1 to 50; a recording may ask for more. The upper bound only keeps an
    // absurd recorded radius from running for hours: time grows with the radius (about 14 ms
    // per unit on a 4000 x 3000 selection), work memory with the radius times the width
    // (about 2 (r + 1)(width + 2 r) bytes, some 14 MB at 500 on a 12000-pixel-wide paper).
    if (rx < 1 || ry < 0 || rx > kMaxRadius || ry > kMaxRadius || !old ||
        !old->contentBounds(content))
        return nullptr;
    const Box rect = old->rect();
    std::unique_ptr<Mask> result;
    Box work = content;
    if (grow) {
        work = Box{content.x - rx, content.y - ry, content.w + 2 * rx, content.h + 2 * ry};
        const Box grown = unionOfBoxes(rect, work);
        if (grown == rect) {
            result = copyMask(index);
        } else {
            result = createMask(old->index(), old->kind(), &grown);
            Point to = rect.position();
            Box from = rect;
            if (result && !result->image()->copyRectFrom(*old->image(), to, from))
                result.reset();
        }
    } else {
        result = createMask(old->index(), old->kind(), &rect);
        const bool vanishes = content.x + rx >= content.x + content.w - rx ||
                              content.y + ry >= content.y + content.h - ry;
        if (result && vanishes) {
            result->setName(*old);
            result->updateThumbnail(rect);
            return result;
        }
        Point to = rect.position();
        Box from = rect;
        if (result && !result->image()->copyRectFrom(*old->image(), to, from))
            result.reset();
    }
    if (!result || !result->hasImage())
        return nullptr;
    BlkPlaneBMPIF adapter(result->image());
    if (!adapter.isValid())
        return nullptr;
    const bool done =
        grow ? dilateEllipse(adapter, rx, ry, &work) : erodeEllipse(adapter, rx, ry, &work);
    if (!done)
        return nullptr;
    result->updateThumbnail(result->rect());
    result->setName(*old);
    result->compact();
    return result;
}

} // namespace morvane
