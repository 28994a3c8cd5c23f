/*
 * Connects a material list window with the list part that shows its icons. The window first calls
 * describe and builds its parts from the returned table, then calls attach; from then on part
 * finds the list by its record number. List events arrive through the handler overrides, which
 * sort out empty cells and missing items before passing them to the window's own paintCell,
 * action, contextMenu and openItem. Size and layout changes go the other way, from the window to
 * the part.
 */
#include "gui/materials/materialListGlue_p.h"

#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/uiframe/uiListPart.h"

#include <QCursor>

namespace morvane {

MaterialListGlue::MaterialListGlue() = default;
MaterialListGlue::~MaterialListGlue() = default;

std::vector<UIPartDesc> &MaterialListGlue::describe(std::span<const UIPartDesc> table,
                                                    int listRecord, std::int32_t iconKind,
                                                    std::int32_t scrollBarId, bool autoAppend,
                                                    bool dragFromSelection, bool keepIcon) {
    // The table is copied because the list record is changed below; the caller gets a reference to
    // this copy, which the next describe overwrites.
    descs_.assign(table.begin(), table.end());
    listRecord_ = listRecord;
    params_.scrollBarId = scrollBarId;
    params_.handler = this;
    params_.iconHandler = this;
    params_.layout = 1;
    params_.iconSize = iconKind;
    // Asks for the size only, so the window does not adopt the kind yet.
    const Size cell = iconCell(iconKind, true);
    params_.cellWidth = cell.w;
    params_.cellHeight = cell.h;
    params_.shiftBeyondItems = autoAppend;
    params_.dragFromSelection = dragFromSelection;
    // listRecord must be an index within table; it is not checked here.
    UIPartDesc &list = descs_[static_cast<std::size_t>(listRecord)];
    // The record points at params_ itself, so this object must stay in place for as long as the
    // record is used.
    list.params = &params_;
    if (keepIcon) {
        // With a cell 48 wide and a border of 1 this gives 48 + 2 + 16 = 66.
        list.minWidth = cell.w + 2 * params_.border + 16;
        list.minHeight = cell.h + 2 * params_.border;
    }
    return descs_;
}

void MaterialListGlue::attach(UICtrlWnd &wnd) {
    wnd_ = &wnd;
}

// Looked up anew on each call; null before attach, or when the record's part is not a UIListPart,
// and the callers here then do nothing or report no item.
UIListPart *MaterialListGlue::part() const {
    return wnd_ ? dynamic_cast<UIListPart *>(wnd_->parts.part(listRecord_)) : nullptr;
}

void MaterialListGlue::relayout() {
    if (UIListPart *list = part()) {
        list->refresh();
        wnd_->update();
    }
}

void MaterialListGlue::ensureVisible(std::int32_t index) {
    if (UIListPart *list = part(); list && index >= 0)
        list->ensureVisible(index);
}

void MaterialListGlue::setIconKind(std::int32_t kind) {
    // Stored even when there is no list part yet, so iconKind answers with the new kind either
    // way.
    params_.iconSize = kind;
    if (UIListPart *list = part())
        list->setIconSize(kind);
    relayout();
}

std::int32_t MaterialListGlue::hitItem(Point client) const {
    const UIListPart *list = part();
    if (list == nullptr)
        return -1;
    Point in;
    const std::int32_t index = list->hitTest(client, &in);
    if (index < 0)
        return -1;
    // Cells past the last item all count as the one empty cell: with 5 items, a hit on index 8
    // returns 5.
    return std::min(index, list->count());
}

bool MaterialListGlue::drawCell(std::int32_t index, DibDC32 &cache, const Box &rect, std::int32_t) {
    return paintCell(index, cache, rect);
}

bool MaterialListGlue::doAction(std::int32_t mode, std::int32_t index, std::int32_t second,
                                const Point &) {
    if (mode == kClickNone)
        return false;
    return action(mode, index, second);
}

bool MaterialListGlue::rightPress(std::int32_t index, const Point &) {
    if (wnd_ == nullptr)
        return false;
    // The point passed in is not used; the cursor's screen position is mapped to the client area,
    // the coordinates contextMenu expects.
    const QPoint at = wnd_->clientArea()->mapFromGlobal(QCursor::pos());
    // The empty cell has index itemCount(), which is no item: with 5 items, index 5 becomes -1.
    contextMenu(index < itemCount() ? index : -1, at);
    return true;
}

bool MaterialListGlue::pressOutside(const UIMouse &mouse) {
    // Other buttons are left unhandled by returning false.
    if (!mouse.held(Qt::RightButton))
        return false;
    contextMenu(-1, QPoint(mouse.pos.x, mouse.pos.y));
    return true;
}

void MaterialListGlue::doubleClick(std::int32_t index, const Point &) {
    // Leaves out the empty cell, whose index equals the count, so openItem gets existing items
    // only.
    if (index >= 0 && index < itemCount())
        openItem(index);
}

} // namespace morvane
