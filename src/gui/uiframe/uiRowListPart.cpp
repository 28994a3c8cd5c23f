/*
 * Shows a scrolling column of equally high rows beside a Qt scroll bar and lets a row be dragged
 * between others or onto another. A handler supplies the count, the height and the pixels of the
 * rows and decides what presses and drops do; its sender is set to this part ahead of such calls.
 * Layout sets the area, then the row metrics, then the scroll range, and painting and hit tests
 * rely on those values. The scroll position is in pixels, and scrollTo keeps list and bar in step.
 * A drag starts in leftPress, is followed in onMouseMove and ends in onButtonUp, cancelDrag or
 * onCaptureChanged.
 */
#include "gui/uiframe/uiRowListPart.h"

#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPartList.h"
#include "gui/uiframe/vectorState.h"
#include "gui/uiframe/wideFill_p.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// Red of the drop marks, 3 pixels wide.
const QColor kMarkColor(255, 0, 0);
constexpr int kMarkWidth = 3;

// Brings a 64-bit product into 0 to INT32_MAX: 3,000,000,000 becomes 2,147,483,647 instead of
// wrapping to a negative height.
std::int32_t clampTo32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX));
}

} // namespace

// The bar is a child of the owner widget, which may have deleted it first; bar_ then gives null
// and the delete does nothing. Deleting the bar also ends its connections, whose lambdas hold a
// pointer to this part.
UIRowListPart::~UIRowListPart() {
    delete bar_.data();
}

// Fails without an owner, a handler or a parameter block of the list's type. The block is kept by
// pointer and read again at later layouts and paints, so it must outlive the part.
bool UIRowListPart::createImpl() {
    params_ = dynamic_cast<UIListParams *>(desc_.params);
    if (!params_ || !params_->handler || !owner_)
        return false;
    handler_ = params_->handler;
    handler_->sender = this;
    resolvePartFont(&params_->font);
    // Stands until afterLayout below, where recount replaces it with the handler's count.
    count_ = std::max(0, params_->initialCount);
    pressed_ = params_->initialPressed;

    bar_ = new QScrollBar(Qt::Vertical, owner_);
    bar_->setObjectName(QStringLiteral("UIListScrollBar%1").arg(params_->scrollBarId));
    bar_->hide();
    // Needed before afterLayout, because computeListArea takes this width off the rows.
    scrollBarWidth_ = bar_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar_);
    // The bar has applied its own step when the action arrives; the list's step replaces it.
    QObject::connect(bar_, &QScrollBar::actionTriggered, bar_, [this](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = kLineUp;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = kLineDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = kPageUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = kPageDown;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = kTop;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = kBottom;
            break;
        case QAbstractSlider::SliderMove:
            code = kThumbTrack;
            break;
        default:
            return;
        }
        // Qt has moved sliderPosition but not yet the value when this signal comes. scrollTo ends
        // in updateScrollBar, which puts the bar at the list's own target, so the value Qt applies
        // afterwards is that target.
        onVScroll(code, bar_->sliderPosition(), bar_);
    });
    QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int value) {
        // Changes made by updateScrollBar come back through this signal too; the flag keeps them
        // from scrolling the list again.
        if (!settingBar_)
            scrollTo(value);
    });
    if (!afterLayout())
        return false;
    // Comes after afterLayout, which works out the area the bar stands beside.
    placeScrollBar();
    interactive_ = true;
    return true;
}

// The bar's strip is taken off even while the bar is hidden, so the rows keep their width when it
// appears. A part 200 by 100 with border 1 and a 17-pixel bar leaves an area of 181 by 98.
void UIRowListPart::computeListArea() {
    const std::int32_t b = params_ ? params_->border : 0;
    area_ = {rect_.x + b, rect_.y + b, std::max(0, rect_.w - scrollBarWidth_ - 2 * b),
             std::max(0, rect_.h - 2 * b)};
    columns_ = 1;
}

// Takes the metrics from the handler and derives the scroll range; area_ must be current. Ten rows
// of 20 pixels in an area 150 high give a total of 200 and a maxScroll_ of 50. The row height is
// at least 1 because hitTest and drawItems divide by it. The result tells whether there are rows.
bool UIRowListPart::recount() {
    handler_->sender = this;
    count_ = std::max(0, handler_->itemCount());
    rowHeight_ = std::max(1, handler_->rowHeight());
    totalHeight_ = clampTo32(static_cast<std::int64_t>(rowHeight_) *
                             ((count_ + columns_ - 1) / std::max(1, columns_)));
    maxScroll_ = std::max(0, totalHeight_ - area_.h);
    return count_ > 0;
}

