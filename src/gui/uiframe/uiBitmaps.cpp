/*
 * Draws the interface's small pictures with QPainter, keeps them as 32-bit images in one shared
 * table, and paints them onto other images. loadAll() has to run before anything can be drawn: it
 * renders each picture into a QImage and copies it into its table entry. draw() then looks the
 * entry up and either pastes it whole or, for the row markers, leaves out the pixels of the key
 * colour. Entry 0 is a blank that stands in for an index out of range or a picture not loaded.
 */
#include "gui/uiframe/uiBitmaps.h"

#include "core/base/flatConvert.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>

namespace morvane {

namespace {

// The set's records with index, draw mode and key colour; the images come with loadAll.
std::array<UiBitmapEntry, UiBitmaps::kCount> &entries() {
    // Function statics are built on first use, so the table does not depend on the order in which
    // other files' globals are initialised.
    static std::array<UiBitmapEntry, UiBitmaps::kCount> set;
    // The initialiser runs once per process. Draw mode and key colour are therefore not set again
    // later, and code that frees an image must leave them alone.
    static const bool numbered = [] {
        for (int i = 0; i < UiBitmaps::kCount; ++i) {
            UiBitmapEntry &e = set[static_cast<std::size_t>(i)];
            const bool keyed = i >= UiBitmaps::kOpenEye && i <= UiBitmaps::kReturnArrow;
            e.index = i;
            e.drawMode = keyed ? 1 : 0;
            e.keyColour = keyed ? UiBitmaps::kYellowKey : 0;
        }
        return true;
    }();
    (void)numbered;
    return set;
}

const QColor kInk(0, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kRim(112, 64, 160);

// The row markers and glyphs: hard pixels on the yellow key (no smoothing, so no pixel is a
// mix of the key and the ink).
void drawMarker(QPainter &p, int k) {
    // Each marker starts with a solid one-pixel pen and no brush; a case that needs a filled shape
    // sets the brush itself, after the parts that stay hollow.
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    const QPen dotted(kInk, 1, Qt::DotLine);
    switch (k) {
    case UiBitmaps::kOpenEye:
        p.drawEllipse(1, 4, 13, 7);
        p.setBrush(kInk);
        p.drawEllipse(6, 6, 3, 3);
        break;
    case UiBitmaps::kClosedEye:
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
        // at 180 and sweeping 180 passes six o'clock, which gives the lower half: a lowered lid
        // with three lashes under it.
        p.drawArc(1, 2, 13, 8, 180 * 16, 180 * 16);
        p.drawLine(4, 10, 3, 12);
        p.drawLine(7, 11, 7, 13);
        p.drawLine(11, 10, 12, 12);
        break;
    case UiBitmaps::kArrowFromBar:
        p.drawLine(2, 2, 13, 2);
        p.fillRect(7, 3, 2, 6, kInk);
        p.setBrush(kInk);
        // The tip is two points wide, x 7 and 8, to match the stem, which fills the same two
        // columns.
        p.drawPolygon(QPolygon({QPoint(3, 9), QPoint(12, 9), QPoint(7, 14), QPoint(8, 14)}));
        break;
    case UiBitmaps::kSquareInDottedFrame:
        p.setPen(dotted);
        // An outline reaches one pixel further than its size, so this frame covers pixels 1 to 14.
        // fillRect covers exactly its size: the square inside takes pixels 6 to 9.
        p.drawRect(1, 1, 13, 13);
        p.fillRect(6, 6, 4, 4, kInk);
        break;
    case UiBitmaps::kSquareOverGrey:
        // Grey goes first, over pixels 5 to 14; the black square then covers 1 to 10 and hides the
        // overlap.
        p.fillRect(5, 5, 10, 10, kGrey);
        p.fillRect(1, 1, 10, 10, kInk);
        break;
    case UiBitmaps::kCrossInDottedFrame:
        p.setPen(dotted);
        p.drawRect(1, 1, 13, 13);
        p.setPen(QPen(QColor(220, 0, 0), 2));
        p.drawLine(4, 4, 11, 11);
        p.drawLine(11, 4, 4, 11);
        break;
    case UiBitmaps::kHookedArrow:
        // Bent, with a head at each end: the colour windows' swap zone.
        p.drawLine(10, 5, 10, 9);
        p.drawLine(10, 9, 5, 9);
        p.setBrush(kInk);
        p.drawPolygon(QPolygon({QPoint(5, 6), QPoint(5, 12), QPoint(2, 9)}));
        p.drawPolygon(QPolygon({QPoint(7, 5), QPoint(13, 5), QPoint(10, 2)}));
        break;
    case UiBitmaps::kLargePlus:
        p.fillRect(6, 1, 4, 14, kInk);
        p.fillRect(1, 6, 14, 4, kInk);
        break;
    case UiBitmaps::kSmallPlus:
        p.fillRect(7, 4, 2, 8, kInk);
        p.fillRect(4, 7, 8, 2, kInk);
        break;
    case UiBitmaps::kCornerTriangle:
        p.setBrush(kInk);
        p.drawPolygon(QPolygon({QPoint(9, 0), QPoint(15, 0), QPoint(15, 6)}));
        break;
    case UiBitmaps::kPageButtons: {
        // Three pictures side by side in a 48 x 16 strip: a page, two sheets and a bin, each
        // within its own 16 columns. The white brush stays set, so the second sheet hides the
        // corner of the first one beneath it.
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
        p.drawRect(20, 1, 8, 10);
        p.drawRect(23, 4, 8, 10);
        p.drawRect(36, 4, 9, 10);
        p.drawLine(34, 3, 46, 3);
        p.drawLine(39, 1, 42, 1);
        p.drawLine(39, 6, 39, 12);
        p.drawLine(42, 6, 42, 12);
        break;
    }
    case UiBitmaps::kArrowOntoTray:
        p.fillRect(7, 1, 2, 6, kInk);
        p.setBrush(kInk);
        p.drawPolygon(QPolygon({QPoint(4, 6), QPoint(11, 6), QPoint(7, 10), QPoint(8, 10)}));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygon({QPoint(1, 9), QPoint(1, 14), QPoint(14, 14), QPoint(14, 9)}));
        break;
    case UiBitmaps::kReturnArrow:
        // From six o'clock through three to twelve, the right half of the circle; the line then
        // runs on from its lower end to the arrow head.
        p.drawArc(4, 2, 9, 9, -90 * 16, 180 * 16);
        p.drawLine(8, 11, 4, 11);
        p.setBrush(kInk);
        p.drawPolygon(QPolygon({QPoint(5, 8), QPoint(5, 14), QPoint(2, 11)}));
        break;
    default:
        break;
    }
}

// The light rounded button of the tool box with its purple rim.
void drawButton(QPainter &p, const QRectF &r) {
    QLinearGradient face(r.topLeft(), r.bottomLeft());
    face.setColorAt(0, QColor(252, 250, 255));
    face.setColorAt(1, QColor(222, 214, 236));
    p.setPen(QPen(kRim, 1.2));
    p.setBrush(face);
    // The rim's pen is 1.2 wide and centred on the path, so insetting by half of that keeps it
    // inside r. In a 30 x 29 box the path runs from 0.6 to 29.4 across and the stroke just touches
    // the edges.
    p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 5, 5);
}

// The glyphs of the tool-box pictures 16..47, in a 30 x 29 box.
void drawToolGlyph(QPainter &p, int k) {
    // The shapes set up here serve several cases. sq is centred on c, as 9 + 6 = 15 and 8.5 + 6 =
    // 14.5. Pictures 34 to 37 fill the rectangle, ellipse, polygon and blob in that order, 38 to
    // 41 outline them and 42 to 45 dot the outline.
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    const QPointF c(15, 14.5);
    const QRectF sq(9, 8.5, 12, 12);
    const QPen dots(kInk, 1.2, Qt::DotLine);
    QPolygonF poly({QPointF(9, 20), QPointF(12, 8), QPointF(21, 11), QPointF(19, 21)});
    QPainterPath blob;
    blob.moveTo(9, 16);
    blob.cubicTo(8, 7, 18, 5, 21, 11);
    blob.cubicTo(24, 18, 14, 24, 9, 16);
    auto arrow4 = [&p, &c] {
        p.drawLine(QPointF(c.x() - 8, c.y()), QPointF(c.x() + 8, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - 8), QPointF(c.x(), c.y() + 8));
        // s picks the end of each arm. For s = 1 the right tip is at x 23 and its barbs run back
        // to x 20, three units above and below the arm; the lower tip is made the same way.
        for (int s : {-1, 1}) {
            p.drawLine(QPointF(c.x() + 8 * s, c.y()), QPointF(c.x() + 5 * s, c.y() - 3));
            p.drawLine(QPointF(c.x() + 8 * s, c.y()), QPointF(c.x() + 5 * s, c.y() + 3));
            p.drawLine(QPointF(c.x(), c.y() + 8 * s), QPointF(c.x() - 3, c.y() + 5 * s));
            p.drawLine(QPointF(c.x(), c.y() + 8 * s), QPointF(c.x() + 3, c.y() + 5 * s));
        }
    };
    auto hand = [&p] {
        p.drawRoundedRect(QRectF(10, 12, 10, 10), 3, 3);
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(11.5 + 2.4 * i, 12), QPointF(11.5 + 2.4 * i, 6.5));
    };
    // Draws the lens with a minus sign and puts the pen back to 1.4 after the thick handle.
    // Picture 20 relies on both: its upright at x 13 crosses the bar at the centre of the lens and
    // makes a plus.
    auto magnifier = [&p] {
        p.drawEllipse(QRectF(7, 6, 12, 12));
        p.setPen(QPen(kInk, 2.4));
        p.drawLine(QPointF(17, 16.5), QPointF(23, 22.5));
        p.setPen(QPen(kInk, 1.4));
        p.drawLine(QPointF(10, 12), QPointF(16, 12));
    };
    switch (k) {
    case 16:
        hand();
        break;
    case 17:
        hand();
        p.drawArc(QRectF(5, 4, 20, 20), 30 * 16, 120 * 16);
        break;
    case 18:
        arrow4();
        break;
    case 19:
        p.setPen(dots);
        p.drawRect(sq);
        // The arrows use whatever pen is current, so it has to be solid again before they are
        // drawn.
        p.setPen(QPen(kInk, 1.4));
        arrow4();
        break;
    case 20:
        magnifier();
        p.drawLine(QPointF(13, 9), QPointF(13, 15));
        break;
    case 21:
        magnifier();
        break;
    case 22: // dropper
        p.drawLine(QPointF(9, 21), QPointF(18, 12));
        p.setBrush(kInk);
        p.drawEllipse(QRectF(17, 6, 6, 6));
        break;
    case 23: // blade drawing a stroke
        p.drawLine(QPointF(8, 22), QPointF(20, 8));
        p.drawLine(QPointF(20, 8), QPointF(23, 10));
        p.drawArc(QRectF(5, 17, 10, 6), 0, 180 * 16);
        break;
    case 24:
        p.fillRect(sq, QColor(150, 150, 150));
        p.drawRect(sq);
        break;
    case 25: // magic wand
        p.drawLine(QPointF(8, 22), QPointF(19, 11));
        p.drawLine(QPointF(21, 6), QPointF(21, 11));
        p.drawLine(QPointF(18.5, 8.5), QPointF(23.5, 8.5));
        break;
    case 26: // crop marks
        p.drawPolyline(QPolygonF({QPointF(10, 6), QPointF(10, 19), QPointF(23, 19)}));
        p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(19, 10), QPointF(19, 23)}));
        break;
    case 27: // grid
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(8 + 4.5 * i, 8), QPointF(8 + 4.5 * i, 21.5));
            p.drawLine(QPointF(8, 8 + 4.5 * i), QPointF(21.5, 8 + 4.5 * i));
        }
        break;
    case 28: // arrow line
        p.drawLine(QPointF(7, 21), QPointF(22, 8));
        p.drawLine(QPointF(22, 8), QPointF(16, 9));
        p.drawLine(QPointF(22, 8), QPointF(21, 14));
        break;
    case 29: // zigzag arrow
        p.drawPolyline(
            QPolygonF({QPointF(7, 21), QPointF(12, 12), QPointF(17, 18), QPointF(22, 8)}));
        p.drawLine(QPointF(22, 8), QPointF(18, 10));
        break;
    case 30:
        p.drawRect(QRectF(8, 10, 11, 11));
        p.drawLine(QPointF(19, 10), QPointF(23, 6));
        p.drawLine(QPointF(23, 6), QPointF(19.5, 6));
        break;
    case 31: // circular arrow
        // Sweeps 280 degrees from 60 to 340, leaving a gap of 80 degrees at the right where the
        // arrow head goes.
        p.drawArc(QRectF(8, 8, 14, 13), 60 * 16, 280 * 16);
        p.drawLine(QPointF(19, 8), QPointF(22, 10.5));
        break;
    case 32:
        p.drawPolyline(QPolygonF(
            {QPointF(19, 9), QPointF(9, 9), QPointF(9, 21), QPointF(21, 21), QPointF(21, 14)}));
        p.drawLine(QPointF(14, 16), QPointF(23, 7));
        break;
    case 33: // tipping bucket
        p.drawPolygon(
            QPolygonF({QPointF(8, 12), QPointF(16, 7), QPointF(21, 15), QPointF(13, 20)}));
        // Set only after the bucket is drawn, so the bucket stays hollow and just the drop is
        // filled.
        p.setBrush(kInk);
        p.drawEllipse(QRectF(19, 18, 4, 5));
        break;
    case 34:
        p.fillRect(sq, kInk);
        break;
    case 35:
        p.setBrush(kInk);
        p.drawEllipse(sq);
        break;
    case 36:
        p.setBrush(kInk);
        p.drawPolygon(poly);
        break;
    case 37:
        p.setBrush(kInk);
        p.drawPath(blob);
        break;
    case 38:
        p.drawRect(sq);
        break;
    case 39:
        p.drawEllipse(sq);
        break;
    case 40:
        p.drawPolygon(poly);
        break;
    case 41:
        p.drawPath(blob);
        break;
    case 42:
        p.setPen(dots);
        p.drawRect(sq);
        break;
    case 43:
        p.setPen(dots);
        p.drawEllipse(sq);
        break;
    case 44:
        p.setPen(dots);
        p.drawPolygon(poly);
        break;
    case 45:
        p.setPen(dots);
        p.drawPath(blob);
        break;
    case 46:
    case 47: {
        // Drawing text needs the Qt application object, so loadAll() can't run before that exists.
        // The dotted letter has to be a path, because drawText would fill it; addText takes the
        // left end of the baseline, here (10, 21), not a box.
        QFont f;
        f.setPixelSize(16);
        f.setBold(true);
        if (k == 47) {
            p.setPen(dots);
            QPainterPath t;
            t.addText(QPointF(10, 21), f, QStringLiteral("T"));
            p.drawPath(t);
        } else {
            p.setFont(f);
            p.drawText(QRectF(0, 0, 30, 29), Qt::AlignCenter, QStringLiteral("T"));
        }
        break;
    }
    default:
        break;
    }
}

