// Mode 6, sub-modes 2 to 9: the active layer, the selection or both dragged or moved by the
// arrow keys with a live preview, the selected part split off into its own move, and each move
// committed as one command.
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "core/paper/layers/layerOffsetLimit.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docSender.h"
#include "gui/doc/layerSenders.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/layerToolState.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/view/viewTemporaryTool.h"
#include "platform/virtualKeys.h"

#include <QMenu>
#include <QMessageBox>

#include <algorithm>

namespace morvane {

namespace {

using namespace ToolCommon;

// Gathers mouse drags and arrow keys into one pending offset in paper pixels, held in the view's
// LayerToolState, and shows it without changing the paper. movePress or the first arrow key fills
// the state, and applyOffset then limits, previews and stores each new offset. The move ends in
// commitMove, which sends a command, or in endMove, which drops it. Both take down the previews,
// reset the state and hand back the sub-mode and key hook. The layer's bounds must be taken before
// an offset is applied, because the limit is computed from them.
constexpr std::int32_t kLayerMenuBase = 1050;

// The split sub-modes count here and in movesSelection too, so a split part gets the layer's limit
// and visibility check while the outline travels with it.
bool movesLayer(std::int32_t sub) {
    return sub == LayerSub::kMoveLayer || sub == LayerSub::kMoveSelectedLayer ||
           sub == LayerSub::kKeyMoveLayer || sub == LayerSub::kKeyMoveLayerAndSelection ||
           sub == LayerSub::kSplit || sub == LayerSub::kKeySplit;
}

bool movesSelection(std::int32_t sub) {
    return sub == LayerSub::kMoveSelection || sub == LayerSub::kKeyMoveSelection ||
           sub == LayerSub::kMoveSelectedLayer || sub == LayerSub::kKeyMoveLayerAndSelection ||
           sub == LayerSub::kSplit || sub == LayerSub::kKeySplit;
}

// The scale is 16.16 fixed point, so the shift keeps the whole part: 2.5 gives 2. Below 100
// percent it would give 0, and the floor of 1 keeps snapDown from dividing by zero.
std::int32_t zoomFactor(CZarelView &view) {
    return std::max(view.renderer.scale >> 16, 1);
}

// A layer goes no farther than one layer can reach beside the paper: a long drag at a low
// zoom stops at that edge instead of sending a move the engine must refuse.
Point fitToLayer(CZarelView &view, std::int32_t sub, Point offset) {
    if (!movesLayer(sub))
        return offset;
    return fitLayerOffset(LayerToolState::of(view).layerBounds, view.renderer.paperSize, offset);
}

Point snapDown(Point p, std::int32_t m) {
    // Rounds toward minus infinity, where plain integer division would round toward zero. With m =
    // 4, 7 becomes 4, -3 becomes -4 and -4 stays -4.
    const auto down = [m](std::int32_t v) { return v >= 0 ? v / m * m : -((-v + m - 1) / m * m); };
    return {down(p.x), down(p.y)};
}

// The window vector of a paper offset under the view's scale, rotation and scroll.
Point windowVector(CZarelView &view, Point offset) {
    // The origin and the offset go through the same transform and are then subtracted, which
    // cancels the scroll and leaves a pure vector. The last two corners are mere filling for the
    // four-point call.
    const Point in[4] = {Point{0, 0}, Point{offset.x * 65536, offset.y * 65536}, Point{}, Point{}};
    Point out[4];
    view.renderer.paperQuadToView(in, true, out);
    return {(out[1].x - out[0].x) >> 16, (out[1].y - out[0].y) >> 16};
}

void setSelectionOffset(CZarelView &view, Point windowOffset) {
    if (PaperIF *p = paper(view))
        p->setOutlineOffset(view.viewIndex(), windowOffset);
}

bool layerInfoOf(CZarelView &view, LayerInfo &info) {
    PaperIF *p = paper(view);
    resetLayerInfo(info, LayerInfo::kFolder);
    return p != nullptr && p->layerInfo(p->activeLayer(), info);
}

// A layer without visible pixels has an empty rectangle, so the whole paper stands in for it and
// the offset limit still has an area to work with.
Box boundsOf(CZarelView &view) {
    PaperIF *p = paper(view);
    const VisibleBounds bounds =
        p != nullptr ? p->visibleBounds(p->activeLayer()) : VisibleBounds{};
    if (!bounds.rect.isEmpty())
        return bounds.rect;
    const Size s = view.renderer.paperSize;
    return {0, 0, s.w, s.h};
}

// Warns the user as a side effect, so callers must not add a message of their own. It also answers
// false when the layer's information can't be read.
bool checkLayerVisible(CZarelView &view) {
    LayerInfo info;
    if (layerInfoOf(view, info) && info.attrs.visible != 0)
        return true;
    if (DocSender *doc = AreaTools::senderOf(view))
        doc->warn("非表示レイヤは移動できません！\n");
    return false;
}

bool hooked(const CZarelView &view) {
    return (view.inputFlags & CZarelView::kHooked) != 0;
}

// The options window's position row shows a layer's offset, each value within 1000 pixels
// beyond the paper (not while the move is a temporary tool's).
void showMoveRow(CZarelView &view, Point offset) {
    ToolOptionRows *rows = LayerTools::optionRows();
    if (rows == nullptr || hooked(view))
        return;
    const Size paper = view.renderer.paperSize;
    // For a paper 800 pixels wide the x value runs from -1000 to 1800.
    rows->showMove(offset, {-1000, paper.w + 1000}, {-1000, paper.h + 1000});
}

// The rows go back to what the tool's page shows once a move ended.
void showMovePageRows(CZarelView &view) {
    if (ToolOptionRows *rows = LayerTools::optionRows(); rows != nullptr && !hooked(view))
        rows->showPageRows();
}

// Shows the layer at the offset; false when nothing changed.
bool previewLayerAt(CZarelView &view, Point offset) {
    LayerToolState &s = LayerToolState::of(view);
    CZarelDoc *doc = view.document();
    PaperIF *p = paper(view);
    if (doc == nullptr || p == nullptr)
        return false;
    showMoveRow(view, offset);
    // An unchanged offset needs no new preview, except that the first one, often at (0, 0), must
    // still switch the preview on. The options row above is refreshed in both cases.
    if (offset == s.offset && doc->preview.moveOn != 0)
        return false;
    s.offset = offset;
    Box rect = view.renderer.visiblePaperRect();
    doc->previewLayerMove(p->activeLayer(), offset, &rect, s.copy ? 1 : 0);
    s.moved = true;
    return true;
}

void clearPreviews(CZarelView &view) {
    CZarelDoc *doc = view.document();
    if (doc == nullptr)
        return;
    if (doc->preview.moveOn != 0 || doc->preview.editTarget != nullptr) {
        Box rect = view.renderer.visiblePaperRect();
        // The preview points at the document's edit target, so it is detached here before the
        // target is reset below. Layer index -1 then switches the move preview off.
        doc->setPreviewImage(nullptr, nullptr);
        doc->previewLayerMove(-1, {0, 0}, &rect, 0);
    }
    if (doc->editTarget.kind != EditTarget::kNone)
        doc->editTarget.reset();
}

// The selected part, cut (Alt not held) or copied, becomes the document's edit target, which
// the preview moves in place of the layer.
bool beginLayerSplit(CZarelView &view, const Point *point) {
    LayerToolState &s = LayerToolState::of(view);
    CZarelDoc *doc = view.document();
    PaperIF *p = paper(view);
    if (doc == nullptr || p == nullptr || !LayerTools::splitPossible(view, point))
        return false;
    EditTarget &t = doc->editTarget;
    t.reset();
    t.layerIndex = p->activeLayer();
    t.maskIndex = p->currentMask();
    t.margin = 0;
    t.kind = EditTarget::kMask;
    // Alt gives 0, which commitMove reads back as keeping the source pixels. The keys are sampled
    // here, at the start, so letting go of them during the move changes nothing.
    t.copyOption = altDown() ? 0 : 1;
    t.shiftOption = shiftDown() ? 1 : 0;
    if (!p->prepareEditTarget(t)) {
        t.reset();
        return false;
    }
    s.split = true;
    doc->setPreviewImage(&t, nullptr);
    return true;
}

// A key move or a split that holds a pending operation stands as its own tool in the mode
// manager's table (without a tool change): 5, 6 and 7 for the key moves begun in 2, 3 and 4,
// 9 for a key move of a split part, 8 for a dragged one. The document's commands then wait
// for it, and the activation of a view leaves it alone.
std::int32_t heldSubOf(const LayerToolState &s, std::int32_t base) {
    if (!s.keyMove)
        return s.split ? LayerSub::kSplit : base;
    switch (base) {
    case LayerSub::kMoveLayer:
        return LayerSub::kKeyMoveLayer;
    case LayerSub::kMoveSelection:
        return LayerSub::kKeyMoveSelection;
    default:
        return s.split ? LayerSub::kKeySplit : LayerSub::kKeyMoveLayerAndSelection;
    }
}

void holdSubMode(CZarelView &view) {
    ModeMngr *modes = CZarelView::services().modes;
    LayerToolState &s = LayerToolState::of(view);
    if (modes == nullptr || hooked(view))
        return;
    std::int32_t &sub = modes->subModes[static_cast<std::size_t>(Mode::kLayerTools)];
    // The base is recorded at the first hold only, otherwise a second call would take the held
    // sub-mode for the tool to return to.
    if (s.heldSub < 0)
        s.baseSub = sub;
    const std::int32_t held = heldSubOf(s, s.baseSub);
    // A plain drag without a split lands here: the table stays as it was and heldSub stays
    // negative, so releaseSubMode has nothing to undo.
    if (held == s.baseSub)
        return;
    sub = held;
    s.heldSub = held;
}

// The tool the move began in comes back, unless another tool was chosen meanwhile.
void releaseSubMode(CZarelView &view) {
    ModeMngr *modes = CZarelView::services().modes;
    LayerToolState &s = LayerToolState::of(view);
    if (s.heldSub < 0)
        return;
    std::int32_t *sub =
        modes != nullptr ? &modes->subModes[static_cast<std::size_t>(Mode::kLayerTools)] : nullptr;
    if (sub != nullptr && *sub == s.heldSub)
        *sub = s.baseSub;
    s.heldSub = -1;
}

// A key move that the selection tools' arrow keys hooked gives their tool back once it ends.
void giveBackKeyHook(CZarelView &view) {
    if (view.temporaryTool().heldByKeys())
        view.temporaryTool().unhook(false);
}

// Leaves heldSub and baseSub alone, because releaseSubMode runs after this and still needs them.
void resetMove(LayerToolState &s) {
    s.offset = {};
    s.savedOffset = {};
    s.moved = false;
    s.keyMove = false;
    s.split = false;
    s.copy = false;
    s.refused = false;
    s.pressing = false;
}

// Sends the pending move as one command and clears the state whether or not the command succeeds;
// the result only reports the sending. The order matters: the split and copy choices are read
// first, since clearPreviews resets the edit target and resetMove clears the flags.
bool commitMove(CZarelView &view, std::int32_t sub, Point offset) {
    LayerToolState &s = LayerToolState::of(view);
    DocSender *doc = AreaTools::senderOf(view);
    PaperIF *p = paper(view);
    if (doc == nullptr || p == nullptr)
        return false;
    const std::int32_t layer = p->activeLayer(), mask = p->currentMask();
    offset = fitToLayer(view, sub, offset);
    const bool split = s.split;
    const bool keepSource = split && view.document()->editTarget.copyOption == 0;
    const bool second = split && view.document()->editTarget.shiftOption != 0;
    const bool copy = s.copy;
    // Outline and layer previews go before the command is sent, so that the moved result isn't
    // drawn with the pending offset added on top.
    setSelectionOffset(view, {0, 0});
    clearPreviews(view);
    view.applyPendingQuality();
    LayerInfo info;
    const bool folder = layerInfoOf(view, info) && info.isFolder;
    LayerSenders layers(*doc);
    bool done = false;
    // The order of the cases decides. A prepared split wins over the sub-mode, and a folder moves
    // as a whole even in the selected-layer tool. Alt held with no selection gives no split but
    // leaves copy set, so the last case sends the whole layer with a copy flag of 1.
    if (split) {
        done = folder ? layers.cmdMoveSelectedPartFolder(layer, mask, offset, keepSource, second)
                      : layers.cmdMoveSelectedPart(layer, mask, offset, keepSource, second);
    } else if (sub == LayerSub::kMoveSelection || sub == LayerSub::kKeyMoveSelection) {
        done = SelectionSenders(*doc).cmdOffsetSelection(mask, offset);
    } else if (folder) {
        done = layers.cmdOffsetFolder(layer, offset);
    } else if ((sub == LayerSub::kMoveSelectedLayer ||
                sub == LayerSub::kKeyMoveLayerAndSelection) &&
               p->hasSelection(nullptr)) {
        done = layers.cmdOffsetLayerSel(layer, mask, offset, copy ? 1 : 0);
    } else {
        done = layers.cmdOffsetLayer(layer, offset, copy ? 1 : 0);
    }
    resetMove(s);
    releaseSubMode(view);
    giveBackKeyHook(view);
    showMovePageRows(view);
    if (ViewInputHost *h = CZarelView::services().host)
        h->clearDragInfo();
    LayerTools::repaint(view);
    return done;
}

// Drags, arrow keys and typed offsets all pass through here. The offset is the total since the
// move began, not a step, and is limited before use so that picture, outline and stored value
// agree.
void applyOffset(CZarelView &view, std::int32_t sub, Point offset) {
    LayerToolState &s = LayerToolState::of(view);
    offset = fitToLayer(view, sub, offset);
    if (movesLayer(sub) && !s.refused)
        previewLayerAt(view, offset);
    // Must follow previewLayerAt, which compares the new offset with the stored one: stored
    // earlier, the two would match and the preview would stand still.
    s.offset = offset;
    if (movesSelection(sub) && paperHasSelection(view)) {
        setSelectionOffset(view, windowVector(view, offset));
        s.moved = true;
    }
    LayerTools::repaint(view);
}

} // namespace

namespace LayerTools {

// Any value above zero counts, so a partly selected pixel is inside.
bool insideSelection(CZarelView &view, Point point) {
    PaperIF *p = paper(view);
    return p != nullptr && p->hasSelection(nullptr) &&
           p->selectionValueAt(paperPixel(view, point)) > 0;
}

// A null point asks only whether a split could be made at all, as the arrow keys need; otherwise
// the point must also lie on a selected pixel. A folder without children has nothing to split and
// is turned down.
bool splitPossible(CZarelView &view, const Point *point) {
    PaperIF *p = paper(view);
    if (p == nullptr || !p->hasSelection(nullptr))
        return false;
    LayerInfo info;
    if (!layerInfoOf(view, info) || (info.isFolder && info.folderChildCount <= 0))
        return false;
    return point == nullptr || p->selectionValueAt(paperPixel(view, *point)) > 0;
}

bool pressMovesSelection(CZarelView &view, Point point) {
    // With a modifier held the press outlines an area that adds to, subtracts from or
    // intersects the selection, wherever it starts.
    return !shiftDown() && !ctrlDown() && !altDown() && insideSelection(view, point);
}

// Searches from the highest index down and stops at the first visible layer with a pixel there. It
// answers -1 both when nothing is hit and when the hit is the active layer, so callers can read
// any index from 0 up as a different layer to switch to.
std::int32_t layerUnderPoint(CZarelView &view, Point point) {
    PaperIF *p = paper(view);
    CZarelDoc *doc = view.document();
    if (p == nullptr || doc == nullptr)
        return -1;
    const Point at = paperPixel(view, point);
    for (std::int32_t i = p->layerCount() - 1; i >= 0; --i) {
        LayerInfo info;
        resetLayerInfo(info, 0);
        if (!p->layerInfo(i, info) || info.attrs.visible == 0 || info.isFolder)
            continue;
        Point q = at;
        // A previewed layer still has its pixels at the old place, so the lookup goes back by the
        // shift: with moveDx 10, a point at x 50 reads the layer at 40.
        if (doc->preview.moveOn != 0 && doc->preview.layerIndex == i)
            q = {at.x - doc->preview.moveDx, at.y - doc->preview.moveDy};
        std::uint32_t pixel = 0;
        // The top byte is alpha; a fully transparent pixel lets the search go on to the next
        // layer.
        if (p->layerPixel(i, q, pixel) && (pixel >> 24) != 0)
            return i == p->activeLayer() ? -1 : i;
    }
    return -1;
}

bool layerMenu(CZarelView &view, Point point) {
    PaperIF *p = paper(view);
    DocSender *doc = AreaTools::senderOf(view);
    if (p == nullptr || doc == nullptr)
        return false;
    const Point at = paperPixel(view, point);
    if (!insidePaper(view, at))
        return false;
    QMenu menu;
    for (std::int32_t i = p->layerCount() - 1; i >= 0; --i) {
        LayerInfo info;
        resetLayerInfo(info, 0);
        std::uint32_t pixel = 0;
        if (!p->layerInfo(i, info) || info.attrs.visible == 0 || info.isFolder ||
            !p->layerPixel(i, at, pixel) || (pixel >> 24) == 0)
            continue;
        menu.addAction(QString::fromStdString(info.name))->setData(kLayerMenuBase + i);
    }
    if (menu.isEmpty())
        return false;
    const QPoint screen = view.viewport()->mapToGlobal(QPoint(point.x, point.y));
    // Undoes the base added to each entry: layer 3 is stored as 1053 and comes back as 3. A result
    // below the base turns negative and counts as no choice.
    const std::int32_t chosen = menuRunner()(menu, screen) - kLayerMenuBase;
    // Picking the layer that is already active counts as handled but sends nothing.
    if (chosen < 0 || chosen == p->activeLayer())
        return chosen >= 0;
    if (subOf(view) == LayerSub::kTransform)
        return switchTransformLayer(view, chosen, !altDown()) || true;
    LayerSenders(*doc).setActiveLayer(chosen);
    return true;
}

// Answers true for a refused press as well, which keeps the press with this tool; s.refused then
// makes the drag idle and the release end without a command.
bool movePress(CZarelView &view, std::int32_t sub, Point point) {
    LayerToolState &s = LayerToolState::of(view);
    PaperIF *p = paper(view);
    if (p == nullptr)
        return false;
    // During a key move of the selected-layer tool a press on another layer's picture settles
    // what the keys gathered and drags that layer instead.
    if (s.keyMove && AreaTools::config().moveAutoSel &&
        (sub == LayerSub::kKeyMoveLayerAndSelection || sub == LayerSub::kKeySplit) &&
        layerUnderPoint(view, point) >= 0) {
        // Either way keyMove is cleared, so the code below starts a fresh drag. The sub-mode
        // passed in was the held one and is replaced by the tool the new drag belongs to.
        if (s.offset != Point{})
            commitMove(view, sub, s.offset);
        else
            endMove(view);
        sub = LayerSub::kMoveSelectedLayer;
    }
    s.pressing = true;
    s.lastPoint = point;
    s.paperStart = paperPixel(view, point);
    s.dragStart = snapDown(point, zoomFactor(view));
    s.layerBounds = boundsOf(view);
    // A key move in progress goes on: this drag adds to what it gathered.
    s.savedOffset = s.keyMove ? s.offset : Point{};
    if (s.keyMove)
        return true;
    s.refused = false;
    s.offset = {};
    if (sub == LayerSub::kMoveSelection || sub == LayerSub::kKeyMoveSelection) {
        if (!p->hasSelection(nullptr))
            s.refused = true;
        return true;
    }
    if (sub == LayerSub::kMoveSelectedLayer && AreaTools::config().moveAutoSel) {
        const std::int32_t under = layerUnderPoint(view, point);
        if (under >= 0)
            if (DocSender *doc = AreaTools::senderOf(view))
                LayerSenders(*doc).setActiveLayer(under);
        // The active layer may just have changed, and the limit must follow the layer that will
        // really move.
        s.layerBounds = boundsOf(view);
    }
    s.copy = sub == LayerSub::kMoveSelectedLayer && altDown();
    if (!checkLayerVisible(view)) {
        s.refused = true;
        s.offset = {};
        return true;
    }
    showMoveRow(view, {0, 0});
    // The layer choice above has to come first, since the split is taken from the active layer.
    if (sub == LayerSub::kMoveSelectedLayer || sub == LayerSub::kSplit)
        beginLayerSplit(view, &point);
    // The view draws fast while the layer moves.
    view.dropQualityForDrag();
    // Ctrl turns the drag into a key move, so the release leaves it pending. This must be set
    // before holdSubMode, which picks the held sub-mode by it.
    if (ctrlDown() && (view.inputFlags & CZarelView::kHooked) == 0)
        s.keyMove = true;
    holdSubMode(view);
    return true;
}

bool moveDrag(CZarelView &view, std::int32_t sub, Point point) {
    LayerToolState &s = LayerToolState::of(view);
    if (!s.pressing || point == s.lastPoint)
        return true;
    s.lastPoint = point;
    if (s.refused)
        return true;
    const Point now = paperPixel(view, point);
    // Measured from the press, not from the last mouse event, so limiting at the edge never builds
    // up an error. A press at (100, 50) and a pointer at (130, 45) with (5, 0) saved give (35,
    // -5).
    const Point offset{now.x - s.paperStart.x + s.savedOffset.x,
                       now.y - s.paperStart.y + s.savedOffset.y};
    applyOffset(view, sub, offset);
    view.showCursorInfo(&point, true);
    view.showDragInfo(s.dragStart, point);
    return true;
}

bool moveRelease(CZarelView &view, std::int32_t sub, const Point *point) {
    LayerToolState &s = LayerToolState::of(view);
    if (!s.pressing) {
        // The release of a press that never reached this tool, or a broken drag.
        if (point == nullptr && !s.keyMove)
            endMove(view);
        return false;
    }
    s.pressing = false;
    if (point == nullptr) {
        endMove(view);
        return true;
    }
    // A key move outlives the release and waits for Enter, a double click or Escape.
    if (s.keyMove)
        return true;
    const Point now = paperPixel(view, *point);
    // A pointer that hasn't moved since the last drag event reuses the offset already shown. A
    // newer point is measured afresh and limited in commitMove; savedOffset plays no part, because
    // key moves have returned above.
    const Point offset =
        *point == s.lastPoint ? s.offset : Point{now.x - s.paperStart.x, now.y - s.paperStart.y};
    // A click without movement ends here, so no empty command is sent.
    if (s.refused || (offset.x == 0 && offset.y == 0)) {
        endMove(view);
        return true;
    }
    commitMove(view, sub, offset);
    return true;
}

// True means the key was used up. Without a key move in progress, Enter and Escape are passed on,
// and during a drag only Escape is taken.
bool moveKey(CZarelView &view, std::int32_t sub, std::uint32_t key) {
    LayerToolState &s = LayerToolState::of(view);
    if (s.pressing) {
        if (key != vk::kEscape)
            return false;
        // Clears pressing before the button is ended, so a release that still arrives finds no
        // drag to commit.
        endMove(view);
        view.endButton(CZarelView::kLeft, nullptr);
        return true;
    }
    const bool arrow = key >= vk::kLeft && key <= vk::kDown;
    // The arrow that enters the key move moves by one pixel, Shift or not.
    const bool entering = !s.keyMove;
    if (entering) {
        if (!arrow || (view.inputFlags & CZarelView::kHooked) != 0)
            return false;
        if ((sub == LayerSub::kMoveSelection || sub == LayerSub::kKeyMoveSelection) &&
            !paperHasSelection(view))
            return false;
        // The user has been warned, so the arrow is used up without starting a move.
        if (movesLayer(sub) && !checkLayerVisible(view))
            return true;
        s.layerBounds = boundsOf(view);
        s.copy = sub == LayerSub::kMoveSelectedLayer && altDown();
        if (sub == LayerSub::kMoveSelectedLayer)
            beginLayerSplit(view, nullptr);
        if (movesLayer(sub))
            view.dropQualityForDrag();
        s.keyMove = true;
        s.offset = {};
        holdSubMode(view);
    } else if (key == vk::kReturn) {
        // Enter is used up even when the command fails.
        return commitMove(view, sub, s.offset) || true;
    } else if (key == vk::kEscape) {
        endMove(view);
        return true;
    } else if (!arrow) {
        return false;
    }
    static constexpr Point kSteps[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    // The arrow codes are consecutive in the order left, up, right, down, and the table must keep
    // that order.
    const Point step = kSteps[key - vk::kLeft];
    const std::int32_t k = !entering && shiftDown() ? 10 : 1;
    // Adds to the stored, already limited offset, so presses against the edge don't pile up. Right
    // and then Shift with Right give 1 and then 11.
    applyOffset(view, sub, {s.offset.x + step.x * k, s.offset.y + step.y * k});
    return true;
}

bool moveDoubleClick(CZarelView &view, std::int32_t sub) {
    LayerToolState &s = LayerToolState::of(view);
    if (!s.keyMove)
        return false;
    commitMove(view, sub, s.offset);
    return true;
}

// Drops the pending move with the same teardown as commitMove but no command. It may also be
// called with no move under way, and then skips the repaint; that is why due is read before
// resetMove clears the flags.
void endMove(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    const bool due = s.moved || s.keyMove || s.split;
    setSelectionOffset(view, {0, 0});
    clearPreviews(view);
    view.applyPendingQuality();
    resetMove(s);
    releaseSubMode(view);
    giveBackKeyHook(view);
    showMovePageRows(view);
    if (ViewInputHost *h = CZarelView::services().host)
        h->clearDragInfo();
    if (due)
        repaint(view);
}

// Passes its sub-mode on directly and doesn't call holdSubMode, which does nothing while a
// temporary tool is hooked. The hook is given back when the move is committed or ended.
bool beginKeySelectionMove(CZarelView &view, Point step) {
    if (!paperHasSelection(view) ||
        !view.temporaryTool().hookForKeys({Mode::kLayerTools, LayerSub::kKeyMoveSelection}))
        return false;
    LayerToolState &s = LayerToolState::of(view);
    resetMove(s);
    s.keyMove = true;
    s.layerBounds = boundsOf(view);
    applyOffset(view, LayerSub::kKeyMoveSelection, step);
    return true;
}

// Sets the total offset instead of adding to it, and answers false unless one of the key-move
// sub-modes is current.
bool keyMoveTo(CZarelView &view, Point offset) {
    const std::int32_t sub = subOf(view);
    switch (sub) {
    case LayerSub::kKeyMoveLayer:
    case LayerSub::kKeyMoveSelection:
    case LayerSub::kKeyMoveLayerAndSelection:
    case LayerSub::kKeySplit:
        applyOffset(view, sub, offset);
        return true;
    default:
        return false;
    }
}

// The outline's offset is kept in window pixels, so a change of scale or rotation makes it stale,
// while s.offset in paper pixels still holds and serves to compute it again.
void reprojectMove(CZarelView &view) {
    LayerToolState &s = LayerToolState::of(view);
    const std::int32_t sub = subOf(view);
    if ((s.keyMove || s.pressing) && movesSelection(sub) && paperHasSelection(view))
        setSelectionOffset(view, windowVector(view, s.offset));
}

} // namespace LayerTools

} // namespace morvane
