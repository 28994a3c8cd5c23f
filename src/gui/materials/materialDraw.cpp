#include "gui/materials/materialDraw.h"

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

const QFont &listLabelFont() {
    static const QFont font = [] {
        QFont f(QStringLiteral("Sans Serif"));
        f.setPixelSize(8);
        return f;
    }();
    return font;
}

} // namespace morvane