// The built-in brushes' pictures, black line drawings on white in a grey frame.
void drawBrushPicture(QPainter &p, int k) {
    // The QImage arrives with undefined pixels, and for brush pictures this fill is what clears
    // it.
    p.fillRect(0, 0, 32, 32, Qt::white);
    p.setPen(QPen(kGrey, 1));
    p.drawRect(0, 0, 31, 31);
    p.setPen(QPen(kInk, 1.3));
    p.setBrush(Qt::NoBrush);
    switch (k) {
    case 48: // pencil
        p.drawPolygon(QPolygonF(
            {QPointF(8, 24), QPointF(22, 10), QPointF(25, 13), QPointF(11, 27), QPointF(7, 28)}));
        break;
    case 49: // airbrush
        p.drawRect(QRectF(8, 13, 12, 6));
        // Six dots of spray, with x alternating between 26 and 27 while y goes from 11 to 21.
        p.drawLine(QPointF(20, 16), QPointF(25, 16));
        for (int i = 0; i < 6; ++i)
            p.drawPoint(QPointF(26 + (i % 2), 11 + 2 * i));
        break;
    case 50: // paintbrush
    case 51: // paintbrush in a puddle
        p.drawLine(QPointF(24, 6), QPointF(14, 18));
        p.drawPolygon(
            QPolygonF({QPointF(14, 18), QPointF(11, 17), QPointF(7, 25), QPointF(15, 21)}));
        // Pictures 50 and 51 share the brush, and only the second gets the puddle. 54 with 55, and
        // 57 with 58, are paired in the same way.
        if (k == 51)
            p.drawEllipse(QRectF(4, 23, 16, 6));
        break;
    case 52: { // drop
        QPainterPath d;
        d.moveTo(16, 5);
        // Three curves, from the tip down the right side, across the bottom and back up to the
        // tip, so the outline closes without a separate call.
        d.cubicTo(20, 13, 24, 17, 22, 22);
        d.cubicTo(20, 28, 12, 28, 10, 22);
        d.cubicTo(8, 17, 12, 13, 16, 5);
        p.drawPath(d);
        break;
    }
    case 53: // cone
        p.drawPolygon(QPolygonF({QPointF(16, 5), QPointF(24, 25), QPointF(8, 25)}));
        p.drawArc(QRectF(8, 22, 16, 6), 180 * 16, 180 * 16);
        break;
    case 54:   // eraser with a dark band
    case 55: { // large eraser
        const QRectF r = k == 54 ? QRectF(9, 9, 14, 16) : QRectF(5, 7, 22, 19);
        p.drawRect(r);
        if (k == 54)
            p.fillRect(QRectF(r.x(), r.y(), r.width(), 5), kInk);
        break;
    }
    case 56: // palette knife
        p.drawLine(QPointF(25, 6), QPointF(17, 14));
        p.drawPolygon(
            QPolygonF({QPointF(17, 14), QPointF(7, 24), QPointF(10, 26), QPointF(19, 16)}));
        break;
    case 57: // finger
    case 58: // finger tracing a loop
        p.drawRoundedRect(QRectF(12, 8, 8, 18), 4, 4);
        p.drawArc(QRectF(13, 9, 6, 5), 0, 180 * 16);
        if (k == 58)
            p.drawEllipse(QRectF(4, 19, 10, 8));
        break;
    case 59: // black disc on a handle
        p.setBrush(kInk);
        p.drawEllipse(QRectF(6, 6, 12, 12));
        p.drawLine(QPointF(16, 16), QPointF(26, 26));
        break;
    case 60: // three overlapping circles
        p.drawEllipse(QRectF(5, 6, 13, 13));
        p.drawEllipse(QRectF(14, 6, 13, 13));
        p.drawEllipse(QRectF(9.5, 14, 13, 13));
        break;
    default:
        break;
    }
}

