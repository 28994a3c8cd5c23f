/*
 * Lays out, hit tests and paints a list of equal cells on top of UIRowListPart, which takes over
 * again in most methods when grid() is false. recount settles cell size, columns, item count and
 * scroll range in that order, because each needs the one before. cellBox and hitTest then turn an
 * index into pixels and back, using those sizes and scrollPos_. Painting shares one cell range
 * from drawnCells: fillListBackground leaves out the boxes that drawItems will cover. Each cell is
 * drawn at the origin of the item cache and copied from there.
 */
#include "gui/uiframe/uiListPart.h"

#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <array>

namespace morvane {

namespace {

constexpr ColorRef kLabelFill = 0xF8F8F8;
constexpr ColorRef kLabelFrame = 0x202020;
constexpr ColorRef kLabelSeparator = 0xAAAAAA;
// The grid's insertion bar: this wide at the drop cell's left edge, exclusive-or with magenta.
constexpr std::int32_t kBarWidth = 3;
// Flips red and blue and leaves green and the top byte alone: 0xFFF8F8F8 becomes 0xFF07F807.
// Applying it a second time restores the pixel.
constexpr std::uint32_t kBarXor = 0x00FF00FF;

} // namespace

// Fails before the base part is created when the params are of another type or have no handler.
bool UIListPart::createImpl() {
    auto *params = dynamic_cast<UIListParams *>(desc_.params);
    if (!params || !params->handler)
        return false;
    // The icon operations may have a handler of their own, so sender is set on icons_ apart from
    // handler_.
    icons_ = params->iconHandler ? params->iconHandler : params->handler;
    icons_->sender = this;
    layout_ = params->layout;
    iconSize_ = params->iconSize;
    labelHeight_ = std::max(0, params->labelHeight);
    labelScale_ = std::max(1, params->labelScale);
    sharedBorders_ = params->sharedBorders;
    // At least 2 pixels a side: with shared borders the pitch is size - 1, and a size of 1 would
    // make the layout divide by zero.
    cellWidth_ = std::max(2, params->cellWidth);
    cellHeight_ = std::max(2, params->cellHeight + labelHeight_);
    resolvePartFont(&params->font);
    if (!sizeLabelCache())
        return false;
    return UIRowListPart::createImpl();
}

// Sizes the bitmap for enlarged label text. A 32 by 12 label at scale 2 needs 64 by 24. True also
// when no bitmap is needed, that is without labels or at scale 1, and when the present one already
// fits.
bool UIListPart::sizeLabelCache() {
    if (labelHeight_ <= 0 || labelScale_ <= 1)
        return true;
    const std::int32_t w = labelScale_ * cellWidth_, h = labelScale_ * labelHeight_;
    if (labelCache_.isValid() && labelCache_.width == w && labelCache_.height == h)
        return true;
    return labelCache_.create(w, h, true);
}

// The handler's size leaves out the label, so its height is added here. recount calls this each
// time, so the early return for an unchanged size is what keeps iconSizeChanged for real changes.
void UIListPart::setIconSize(std::int32_t iconSizeKind) {
    iconSize_ = iconSizeKind;
    icons_->sender = this;
    const Size s = icons_->cellSize(iconSizeKind);
    const std::int32_t w = std::max(2, s.w), h = std::max(2, s.h + labelHeight_);
    if (w == cellWidth_ && h == cellHeight_)
        return;
    cellWidth_ = w;
    cellHeight_ = h;
    // Must follow the new cell width. Without a valid bitmap drawBuiltInLabel writes the text
    // unscaled.
    sizeLabelCache();
    icons_->sender = this;
    icons_->iconSizeChanged();
}

void UIListPart::computeListArea() {
    UIRowListPart::computeListArea();
    if (!grid()) {
        listWidth_ = area_.w;
        itemWidth_ = 0;
        return;
    }
    itemWidth_ = cellWidth_;
    const std::int32_t usable = area_.w;
    // Neighbours with shared borders overlap by one pixel, so n cells take n * (width - 1) + 1. In
    // 218 pixels, 32-pixel cells fit 7 times shared (217 / 31) but 6 times unshared. An area
    // narrower than a cell still gets one column, which keeps the divisions by columns_ valid but
    // lets listWidth_ exceed the area.
    columns_ = std::max(1, shared() ? (usable - 1) / (cellWidth_ - 1) : usable / cellWidth_);
    listWidth_ = shared() ? (cellWidth_ - 1) * columns_ + 1 : columns_ * cellWidth_;
}

bool UIListPart::recount() {
    // Comes first because computeListArea derives the columns from the cell width, and the row
    // count below needs the columns.
    setIconSize(iconSize_);
    computeListArea();
    handler_->sender = this;
    count_ = std::max(0, handler_->itemCount());
    if (grid()) {
        rowHeight_ = cellHeight_;
        // The extra row leaves a place for the cell after the last item, where a drop at the end
        // is marked: 14 items in 7 columns make 3 rows, not 2.
        const std::int64_t rows = count_ / columns_ + 1;
        // Summed in 64 bits and capped, so a huge count cannot overflow. Each shared border
        // between rows counts once: 3 rows of 44 take 132 - 2 = 130 pixels.
        std::int64_t total = rows * rowHeight_;
        if (shared())
            total -= rows - 1;
        totalHeight_ = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    } else {
        rowHeight_ = std::max(1, handler_->rowHeight());
        totalHeight_ = static_cast<std::int32_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(rowHeight_) * count_, INT32_MAX));
    }
    maxScroll_ = std::max(0, totalHeight_ - area_.h);
    return true;
}

