/*
 * Gives a list's handler its default answers, so that a concrete handler overrides only what it
 * needs. Most defaults refuse or do nothing, but for an icon list, press and move are translated
 * into a click mode and item indices and passed to doAction. Which list is meant comes from
 * sender, which rowList and iconList cast to the wanted type; it must be set before these methods
 * are called, and a sender of another type gives null.
 */
#include "gui/uiframe/uiListHandler.h"

#include "gui/uiframe/uiListPart.h"
#include "gui/uiframe/uiPartList.h"

namespace morvane {

void UIListHandler::widthChanged(std::int32_t) {}

bool UIListHandler::press(std::int32_t index, const Point &inRow, bool *startDrag) {
    // For any other kind of list iconList() is null, so the press counts as not handled.
    return iconList() && pressIconItem(index, inRow, startDrag);
}

bool UIListHandler::rightPress(std::int32_t, const Point &) {
    return false;
}

bool UIListHandler::pressOutside(const UIMouse &) {
    return false;
}

void UIListHandler::doubleClick(std::int32_t, const Point &) {}

bool UIListHandler::beginDrag(std::int32_t, const Point &) {
    return true;
}

bool UIListHandler::dragMove(std::int32_t, const Point &, bool *) {
    return true;
}

bool UIListHandler::backOnItself(std::int32_t, const Point &) {
    return false;
}

bool UIListHandler::canInsertAt(std::int32_t from, std::int32_t to, const Point &) {
    return from != to;
}

bool UIListHandler::canDropOnItem(std::int32_t, std::int32_t, const Point &) {
    return false;
}

bool UIListHandler::drop(std::int32_t, std::int32_t, const UIMouse &) {
    return false;
}

void UIListHandler::move(std::int32_t from, std::int32_t to) {
    if (iconList())
        moveIconItem(from, to);
}

bool UIListHandler::showDropMark(std::int32_t from, std::int32_t to) {
    return from != to;
}

void UIListHandler::adjustInsertLine(Point &, Point &, std::int32_t) {}

void UIListHandler::adjustDropFrame(Box &, std::int32_t) {}

bool UIListHandler::drawItem(std::int32_t, DibDC32 &, const Box &, std::int32_t) {
    return false;
}

bool UIListHandler::setCursor(std::int32_t index, const Point &inRow) {
    // Icon grids only: lists of rows keep the arrow unless their handler says otherwise.
    UIListPart *list = iconList();
    if (!list || !list->grid())
        return false;
    std::int32_t mode = list->hoverMode(index, inRow);
    // A mode the handler declines still sets a cursor, the one for kClickNone, and still counts as
    // handled.
    if (!showsClickMode(index, mode))
        mode = kClickNone;
    list->showClickCursor(mode);
    return true;
}

bool UIListHandler::showsClickMode(std::int32_t, std::int32_t) {
    return true;
}

bool UIListHandler::doAction(std::int32_t, std::int32_t, std::int32_t, const Point &) {
    return false;
}

Size UIListHandler::cellSize(std::int32_t) {
    return {32, 32};
}

void UIListHandler::beforeCells(std::int32_t, std::int32_t) {}

bool UIListHandler::drawCell(std::int32_t, DibDC32 &, const Box &, std::int32_t) {
    return false;
}

const QString &UIListHandler::labelText(std::int32_t, DibDC32 &, const Box &) {
    // The result is a reference, so the empty string has to outlive the call.
    static const QString none;
    return none;
}

bool UIListHandler::drawLabel(std::int32_t, DibDC32 &, const Box &, const QString &, std::int32_t) {
    return false;
}

bool UIListHandler::isItemAt(std::int32_t index, const Point &, const void *) {
    const UIRowListPart *list = rowList();
    return list && index >= 0 && index < list->count();
}

UIRowListPart *UIListHandler::rowList() const {
    return dynamic_cast<UIRowListPart *>(sender);
}

UIListPart *UIListHandler::iconList() const {
    return dynamic_cast<UIListPart *>(sender);
}

bool UIListHandler::pressIconItem(std::int32_t index, const Point &inRow, bool *startDrag) {
    UIListPart *list = iconList();
    if (!list)
        return false;
    const std::int32_t mode = list->clickModeFromKeys(index, inRow, nullptr);
    // Read before doAction, which may change the selection; the comparison below needs the old
    // value.
    const std::int32_t before = selectedIndex();
    const bool acted = doAction(mode, index, -1, inRow);
    // A drag starts only if a plain click was acted on and left the selection as it was. With 3
    // selected, a press that keeps 3 can drag, while one that selects 5 cannot. startDrag may be
    // null and is only ever set to true, so the caller must initialise it.
    if (acted && mode == kClickPlain && list->listParams()->dragFromSelection &&
        selectedIndex() == before && startDrag)
        *startDrag = true;
    return acted;
}

void UIListHandler::moveIconItem(std::int32_t from, std::int32_t to) {
    const UIListPart *list = iconList();
    // In a list of rows the target is the place to insert before, counted while the item is still
    // in its old row. Moving 2 down to 5 therefore passes 6, while moving 5 up to 2 passes 2. A
    // grid passes the index as it is.
    const std::int32_t target = (list && !list->grid() && to > from) ? to + 1 : to;
    // Inserting before itself or before its next neighbour would leave the item in place, so no
    // action is sent.
    if (target == from || target == from + 1)
        return;
    doAction(kClickMove, from, target, {});
}

} // namespace morvane