QImage drawPicture(int k) {
    const Size size = UiBitmaps::pictureSize(k);
    QImage image(size.w, size.h, QImage::Format_ARGB32);
    QPainter p(&image);
    // Markers are the one group drawn without antialiasing. The yellow here must equal kYellowKey
    // in its low 24 bits: draw() compares exactly, so any other shade would show up as a
    // background.
    if (k >= UiBitmaps::kOpenEye && k <= UiBitmaps::kReturnArrow) {
        image.fill(QColor(255, 255, 0));
        drawMarker(p, k);
    } else if (k == UiBitmaps::kButtonShape) {
        image.fill(Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        // Leaves a margin of one pixel all round in the 30 x 29 picture.
        p.drawRoundedRect(QRectF(1, 1, 28, 27), 6, 6);
    } else if (k > UiBitmaps::kButtonShape && k <= UiBitmaps::kLastToolPicture) {
        image.fill(QColor(240, 240, 240));
        p.setRenderHint(QPainter::Antialiasing);
        drawButton(p, QRectF(0, 0, size.w, size.h));
        drawToolGlyph(p, k);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        drawBrushPicture(p, k);
    }
    return image;
}

} // namespace

Size UiBitmaps::pictureSize(int k) {
    // Tested before the 16 x 16 range, so that range can't claim the wide strip. An index that
    // matches none of the tests, even a negative one, gets 32 x 32.
    if (k == kPageButtons)
        return {48, 16};
    if (k >= kOpenEye && k <= kReturnArrow)
        return {16, 16};
    if (k >= kButtonShape && k <= kLastToolPicture)
        return {30, 29};
    return {32, 32};
}

