#pragma once

#include "core/base/box.h"
#include "core/tools/transformFrame.h"
#include "gui/modes/modeMngr.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QMenu;
class QPainter;
class QPoint;

namespace morvane {

class CZarelView;
class CZarelDoc;
class DocSender;

// The state of mode 6 (gradient, trimming, moves, splits, rect tracker, transform) in one view.
struct LayerToolState {
    // --- moves -------------------------------------------------------------------------
    // Press point (window) rounded down to the integer zoom factor, the last handled point and
    // the paper pixel under the press.
    Point dragStart{};
    Point lastPoint{};
    Point paperStart{};
    // The move in paper pixels, and what the key moves had gathered before this drag.
    Point offset{};
    Point savedOffset{};
    // The content that moves, where the preview redraws.
    Box layerBounds{};
    bool copy = false;
    bool refused = false;
    bool moved = false;
    // Arrow keys move, Enter commits, Escape cancels; presses add drags to it.
    bool keyMove = false;
    // The selected part is split off: the document's edit target holds it.
    bool split = false;
    bool pressing = false;
    // While a key move or a split is pending, the mode manager's sub-mode of mode 6 is its key
    // or split tool (held), in place of the tool it began in (base); -1 when none is held.
    std::int32_t heldSub = -1;
    std::int32_t baseSub = 0;

    // --- the frame of the tracker and the transform ---------------------------------------
    bool frameShown = false;
    FrameCorners paper{};
    // While a handle is grabbed: the paper frame, the window frame (16.16) and the window
    // point of the press, and the whole-pixel window corners that follow the pointer.
    std::int32_t zone = FrameZone::kNone;
    bool outer = false;
    bool freeDrag = false;
    FrameCorners pressPaper{};
    FrameCorners pressWindow{};
    Point pressPoint{};
    std::array<Point, 4> dragCorners{};

    // --- the rect tracker ---------------------------------------------------------------
    Box cropRect{};
    // The tool the tracker replaced; mode -1 none.
    ToolPair trackerSaved{-1, -1};
    Box pressBox{};

    // --- the transform ------------------------------------------------------------------
    Box source{};
    bool selection = false;
    bool freeMode = false;
    // The free-transform command entered the tool; the tool to go back to.
    bool freeTransform = false;
    ToolPair freeSaved{0, 0};
    // The transform copies the source instead of cutting it (Alt at the first press).
    bool keepSource = false;
    // The working image of the live picture was weighted by its alpha.
    bool previewWeighted = false;
    // The frame the live picture shows.
    FrameCorners shownFrame{};
    // A settled frame of the transform, as Undo and Redo inside the tool step through them.
    struct FrameStep {
        FrameCorners paper{};
        bool freeMode = false;
        bool operator==(const FrameStep &) const = default;
    };
    // The frames before each settled edit since the transform began (the last is the newest),
    // and the edits undone since the last new one.
    std::vector<FrameStep> frameUndo;
    std::vector<FrameStep> frameRedo;
    // Tool changes this view has heard of (entered or left mode 6).
    std::uint32_t notices = 0;

