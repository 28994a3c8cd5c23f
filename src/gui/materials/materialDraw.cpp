#include "gui/materials/materialDraw.h"

#include "core/base/pixelMath.h"
#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiBitmaps.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace morvane {

namespace {

QColor colourOf(ListColour c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The small picture of the shared set that marks a reduced icon: the top-right corner mark.
constexpr int kReducedMarkPicture = 10;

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
    for (std::int32_t y = y0; y < y1; ++y)
        for (const std::int32_t x : {box.x, box.x + box.w - 1})
            if (x >= x0 && x < x1)
                *target.pixel32(x, y) = pixel;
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
    for (std::int32_t dy = y0; dy < y1; ++dy) {
        const std::uint32_t *from = strip.pixel32(n * side + x0 - x, dy - y);
        std::uint32_t *to = image.pixel32(x0, dy);
        for (std::int32_t i = 0; i < x1 - x0; ++i) {
            const std::uint32_t src = from[i];
            const std::uint32_t a = src >> 24;
            if (a == 0)
                continue;
            std::uint32_t &dst = to[i];
            if (a == 255) {
                dst = src;
                continue;
            }
            // s + d (255 - a) / 255 rounded to nearest; the numerator stays below 65535.
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t s8 = (src >> shift) & 0xFF, d8 = (dst >> shift) & 0xFF;
                out |= ((s8 + div255(d8 * (255 - a) + 127)) & 0xFF) << shift;
            }
            dst = out;
        }
    }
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
