#include "gui/base/appCursors.h"

#include "core/base/cursorFile.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <functional>

namespace morvane {

namespace {

// The resource of each table index 1..44 (index 2, the brush, has its own).
constexpr int kResources[AppCursors::kCount] = {
    0,   251, AppCursors::kBrushResource,
    167, 152, 134,
    135, 136, 224,
    149, 137, 138,
    139, 140, 225,
    153, 154, 158,
    155, 182, 208,
    212, 216, 213,
    218, 219, 214,
    217, 215, 262,
    264, 265, 263,
    289, 291, 292,
    290, 258, 259,
    260, 261, 276,
    277, 278, 279,
};

constexpr int kSize = 32;

// A 32 x 32 cursor drawn twice: a white outline under black strokes, so it shows on any paper.
QCursor drawn(QPoint hotSpot, const std::function<void(QPainter &)> &draw) {
    QPixmap image(kSize, kSize);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
    draw(painter);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
    draw(painter);
    painter.end();
    return QCursor(image, hotSpot.x(), hotSpot.y());
}

// A cross with an open centre, so the pixel under it stays visible.
void cross(QPainter &p, QPoint c, int arm) {
    p.drawLine(c.x() - arm, c.y(), c.x() - 3, c.y());
    p.drawLine(c.x() + 3, c.y(), c.x() + arm, c.y());
    p.drawLine(c.x(), c.y() - arm, c.x(), c.y() - 3);
    p.drawLine(c.x(), c.y() + 3, c.x(), c.y() + arm);
}

// A magnifier: the lens centred on the hot spot, its handle down to the right.
QCursor magnifier(bool in) {
    return drawn({10, 10}, [in](QPainter &p) {
        p.drawEllipse(QPoint(10, 10), 8, 8);
        p.drawLine(16, 16, 26, 26);
        p.drawLine(6, 10, 14, 10);
        if (in)
            p.drawLine(10, 6, 10, 14);
    });
}

// A precise cross with the sign of how a new selection combines: add, subtract or intersect.
QCursor combining(char sign) {
    return drawn({11, 11}, [sign](QPainter &p) {
        cross(p, {11, 11}, 9);
        if (sign == '+' || sign == '-')
            p.drawLine(20, 25, 28, 25);
        if (sign == '+')
            p.drawLine(24, 21, 24, 29);
        if (sign == 'x') {
            p.drawLine(20, 21, 28, 29);
            p.drawLine(20, 29, 28, 21);
        }
    });
}

// The automatic selection's wand with the sign of the combination.
QCursor wand(char sign) {
    return drawn({4, 4}, [sign](QPainter &p) {
        p.drawLine(8, 8, 20, 20);
        cross(p, {4, 4}, 4);
        if (sign == '+' || sign == '-')
            p.drawLine(20, 26, 28, 26);
        if (sign == '+')
            p.drawLine(24, 22, 24, 30);
        if (sign == 'x') {
            p.drawLine(20, 22, 28, 30);
            p.drawLine(20, 30, 28, 22);
        }
    });
}

// The palette list's cursors: an arrow at the top left with a swatch below it to the right,
// marked by what a click does to it.
QCursor listAction(const std::function<void(QPainter &)> &mark) {
    return drawn({1, 1}, [&mark](QPainter &p) {
        p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(1, 13), QPoint(4, 10), QPoint(7, 15),
                                QPoint(9, 14), QPoint(6, 9), QPoint(10, 9)}));
        p.drawRect(14, 14, 14, 14);
        mark(p);
    });
}

