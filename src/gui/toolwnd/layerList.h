#pragma once

#include "gui/base/layerFolderIcons.h"
#include "gui/toolwnd/layerStack.h"
#include "gui/uiframe/uiRowListPart.h"

#include <QCursor>

#include <cstdint>

namespace morvane {

class LayerWnd;
class PaperIF;
struct LayerInfo;

// The combination (a MaskOp) of a layer or mask with the selection that the modifier keys
// choose: 0 (none) without Ctrl; replace, add (Shift), subtract (Alt), intersect (both); always
// replace while the selection is empty.
std::int32_t modifierOperation(bool ctrl, bool shift, bool alt, bool selectionEmpty);
// The cursor that shows such a combination (replace .. intersect).
QCursor combineCursor(std::int32_t operation);

// The layer list of the layer window: one 34-pixel row per layer or folder, top layer first,
// with the eye, the protections or the single colour, the thumbnail or folder icon, the name,
// the opacity and the blend mode. Clicks show and hide, select, make a selection from a layer,
// clip and fold; a drag reorders layers, moves them into and out of folders, changes their
// level in place or drops them onto a tool-bar button. The row list part lays the rows out,
// scrolls and runs the drag; every change goes through the window's document commands.
class LayerListHandler : public UIListHandler {
public:
    static constexpr std::int32_t kRowHeight = 34;
    // Pixels of horizontal pointer movement per level of a drag.
    static constexpr std::int32_t kLevelStep = 15;

    explicit LayerListHandler(LayerWnd &wnd);

    // The icon a folder's row shows: closed while the folder is collapsed, open otherwise.
    const QIcon &folderIcon(bool collapsed) const { return folderIcons_.icon(collapsed); }

    std::int32_t itemCount() override;
    std::int32_t rowHeight() override { return kRowHeight; }
    void widthChanged(std::int32_t listWidth) override { width_ = listWidth; }
    void reload() override { rebuild(); }
    bool press(std::int32_t index, const Point &inRow, bool *startDrag) override;
    bool rightPress(std::int32_t index, const Point &inRow) override;
    void doubleClick(std::int32_t index, const Point &inRow) override;
    bool beginDrag(std::int32_t index, const Point &point) override;
    bool dragMove(std::int32_t dropItem, const Point &point, bool *autoScroll) override;
    bool backOnItself(std::int32_t index, const Point &point) override;
    bool canInsertAt(std::int32_t from, std::int32_t to, const Point &point) override;
    bool canDropOnItem(std::int32_t from, std::int32_t to, const Point &point) override;
    bool drop(std::int32_t from, std::int32_t to, const UIMouse &mouse) override;
    void move(std::int32_t from, std::int32_t to) override;
    bool showDropMark(std::int32_t from, std::int32_t to) override;
    void adjustInsertLine(Point &start, Point &end, std::int32_t row) override;
    void adjustDropFrame(Box &frame, std::int32_t index) override;
    bool drawItem(std::int32_t index, DibDC32 &cache, const Box &rect,
                  std::int32_t pressed) override;
    // With Ctrl over a layer's thumbnail the combination the keys choose; with Alt at a row
    // edge that toggles clipping the clip cursor; elsewhere the arrow (false).
    bool setCursor(std::int32_t index, const Point &inRow) override;

    // Reads the stack of the bound paper again.
    void rebuild();
    const LayerStack &stack() const { return stack_; }
    // The list row under a client point and the point in that row; -1 outside the rows.
    std::int32_t listRowAt(const Point &client, Point *inRow) const;
    // The zone of a point in row coordinates for a layer (0 eye, 1 thumbnail or icon, 2 name,
    // 3 opacity, 4 blend mode, 5 the rest of the text), -1 for none.
    std::int32_t zoneAt(std::int32_t layer, const Point &inRow) const;
    // The layer a clip toggle at this point would act on (only with Alt); -1 for none.
    std::int32_t clipTarget(std::int32_t layer, const Point &inRow) const;
    // The tool-bar entry a drag holds pressed (its command runs on the dragged layer at the
    // drop); -1 for none.
    int pressedButton() const { return pressedButton_; }

private:
    // What a drag makes of a row: the dragged row itself, a member of the dragged folder (it
    // moves with the folder) or neither.
    enum class DragMark : std::uint8_t { kNone, kDragged, kMember };

    void toggleVisible(std::int32_t layer);
    // The mark of the row of layer, list row `row`, while list row pressed is dragged (-1:
    // no drag).
    DragMark dragMark(std::int32_t layer, std::int32_t row, std::int32_t pressed) const;
    void drawRow(DibDC32 &image, PaperIF &paper, std::int32_t layer, LayerInfo &info,
                 const Box &box, DragMark mark);
    // The level the dragged row would take dropped at list row to (own row: in place).
    std::int32_t dropLevelAt(std::int32_t from, std::int32_t to) const;

    LayerWnd &wnd_;
    LayerStack stack_;
    LayerFolderIcons folderIcons_;
    std::int32_t width_ = 183;
    // The drag: where it began and where the pointer is (client pixels), and whether a
    // tool-bar button took it.
    Point dragStart_;
    Point dragNow_;
    bool buttonDrop_ = false;
    int pressedButton_ = -1;
};

} // namespace morvane