// The order matters: recount needs the area's height, the cache needs the row height, and the
// scroll position can be clamped once the range is known. Fails when the cache for one row cannot
// be made.
bool UIRowListPart::afterLayout() {
    computeListArea();
    recount();
    const std::int32_t w = std::max({1, area_.w, itemWidth_}), h = std::max(1, rowHeight_);
    // The one cache serves all rows in turn, so it is made again just when its size changes.
    if (!itemCache_.isValid() || itemCache_.width != w || itemCache_.height != h) {
        if (!itemCache_.create(w, h, true))
            return false;
    }
    scrollPos_ = std::clamp(scrollPos_, 0, maxScroll_);
    updateScrollBar();
    return true;
}

void UIRowListPart::updateScrollBar() {
    if (!bar_)
        return;
    // setRange can itself move the value and signal it before setValue runs. Without the flag that
    // passing value would become the list's scroll position.
    settingBar_ = true;
    bar_->setRange(0, maxScroll_);
    bar_->setPageStep(std::max(1, area_.h));
    bar_->setSingleStep(kLineStep);
    bar_->setValue(scrollPos_);
    settingBar_ = false;
    bar_->setVisible(shown_ && maxScroll_ > 0);
}

// The bar stands right of the area, one pixel short at the top and at the bottom: an area at y 1
// with height 98 gives a bar at y 2 with height 96.
void UIRowListPart::placeScrollBar() {
    if (bar_)
        bar_->setGeometry(area_.x + area_.w, area_.y + 1, scrollBarWidth_,
                          std::max(0, area_.h - 2));
}

void UIRowListPart::refresh() {
    if (!created_)
        return;
    handler_->sender = this;
    // The handler reloads before recount asks it for the number of rows, so that the range fits
    // the new content. The clamp below pulls the list back when it has become shorter.
    handler_->reload();
    recount();
    scrollPos_ = std::clamp(scrollPos_, 0, maxScroll_);
    updateScrollBar();
    invalidate();
}

// The handler is told the width on each layout, even when the part did not move; the result is
// still that of the base.
bool UIRowListPart::layout() {
    const bool moved = UIPart::layout();
    placeScrollBar();
    handler_->sender = this;
    handler_->widthChanged(area_.w);
    return moved;
}

bool UIRowListPart::setShown(bool show) {
    if (!UIPart::setShown(show))
        return false;
    // The bar is a widget of its own, which draw does not paint, so it has to be shown and hidden
    // separately.
    if (bar_)
        bar_->setVisible(show && maxScroll_ > 0);
    return true;
}

// Clamps the target, so callers may ask for positions out of range: with a maxScroll_ of 50,
// asking for 65 goes to 50. True when the list moved.
bool UIRowListPart::scrollTo(std::int32_t pos) {
    pos = std::clamp(pos, 0, maxScroll_);
    if (pos == scrollPos_) {
        // The bar may already have stepped by its own amount, so it is set back even though the
        // list stays.
        updateScrollBar();
        return false;
    }
    scrollPos_ = pos;
    updateScrollBar();
    invalidate();
    return true;
}

// Handles events of the list's own bar and leaves other bars alone. A page step moves by one row
// and a line step by kLineStep; pos counts for the thumb codes alone. Targets may leave the range
// here, since scrollTo clamps them.
bool UIRowListPart::onVScroll(int code, int pos, QObject *scrollBar) {
    if (!bar_ || scrollBar != bar_)
        return false;
    if (maxScroll_ <= 0)
        return true;
    std::int32_t to = scrollPos_;
    switch (code) {
    case kLineUp:
        to -= kLineStep;
        break;
    case kLineDown:
        to += kLineStep;
        break;
    case kPageUp:
        to -= rowHeight_;
        break;
    case kPageDown:
        to += rowHeight_;
        break;
    case kTop:
        to = 0;
        break;
    case kBottom:
        to = maxScroll_;
        break;
    case kThumbPosition:
    case kThumbTrack:
        to = pos;
        break;
    default:
        return true;
    }
    scrollTo(to);
    return true;
}

