/*
 * Draws the basic look of the parts: solid fills, bevelled edges, push buttons, check boxes and
 * single lines of text. The shapes build on fillBox and draw3dRect: an edge is two nested
 * one-pixel outlines, and a button or check box is a fill with outlines over it. The sunken edge
 * exists twice, through a QPainter and straight into a Dib32, and both versions must keep the same
 * colours and line order to look alike. Nothing is remembered between calls, and the functions
 * that change pen, font, clip or render hints save and restore the painter around it.
 */
#include "gui/uiframe/uiDraw.h"

#include "core/base/dib32.h"
#include "gui/uiframe/uiButtonPart.h"
#include "gui/uiframe/uiPartList.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace morvane {

namespace {
// These are all greys, so the red-first byte order that qColorOf reads makes no difference here; a
// tinted value would have to respect it.
constexpr ColorRef kHighlight = 0xFFFFFF;
constexpr ColorRef kLight = 0xE3E3E3;
constexpr ColorRef kShadow = 0xA0A0A0;
constexpr ColorRef kDarkShadow = 0x696969;
constexpr ColorRef kFace = 0xF0F0F0;
} // namespace

void fillBox(QPainter &painter, const Box &box, ColorRef color) {
    if (!box.isEmpty())
        painter.fillRect(qRectOf(box), qColorOf(color));
}

void draw3dRect(QPainter &painter, const Box &box, ColorRef topLeft, ColorRef bottomRight) {
    if (box.isEmpty())
        return;
    // The last column and row inside the box, so the outline never grows past it: x 10 with w 5
    // gives r = 14.
    const int r = box.x + box.w - 1, b = box.y + box.h - 1;
    // The top and left lines stop one pixel short, which leaves the top-right and bottom-left
    // corners to the second colour.
    painter.fillRect(QRect(box.x, box.y, box.w - 1, 1), qColorOf(topLeft));
    painter.fillRect(QRect(box.x, box.y, 1, box.h - 1), qColorOf(topLeft));
    painter.fillRect(QRect(r, box.y, 1, box.h), qColorOf(bottomRight));
    painter.fillRect(QRect(box.x, b, box.w, 1), qColorOf(bottomRight));
}

void drawSunkenEdge(QPainter &painter, const Box &box) {
    draw3dRect(painter, box, kShadow, kHighlight);
    draw3dRect(painter, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}, kDarkShadow, kLight);
}

namespace {

// Fills the part of box inside the image; a column a pixel at a time, which a list's edge
// has four of, each its height.
void fillLine(Dib32 &image, Box box, std::uint32_t pixel) {
    // pixel32 below addresses the pixel directly, so the line must lie inside the image first; box
    // is a by-value copy, and trimming it leaves the caller's box alone.
    if (!image.clipBox(box))
        return;
    if (box.w > 1) {
        image.fillBox(box, pixel);
        return;
    }
    for (std::int32_t y = box.y; y < box.y + box.h; ++y)
        *image.pixel32(box.x, y) = pixel;
}

// draw3dRect's lines in the same order, as opaque pixels.
void draw3dRectPixels(Dib32 &image, const Box &box, ColorRef topLeft, ColorRef bottomRight) {
    if (box.isEmpty())
        return;
    const std::uint32_t first = pixelOfColor(topLeft, 0xFF);
    const std::uint32_t second = pixelOfColor(bottomRight, 0xFF);
    const std::int32_t r = box.x + box.w - 1, b = box.y + box.h - 1;
    fillLine(image, {box.x, box.y, box.w - 1, 1}, first);
    fillLine(image, {box.x, box.y, 1, box.h - 1}, first);
    fillLine(image, {r, box.y, 1, box.h}, second);
    fillLine(image, {box.x, b, box.w, 1}, second);
}

} // namespace

void drawSunkenEdge(Dib32 &image, const Box &box) {
    draw3dRectPixels(image, box, kShadow, kHighlight);
    draw3dRectPixels(image, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}, kDarkShadow, kLight);
}