void UIListPart::refresh() {
    if (!created_)
        return;
    // Recounting goes first so that the steps after it work with the new sizes and scroll range.
    recount();
    afterLayout();
    placeScrollBar();
    update();
    if (owner_)
        owner_->update();
}

std::int32_t UIListPart::wheelStep() const {
    // One grid row a step; rows with shared borders start one pixel closer together than they are
    // high.
    return shared() ? rowHeight_ - 1 : rowHeight_;
}

// Does no range check and may give a box outside the area; drawDropMark relies on it for index
// count_. With 7 columns, shared 32 by 44 cells and scroll 10, index 9 is column 2 of row 1, at
// 62, 33 from the area's corner.
Box UIListPart::cellBox(std::int32_t index) const {
    const std::int32_t row = index / columns_, col = index % columns_;
    return {area_.x + col * pitch(cellWidth_), area_.y + row * pitch(cellHeight_) - scrollPos_,
            cellWidth_, cellHeight_};
}

// Gives -1 outside the area or right of the columns. In a grid the result can be count_ or more,
// from the empty cells after the last item, so callers must check it against the count.
std::int32_t UIListPart::hitTest(const Point &point, Point *inRow) const {
    if (!grid())
        return UIRowListPart::hitTest(point, inRow);
    if (point.x < area_.x || point.y < area_.y ||
        point.x >= area_.x + std::min(listWidth_, area_.w) || point.y >= area_.y + area_.h)
        return -1;
    const std::int32_t dx = point.x - area_.x, dy = point.y - area_.y + scrollPos_;
    // A shared border pixel belongs to the cell before it: with size 32, offset 31 is still cell 0
    // (30 / 31) and offset 32 is cell 1. The point within the cell is measured from the cell's own
    // start, so offset 31 stays 31 and 32 becomes 1.
    auto step = [this](std::int32_t d, std::int32_t size) {
        return shared() ? (d > 0 ? (d - 1) / (size - 1) : 0) : d / size;
    };
    const std::int32_t col = std::min(step(dx, cellWidth_), columns_ - 1);
    const std::int32_t row = step(dy, cellHeight_);
    if (inRow)
        *inRow = {dx - col * pitch(cellWidth_), dy - row * pitch(cellHeight_)};
    return row * columns_ + col;
}

bool UIListPart::ensureVisible(std::int32_t index) {
    if (!grid())
        return UIRowListPart::ensureVisible(index);
    if (index < 0 || index >= count_)
        return false;
    // Scrolls by the least that shows the whole cell. With pitch 43 and height 44, row 2 spans 86
    // to 130; an area 100 high at scroll 0 goes to 30. False means that no scrolling was needed or
    // the index is out of range.
    const std::int32_t top = (index / columns_) * pitch(cellHeight_);
    const std::int32_t bottom = top + cellHeight_;
    if (top < scrollPos_)
        return scrollTo(top);
    if (bottom > scrollPos_ + area_.h)
        return scrollTo(bottom - area_.h);
    return false;
}

