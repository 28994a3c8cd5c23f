#pragma once

#include "gui/toolwnd/layerStack.h"
#include "gui/uiframe/uiCanvasPart.h"

#include <QIcon>

#include <cstdint>

namespace morvane {

class LayerWnd;
struct LayerInfo;

// The combination of a layer or mask with the selection that the modifier keys choose: none
// without Ctrl; 2 replace, 3 add (Shift), 4 subtract (Alt), 5 intersect (both); always 2 while
// the selection is empty.
std::int32_t modifierOperation(bool ctrl, bool shift, bool alt, bool selectionEmpty);

// The layer list of the layer window: one 34-pixel row per layer or folder, top layer first,
// with the eye, the protections or the single colour, the thumbnail or folder icon, the name,
// the opacity and the blend mode. Clicks show and hide, select, make a selection from a layer,
// clip and fold; a drag reorders layers, moves them into and out of folders and changes their
// level in place. Every change goes through the window's document commands.
class LayerListHandler : public UICanvasHandler {
public:
    static constexpr std::int32_t kRowHeight = 34;
    // A drop within this many pixels of a row edge goes between rows.
    static constexpr std::int32_t kEdgeZone = 12;

    explicit LayerListHandler(LayerWnd &wnd);

    void leftDown(const Point &point, bool *capture) override;
    void rightDown(const Point &point, bool *capture) override;
    void leftDoubleClick(const Point &point) override;
    void drag(const Point &point) override;
    void buttonUp(const Point &point) override;
    void dragCancelled() override;
    void paint(DibDC32 &image) override;

    // Reads the stack of the bound paper again.
    void rebuild();
    const LayerStack &stack() const { return stack_; }
    // The list row under a point of the part (scrolling counted); -1 below the rows.
    std::int32_t listRowAt(const Point &point) const;
    // The zone of a point in row coordinates for a layer (0 eye, 1 thumbnail or icon, 2 name,
    // 3 opacity, 4 blend mode, 5 the rest of the text), -1 for none.
    std::int32_t zoneAt(std::int32_t layer, const Point &inRow) const;
    // The layer a clip toggle at this point would act on (only with Alt); -1 for none.
    std::int32_t clipTarget(std::int32_t layer, const Point &inRow) const;
    // Scrolling, in rows from the top.
    std::int32_t topRow() const { return topRow_; }
    void scrollTo(std::int32_t row);
    std::int32_t visibleRows() const;
    // The list width the zones are laid out for.
    std::int32_t width() const;

    // Where a drag would drop now.
    struct DropTarget {
        std::int32_t to = -1;
        bool onto = false;
    };
    DropTarget dropAt(const Point &point) const;
    bool dragging() const { return dragFrom_ >= 0; }
    // The tool-bar entry a drag holds pressed (its command runs on the dragged layer at the
    // drop); -1 for none.
    int pressedButton() const { return pressedButton_; }

private:
    Point rowPoint(const Point &point, std::int32_t listRow) const;
    void toggleVisible(std::int32_t layer);
    void drawRow(DibDC32 &image, std::int32_t listRow, const Box &box);
    void redraw();
    // Shows entry index of the window's tool bar pressed (-1: none) and releases the one before.
    void pressToolButton(int index);

    LayerWnd &wnd_;
    LayerStack stack_;
    QIcon closedFolder_;
    QIcon openFolder_;
    std::int32_t topRow_ = 0;
    std::int32_t dragFrom_ = -1;
    Point dragStart_;
    Point dragNow_;
    bool dragMoved_ = false;
    int pressedButton_ = -1;
};

} // namespace morvane