bool UIRowListPart::onMouseWheel(const UIMouse &mouse) {
    const Point &point = mouse.pos;
    const int delta = mouse.delta;
    if (!created_ || point.x < area_.x || point.y < area_.y || point.x >= area_.x + area_.w ||
        point.y >= area_.y + area_.h)
        return false;
    // A wheel notch is 120 units and a positive delta scrolls up. With a wheel step of 40, a delta
    // of 120 moves 40 pixels and one of 60 moves 20; multiplying before dividing keeps such part
    // notches.
    scrollTo(scrollPos_ -
             static_cast<std::int32_t>(static_cast<std::int64_t>(delta) * wheelStep() / 120));
    return true;
}

// Scrolls by the least that shows the row, and returns true when the list moved. With 20-pixel
// rows, an area 100 high and position 0, row 6 ends at 140, so the list goes to 40.
bool UIRowListPart::ensureVisible(std::int32_t index) {
    if (index < 0 || index >= count_)
        return false;
    const std::int32_t top = index * rowHeight_, bottom = top + rowHeight_;
    if (top < scrollPos_)
        return scrollTo(top);
    if (bottom > scrollPos_ + area_.h)
        return scrollTo(bottom - area_.h);
    return false;
}

std::int32_t UIRowListPart::hitTest(const Point &point, Point *inRow) const {
    if (point.x < area_.x || point.y < area_.y || point.x >= area_.x + area_.w ||
        point.y >= area_.y + area_.h)
        return -1;
    // Distance from the top of the whole list. With the area at y 10, position 30 and 20-pixel
    // rows, y 25 gives 45: row 2, 5 pixels down in it. It cannot be negative, as the point is
    // inside the area.
    const std::int32_t d = point.y - area_.y + scrollPos_;
    const std::int32_t index = d / rowHeight_;
    if (index >= count_)
        return -1;
    if (inRow)
        *inRow = {point.x - area_.x, d % rowHeight_};
    return index;
}

bool UIRowListPart::redrawItem(std::int32_t index) {
    if (index < 0 || index >= count_)
        return false;
    const std::int32_t top = index * rowHeight_ - scrollPos_;
    // A row showing even one pixel counts as visible. The update then covers the part, not the
    // single row.
    if (top + rowHeight_ <= 0 || top >= area_.h)
        return false;
    return update();
}

bool UIRowListPart::onButtonDown(const UIMouse &mouse) {
    if (mouse.button == Qt::LeftButton)
        return leftPress(mouse);
    if (mouse.button == Qt::RightButton)
        return rightPress(mouse);
    return false;
}

bool UIRowListPart::leftPress(const UIMouse &mouse) {
    const Point &point = mouse.pos;
    if (!created_ || disabled_ || !contains(point))
        return false;
    // press is not passed the modifier keys, so they are kept in this member while it runs and
    // cleared when it returns.
    pressModifiers_ = mouse.modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    handler_->sender = this;
    Point in;
    const std::int32_t index = hitTest(point, &in);
    // The part is larger than its rows: a press on the border, the bar's strip or below the last
    // row is still handled here.
    if (index < 0) {
        handler_->pressOutside(mouse);
        return true;
    }
    bool startDrag = false;
    // The handler decides through startDrag whether this press begins a drag; without it the press
    // is finished.
    handler_->press(index, in, &startDrag);
    pressModifiers_ = {};
    if (!startDrag)
        return true;
    // A drop item equal to the pressed one, with both modes off, means that the drag has no target
    // yet.
    pressed_ = dropItem_ = index;
    insertMode_ = frameMode_ = false;
    mouse_ = point;
    handler_->sender = this;
    handler_->beginDrag(index, point);
    capture(&point, false);
    return true;
}

