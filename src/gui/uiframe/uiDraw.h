#pragma once

#include "core/base/box.h"
#include "gui/uiframe/uiPartDesc.h"

#include <QColor>
#include <QRect>
#include <QString>

class QFont;
class QPainter;

namespace morvane {

class Dib32;

// The drawing of the parts into a back buffer: fills, 3-D edges, push buttons, check boxes and
// text, all with a painter on the buffer's surface.

inline QColor qColorOf(ColorRef c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline QRect qRectOf(const Box &b) {
    return QRect(b.x, b.y, b.w, b.h);
}

// The box filled with the colour.
void fillBox(QPainter &painter, const Box &box, ColorRef color);
// A one-pixel outline: top and left in c1, right and bottom in c2.
void draw3dRect(QPainter &painter, const Box &box, ColorRef topLeft, ColorRef bottomRight);
// A two-pixel 3-D edge around the inside of box.
void drawSunkenEdge(QPainter &painter, const Box &box);
// The same edge written into the image's pixels, clipped to the image: for the parts that
// draw it on every paint, where beginning a painter costs more than its eight lines.
void drawSunkenEdge(Dib32 &image, const Box &box);
void drawRaisedEdge(QPainter &painter, const Box &box);
// A push button in state (uidfcs bits: pushed, checked, inactive, flat).
void drawPushButton(QPainter &painter, const Box &box, std::uint32_t state);
// A check box square, ticked when checked, greyed when inactive.
void drawCheckBox(QPainter &painter, const Box &box, bool checked, bool inactive);
// The font at the largest pixel size, up to its own, at which text is no wider than width: the
// layout tables were made for a narrower face than the desktop may have, and a part's text is
// drawn whole rather than cut at its box. Never below kSmallestTextPixels.
QFont fittedFont(const QFont &font, const QString &text, int width);
inline constexpr int kSmallestTextPixels = 7;
// One line of text in box with the text format (uitext bits), in font made smaller where it
// would not fit the box (fittedFont); false for an empty text.
bool drawPartText(QPainter &painter, const Box &box, const QString &text, std::uint32_t format,
                  const QFont &font, ColorRef color);

// Grey of disabled text.
inline constexpr ColorRef kGrayTextColor = 0x6D6D6D;

} // namespace morvane
