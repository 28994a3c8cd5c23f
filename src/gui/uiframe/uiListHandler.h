#pragma once

#include "gui/uiframe/uiPart.h"

#include <QString>

#include <cstdint>

namespace morvane {

class UIListPart;
class UIRowListPart;

// What a list window tells its row or icon list part: the items, their drawing and what a
// click, a double click or a drag does to them. The part does the geometry, scrolling, hit
// testing and the drag itself. Before each call the part stores itself in sender. Points "in
// row" are relative to the item's row (rows) or cell (icons); other points are client pixels
// of the owner window. Defaults are what a list without that feature needs.
class UIListHandler : public UIPartHandler {
public:
    // The click modes doAction receives (from UIListPart::clickModeFromKeys, and 6 for a move).
    enum ClickMode : std::int32_t {
        kClickNone = 0,  // not on an item
        kClickPlain = 1, // plain click on an item
        kClickShift = 2, // Shift, or Shift/beyond-items on no item
        kClickShiftCtrl = 3,
        kClickCtrlAlt = 4,
        kClickCtrlOrAlt = 5, // Ctrl alone or Alt alone
        kClickMove = 6,      // while dragging, and the move of a finished drag
    };

    virtual std::int32_t itemCount() = 0;
    // Height of one row (row layouts).
    virtual std::int32_t rowHeight() { return 20; }
    virtual void widthChanged(std::int32_t listWidth);
    // The window's data changed: row lists re-read it before they count.
    virtual void reload() {}
    // A left press on item index; setting startDrag begins a drag. Icon lists: pressIconItem.
    virtual bool press(std::int32_t index, const Point &inRow, bool *startDrag);
    virtual bool rightPress(std::int32_t index, const Point &inRow);
    // A press inside the part but on no item (right presses too).
    virtual bool pressOutside(const UIMouse &mouse);
    virtual void doubleClick(std::int32_t index, const Point &inRow);
    virtual bool beginDrag(std::int32_t index, const Point &point);
    // Every mouse move of a drag; false ignores the move. autoScroll (true on entry) lets the
    // part scroll when the pointer leaves the list above or below.
    virtual bool dragMove(std::int32_t dropItem, const Point &point, bool *autoScroll);
    // The drag is back on the pressed item: true makes that a drop target of its own.
    virtual bool backOnItself(std::int32_t index, const Point &point);
    virtual bool canInsertAt(std::int32_t from, std::int32_t to, const Point &point);
    virtual bool canDropOnItem(std::int32_t from, std::int32_t to, const Point &point);
    // The drag ended over drop item to; true when the handler did everything itself.
    virtual bool drop(std::int32_t from, std::int32_t to, const UIMouse &mouse);
    // The drag ended as a move. Icon lists: moveIconItem.
    virtual void move(std::int32_t from, std::int32_t to);
    virtual bool showDropMark(std::int32_t from, std::int32_t to);
    virtual void adjustInsertLine(Point &start, Point &end, std::int32_t row);
    virtual void adjustDropFrame(Box &frame, std::int32_t index);
    // Draws row index into cache (rect is the row in the cache); pressed is the dragged item,
    // -1 when no drag runs. False: nothing to show for the row.
    virtual bool drawItem(std::int32_t index, DibDC32 &cache, const Box &rect,
                          std::int32_t pressed);
    // The cursor over an item; false keeps the arrow. Icon grids show the click mode the keys
    // held would give (showsClickMode decides where).
    virtual bool setCursor(std::int32_t index, const Point &inRow);
    // Icon lists: whether the cursor over index shows mode; false shows the plain arrow.
    virtual bool showsClickMode(std::int32_t index, std::int32_t mode);
    // Acts on a click of the mode (ClickMode) on index, or moves index before second (mode 6).
    virtual bool doAction(std::int32_t mode, std::int32_t index, std::int32_t second,
                          const Point &point);
    // The icon cell of an icon size kind, label excluded.
    virtual Size cellSize(std::int32_t iconSizeKind);
    virtual void iconSizeChanged() {}
    // An icon list is about to draw the cells first .. end - 1 of a paint: what they show may be
    // made here in one run (icons rendered back to back keep the renderer's code and tables in
    // the processor's caches, which drawing labels and copying cells between them evicts).
    virtual void beforeCells(std::int32_t first, std::int32_t end);
    // Draws the icon of index into cache (rect is the icon in the cache).
    virtual bool drawCell(std::int32_t index, DibDC32 &cache, const Box &rect,
                          std::int32_t pressed);
    // The label above the icon; empty: no text. The part reads the text only until the label
    // is drawn (drawLabel gets it), so it may be one the handler keeps: a list repainting the
    // same kept text knows its kept label from it without reading or copying its characters.
    virtual const QString &labelText(std::int32_t index, DibDC32 &cache, const Box &rect);
    // Draws the label itself; false lets the part draw its built-in label.
    virtual bool drawLabel(std::int32_t index, DibDC32 &cache, const Box &rect, const QString &text,
                           std::int32_t pressed);
    // The press at point is on item index; data is the caller's, passed through.
    virtual bool isItemAt(std::int32_t index, const Point &point, const void *data);
    virtual std::int32_t selectedIndex() { return -1; }

    // The list part that sent the current call, or null; for a handler of one list, that
    // list once the part is created.
    UIRowListPart *rowList() const;
    UIListPart *iconList() const;

    // The press of an icon list: the click mode from the keys, doAction with it, and a drag
    // when a plain click on the already selected item acted and the list allows that.
    bool pressIconItem(std::int32_t index, const Point &inRow, bool *startDrag);
    // The move of an icon list: in row layout, a downward move addresses the gap after the
    // target. Moving onto itself or the gap right after it does nothing.
    void moveIconItem(std::int32_t from, std::int32_t to);
};

} // namespace morvane