std::int32_t UiBitmaps::loadAll() {
    auto &set = entries();
    UiBitmapEntry &blank = set[0];
    blank.drawMode = 0;
    // The blank's image is reused when it already has the right size, so calling loadAll() again
    // only clears it.
    if (!blank.image.isValid() || blank.image.width != 32 || blank.image.height != 32) {
        if (!blank.image.create(32, 32, true))
            return -1;
    }
    blank.image.fillAll(0);
    for (int k = 1; k < kCount; ++k) {
        const QImage picture = drawPicture(k);
        Dib32 &image = set[static_cast<std::size_t>(k)].image;
        // On failure the entries before k are already loaded and usable; k and those after it are
        // not refreshed.
        if (picture.isNull() || !image.create(picture.width(), picture.height(), true))
            return -1;
        for (int y = 0; y < picture.height(); ++y) {
            // Format_ARGB32 stores each pixel as one 32-bit number with alpha in the top byte, as
            // 0xAARRGGBB, so pixels can be copied whole. Alpha is forced to 255. Going row by row
            // through both accessors keeps the copy independent of how either image lays out its
            // rows.
            const auto *src = reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y));
            std::uint32_t *dst = image.pixel32(0, y);
            for (int x = 0; x < picture.width(); ++x)
                dst[x] = src[x] | 0xFF000000u;
        }
    }
    return 0;
}