void drawRaisedEdge(QPainter &painter, const Box &box) {
    draw3dRect(painter, box, kLight, kDarkShadow);
    draw3dRect(painter, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}, kHighlight, kShadow);
}

void drawPushButton(QPainter &painter, const Box &box, std::uint32_t state) {
    // kLight (0xE3) is a little darker than kFace (0xF0), so a checked button looks darker than an
    // unchecked one.
    fillBox(painter, box, (state & uidfcs::kChecked) ? kLight : kFace);
    // Flat is tested first and wins over pushed and checked: the outline is then one plain colour,
    // and only the fill still tells checked from unchecked.
    if (state & uidfcs::kFlat)
        draw3dRect(painter, box, kShadow, kShadow);
    else if (state & (uidfcs::kPushed | uidfcs::kChecked))
        drawSunkenEdge(painter, box);
    else
        drawRaisedEdge(painter, box);
}

void drawCheckBox(QPainter &painter, const Box &box, bool checked, bool inactive) {
    if (box.isEmpty())
        return;
    fillBox(painter, box, inactive ? kFace : 0xFFFFFF);
    drawSunkenEdge(painter, box);
    if (!checked)
        return;
    const QColor mark = qColorOf(inactive ? kShadow : 0x000000);
    // A tick in the inside, two pixels thick, scaled to the box.
    const qreal x0 = box.x + 2, y0 = box.y + 2, w = box.w - 4, h = box.h - 4;
    QPainterPath path;
    // The points are fractions of the inside left by the two-pixel edge. A 13 by 13 box at 0, 0
    // has a 9 by 9 inside from 2, 2, so the tick starts at 3.8, 6.5, turns at about 5.8, 8.5 and
    // ends at 9.2, 4.5.
    path.moveTo(x0 + w * 0.2, y0 + h * 0.5);
    path.lineTo(x0 + w * 0.42, y0 + h * 0.72);
    path.lineTo(x0 + w * 0.8, y0 + h * 0.28);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The pen is 1.5 up to an inside width of 9 and grows from there, reaching 2 at width 12.
    painter.setPen(QPen(mark, std::max<qreal>(1.5, w / 6.0)));
    painter.drawPath(path);
    painter.restore();
}

QFont fittedFont(const QFont &font, const QString &text, int width) {
    if (QFontMetrics(font).horizontalAdvance(text) <= width)
        return font;
    QFont smaller = font;
    // QFontInfo gives the real pixel size even for a font set in points, whose own pixelSize() is
    // -1. A 12-pixel font is tried at 11, 10, 9, 8 and 7; if none fits, the last size is returned
    // and the text can still be wider than width. A font already at 7 or below comes back
    // unchanged.
    for (int px = QFontInfo(font).pixelSize() - 1; px >= kSmallestTextPixels; --px) {
        smaller.setPixelSize(px);
        if (QFontMetrics(smaller).horizontalAdvance(text) <= width)
            break;
    }
    return smaller;
}

bool drawPartText(QPainter &painter, const Box &box, const QString &text, std::uint32_t format,
                  const QFont &font, ColorRef color) {
    if (text.isEmpty() || box.isEmpty())
        return false;
    int flags = Qt::TextSingleLine;
    // Centre is tested before right, and below vertical centre before bottom, so centring wins
    // when both bits are set.
    if (format & uitext::kCenter)
        flags |= Qt::AlignHCenter;
    else if (format & uitext::kRight)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & uitext::kVCenter)
        flags |= Qt::AlignVCenter;
    else if (format & uitext::kBottom)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    painter.save();
    painter.setFont(fittedFont(font, text, box.w));
    painter.setPen(qColorOf(color));
    // fittedFont looks only at the width, so the clip cuts text that is too tall, or still too
    // wide at the smallest size.
    painter.setClipRect(qRectOf(box));
    painter.drawText(qRectOf(box), flags, text);
    painter.restore();
    return true;
}

} // namespace morvane