bool UIListPart::redrawItem(std::int32_t index) {
    if (!grid())
        return UIRowListPart::redrawItem(index);
    if (index < 0 || index >= count_)
        return false;
    // A cell scrolled wholly out of the area needs no repaint; for any other the whole part is
    // updated, not just the cell.
    const Box cell = cellBox(index);
    if (cell.y + cell.h <= area_.y || cell.y >= area_.y + area_.h)
        return false;
    return update();
}

bool UIListPart::onMouseMove(const UIMouse &mouse) {
    // The base handles the move first, so captured_ below tells whether a drag still runs after
    // it.
    const bool handled = UIRowListPart::onMouseMove(mouse);
    if (captured_)
        showClickCursor(UIListHandler::kClickMove);
    return handled;
}

bool UIListPart::onSetCursor(const Point &point) {
    // During a drag the move cursor wins wherever the pointer is, and the handler is not asked.
    if (captured_) {
        showClickCursor(UIListHandler::kClickMove);
        return true;
    }
    Point in;
    const std::int32_t index = hitTest(point, &in);
    if (index < 0)
        return false;
    handler_->sender = this;
    return handler_->setCursor(index, in);
}

// The grid's drop target, or -1 for no new one. With 10 items, a point over empty cell 12 becomes
// 10, the end of the list.
std::int32_t UIListPart::dropIndexAt(const Point &point, std::int32_t current) {
    if (!grid())
        return UIRowListPart::dropIndexAt(point, current);
    std::int32_t index = hitTest(point, nullptr);
    if (index < 0)
        return -1;
    // Past the last item is the end of the list.
    index = std::min(index, count_);
    // Compared after the limit above, so wandering over the empty cells past the end counts as no
    // change once current is count_.
    return index == current ? -1 : index;
}

void UIListPart::drawDropMark(DibDC32 &buffer, std::int32_t from, std::int32_t to) {
    if (!grid()) {
        UIRowListPart::drawDropMark(buffer, from, to);
        return;
    }
    // Inserting an item before itself or before its successor changes nothing, so no bar is shown.
    // Target count_ is allowed and means the end.
    if (to == from || to == from + 1 || to < 0 || to > count_)
        return;
    const Box cell = cellBox(to);
    Box bar{cell.x, cell.y, kBarWidth, cell.h};
    // The loop below writes straight into the buffer's memory, so the bar must first be cut to
    // both the list area and the buffer.
    if (!intersectBox(bar, area_) || !clipBoxToSize(bar, {buffer.width, buffer.height}))
        return;
    for (std::int32_t y = bar.y; y < bar.y + bar.h; ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(buffer.bits + y * buffer.stride);
        for (std::int32_t x = bar.x; x < bar.x + bar.w; ++x)
            row[x] ^= kBarXor;
    }
    markDrawn_ = true;
}

// Whole rows that touch the visible area, cut off at the item count. With pitch 43, scroll 50 and
// height 100, rows 1 to 3 (149 / 43) are drawn, which in 7 columns is cells 7 to 27. False also
// when only the empty last row is in view.
bool UIListPart::drawnCells(std::int32_t &first, std::int32_t &end) const {
    if (!itemCache_.isValid() || count_ <= 0)
        return false;
    const std::int32_t step = pitch(cellHeight_);
    const std::int32_t firstRow = scrollPos_ / step;
    const std::int32_t lastRow = (scrollPos_ + area_.h - 1) / step;
    first = firstRow * columns_;
    end = std::min(count_, (lastRow + 1) * columns_);
    return first < end;
}