// Gives the index the dragged row would have after the drop, or -1 where no gap is meant, as in
// the middle of a row. With the dragged row taken out, rows below it move up by one. So dragging
// row 1 down to the top edge of row 4 gives 3 and to its bottom edge 4; dragging row 5 up to the
// top edge of row 2 gives 2 and to its bottom edge 3.
std::int32_t UIRowListPart::dropIndexAt(const Point &point, std::int32_t current) {
    Point in;
    const std::int32_t row = hitTest(point, &in);
    if (row < 0) {
        // The empty list area below the last row is the place after it: a row dragged down
        // there goes to the end of the list, as at the last row's lower edge.
        const bool inArea = point.x >= area_.x && point.x < area_.x + area_.w &&
                            point.y >= area_.y && point.y < area_.y + area_.h;
        const bool belowRows = point.y - area_.y + scrollPos_ >= count_ * rowHeight_;
        return inArea && belowRows && count_ > 0 && current != count_ - 1 ? count_ - 1 : -1;
    }
    handler_->sender = this;
    if (row == current && !handler_->backOnItself(row, point))
        return -1;
    // The next row counts as downward even when the pointer is not below capturePoint_, which can
    // happen once the list has scrolled.
    const bool down = point.y > capturePoint_.y || row == current + 1;
    if (down) {
        if (in.y < kEdgeZone)
            return row - 1;
        if (in.y >= rowHeight_ - kEdgeZone)
            return row;
    } else {
        if (in.y >= rowHeight_ - kEdgeZone)
            return row + 1;
        if (in.y < kEdgeZone + 1)
            return row;
    }
    return -1;
}

bool UIRowListPart::onMouseMove(const UIMouse &mouse) {
    if (!captured_)
        return false;
    const Point &point = mouse.pos;
    handler_->sender = this;
    bool autoScroll = true;
    // The handler sees the move first; when it returns false the move is used up and the drop
    // target stays as it was.
    if (!handler_->dragMove(dropItem_, point, &autoScroll))
        return true;
    mouse_ = point;
    if (autoScroll) {
        // Scrolling goes one step for a mouse move beyond the margin and leaves the drop target
        // unchanged.
        if (point.y < area_.y - kAutoScrollMargin) {
            scrollTo(scrollPos_ - kAutoScrollStep);
            return true;
        }
        if (point.y >= area_.y + area_.h + kAutoScrollMargin) {
            scrollTo(scrollPos_ + kAutoScrollStep);
            return true;
        }
    }
    // Gaps are tried before rows: the edge zones of a row belong to the gap, and what remains may
    // be a drop onto the row.
    const std::int32_t insertAt = dropIndexAt(point, pressed_);
    if (insertAt >= 0) {
        handler_->sender = this;
        // A refused gap keeps the last accepted target and its mark.
        if (!handler_->canInsertAt(pressed_, insertAt, point))
            return true;
        insertMode_ = true;
        frameMode_ = false;
        dropItem_ = insertAt;
    } else {
        Point in;
        const std::int32_t over = hitTest(point, &in);
        handler_->sender = this;
        insertMode_ = frameMode_ = false;
        if (over >= 0 && over < count_ && over != pressed_ &&
            handler_->canDropOnItem(pressed_, over, point)) {
            frameMode_ = true;
            dropItem_ = over;
        } else {
            // Neither a gap nor a row accepts the drop, so the target goes back to the row's own
            // place.
            dropItem_ = pressed_;
        }
    }
    update();
    return true;
}

bool UIRowListPart::onButtonUp(const UIMouse &mouse) {
    if (mouse.button != Qt::LeftButton || !captured_)
        return false;
    const Point &point = mouse.pos;
    release(&point, false, true);
    // The handler's drop and move still see where the drag ended: between rows or onto a
    // row (insertMode, frameMode), the pressed and the drop item. They are cleared after.
    const std::int32_t from = pressed_, to = dropItem_;
    handler_->sender = this;
    // drop has the first say and returns true when it has dealt with the release. Otherwise move
    // follows if the target differs, or if the handler accepts a row put back on itself. The part
    // must survive both calls, since its members are used after them.
    if (!handler_->drop(from, to, mouse)) {
        handler_->sender = this;
        if (to != from || handler_->backOnItself(from, point)) {
            handler_->sender = this;
            handler_->move(from, to);
        }
    }
    pressed_ = dropItem_ = -1;
    insertMode_ = frameMode_ = false;
    if (created_)
        update();
    return true;
}

// Ends the drag without calling the handler's drop or move, so the rows keep their order.
void UIRowListPart::cancelDrag() {
    release(nullptr, false, true);
    pressed_ = dropItem_ = -1;
    insertMode_ = frameMode_ = false;
    update();
}

// During a drag the keys are swallowed here, and Escape cancels it.
bool UIRowListPart::onKeyDown(const UIKey &key) {
    if (!captured_)
        return false;
    if (key.key == Qt::Key_Escape)
        cancelDrag();
    return true;
}