    static LayerToolState &of(CZarelView &view);
};

// The tool options window's position and size rows as the move, trimming and tracker tools
// fill them. The frame installs them with the window; without them nothing is shown.
class ToolOptionRows {
public:
    using Range = std::pair<std::int32_t, std::int32_t>;
    virtual ~ToolOptionRows() = default;
    // A layer move's offset with the ranges of its two values, in the position row.
    virtual void showMove(Point offset, Range x, Range y) = 0;
    // A box of the trimming drag or of the rect tracker, in both rows.
    virtual void showBox(const Box &box) = 0;
    // The rows as the current tool's page shows them, once a move or a tracker ends.
    virtual void showPageRows() = 0;
};

// The steps of mode 6 the handler table, the menus and the tests reach.
namespace LayerTools {

// The options window's rows; null takes them away.
void setOptionRows(ToolOptionRows *rows);
ToolOptionRows *optionRows();

// Installs mode 6's handlers and the views' tool commands (free transform, tracker boxes).
void install();

// Shows a pop-up menu at a screen point: the chosen item's data, or 0. Tests answer in its
// place.
using MenuRunner = std::function<int(QMenu &menu, const QPoint &screen)>;
MenuRunner &menuRunner();

// The frame in window 16.16 as shown now.
FrameCorners windowFrame(CZarelView &view);
// Paper 16.16 under a window point, and back.
Point windowToPaper(CZarelView &view, Point window);
// The frame of the tracker or the transform with its handles, into the window image.
bool drawFrame(CZarelView &view, QPainter &painter);

// Moves (sub-modes 2 to 9).
bool movePress(CZarelView &view, std::int32_t sub, Point point);
bool moveDrag(CZarelView &view, std::int32_t sub, Point point);
bool moveRelease(CZarelView &view, std::int32_t sub, const Point *point);
bool moveKey(CZarelView &view, std::int32_t sub, std::uint32_t key);
bool moveDoubleClick(CZarelView &view, std::int32_t sub);
bool layerMenu(CZarelView &view, Point point);
// Ends a move without committing: previews cleared, key mode left.
void endMove(CZarelView &view);
// After a zoom or rotation: the selection offset of the view follows.
void reprojectMove(CZarelView &view);
// The topmost visible layer with colour under a window point, -1 for none or the active one.
std::int32_t layerUnderPoint(CZarelView &view, Point point);
// Whether a window point lies inside the paper's selection.
bool insideSelection(CZarelView &view, Point point);
// Whether the selected part of the active layer can be split off at a window point (anywhere
// for none): the paper has a selection, the point lies inside it, and the layer is no empty
// folder.
bool splitPossible(CZarelView &view, const Point *point);
// Whether a press at a window point moves the selection (the selection tools): inside it, with
// no Shift, Ctrl or Alt held.
bool pressMovesSelection(CZarelView &view, Point point);
// The selection tools' arrow key: the key selection move (sub-mode 6) hooked over the current
// tool, its outline shifted by step (paper pixels); further arrows add to it (ten pixels with
// Shift), Enter commits one move, Escape drops it. False when the paper has no selection or a
// tool is already hooked.
bool beginKeySelectionMove(CZarelView &view, Point step);
// A pending key move (sub-modes 5, 6, 7 and 9) goes to the offset typed into the options
// window; false when none is pending.
bool keyMoveTo(CZarelView &view, Point offset);

// The rect tracker (sub-mode 10) and trimming (1).
bool startRectTracker(CZarelView &view, Point a, Point b);
bool startTrackerRect(CZarelView &view, const Box &rect);
bool reopenTracker(CZarelView &view);
bool trackerFromDrag(CZarelView &view, Point start, Point end);
bool fitTrackerToPaper(CZarelView &view);
// The tracker follows the box typed into the options window (only while it shows the
// tracker's page); the box is not published back.
bool setTrackerFromOptions(CZarelView &view, const Box &rect);
bool cropToTracker(CZarelView &view);
bool endRectTracker(CZarelView &view, bool runEnd);
// The view's tracker frame and any grab of it go, the view repaints at once and the options
// window shows its page's rows again.
void hideTrackerFrame(CZarelView &view);
// The tool the tracker replaced becomes current again, after the current tool's end at the
// cursor when runEnd; false when the view keeps none.
bool giveBackTrackedTool(CZarelView &view, bool runEnd);
bool trackerPress(CZarelView &view, Point point);
bool trackerDrag(CZarelView &view, Point point);
bool trackerRelease(CZarelView &view, const Point *point);
bool trackerKey(CZarelView &view, std::uint32_t key);
bool trackerAltKey(CZarelView &view, std::uint32_t key);
std::int32_t trackerZone(CZarelView &view, Point point);
// The crop menu (33360, 33361, 33362, 33367) at a screen point.
bool cropMenu(CZarelView &view, Point point);

// The gradient (0): a dragged line filled with the current gradient.
bool commitGradient(CZarelView &view, Point start, Point end);

// The transform (sub-mode 11).
bool beginTransform(CZarelView &view, bool keepIfSame, bool cut);
bool transformPress(CZarelView &view, Point point);
bool transformDrag(CZarelView &view, Point point);
bool transformRelease(CZarelView &view, const Point *point);
bool transformKey(CZarelView &view, std::uint32_t key);
bool transformAltKey(CZarelView &view, std::uint32_t key);
bool commitTransform(CZarelView &view, std::int32_t nextLayer);
bool resetTransform(CZarelView &view);
bool repeatLastTransform(CZarelView &view);
// Forgets the transform remembered for repeating (as at program start).
void forgetLastTransform();
bool nudgeTransform(CZarelView &view, std::int32_t dx, std::int32_t dy);
// Undo (back) or Redo of the frame edits made since the transform began, before any command
// is undone: false when there is none that way, so the document's own step follows.
bool stepFrameEdit(CZarelView &view, bool back);
bool canStepFrameEdit(CZarelView &view, bool back);
void endTransformTool(CZarelView &view);
std::int32_t transformZone(CZarelView &view, Point point, bool &outer, bool &free);
// Another layer picked while the transform runs (Ctrl+click, the layer menu, the layer
// window): a changed frame is committed first; the transform then begins on that layer,
// cutting when cut. False when the layer is already active.
bool switchTransformLayer(CZarelView &view, std::int32_t layer, bool cut);
bool enterFreeTransform(CZarelView &view);
bool leaveFreeTransform(CZarelView &view);
bool transformActive(CZarelView &view);

// The free-corner key of the frames: Ctrl, or Shift when Alt does not pick colours.
bool freeCornerKey(CZarelView &view);
// Repaints the whole view at once.
void repaint(CZarelView &view);
// The mode manager's sub-mode of mode 6.
std::int32_t subOf(const CZarelView &view);
ToolPair currentTool();
bool switchTool(CZarelView &view, ToolPair tool);

} // namespace LayerTools

} // namespace morvane