void UIListPart::fillListBackground(DibDC32 &buffer) {
    // Every cell drawn covers its box inside the area (one that cannot be drawn is filled by
    // drawCell), as long as the item cache holds a whole cell's part of the area: the list's
    // colour goes only beside and below them, the whole rows first, then the last row's cells.
    // Filling under the cells as well costs a pass over the whole area on every paint.
    std::int32_t first = 0, end = 0;
    // If a cell could fail to cover its box, or none is drawn, the whole area is filled instead.
    if (!grid() || !drawnCells(first, end) || itemCache_.height < cellHeight_ ||
        itemCache_.width < std::min(cellWidth_, area_.w)) {
        UIRowListPart::fillListBackground(buffer);
        return;
    }
    const Box top = cellBox(first);
    // With 7 columns, first 7 and end 24 this is 21: rows covers cells 7 to 20 and tail covers 21
    // to 23. With no full row, rows stays empty and the area is treated as one piece.
    const std::int32_t lastFull = end / columns_ * columns_; // first cell of the row not full
    const Box rows{area_.x, top.y, listWidth_,
                   lastFull > first ? cellBox(lastFull - 1).y + cellHeight_ - top.y : 0};
    Rect beside[4] = {area_.toRect()};
    const int pieces = rows.isEmpty() ? 1 : subtractRect(area_.toRect(), rows.toRect(), beside);
    const Box tail = lastFull == end ? Box{} : unionOfBoxes(cellBox(lastFull), cellBox(end - 1));
    for (int i = 0; i < pieces; ++i) {
        if (lastFull == end) {
            fillInArea(buffer, Box::fromRect(beside[i]));
            continue;
        }
        Rect rest[4];
        // The tail box is cut out of every piece left around the full rows, since the partly
        // filled row lies within one of them.
        const int parts = subtractRect(beside[i], tail.toRect(), rest);
        for (int j = 0; j < parts; ++j)
            fillInArea(buffer, Box::fromRect(rest[j]));
    }
}

void UIListPart::drawItems(DibDC32 &buffer) {
    if (!grid()) {
        UIRowListPart::drawItems(buffer);
        return;
    }
    std::int32_t first = 0, end = 0;
    if (!drawnCells(first, end))
        return;
    icons_->sender = this;
    icons_->beforeCells(first, end);
    // Set again because the handler ran its own code in beforeCells and sender must name this part
    // at each call.
    icons_->sender = this;
    const std::int32_t selected = icons_->selectedIndex();
    // Cells with shared borders paint over each other's edges, so the selected cell goes last to
    // keep its whole frame visible.
    const bool selectedLast = shared() && selected >= first && selected < end;
    for (std::int32_t i = first; i < end; ++i)
        if (!(selectedLast && i == selected))
            drawCell(buffer, i, selected);
    if (selectedLast)
        drawCell(buffer, selected, selected);
}

// The label sits above the icon, but both are drawn at the cache's origin, so the icon must be
// copied out before the label is drawn. A refused icon has its place filled with the background,
// which fillListBackground left out.
void UIListPart::drawCell(DibDC32 &buffer, std::int32_t index, std::int32_t selected) {
    const Box cell = cellBox(index);
    // pressed_ counts only while a drag holds the capture.
    const std::int32_t pressed = captured_ ? pressed_ : -1;
    const Box iconRect{0, 0, cellWidth_, cellHeight_ - labelHeight_};
    icons_->sender = this;
    if (icons_->drawCell(index, itemCache_, iconRect, pressed))
        blitCache(buffer, itemCache_, iconRect, cell.x, cell.y + labelHeight_);
    else
        fillInArea(buffer, {cell.x, cell.y + labelHeight_, iconRect.w, iconRect.h});
    if (labelHeight_ <= 0)
        return;
    const Box labelRect{0, 0, cellWidth_, labelHeight_};
    icons_->sender = this;
    const QString &text = icons_->labelText(index, itemCache_, labelRect);
    icons_->sender = this;
    if (icons_->drawLabel(index, itemCache_, labelRect, text, pressed))
        blitCache(buffer, itemCache_, labelRect, cell.x, cell.y);
    else
        drawBuiltInLabel(buffer, index, {cell.x, cell.y, cellWidth_, labelHeight_}, text);
    // This line lies on the icon's top pixel row, so it has to come after both icon and label. The
    // selected item goes without it.
    Box separator{cell.x, cell.y + labelHeight_, cellWidth_, 1};
    if (index != selected && intersectBox(separator, area_) &&
        clipBoxToSize(separator, {buffer.width, buffer.height}))
        buffer.fillBox(separator, pixelOfColor(kLabelSeparator, 0xFF));
}

