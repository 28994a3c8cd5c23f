/*
 * Converts, blends and extends pixels between flat images, mostly by clipping the transfer first
 * and then walking rows through per-row pointers, so that the loops need no bounds tests. The
 * blends update a pixel's alpha through coverAlpha and then its colour through mixPixelColor. Edge
 * filling comes in two forms: extendEdges repeats the border of a box within one image, while
 * copyClampedFromImage fills an image from the nearest edge pixels of another. blitDib instead
 * creates its destination and leaves the pixels to a ScaleImageHQ chosen by depth.
 */
#include "core/base/flatConvert.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/greyPixels.h"
#include "core/base/pixelMath.h"
#include "core/base/scaleImageHQ.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace morvane {

namespace {

// The clipped transfer of box of src to p of dst; false when an image is invalid or nothing
// is left.
bool clipBoth(const DibCore &dst, const DibCore &src, Point &p, Box &box) {
    // Validity is tested first, so p and box stay as they were when an image is invalid; otherwise
    // clipTransfer adjusts both in place.
    return dst.isValid() && src.isValid() && clipTransfer(dst.size(), src.size(), p, box);
}

// The alpha of a pixel laid under coverage a: a + A - A * a / 255, kept in a byte.
std::uint32_t coverAlpha(std::uint32_t pixel, std::uint32_t a) {
    // Works on the top byte and returns it in place, ready to be joined to the colour. With a =
    // 128 over alpha 128 it gives 128 + 128 - 64 = 192; a = 0 keeps the alpha and an opaque pixel
    // stays at 255. a must not exceed 255.
    const std::uint32_t alpha = pixel >> 24;
    return ((a + alpha - alpha * a / 255) & 0xFF) << 24;
}

} // namespace

bool greyFromDib32(Channel &dst, const Dib32 &src, bool overWhite) {
    if (!dst.isValid() || !src.isValid() || dst.width <= 0 || dst.height <= 0 || src.width <= 0 ||
        src.height <= 0)
        return false;
    // Just the common top-left area is converted; destination pixels beyond it keep their values.
    const std::int32_t w = std::min(src.width, dst.width);
    const std::int32_t h = std::min(src.height, dst.height);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint32_t *s = src.pixel32(0, y);
        std::uint8_t *d = dst.getPixelPtr(0, y);
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t p = s[x];
            // Over white, the distance from white is scaled by alpha: grey 55 at alpha 128 gives
            // 255 - 200 * 128 / 255 = 155, and alpha 0 gives 255. Without overWhite the alpha is
            // ignored.
            const std::uint32_t grey = greyOfPixel(p);
            d[x] =
                static_cast<std::uint8_t>(overWhite ? 255 - (255 - grey) * (p >> 24) / 255 : grey);
        }
    }
    return true;
}

bool findNonZeroBounds(const Channel &image, Rect &out) {
    if (!image.isValid())
        return false;
    // The view takes a non-const image, hence the cast; it wraps the channel's own pixels, so
    // nothing is copied.
    DibBMPIF view(const_cast<Channel *>(&image), image.isTopDown());
    return BMPIF::findNonZeroBounds(view, out);
}

// The bitmap is converted whole by its own 32-bit conversion, so that boxes starting inside a
// byte of 1- and 4-bit rows come out exactly.
bool copyFromBmp(Dib32 &dst, Point &p, const BMP &bmp, Box &box) {
    if (!dst.isValid() || !bmp.hasBits() || bmp.pixelType < 0 || bmp.pixelType > 5)
        return false;
    // Clipping works on copies, so the caller's p and box change only when the whole transfer
    // succeeds. It also comes before the conversion, so a box that misses the image costs no
    // conversion.
    Point q = p;
    Box b = box;
    if (!clipTransfer(dst.size(), {bmp.headerWidth(), bmp.headerHeight()}, q, b))
        return false;
    BMP converted;
    if (!bmp.copyTo32(converted, false, bmp.pixelType))
        return false;
    for (std::int32_t y = 0; y < b.h; ++y)
        std::memcpy(dst.pixel32(q.x, q.y + y), converted.rowAddress(b.x, b.y + y),
                    4 * static_cast<std::size_t>(b.w));
    p = q;
    box = b;
    return true;
}

// Returns true whenever something is left after clipping, even for amount 0, which writes no
// pixel. p comes back clipped. Amounts of 255 and above become a plain rectangle copy, while those
// between mix the colour and keep the destination's alpha.
bool pasteImageAlpha(Dib32 &dst, Point &p, const Dib32 &src, std::uint32_t amount) {
    Box box = Box::fromSize(src.size());
    if (!clipBoth(dst, src, p, box))
        return false;
    if (amount >= 255) {
        dst.copyRect(p, src, box);
    } else if (amount > 0) {
        for (std::int32_t y = 0; y < box.h; ++y) {
            std::uint32_t *d = dst.pixel32(p.x, p.y + y);
            const std::uint32_t *s = src.pixel32(box.x, box.y + y);
            for (std::int32_t x = 0; x < box.w; ++x)
                mixPixelColor(d[x], s[x], amount);
        }
    }
    return true;
}