// The layer moves: arrows to the four sides round the hot spot, with a dashed box for the
// selected part split off (split) and a plus for a copy (copy).
QCursor layerMove(bool split, bool copy) {
    return drawn({11, 11}, [split, copy](QPainter &p) {
        p.drawLine(2, 11, 20, 11);
        p.drawLine(11, 2, 11, 20);
        p.drawPolyline(QPolygon({QPoint(5, 8), QPoint(2, 11), QPoint(5, 14)}));
        p.drawPolyline(QPolygon({QPoint(17, 8), QPoint(20, 11), QPoint(17, 14)}));
        p.drawPolyline(QPolygon({QPoint(8, 5), QPoint(11, 2), QPoint(14, 5)}));
        p.drawPolyline(QPolygon({QPoint(8, 17), QPoint(11, 20), QPoint(14, 17)}));
        if (split) {
            const QPen pen = p.pen();
            QPen dashed = pen;
            dashed.setStyle(Qt::DashLine);
            p.setPen(dashed);
            p.drawRect(18, 18, 12, 12);
            p.setPen(pen);
        }
        if (copy) {
            p.drawLine(20, 24, 28, 24);
            p.drawLine(24, 20, 24, 28);
        }
    });
}

// An arrow head with its tip at (x, y), pointing along (dx, dy) (each -1, 0 or 1).
void head(QPainter &p, int x, int y, int dx, int dy) {
    if (dx == 0 || dy == 0) {
        // Straight: two strokes back from the tip, 4 pixels long.
        const int bx = -dx * 4, by = -dy * 4;
        p.drawLine(x, y, x + bx + (dx == 0 ? -4 : 0), y + by + (dy == 0 ? -4 : 0));
        p.drawLine(x, y, x + bx + (dx == 0 ? 4 : 0), y + by + (dy == 0 ? 4 : 0));
        return;
    }
    // Diagonal: one stroke back along each axis.
    p.drawLine(x, y, x - dx * 5, y);
    p.drawLine(x, y, x, y - dy * 5);
}

// The four-arrow cursor of a frame's inside: a press moves the whole frame.
QCursor fourArrows() {
    return drawn({11, 11}, [](QPainter &p) {
        p.drawLine(1, 11, 21, 11);
        p.drawLine(11, 1, 11, 21);
        head(p, 1, 11, -1, 0);
        head(p, 21, 11, 1, 0);
        head(p, 11, 1, 0, -1);
        head(p, 11, 21, 0, 1);
    });
}

// The crop mark of the rect tracker's edge band: two right angles crossing at the hot spot.
QCursor cropMark() {
    return drawn({7, 12}, [](QPainter &p) {
        p.drawLine(7, 2, 7, 22);
        p.drawLine(7, 22, 27, 22);
        p.drawLine(2, 12, 17, 12);
        p.drawLine(17, 12, 17, 27);
    });
}

// Outside a frame's corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left of the
// frame): a quarter arc bent round that corner with a head at each end, as a drag turns the
// frame; free, a corner angle with an arrow out of it, as a drag moves that corner alone.
QCursor outerCorner(int corner, bool free) {
    const int sx = corner == 1 || corner == 2 ? 1 : -1;
    const int sy = corner >= 2 ? 1 : -1;
    return drawn({15, 15}, [sx, sy, free](QPainter &p) {
        cross(p, {15, 15}, 3);
        if (free) {
            p.drawLine(15 - sx * 2, 15 + sy * 8, 15 - sx * 2, 15 - sy * 2);
            p.drawLine(15 - sx * 2, 15 - sy * 2, 15 + sx * 8, 15 - sy * 2);
            p.drawLine(15 + sx * 4, 15 + sy * 4, 15 + sx * 12, 15 + sy * 12);
            head(p, 15 + sx * 12, 15 + sy * 12, sx, sy);
            return;
        }
        // The arc's centre lies inside the frame, away from the corner.
        const int cx = 15 - sx * 12, cy = 15 - sy * 12;
        const int start = (sx > 0 ? (sy > 0 ? 270 : 0) : (sy > 0 ? 180 : 90)) * 16;
        p.drawArc(QRect(cx - 12, cy - 12, 24, 24), start, 90 * 16);
        head(p, cx, cy + sy * 12, -sx, 0);
        head(p, cx + sx * 12, cy, 0, -sy);
    });
}

