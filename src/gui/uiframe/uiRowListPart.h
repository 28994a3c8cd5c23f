#pragma once

#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiListHandler.h"

#include <QPointer>
#include <QScrollBar>

namespace morvane {

// The parameter block of the list parts. The window's static record holds the layout values;
// the window sets the handlers before it creates its parts. Kind 10 reads the fields up to
// handler; kind 11 reads them all.
struct UIListParams : UIPartParams {
    std::int32_t scrollBarId = 0;
    std::int32_t initialCount = 0;
    std::int32_t initialPressed = -1;
    std::int32_t border = 2;
    ColorRef listColor = 0xE0E0E0;
    ColorRef secondColor = 0x707070;
    UIListHandler *handler = nullptr;
    // Icon lists.
    std::int32_t layout = 1; // 1 = grid of cells, otherwise rows
    std::int32_t iconSize = 1;
    std::int32_t cellWidth = 32;
    std::int32_t cellHeight = 32;
    std::int32_t labelHeight = 0; // text label above each icon, 0 = none
    std::int32_t labelScale = 1;  // labels drawn this many times larger, then scaled down
    bool sharedBorders = true;    // neighbouring cells overlap by one pixel
    bool dragFromSelection = true;
    bool shiftBeyondItems = true; // Shift-click below the last item counts as on an item
    // The handler of the icon operations; null: handler.
    UIListHandler *iconHandler = nullptr;
};

// A vertical list of equal rows (kind 10) with its own scroll bar. Everything about the items
// goes through the handler; the part lays the rows out, scrolls, hit-tests, drags with an
// insertion line or a drop frame, and draws the visible rows through a row-sized cache.
class UIRowListPart : public UIPart {
public:
    // Pixels a line step of the scroll bar moves, and the drag auto-scroll step and margin.
    static constexpr std::int32_t kLineStep = 2;
    static constexpr std::int32_t kAutoScrollStep = 4;
    static constexpr std::int32_t kAutoScrollMargin = 3;
    // Height of the zones at a row's edges that make a drop go between rows.
    static constexpr std::int32_t kEdgeZone = 12;

    // Scroll-bar request codes (onVScroll's code).
    enum ScrollCode : int {
        kLineUp = 0,
        kLineDown = 1,
        kPageUp = 2,
        kPageDown = 3,
        kThumbPosition = 4,
        kThumbTrack = 5,
        kTop = 6,
        kBottom = 7,
    };

    ~UIRowListPart() override;

    std::int32_t kind() const override { return kUIRowList; }
    bool createImpl() override;
    bool afterLayout() override;
    void refresh() override;
    bool layout() override;
    bool setShown(bool show) override;
    bool onCaptureChanged() override;
    bool onSetCursor(const Point &point) override;
    bool onKeyDown(const UIKey &key) override;
    bool onVScroll(int code, int pos, QObject *scrollBar) override;
    bool onButtonDown(const UIMouse &mouse) override;
    bool onButtonUp(const UIMouse &mouse) override;
    bool onButtonDblClk(const UIMouse &mouse) override;
    bool onMouseMove(const UIMouse &mouse) override;
    bool onMouseWheel(const UIMouse &mouse) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;
    bool paintsWhole(const Box &clip) const override;

    // Draws one visible item straight into the window; false when it is not visible.
    virtual bool redrawItem(std::int32_t index);
    // Scrolls the item into view; false when it was visible already.
    virtual bool ensureVisible(std::int32_t index);
    // The item under a client point and the point relative to its row; -1 outside.
    virtual std::int32_t hitTest(const Point &point, Point *inRow) const;
    UIListParams *listParams() const { return params_; }
    virtual void computeListArea();
    // Counts the items again; true when the list has content.
    virtual bool recount();
    // The list's colour where drawItems leaves the list area as it is: all of it here.
    virtual void fillListBackground(DibDC32 &buffer);
    virtual void drawItems(DibDC32 &buffer);
    // Where a drag at point would insert, relative to the item current; -1 for nowhere.
    virtual std::int32_t dropIndexAt(const Point &point, std::int32_t current);
    virtual void drawDropMark(DibDC32 &buffer, std::int32_t from, std::int32_t to);

    UIListHandler *handler() const { return handler_; }
    std::int32_t count() const { return count_; }
    std::int32_t pressedItem() const { return pressed_; }
    std::int32_t dropItem() const { return dropItem_; }
    const Box &listArea() const { return area_; }
    std::int32_t columns() const { return columns_; }
    std::int32_t rowHeight() const { return rowHeight_; }
    std::int32_t totalHeight() const { return totalHeight_; }
    std::int32_t maxScroll() const { return maxScroll_; }
    std::int32_t scrollPos() const { return scrollPos_; }
    // Scrolls to pos clamped to 0..maxScroll, updates the bar and repaints; false when the
    // position stays.
    bool scrollTo(std::int32_t pos);
    std::int32_t scrollBarWidth() const { return scrollBarWidth_; }
    QScrollBar *scrollBar() const { return bar_; }
    bool dragging() const { return captured_; }
    // What the drag offers at the pointer: a drop between rows (insert) or onto a row
    // (frame). They, the pressed item and the drop item hold until the handler's drop and
    // move of the released drag have returned.
    bool insertMode() const { return insertMode_; }
    bool frameMode() const { return frameMode_; }

protected:
    // The list area with the scroll bar and the border, where the etched edge goes.
    Box frameBox() const;
    void updateScrollBar();
    void placeScrollBar();
    // Ends a drag without dropping.
    void cancelDrag();
    // The wheel's step in pixels per notch.
    virtual std::int32_t wheelStep() const { return rowHeight_; }
    // Where a copy of rect of a source of the given size to (x, y) of the buffer lands, clipped
    // to the source, the list area and the buffer: the box to in the buffer, showing the source
    // from (from.x, from.y) on. False when nothing of it does.
    bool clipCopy(const DibDC32 &buffer, Size source, const Box &rect, std::int32_t x,
                  std::int32_t y, Box &to, Point &from) const;
    // Copies rect of the cache to (x, y) of the buffer, clipped to the list area.
    void blitCache(DibDC32 &buffer, const DibDC32 &cache, const Box &rect, std::int32_t x,
                   std::int32_t y) const;
    // Fills box with the list's colour, clipped to the list area.
    void fillInArea(DibDC32 &buffer, const Box &box) const;

    UIListParams *params_ = nullptr;
    UIListHandler *handler_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t pressed_ = -1;
    Box area_;
    std::int32_t columns_ = 1;
    std::int32_t rowHeight_ = 1;
    std::int32_t totalHeight_ = 0;
    // The item cache is at least this wide: a grid's cell, which may be wider than the list
    // area of a narrow window, is drawn whole into it (0: the area's width is enough).
    std::int32_t itemWidth_ = 0;
    DibDC32 itemCache_;
    QPointer<QScrollBar> bar_;
    std::int32_t scrollBarWidth_ = 0;
    std::int32_t maxScroll_ = 0;
    std::int32_t scrollPos_ = 0;
    bool markDrawn_ = false;
    bool insertMode_ = false;
    bool frameMode_ = false;
    std::int32_t dropItem_ = -1;
    Point mouse_;
    // The left and right presses.
    bool leftPress(const UIMouse &mouse);
    bool rightPress(const UIMouse &mouse);
    // Shift and Ctrl as the last press had them, while its handler runs.
    Qt::KeyboardModifiers pressModifiers_;
    // Guards the scroll bar's signals while the part sets it.
    bool settingBar_ = false;
};

} // namespace morvane