// With shared borders the label is drawn one row taller, 13 for a height of 12, so that its lower
// frame falls on the icon's top border. The cache height limits this.
void UIListPart::drawBuiltInLabel(DibDC32 &buffer, std::int32_t index, const Box &box,
                                  const QString &text) {
    // Drawn into the item cache first: the text painter clips to the label alone, and a label
    // half scrolled out of the list must stay inside it.
    const Box fill{0, 0, box.w, std::min(box.h + (shared() ? 1 : 0), itemCache_.height)};
    if (index < 0 || fill.w <= 0 || fill.h <= 0)
        return;
    // A kept label is reused only when index, size, font, scale and text all match; otherwise it
    // is drawn anew and kept below.
    if (labels_.holds(index, fill.w, fill.h, font_, labelScale_, text)) {
        Box to;
        Point from;
        // Cuts the copy to what is visible: to is the place in the buffer, from the matching start
        // within the label.
        if (clipCopy(buffer, {fill.w, fill.h}, fill, box.x, box.y, to, from))
            labels_.copy(index, {from.x, from.y, to.w, to.h}, buffer, {to.x, to.y});
        // Cells are drawn in rising order, so the next index is normally the next label wanted.
        labels_.prefetch(index + 1);
        return;
    }
    {
        QPainter painter(&itemCache_.surface());
        fillBox(painter, fill, kLabelFill);
        painter.setPen(qColorOf(kLabelFrame));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges at x + width and y + height, hence the
        // - 1.
        painter.drawRect(QRect(0, 0, fill.w - 1, fill.h - 1));
        if (!text.isEmpty() && labelScale_ > 1 && labelCache_.isValid()) {
            labelCache_.fillAll(pixelOfColor(kLabelFill, 0xFF));
            {
                // The inner scope ends this painter before drawImage reads its surface. The text
                // is written labelScale_ times larger and then shrunk smoothly.
                QPainter big(&labelCache_.surface());
                QFont f = font_;
                // pixelSize is -1 for a font sized in points, so at least 1 is used.
                f.setPixelSize(std::max(1, font_.pixelSize()) * labelScale_);
                drawPartText(big, {0, 0, labelCache_.width, labelCache_.height}, text,
                             uitext::kLeftLine, f, 0x000000);
            }
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(2, 2, box.w - 4, box.h - 4), labelCache_.surface());
        } else if (!text.isEmpty()) {
            drawPartText(painter, {2, 0, box.w - 2, box.h}, text, uitext::kLeftLine, font_,
                         0x000000);
        }
    }
    blitCache(buffer, itemCache_, fill, box.x, box.y);
    // Has to happen before the next cell overwrites the item cache.
    labels_.keep(index, itemCache_, fill.w, fill.h, font_, labelScale_, text);
}

// A drag outranks everything, and on an item Shift outranks Alt: Shift+Alt gives kClickShift, and
// all three keys give kClickShiftCtrl. Off the items, an index below the count gives no click; at
// or beyond the count, Shift or shiftBeyond gives kClickShift.
std::int32_t UIListPart::clickMode(bool dragging, bool onItem, bool belowCount,
                                   Qt::KeyboardModifiers keys, bool shiftBeyond) {
    if (dragging)
        return UIListHandler::kClickMove;
    const bool shift = keys & Qt::ShiftModifier, ctrl = keys & Qt::ControlModifier,
               alt = keys & Qt::AltModifier;
    if (onItem) {
        if (shift && ctrl)
            return UIListHandler::kClickShiftCtrl;
        if (shift)
            return UIListHandler::kClickShift;
        if (ctrl && alt)
            return UIListHandler::kClickCtrlAlt;
        if (ctrl || alt)
            return UIListHandler::kClickCtrlOrAlt;
        return UIListHandler::kClickPlain;
    }
    if (belowCount)
        return UIListHandler::kClickNone;
    return (shift || shiftBeyond) ? UIListHandler::kClickShift : UIListHandler::kClickNone;
}