// The capture is already gone when this is called, so the drag is dropped as in cancelDrag, but
// with a different last argument to release.
bool UIRowListPart::onCaptureChanged() {
    if (!captured_)
        return false;
    release(nullptr, false, false);
    pressed_ = dropItem_ = -1;
    insertMode_ = frameMode_ = false;
    update();
    return true;
}

bool UIRowListPart::onButtonDblClk(const UIMouse &mouse) {
    // A second right click soon after the first arrives as a double click; it opens the row's
    // menu as the first did.
    if (mouse.button == Qt::RightButton)
        return rightPress(mouse);
    const Point &point = mouse.pos;
    if (mouse.button != Qt::LeftButton || !created_ || disabled_ || !contains(point))
        return false;
    Point in;
    const std::int32_t index = hitTest(point, &in);
    handler_->sender = this;
    // Qt sends a double click in place of the second press, so the second click reaches
    // doubleClick and starts no drag.
    if (index >= 0 && index < count_)
        handler_->doubleClick(index, in);
    return true;
}

bool UIRowListPart::rightPress(const UIMouse &mouse) {
    const Point &point = mouse.pos;
    if (!created_ || disabled_ || !contains(point))
        return false;
    Point in;
    const std::int32_t index = hitTest(point, &in);
    handler_->sender = this;
    if (index >= 0 && index < count_)
        handler_->rightPress(index, in);
    else
        handler_->pressOutside(mouse);
    return true;
}

// False leaves the cursor to the caller, as outside the rows.
bool UIRowListPart::onSetCursor(const Point &point) {
    Point in;
    const std::int32_t index = hitTest(point, &in);
    if (index < 0 || index >= count_)
        return false;
    handler_->sender = this;
    return handler_->setCursor(index, in);
}

// The sunken edge runs around the whole part, the bar's strip included.
Box UIRowListPart::frameBox() const {
    return rect_;
}

// Clips a copy on both sides and gives the target box and the matching source point; false when
// nothing is left. A 100 by 20 source put at (10, -5), with the area's top at 0, becomes a target
// 15 high at y 0 that reads from source row 5.
bool UIRowListPart::clipCopy(const DibDC32 &buffer, Size source, const Box &rect, std::int32_t x,
                             std::int32_t y, Box &to, Point &from) const {
    Box in = rect;
    if (!clipBoxToSize(in, source))
        return false;
    // Buffer (x, y) shows source (rect.x, rect.y).
    to = {x + in.x - rect.x, y + in.y - rect.y, in.w, in.h};
    if (!intersectBox(to, area_) || !clipBoxToSize(to, {buffer.width, buffer.height}))
        return false;
    from = {to.x - x + rect.x, to.y - y + rect.y};
    return true;
}

void UIRowListPart::blitCache(DibDC32 &buffer, const DibDC32 &cache, const Box &rect,
                              std::int32_t x, std::int32_t y) const {
    // Row copies: a painter per item costs more than the copy itself. The rows are reached by
    // the strides from the first, not through the row tables, whose lines a paint of many cells
    // would fetch again for each.
    Box to;
    Point from;
    if (!clipCopy(buffer, {cache.width, cache.height}, rect, x, y, to, from))
        return;
    auto *dst = reinterpret_cast<std::uint8_t *>(buffer.pixel32(to.x, to.y));
    const auto *src = reinterpret_cast<const std::uint8_t *>(cache.pixel32(from.x, from.y));
    // A pixel has four bytes, and the strides below count bytes too, hence the byte pointers.
    const auto bytes = static_cast<std::size_t>(to.w) * 4;
    for (std::int32_t row = 0; row < to.h; ++row) {
        std::memcpy(dst, src, bytes);
        dst += buffer.stride;
        src += cache.stride;
    }
}