// Outside a frame's edge (0 top, 1 bottom, 2 left, 3 right): a double arrow along the edge, as
// a drag shears the frame; free, an arrow across the edge, as a drag moves that edge alone.
QCursor outerEdge(int edge, bool free) {
    const bool across = edge >= 2; // a left or right edge runs down the screen
    const int side = edge == 0 || edge == 2 ? -1 : 1;
    return drawn({15, 15}, [across, side, free](QPainter &p) {
        cross(p, {15, 15}, 3);
        // (a, b) in the edge's own axes: a along the edge, b across it, outward positive.
        const auto at = [across, side](int a, int b) {
            return across ? QPoint(15 + side * b, 15 + a) : QPoint(15 + a, 15 + side * b);
        };
        // The screen directions along the edge and outward across it.
        const int ax = across ? 0 : 1, ay = across ? 1 : 0;
        const int ox = across ? side : 0, oy = across ? 0 : side;
        if (free) {
            p.drawLine(at(-9, 3), at(9, 3));
            p.drawLine(at(0, 5), at(0, 14));
            const QPoint tip = at(0, 14);
            head(p, tip.x(), tip.y(), ox, oy);
            return;
        }
        p.drawLine(at(-12, 6), at(12, 6));
        const QPoint a = at(-12, 6), b = at(12, 6);
        head(p, a.x(), a.y(), -ax, -ay);
        head(p, b.x(), b.y(), ax, ay);
    });
}

} // namespace

AppCursors::AppCursors() {
    cursors_.fill(QCursor(Qt::ArrowCursor));
}

int AppCursors::resourceOf(int index) {
    return index >= 0 && index < kCount ? kResources[index] : 0;
}

QCursor AppCursors::resource(int id) {
    switch (id) {
    case 131: // zoom in
        return magnifier(true);
    case 132: // zoom out
        return magnifier(false);
    case 133: // view scroll
        return QCursor(Qt::OpenHandCursor);
    case 137: // selection move
    case 281: // grid origin move
        return QCursor(Qt::SizeAllCursor);
    case 149: // a frame's inside: the whole frame moves
        return fourArrows();
    case 208: // the rect tracker's edge band
        return cropMark();
    case 212: // outside a frame's corners: top-left, top-right, bottom-left, bottom-right turn
        return outerCorner(0, false);
    case 213:
        return outerCorner(1, false);
    case 214:
        return outerCorner(3, false);
    case 215:
        return outerCorner(2, false);
    case 258: // the same corners of a free frame: each moves alone
        return outerCorner(0, true);
    case 259:
        return outerCorner(1, true);
    case 260:
        return outerCorner(3, true);
    case 261:
        return outerCorner(2, true);
    case 262: // outside a frame's edges: top, bottom, left, right shear
        return outerEdge(0, false);
    case 263:
        return outerEdge(1, false);
    case 264:
        return outerEdge(2, false);
    case 265:
        return outerEdge(3, false);
    case 289: // the same edges with Ctrl in a free frame: each moves alone
        return outerEdge(0, true);
    case 290:
        return outerEdge(1, true);
    case 291:
        return outerEdge(2, true);
    case 292:
        return outerEdge(3, true);
    case 246: // layer move, the selected part split off, each moved or copied
        return layerMove(false, false);
    case 247:
        return layerMove(true, false);
    case 248:
        return layerMove(false, true);
    case 249:
        return layerMove(true, true);
    case 135: // new selection added
        return combining('+');
    case 136: // new selection subtracted
        return combining('-');
    case 224: // new selection intersected
        return combining('x');
    case 139: // the wand adding, subtracting, intersecting
        return wand('+');
    case 140:
        return wand('-');
    case 225:
        return wand('x');
    case 276: // a guide moved across its slope: vertical, horizontal, two diagonals
        return QCursor(Qt::SizeHorCursor);
    case 277:
        return QCursor(Qt::SizeVerCursor);
    case 278:
        return QCursor(Qt::SizeBDiagCursor);
    case 279:
        return QCursor(Qt::SizeFDiagCursor);
    case 138: // automatic selection: a wand with a spark at its tip
        return wand(' ');
    case 152: // eyedropper, the tip at the bottom left
        return drawn({2, 29}, [](QPainter &p) {
            p.drawLine(2, 29, 14, 17);
            p.drawLine(10, 15, 16, 21);
            p.drawEllipse(QPoint(21, 10), 5, 5);
        });
    case 153: // store the colour into the swatch: an arrow down into it
        return listAction([](QPainter &p) {
            p.drawLine(21, 17, 21, 25);
            p.drawLine(18, 22, 21, 25);
            p.drawLine(24, 22, 21, 25);
        });
    case 154: // insert a swatch: a plus
        return listAction([](QPainter &p) {
            p.drawLine(17, 21, 25, 21);
            p.drawLine(21, 17, 21, 25);
        });
    case 155: // remove the swatch: a cross
        return listAction([](QPainter &p) {
            p.drawLine(17, 17, 25, 25);
            p.drawLine(17, 25, 25, 17);
        });
    case 158: // duplicate the swatch: a small copy inside it
        return listAction([](QPainter &p) { p.drawRect(18, 18, 6, 6); });
    case 182: // move the swatch: arrows to the four sides
        return listAction([](QPainter &p) {
            p.drawLine(17, 21, 25, 21);
            p.drawLine(21, 17, 21, 25);
            p.drawLine(17, 21, 19, 19);
            p.drawLine(25, 21, 23, 19);
            p.drawLine(21, 17, 19, 19);
            p.drawLine(21, 25, 19, 23);
        });
    case 167: // bucket, pouring at the bottom left
        return drawn({3, 27}, [](QPainter &p) {
            QPainterPath pail;
            pail.moveTo(8, 12);
            pail.lineTo(18, 2);
            pail.lineTo(29, 13);
            pail.lineTo(19, 23);
            pail.closeSubpath();
            p.drawPath(pail);
            p.drawLine(8, 12, 3, 22);
            p.drawLine(3, 22, 3, 27);
        });
    case 206: // view rotation: an arc with its arrow head round the hot spot
    case 280: // a guide turned about the pressed point
        return drawn({15, 15}, [](QPainter &p) {
            p.drawArc(QRect(5, 5, 20, 20), 30 * 16, 300 * 16);
            p.drawLine(24, 6, 24, 11);
            p.drawLine(24, 11, 19, 11);
            cross(p, {15, 15}, 4);
        });
    case kBrushResource: // the brush: a small ring round the pen's point
        return drawn({15, 15}, [](QPainter &p) {
            p.drawEllipse(QPoint(15, 15), 3, 3);
            cross(p, {15, 15}, 9);
        });
    default: // the outline, fill and selection tools point precisely
        return drawn({15, 15}, [](QPainter &p) { cross(p, {15, 15}, 10); });
    }
}