std::int32_t UIListPart::clickModeFromKeys(std::int32_t index, const Point &point,
                                           const void *data) {
    // The keys recorded for the press are added to those held now, so one released since then
    // still counts.
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers() | pressModifiers_;
    icons_->sender = this;
    const bool onItem = icons_->isItemAt(index, point, data);
    const auto *params = listParams();
    return clickMode(captured_, onItem, index < count_, keys, params && params->shiftBeyondItems);
}

std::int32_t UIListPart::hoverMode(std::int32_t index, const Point &inCell) {
    icons_->sender = this;
    const bool onItem = icons_->isItemAt(index, inCell, nullptr);
    const auto *params = listParams();
    // Leaves out pressModifiers_, otherwise the cursor would go on showing the keys of an earlier
    // press.
    return clickMode(captured_, onItem, index < count_, QGuiApplication::keyboardModifiers(),
                     params && params->shiftBeyondItems);
}

namespace {

// An arrow with a mark at its lower right: the cursors of the click modes.
QCursor markedArrow(std::int32_t mode) {
    // The arrow's tip is at 0, 0, which is also the hot spot given to the cursor, so the mark
    // never shifts where a click lands.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPoint arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(arrow, 7);
    const QRect mark(13, 13, 12, 12);
    p.setBrush(Qt::white);
    p.drawRect(mark);
    QPen pen(Qt::black, 2);
    p.setPen(pen);
    const QPoint c = mark.center();
    switch (mode) {
    case UIListHandler::kClickPlain: // take: a dot
        p.setBrush(Qt::black);
        p.drawEllipse(c, 2, 2);
        break;
    case UIListHandler::kClickShift: // store into: an arrow down
        p.drawLine(c.x(), mark.top() + 2, c.x(), mark.bottom() - 2);
        p.drawLine(c.x() - 3, mark.bottom() - 5, c.x(), mark.bottom() - 2);
        p.drawLine(c.x() + 3, mark.bottom() - 5, c.x(), mark.bottom() - 2);
        break;
    case UIListHandler::kClickShiftCtrl: // insert: a plus
        p.drawLine(c.x(), mark.top() + 2, c.x(), mark.bottom() - 2);
        p.drawLine(mark.left() + 2, c.y(), mark.right() - 2, c.y());
        break;
    case UIListHandler::kClickCtrlAlt: // duplicate: two squares
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(mark.left() + 2, mark.top() + 2, 5, 5);
        p.drawRect(mark.left() + 5, mark.top() + 5, 5, 5);
        break;
    case UIListHandler::kClickCtrlOrAlt: // delete: a cross
        p.drawLine(mark.left() + 3, mark.top() + 3, mark.right() - 3, mark.bottom() - 3);
        p.drawLine(mark.right() - 3, mark.top() + 3, mark.left() + 3, mark.bottom() - 3);
        break;
    default: // move: a double arrow across
        p.drawLine(mark.left() + 2, c.y(), mark.right() - 2, c.y());
        p.drawLine(mark.left() + 2, c.y(), mark.left() + 5, c.y() - 3);
        p.drawLine(mark.right() - 2, c.y(), mark.right() - 5, c.y() - 3);
        break;
    }
    // Painting must end before the cursor takes the pixmap.
    p.end();
    return QCursor(picture, 0, 0);
}

} // namespace

QCursor UIListPart::clickCursor(std::int32_t mode) {
    // Modes 1 to 6 map to entries 0 to 5 of the array; anything else gets the plain arrow, so the
    // index below stays in range.
    if (mode < UIListHandler::kClickPlain || mode > UIListHandler::kClickMove)
        return QCursor(Qt::ArrowCursor);
    // Made once, when the first list asks.
    static const std::array<QCursor, 6> cursors = [] {
        // Built on the first call rather than at program start, since a QPixmap needs the running
        // QGuiApplication.
        std::array<QCursor, 6> made;
        for (std::int32_t m = 0; m < 6; ++m)
            made[static_cast<std::size_t>(m)] = markedArrow(m + 1);
        return made;
    }();
    return cursors[static_cast<std::size_t>(mode - 1)];
}

void UIListPart::showClickCursor(std::int32_t mode) {
    if (owner_)
        owner_->setCursor(clickCursor(mode));
}

} // namespace morvane