bool UIRowListPart::draw(DibDC32 &buffer, const Box &clip) {
    if (!meetsClip(clip) || !buffer.isValid() || !list_)
        return false;
    // The window's colour around the list area inside the two-pixel edge, which covers every
    // pixel of its band, the list's inside the area where no item will cover it: each pixel
    // once. The edge goes over the list's colour where a border under two pixels puts the
    // area under it.
    const Box frame = frameBox();
    const Box inside{frame.x + 2, frame.y + 2, frame.w - 4, frame.h - 4};
    Rect around[4];
    // Taking one rectangle out of another leaves at most four pieces. A frame too small to have an
    // inside is left to the edge alone.
    const int pieces = inside.isEmpty() ? 0 : subtractRect(inside.toRect(), area_.toRect(), around);
    for (int i = 0; i < pieces; ++i) {
        Box piece = Box::fromRect(around[i]);
        buffer.fillBoxClipped(piece, list_->bgPixel());
    }
    fillListBackground(buffer);
    drawSunkenEdge(buffer, frame);
    // The items are drawn by our own vector loops: not after Qt's, which may leave them slow.
    clearUpperVectorState();
    drawItems(buffer);
    handler_->sender = this;
    markDrawn_ = false;
    // Drawn last so that the mark lies over the rows.
    if (captured_ && handler_->showDropMark(pressed_, dropItem_))
        drawDropMark(buffer, pressed_, dropItem_);
    return true;
}

// The window does not fill its colour beneath a part that answers true, so draw must go on
// covering every pixel of its rectangle, or old pixels would show.
bool UIRowListPart::paintsWhole(const Box &clip) const {
    // draw fills its rectangle around the area and the area beside the items.
    return list_ != nullptr && meetsClip(clip);
}

void UIRowListPart::fillInArea(DibDC32 &buffer, const Box &box) const {
    Box in = box;
    if (intersectBox(in, area_) && clipBoxToSize(in, {buffer.width, buffer.height}))
        fillWide(buffer, in, pixelOfColor(params_->listColor, 0xFF));
}

// Covers the area under the rows as well, so a row whose drawItem returns false shows the list's
// colour.
void UIRowListPart::fillListBackground(DibDC32 &buffer) {
    fillInArea(buffer, area_);
}

void UIRowListPart::drawItems(DibDC32 &buffer) {
    if (!itemCache_.isValid() || count_ <= 0)
        return;
    const Box cacheRect{0, 0, area_.w, rowHeight_};
    // Rows cut by an edge are included. With position 30, 20-pixel rows and an area 100 high, rows
    // 1 to 6 are drawn; row 1 starts 10 pixels above the area and clipCopy cuts it.
    const std::int32_t first = scrollPos_ / rowHeight_;
    const std::int32_t last = std::min(count_ - 1, (scrollPos_ + area_.h - 1) / rowHeight_);
    for (std::int32_t i = first; i <= last; ++i) {
        handler_->sender = this;
        // The cache is not cleared between rows, so a handler that returns true must have painted
        // the whole of cacheRect.
        if (handler_->drawItem(i, itemCache_, cacheRect, captured_ ? pressed_ : -1))
            blitCache(buffer, itemCache_, cacheRect, area_.x,
                      area_.y + i * rowHeight_ - scrollPos_);
    }
}

void UIRowListPart::drawDropMark(DibDC32 &buffer, std::int32_t from, std::int32_t to) {
    if (to < 0)
        return;
    QPainter painter(&buffer.surface());
    // Keeps the mark off the edge and the bar's strip, and cuts it where its row is partly
    // scrolled away.
    painter.setClipRect(qRectOf(area_));
    QPen pen(kMarkColor, kMarkWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    handler_->sender = this;
    if (frameMode_) {
        Box frame{area_.x + 4, area_.y + to * rowHeight_ - scrollPos_ + 4, area_.w - 8,
                  rowHeight_ - 8};
        handler_->adjustDropFrame(frame, to);
        // The pen straddles the path: keep its three pixels inside the frame.
        painter.drawRect(QRectF(frame.x + 1.5, frame.y + 1.5, frame.w - 3, frame.h - 3));
    } else {
        // The dragged row is still drawn in its old place, so a downward move puts the line below
        // the target: from 1 to 3 it lies at the top of row 4, from 5 to 2 at the top of row 2.
        // For a row put back on itself the pointer's direction decides.
        const bool after = to > from || (to == from && mouse_.y > capturePoint_.y);
        const std::int32_t row = after ? to + 1 : to;
        const std::int32_t y = area_.y + row * rowHeight_ - scrollPos_;
        Point start{area_.x, y}, end{area_.x + area_.w, y};
        handler_->adjustInsertLine(start, end, row);
        painter.drawLine(start.x, start.y, end.x, end.y);
    }
    markDrawn_ = true;
}

} // namespace morvane