bool blendKeyed(Dib32 &dst, Point p, const Dib32 &src, Box box, std::uint32_t key,
                std::uint32_t amount) {
    if (!clipBoth(dst, src, p, box))
        return false;
    // coverAlpha keeps just a byte, so an amount of 300 over alpha 0 would wrap to 44.
    amount = std::min<std::uint32_t>(amount, 255);
    for (std::int32_t y = 0; y < box.h; ++y) {
        std::uint32_t *d = dst.pixel32(p.x, p.y + y);
        const std::uint32_t *s = src.pixel32(box.x, box.y + y);
        for (std::int32_t x = 0; x < box.w; ++x) {
            // The top byte is masked off, so a pixel matches the key whatever its alpha:
            // 0x80FF00FF is skipped for key 0x00FF00FF.
            if (((s[x] ^ key) & 0xFFFFFF) == 0)
                continue;
            // The new alpha is written first; mixPixelColor then changes the colour and leaves
            // that alpha alone.
            d[x] = (d[x] & 0xFFFFFF) | coverAlpha(d[x], amount);
            mixPixelColor(d[x], s[x], amount);
        }
    }
    return true;
}

bool tintByChannel(Dib32 &dst, Point p, const Channel &channel, Box box, std::uint32_t amount) {
    if (!clipBoth(dst, channel, p, box))
        return false;
    amount = std::min<std::uint32_t>(amount, 255);
    for (std::int32_t y = 0; y < box.h; ++y) {
        std::uint32_t *d = dst.pixel32(p.x, p.y + y);
        const std::uint8_t *m = channel.getPixelPtr(box.x, box.y + y);
        for (std::int32_t x = 0; x < box.w; ++x) {
            // The channel value scales the amount: 128 * 128 / 255 = 64. Where the channel is 0, a
            // is 0 and the pixel's alpha is unchanged.
            const std::uint32_t a = amount * m[x] / 255;
            d[x] = (d[x] & 0xFFFFFF) | coverAlpha(d[x], a);
            mixPixelColor(d[x], 0xFF00FF, a);
        }
    }
    return true;
}

bool extendEdges(Channel &image, const Box &box) {
    // Written as a subtraction from the image size, since box.x + box.w could overflow for a large
    // box. The box itself must not be empty, as its border pixels are the source of everything
    // written.
    if (!image.isValid() || box.isEmpty() || box.x < 0 || box.y < 0 ||
        box.w > image.width - box.x || box.h > image.height - box.y)
        return false;
    const std::int32_t right = box.x + box.w;
    const std::int32_t bottom = box.y + box.h;
    const std::int32_t rc = image.width - right;
    const std::int32_t rb = image.height - bottom;
    const auto at = [&](std::int32_t x, std::int32_t y) { return image.getPixelPtr(x, y); };
    // The rows above (or below) repeat the box's first (or last) row, corners included.
    const auto fillOutside = [&](std::int32_t edgeRow, std::int32_t y0, std::int32_t rows) {
        if (box.x > 0)
            image.fillBox({0, y0, box.x, rows}, *at(box.x, edgeRow));
        for (std::int32_t y = y0; y < y0 + rows; ++y)
            std::memcpy(at(box.x, y), at(box.x, edgeRow), static_cast<std::size_t>(box.w));
        if (rc > 0)
            image.fillBox({right, y0, rc, rows}, *at(right - 1, edgeRow));
    };
    if (box.y > 0)
        fillOutside(box.y, 0, box.y);
    // The box's own rows need just their left and right margins; the corners belong to
    // fillOutside. All sources lie inside the box, which is never written, so the order of the
    // three parts is free.
    for (std::int32_t y = box.y; y < bottom; ++y) {
        if (box.x > 0)
            std::memset(at(0, y), *at(box.x, y), static_cast<std::size_t>(box.x));
        if (rc > 0)
            std::memset(at(right, y), *at(right - 1, y), static_cast<std::size_t>(rc));
    }
    if (rb > 0)
        fillOutside(bottom - 1, bottom, rb);
    return true;
}

bool copyClampedFrom(Channel &dst, Point p, const Channel &src) {
    if (!src.isValid())
        return false;
    DibBMPIF view(const_cast<Channel *>(&src), src.isTopDown());
    return copyClampedFromImage(dst, p, view);
}