std::optional<QCursor> AppCursors::loadCursorFile(const std::string &path) {
    QFile file(QString::fromStdString(path));
    // A cursor is small; anything much larger is no cursor file.
    constexpr qint64 kMaxBytes = 4 << 20;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    CursorImage image;
    if (readCursorFile({reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size())},
                       image) != CursorCode::kOk)
        return std::nullopt;
    QImage picture;
    if (!image.png.empty()) {
        picture.loadFromData(image.png.data(), static_cast<int>(image.png.size()), "PNG");
        if (picture.isNull() || picture.width() > kCursorMaxSide ||
            picture.height() > kCursorMaxSide)
            return std::nullopt;
    } else {
        picture = QImage(image.pixels.data(), image.width, image.height, image.width * 4,
                         QImage::Format_ARGB32)
                      .copy();
    }
    const int hotX = std::min(image.hotX, picture.width() - 1);
    const int hotY = std::min(image.hotY, picture.height() - 1);
    return QCursor(QPixmap::fromImage(picture), hotX, hotY);
}

int AppCursors::load(const std::string &cursorFile) {
    cursors_[0] = QCursor(Qt::ArrowCursor);
    for (int i = 1; i < kCount; ++i)
        cursors_[static_cast<std::size_t>(i)] = resource(kResources[i]);
    if (!cursorFile.empty())
        if (const std::optional<QCursor> user = loadCursorFile(cursorFile))
            cursors_[2] = *user;
    return kCount;
}

const QCursor &AppCursors::at(int index) const {
    return cursors_[static_cast<std::size_t>(index >= 0 && index < kCount ? index : 0)];
}

QCursor AppCursors::byNumber(int number) const {
    return number < kCount ? at(number) : resource(number);
}

} // namespace morvane
