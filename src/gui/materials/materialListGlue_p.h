#pragma once

#include "gui/uiframe/uiListHandler.h"
#include "gui/uiframe/uiPartDesc.h"
#include "gui/uiframe/uiRowListPart.h"

#include <QPoint>

#include <cstdint>
#include <span>
#include <vector>

namespace morvane {

class DibDC32;
class UICtrlWnd;
class UIListPart;

// The icon list of a material list window: the window derives this handler, builds its parts
// from the copy of its part table made here, and attaches it to the created list part.
class MaterialListGlue : public UIListHandler {
public:
    MaterialListGlue();
    ~MaterialListGlue() override;

    // --- what the window answers ----------------------------------------------------------
    std::int32_t itemCount() override = 0;
    std::int32_t selectedIndex() override = 0;
    // The cell of an icon size kind; unless onlyAsk the window adopts the kind.
    virtual Size iconCell(std::int32_t kind, bool onlyAsk) = 0;
    virtual bool paintCell(std::int32_t n, DibDC32 &target, const Box &cell) = 0;
    // A click by class (1 take, 2 Shift, 3 Ctrl+Shift, 4 Ctrl+Alt, 5 Alt or Ctrl, 6 move to
    // second) on item n; n = count is the empty cell after the last item.
    virtual bool action(std::int32_t mode, std::int32_t n, std::int32_t second) = 0;
    // The right button on item n (-1: no item) at a client point.
    virtual void contextMenu(std::int32_t n, QPoint at) = 0;
    virtual void openItem(std::int32_t) {}

    // --- the list part --------------------------------------------------------------------
    // A copy of the window's part table whose icon list record (at listRecord) is bound to
    // this handler: icon size kind, scroll bar id, the plain click on the empty cell adding
    // (autoAppend), dragging from the selection, and, with keepIcon, one icon as the minimum.
    std::vector<UIPartDesc> &describe(std::span<const UIPartDesc> table, int listRecord,
                                      std::int32_t iconKind, std::int32_t scrollBarId,
                                      bool autoAppend, bool dragFromSelection, bool keepIcon);
    // Binds the created list part of the window. A hidden window draws no icons: its parts
    // draw it whole when it shows.
    void attach(UICtrlWnd &wnd);
    UIListPart *part() const;
    // After the items changed: recount, lay out and redraw.
    void relayout();
    void redraw() { relayout(); }
    void ensureVisible(std::int32_t index);
    void setIconKind(std::int32_t kind);
    // Whether a plain click on the empty cell adds an item (the options sheet changed it).
    void setAutoAppend(bool on) { params_.shiftBeyondItems = on; }
    std::int32_t iconKind() const { return params_.iconSize; }
    // The item under a client point: -1 outside the list, the count past the last item.
    std::int32_t hitItem(Point client) const;

    // UIListHandler
    Size cellSize(std::int32_t iconSizeKind) override { return iconCell(iconSizeKind, false); }
    bool drawCell(std::int32_t index, DibDC32 &cache, const Box &rect,
                  std::int32_t pressed) override;
    bool doAction(std::int32_t mode, std::int32_t index, std::int32_t second,
                  const Point &point) override;
    bool rightPress(std::int32_t index, const Point &inRow) override;
    bool pressOutside(const UIMouse &mouse) override;
    void doubleClick(std::int32_t index, const Point &inRow) override;

private:
    UICtrlWnd *wnd_ = nullptr;
    int listRecord_ = 0;
    UIListParams params_;
    std::vector<UIPartDesc> descs_;
};

} // namespace morvane