namespace {

// How a window of n positions starting at position p splits against a source extent
// [origin, origin + size): before it, inside it (starting at start), after it.
struct Split {
    std::int32_t before = 0;
    std::int32_t inside = 0;
    std::int32_t after = 0;
    std::int32_t start = 0;
};

// The three counts add up to n. With p = -3, n = 10, origin 0 and size 5 they are 3, 5 and 2, and
// start is 0. 64-bit arguments keep p + n from overflowing; start has meaning only when inside is
// positive.
Split splitWindow(std::int64_t p, std::int64_t n, std::int64_t origin, std::int64_t size) {
    Split s;
    if (p + n <= origin) {
        s.before = static_cast<std::int32_t>(n);
    } else if (p >= origin + size) {
        s.after = static_cast<std::int32_t>(n);
    } else {
        s.before = static_cast<std::int32_t>(std::max<std::int64_t>(0, origin - p));
        s.after = static_cast<std::int32_t>(std::max<std::int64_t>(0, p + n - origin - size));
        s.inside = static_cast<std::int32_t>(n - s.before - s.after);
        s.start = static_cast<std::int32_t>(std::max(p, origin));
    }
    return s;
}

} // namespace

bool copyClampedFromImage(Channel &dst, Point p, BMPIF &src) {
    if (!dst.isValid() || !src.hasDirectRows() || src.getBytesPerPixel() != 1 || !src.beginRows(1))
        return false;
    const Box r = src.getRect();
    if (r.isEmpty())
        return false;
    const Split cols = splitWindow(p.x, dst.width, r.x, r.w);
    const Split rows = splitWindow(p.y, dst.height, r.y, r.h);
    // A window that overlaps the source is refused before anything is written; this handles
    // windows lying wholly outside on at least one axis.
    if (cols.inside > 0 && rows.inside > 0)
        return false;
    const std::int32_t lastCol = r.x + r.w - 1;
    // Builds dst row y0 from a source row and repeats it over the following rows.
    const auto edgeRows = [&](std::int32_t srcRow, std::int32_t y0, std::int32_t count) {
        const std::uint8_t *s = src.rowAt(r.x, srcRow);
        if (!s)
            return false;
        std::uint8_t *d = dst.getPixelPtr(0, y0);
        // The first and last source pixels fill the parts beyond the source's columns; either
        // count may be 0.
        std::memset(d, s[0], static_cast<std::size_t>(cols.before));
        if (cols.inside > 0)
            std::memcpy(d + cols.before, s + (cols.start - r.x),
                        static_cast<std::size_t>(cols.inside));
        std::memset(d + cols.before + cols.inside, s[lastCol - r.x],
                    static_cast<std::size_t>(cols.after));
        for (std::int32_t y = y0 + 1; y < y0 + count; ++y)
            std::memcpy(dst.getPixelPtr(0, y), d, static_cast<std::size_t>(dst.width));
        return true;
    };
    if (rows.before > 0 && !edgeRows(r.y, 0, rows.before))
        return false;
    // Rows inside the source's height imply that no column is inside, so each destination row is a
    // single repeated value. For a source of columns 0 to 7 and a window starting at column 10,
    // that is column 7.
    const std::int32_t col = cols.before > 0 ? r.x : lastCol;
    for (std::int32_t i = 0; i < rows.inside; ++i) {
        const std::uint8_t *s = src.pixelAt(col, rows.start + i);
        if (!s)
            return false;
        std::memset(dst.getPixelPtr(0, rows.before + i), *s, static_cast<std::size_t>(dst.width));
    }
    if (rows.after > 0 && !edgeRows(r.y + r.h - 1, rows.before + rows.inside, rows.after))
        return false;
    return true;
}

// Unsupported depths return before the destination is created, so they leave it as it was. Both
// views use the source's row direction.
bool blitDib(DibCore &dst, Size target, DibCore &src, bool shrinkToSize) {
    if (!src.isValid())
        return false;
    const bool topDown = src.isTopDown();
    DibBMPIF from(&src, topDown);
    DibBMPIF to(&dst, topDown);
    std::unique_ptr<ScaleImageHQ> scaler;
    switch (src.bytesPerPixel) {
    case 1:
        scaler = std::make_unique<ScaleImageHQ8>(&from, &to);
        break;
    case 3:
        scaler = std::make_unique<ScaleImageHQ24>(&from, &to);
        break;
    case 4:
        scaler = std::make_unique<ScaleImageHQ32>(&from, &to);
        break;
    default:
        return false;
    }
    Box fitted;
    // Fitted twice: first to the requested target, to find the size to create when shrinking, then
    // to the image actually made, because the box passed to the scaler must be in that image's
    // coordinates.
    fitBox(fitted, target, src.size());
    const Size made = shrinkToSize ? fitted.size() : target;
    if (made.w <= 0 || made.h <= 0 || !to.create(made.w, made.h, src.bytesPerPixel * 8))
        return false;
    fitBox(fitted, dst.size(), src.size());
    return scaler->scale(Box::fromSize(src.size()), fitted);
}

} // namespace morvane