const UiBitmapEntry &UiBitmaps::entry(int k) {
    auto &set = entries();
    // The result is never null, but entry 0 may itself have no image before loadAll() or after it
    // was freed, so callers still have to test the image. The table is static, so the reference
    // stays good.
    if (k < 0 || k >= kCount || !set[static_cast<std::size_t>(k)].image.isValid())
        return set[0];
    return set[static_cast<std::size_t>(k)];
}

bool UiBitmaps::draw(Dib32 &target, Point p, int k, std::uint32_t opacity) {
    const UiBitmapEntry &e = entry(k);
    if (!e.image.isValid() || !target.isValid())
        return false;
    // Without the limit, 255 - opacity below would wrap round to a huge unsigned value.
    opacity = std::min<std::uint32_t>(opacity, 255);
    if (e.drawMode == 0) {
        Point at = p;
        return pasteImageAlpha(target, at, e.image, opacity);
    }
    if (e.drawMode != 1)
        return false;
    // Overhang on the left and top skips source columns and rows; on the right and bottom it
    // shortens them.
    const int sx = p.x < 0 ? -p.x : 0, sy = p.y < 0 ? -p.y : 0;
    // With a picture 16 wide and a target 100 wide, p.x = -5 gives sx = 5 and w = 11, drawn from
    // column 0; p.x = 90 gives sx = 0 and w = 10. Zero or less means the picture lies wholly
    // outside, and draw() returns false.
    const int w = std::min(e.image.width - sx, target.width - std::max(p.x, 0));
    const int h = std::min(e.image.height - sy, target.height - std::max(p.y, 0));
    if (w <= 0 || h <= 0)
        return false;
    const std::uint32_t key = e.keyColour & 0xFFFFFF;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t *s = e.image.pixel32(sx, sy + y);
        std::uint32_t *d = target.pixel32(std::max(p.x, 0), std::max(p.y, 0) + y);
        for (int x = 0; x < w; ++x) {
            // The top byte is left out of the comparison because loadAll() has set it to 255. A
            // key pixel leaves the target as it was, alpha included.
            if ((s[x] & 0xFFFFFF) == key)
                continue;
            std::uint32_t mixed = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t from = d[x] >> shift & 0xFF, to = s[x] >> shift & 0xFF;
                // Adding 127 rounds to the nearest value. With to = 200, from = 100 and opacity
                // 128 the sum is 25600 + 12700 + 127 = 38427, and dividing by 255 gives 150.
                // Opacity 255 yields exactly to, and 0 exactly from. The division is done before
                // the shift.
                mixed |= (to * opacity + from * (255 - opacity) + 127) / 255 << shift;
            }
            d[x] = mixed;
        }
    }
    return true;
}

// Releases just the pixels; index, draw mode and key colour stay for the next loadAll(). An index
// out of range is ignored.
void UiBitmaps::freeEntry(int k) {
    if (k >= 0 && k < kCount)
        entries()[static_cast<std::size_t>(k)].image.release();
}

} // namespace morvane
