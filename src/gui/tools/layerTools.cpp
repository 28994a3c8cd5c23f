// Mode 6: the handler table that dispatches by sub-mode to the gradient, trimming, move, split,
// rect tracker and transform tools, the frame they share, and the views' tool commands.
#include "core/app/commandIds.h"
#include "core/cmd/paperIF.h"
#include "core/paper/layers/layerInfo.h"
#include "gui/base/commandTarget.h"
#include "gui/base/toolModes.h"
#include "gui/doc/docFrame.h"
#include "gui/doc/docSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "gui/tools/areaOutline.h"
#include "gui/tools/areaToolHost.h"
#include "gui/tools/layerToolState.h"
#include "gui/tools/toolCommon_p.h"
#include "gui/tools/toolCursors.h"
#include "gui/tools/toolFamilies.h"
#include "gui/view/viewTemporaryTool.h"
#include "gui/view/zarelView.h"
#include "platform/virtualKeys.h"

#include <QImage>
#include <QMenu>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>

namespace morvane {

namespace {

using namespace ToolCommon;

// Routes the input of one tool mode to the tool its sub-mode names, which the handlers ask subOf
// for afresh. install registers the handlers and the command object, through which presses, moves,
// keys, painting and mode notices come in. Sub-modes up to kTrim draw with the view's AreaOutline
// and have their finished line or box carried out in commit; the others keep their progress in
// LayerToolState, made for a view on first use and dropped when it is destroyed. The options rows
// are a borrowed pointer that may be null.
std::map<const CZarelView *, std::unique_ptr<LayerToolState>> gStates;
ToolOptionRows *gOptionRows = nullptr;

// Callers ask this for sub-modes up to kTrim, so the answer is a line for the gradient and a box
// for trimming.
OutlineKind outlineKindOf(std::int32_t sub) {
    return sub == LayerSub::kGradient ? OutlineKind::kLine : OutlineKind::kBox;
}

// A range test that leans on the numeric order of LayerSub: a value placed between these two is
// sent to the move functions by each handler that asks here.
bool isMove(std::int32_t sub) {
    return sub >= LayerSub::kMoveLayer && sub <= LayerSub::kKeySplit;
}

// Without a host there is nothing to tell views apart, so the view counts as active.
bool activeView(const CZarelView &view) {
    ViewInputHost *h = CZarelView::services().host;
    return h == nullptr || h->isActiveView(view);
}

// The trimming box from the paper pixel under the drag's start to the one under the pointer, in
// the options window's rows.
void showTrimBox(CZarelView &view, Point start, Point now) {
    ToolOptionRows *rows = LayerTools::optionRows();
    if (rows == nullptr)
        return;
    const Point a = paperPixel(view, start), b = paperPixel(view, now);
    // The size is the plain difference of the two pixels, made positive: from column 10 to column
    // 14 the width reads 4, and a press that has not moved reads 0.
    rows->showBox({a.x, a.y, std::abs(b.x - a.x), std::abs(b.y - a.y)});
}

void showTrimPageRows() {
    if (ToolOptionRows *rows = LayerTools::optionRows())
        rows->showPageRows();
}

bool leftPress(CZarelView &view, const ViewMouse &mouse) {
    const std::int32_t sub = LayerTools::subOf(view);
    if (sub <= LayerSub::kTrim) {
        const bool began = AreaOutline::of(view).begin(mouse.point, outlineKindOf(sub));
        // The rows are filled at once with a box of no size, and just when the outline really
        // began, so a refused press leaves them alone.
        if (began && sub == LayerSub::kTrim)
            showTrimBox(view, mouse.point, mouse.point);
        return began;
    }
    if (isMove(sub))
        return LayerTools::movePress(view, sub, mouse.point);
    // subOf stays within 0 to 11, so after the outlines and the moves just the tracker and the
    // transform remain. leftMove, leftRelease and keyDown end in the same two-way choice.
    return sub == LayerSub::kRectTracker ? LayerTools::trackerPress(view, mouse.point)
                                         : LayerTools::transformPress(view, mouse.point);
}

bool leftMove(CZarelView &view, const ViewMouse &mouse) {
    const std::int32_t sub = LayerTools::subOf(view);
    if (sub <= LayerSub::kTrim) {
        AreaOutline &outline = AreaOutline::of(view);
        const bool handled =
            outline.update(mouse.point, outlineKindOf(sub), view.constrainKeyDown(), false);
        // Moves can arrive without the button held; the flag keeps them from overwriting the rows.
        // The box starts at the outline's anchor, not at the last pointer position.
        if (sub == LayerSub::kTrim && (view.inputFlags & CZarelView::kLeftDown) != 0)
            showTrimBox(view, outline.anchor, mouse.point);
        return handled;
    }
    if (isMove(sub))
        return LayerTools::moveDrag(view, sub, mouse.point);
    return sub == LayerSub::kRectTracker ? LayerTools::trackerDrag(view, mouse.point)
                                         : LayerTools::transformDrag(view, mouse.point);
}

// A null mouse means the drag was broken off rather than let go at a point. The tools get that as
// a null point and have to accept it.
bool leftRelease(CZarelView &view, const ViewMouse *mouse) {
    const Point *point = pointOf(mouse);
    const std::int32_t sub = LayerTools::subOf(view);
    if (sub <= LayerSub::kTrim) {
        AreaOutline &outline = AreaOutline::of(view);
        // A click without movement draws no gradient and starts no tracker.
        if (point != nullptr && *point == outline.anchor) {
            // The outline is dropped instead of released, so a drag without length is not passed
            // on as a finished one.
            outline.endOutline();
            return true;
        }
        // A broken-off trimming drag leaves the rows as its page has them.
        if (point == nullptr && sub == LayerSub::kTrim)
            showTrimPageRows();
        return outline.release(point, outlineKindOf(sub), view.constrainKeyDown());
    }
    if (isMove(sub))
        return LayerTools::moveRelease(view, sub, point);
    return sub == LayerSub::kRectTracker ? LayerTools::trackerRelease(view, point)
                                         : LayerTools::transformRelease(view, point);
}

bool doubleClick(CZarelView &view, const ViewMouse &) {
    const std::int32_t sub = LayerTools::subOf(view);
    if (sub == LayerSub::kTrim)
        return LayerTools::reopenTracker(view);
    if (isMove(sub))
        return LayerTools::moveDoubleClick(view, sub);
    if (sub == LayerSub::kRectTracker) {
        // The crop comes first because ending the tracker gives up the box it works from. Its
        // result is not looked at: the tracker ends either way.
        LayerTools::cropToTracker(view);
        return LayerTools::endRectTracker(view, true);
    }
    // Also the way out for the gradient, where the comparison fails and the double click counts as
    // not handled.
    return sub == LayerSub::kTransform && LayerTools::commitTransform(view, -1);
}

bool rightPress(CZarelView &view, const ViewMouse &mouse) {
    switch (LayerTools::subOf(view)) {
    case LayerSub::kGradient:
        if (!AreaTools::config().toolRBtnSpuit)
            return false;
        // The right button picks into the foreground unless Shift asks for the background.
        return pickColor(view, shiftDown() ? mouse : mouse.asLeft());
    case LayerSub::kTrim:
    case LayerSub::kRectTracker:
        // The tool options' crop menu, while that window is not there, at the pointer.
        return LayerTools::cropMenu(view, mouse.point);
    case LayerSub::kMoveSelectedLayer:
    case LayerSub::kTransform:
        return LayerTools::layerMenu(view, mouse.point);
    default:
        return false;
    }
}

// The program's cursors outside a frame, by zone code 0..8: turning from the corners and
// shearing from the edges; a free frame moves a corner alone, and with Ctrl an edge alone.
std::int32_t outerZoneCursor(std::int32_t zone, bool free) {
    // The tables are read as three rows of three: 0, 2, 6 and 8 are corners, 1, 3, 5 and 7 edges,
    // 4 the middle. Zone 1 gives cursor 262 on a fixed or a free frame, but 289 on a free one with
    // Ctrl held.
    static constexpr std::int32_t kFixed[9] = {212, 262, 213, 264, 149, 265, 214, 263, 215};
    static constexpr std::int32_t kFree[9] = {258, 262, 259, 264, 149, 265, 260, 263, 261};
    static constexpr std::int32_t kFreeCtrl[9] = {258, 289, 259, 291, 149, 292, 260, 290, 261};
    // Has to come before the lookup, since zone codes outside the tables exist. zoneCursor turns
    // the 0 into the plain arrow.
    if (zone < 0 || zone > 8)
        return 0;
    return (!free ? kFixed : ctrlDown() ? kFreeCtrl : kFree)[zone];
}

QCursor zoneCursor(CZarelView &view, std::int32_t zone, bool outer, bool free) {
    if (outer) {
        const std::int32_t number = outerZoneCursor(zone, free);
        return number != 0 ? ToolCursors::cursorOf(number) : QCursor(Qt::ArrowCursor);
    }
    // Mirroring the view swaps the two diagonals, so their cursors change places; the vertical and
    // horizontal ones look the same either way.
    const bool flipped = view.isFlipped();
    switch (zone) {
    case 0:
    case 8:
        return QCursor(flipped ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor);
    case 2:
    case 6:
        return QCursor(flipped ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    case 1:
    case 7:
        return QCursor(Qt::SizeVerCursor);
    case 3:
    case 5:
        return QCursor(Qt::SizeHorCursor);
    case FrameZone::kInside:
        return ToolCursors::cursorOf(149);
    case FrameZone::kBand:
        return ToolCursors::cursorOf(208);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

bool hover(CZarelView &view, const ViewMouse &mouse) {
    view.defaultHover(&mouse.point);
    const std::int32_t sub = LayerTools::subOf(view);
    LayerToolState &s = LayerToolState::of(view);
    QCursor cursor;
    if (sub == LayerSub::kRectTracker && s.frameShown) {
        cursor = zoneCursor(view, LayerTools::trackerZone(view, mouse.point), false, false);
    } else if (sub == LayerSub::kTransform && s.frameShown) {
        bool outer = false, free = false;
        // During a grab the zone and flags of the press are kept, so the cursor does not change as
        // the pointer crosses other parts of the frame. Hit-testing is left to the case where
        // nothing is grabbed.
        const bool grabbed = s.zone != FrameZone::kNone;
        const std::int32_t zone =
            grabbed ? s.zone : LayerTools::transformZone(view, mouse.point, outer, free);
        cursor = zoneCursor(view, zone, grabbed ? s.outer : outer, grabbed ? s.freeDrag : free);
    } else if (sub == LayerSub::kMoveSelectedLayer || sub == LayerSub::kKeySplit) {
        // ToolCursors sets the cursor itself here, so the assignment at the end is skipped and the
        // hover is reported as not handled.
        ToolCursors::show(view, ToolCursors::moveCursor(view, mouse.point));
        return false;
    } else {
        return false;
    }
    view.cursor = cursor;
    view.viewport()->setCursor(cursor);
    return true;
}

bool keyDown(CZarelView &view, std::uint32_t key, std::int32_t, std::uint32_t) {
    const std::int32_t sub = LayerTools::subOf(view);
    if (sub <= LayerSub::kTrim) {
        // Escape belongs to these tools just while a drag runs; otherwise the key is left to
        // others.
        if (key != vk::kEscape || (view.inputFlags & CZarelView::kLeftDown) == 0)
            return false;
        if (sub == LayerSub::kTrim)
            showTrimPageRows();
        // The outline goes before the button is ended, and the null point says that there is no
        // place where the drag was let go.
        AreaOutline::of(view).endOutline();
        view.endButton(CZarelView::kLeft, nullptr);
        return true;
    }
    if (isMove(sub))
        return LayerTools::moveKey(view, sub, key);
    return sub == LayerSub::kRectTracker ? LayerTools::trackerKey(view, key)
                                         : LayerTools::transformKey(view, key);
}

bool sysKeyDown(CZarelView &view, std::uint32_t key, std::int32_t, std::uint32_t) {
    const std::int32_t sub = LayerTools::subOf(view);
    if (sub == LayerSub::kRectTracker)
        return LayerTools::trackerAltKey(view, key);
    return sub == LayerSub::kTransform && LayerTools::transformAltKey(view, key);
}

bool overlay(CZarelView &view, QPainter &painter) {
    const std::int32_t sub = LayerTools::subOf(view);
    if (sub <= LayerSub::kTrim)
        return drawOutline(view, painter, outlineKindOf(sub));
    return (sub == LayerSub::kRectTracker || sub == LayerSub::kTransform) &&
           LayerTools::drawFrame(view, painter);
}

bool commit(CZarelView &view, Point anchor, Point end) {
    // The host's drag display is cleared before the tool runs, so it goes even when the tool then
    // fails.
    if (ViewInputHost *h = CZarelView::services().host)
        h->clearDragInfo();
    switch (LayerTools::subOf(view)) {
    case LayerSub::kGradient:
        return LayerTools::commitGradient(view, anchor, end);
    case LayerSub::kTrim:
        return LayerTools::trackerFromDrag(view, anchor, end);
    default:
        return false;
    }
}

// Drops unfinished work without carrying it out. The transform has no branch here: it is ended by
// notify when its tool is left.
bool endReset(CZarelView &view, const Point *point) {
    const std::int32_t sub = LayerTools::subOf(view);
    if (sub <= LayerSub::kTrim)
        AreaOutline::of(view).endOutline();
    else if (isMove(sub))
        LayerTools::endMove(view);
    else if (sub == LayerSub::kRectTracker && LayerToolState::of(view).frameShown)
        LayerTools::endRectTracker(view, false);
    return view.releaseButtons(point);
}

bool notify(CZarelView &view, std::int32_t code, std::uint32_t bits, const ModeChange *change) {
    const ToolPair transform{Mode::kLayerTools, LayerSub::kTransform};
    // Counted ahead of the early returns below, so switchTool can tell that the view was reached
    // even when it is inactive or the change concerns another tool.
    if (code == ModeNotify::kEntered || code == ModeNotify::kLeft)
        ++LayerToolState::of(view).notices;
    switch (code) {
    case ModeNotify::kEntered:
        if (change != nullptr && ToolPair{change->newMode, change->newSub} == transform) {
            // Every view hears of the tool, but the transform is the active paper's alone: the
            // others begin theirs once they are activated.
            if (!activeView(view))
                return false;
            // A temporary entry passes true for keepIfSame and leaves the undo mark as it is, so
            // the mark belongs to the lasting entry into the tool.
            const bool temporary = change->temporary != 0;
            if (!LayerTools::beginTransform(view, temporary, true))
                return false;
            // Inside the tool, Undo and Redo reach only the steps made since it began: not a
            // command before it, nor one undone before it, which its edit would stand on. A
            // view activated again enters the tool anew and keeps where it began.
            CZarelDoc *doc = view.document();
            if (!temporary && doc != nullptr && doc->transformUndoMark == -1)
                doc->transformUndoMark = static_cast<std::int32_t>(doc->newestUndoSerial());
            return true;
        }
        // A change may name the mode with sub-mode -1. The sub-mode in force then decides, and the
        // transform begins if that is the one.
        if (change != nullptr && change->newMode == Mode::kLayerTools && change->newSub == -1 &&
            LayerTools::subOf(view) == LayerSub::kTransform && activeView(view))
            return LayerTools::beginTransform(view, false, true);
        return false;
    case ModeNotify::kLeft:
        // A temporary switch away keeps both the undo mark and the running transform; leaving for
        // good resets the mark to -1, which lets the next entry set a new one.
        if (change != nullptr && ToolPair{change->prevMode, change->prevSub} == transform &&
            change->temporary == 0) {
            if (CZarelDoc *doc = view.document())
                doc->transformUndoMark = -1;
            LayerTools::endTransformTool(view);
            return true;
        }
        return false;
    case ModeNotify::kAfterUndoRedo:
        if (LayerTools::currentTool() == transform) {
            // The step may have changed the content the frame was laid round, so the old frame is
            // taken down before a new transform begins.
            LayerToolState::of(view).frameShown = false;
            return LayerTools::beginTransform(view, false, true);
        }
        return false;
    case ModeNotify::kViewChanged:
        // Scrolling and the like need just the repaint below; a new scale or rotation also changes
        // where a pending move lies in the window.
        if ((bits & (ModeNotify::kScaleBit | ModeNotify::kRotationBit)) != 0)
            LayerTools::reprojectMove(view);
        view.invalidateView();
        return true;
    case ModeNotify::kViewDestroyed:
        LayerTools::endMove(view);
        return true;
    default:
        return false;
    }
}

// The commands of the tools that the views answer.
enum ToolCommand : int {
    kFreeTransform = cmd::kFreeTransform,
    kFreeTransformBar = cmd::kFreeTransformButton,
    kTrackPaper = cmd::kTrackPaper,
    kTrackLayer = cmd::kTrackLayer,
    kTrackContent = cmd::kTrackContent,
    kTrackFit = cmd::kTrackFit,
    kUndo = cmd::kUndo,
    kRedo = cmd::kRedo,
};

// Without a paper the answer is false, so a caller that disables a command for empty folders
// leaves it enabled in that case.
bool emptyFolder(CZarelView &view) {
    PaperIF *p = paper(view);
    if (p == nullptr)
        return false;
    LayerInfo info;
    resetLayerInfo(info, LayerInfo::kFolder);
    return p->layerInfo(p->activeLayer(), info) && info.isFolder && info.folderChildCount == 0;
}

bool scriptPlaying(CZarelView &view) {
    CZarelDoc *doc = view.document();
    // A view without a document counts as playing, which greys out the tracker commands that ask
    // here.
    return doc == nullptr || doc->isPlaying();
}

// Writes out on success alone; callers must not read it after false. contentRect keeps to the same
// rule and also fails on an empty box.
bool layerRect(CZarelView &view, Box &out) {
    PaperIF *p = paper(view);
    LayerInfo info;
    resetLayerInfo(info, 0);
    if (p == nullptr || !p->layerInfo(p->activeLayer(), info))
        return false;
    out = info.rect;
    return true;
}

bool contentRect(CZarelView &view, Box &out) {
    PaperIF *p = paper(view);
    const std::optional<Box> content =
        p != nullptr ? p->layerContentRect(p->activeLayer()) : std::nullopt;
    if (!content || content->isEmpty())
        return false;
    out = *content;
    return true;
}

class ToolCommands final : public ViewToolCommands {
public:
    bool run(CZarelView &view, int id) override {
        switch (id) {
        case kUndo:
        case kRedo:
            // The transform's own frame edits first; without one the document steps.
            return LayerTools::stepFrameEdit(view, id == kUndo);
        case kFreeTransform:
            if (LayerToolState::of(view).freeTransform)
                LayerTools::leaveFreeTransform(view);
            else
                LayerTools::enterFreeTransform(view);
            return true;
        case kFreeTransformBar: {
            // The tool bar's button: a left click carries the transform out, a right click
            // cancels it (a free transform goes back to its tool, the tool's own frame goes
            // back to the untransformed layer); outside the transform tool it enters.
            const bool carryOut = viewInputHost().toolBarLeftPress();
            const bool free = LayerToolState::of(view).freeTransform;
            if (free && !carryOut)
                LayerTools::leaveFreeTransform(view);
            else if (!free &&
                     LayerTools::currentTool() != ToolPair{Mode::kLayerTools, LayerSub::kTransform})
                LayerTools::enterFreeTransform(view);
            else if (!free && !carryOut)
                LayerTools::resetTransform(view);
            else
                LayerTools::commitTransform(view, -1);
            return true;
        }
        case kTrackPaper: {
            const Size s = view.renderer.paperSize;
            LayerTools::startTrackerRect(view, {0, 0, s.w, s.h});
            return true;
        }
        case kTrackLayer: {
            // The command counts as handled even if the layer has no rectangle; then simply no
            // tracker starts.
            Box r;
            if (layerRect(view, r))
                LayerTools::startTrackerRect(view, r);
            return true;
        }
        case kTrackContent: {
            Box r;
            if (contentRect(view, r))
                LayerTools::startTrackerRect(view, r);
            return true;
        }
        case kTrackFit:
            LayerTools::fitTrackerToPaper(view);
            return true;
        default:
            return false;
        }
    }

    bool state(CZarelView &view, int id, CommandState &state) override {
        switch (id) {
        case kUndo:
        case kRedo:
            // Returning false leaves the state of Undo and Redo to the document, so the commands
            // are not disabled here when the transform has nothing to step.
            if (!LayerTools::canStepFrameEdit(view, id == kUndo))
                return false;
            state.enabled = true;
            return true;
        case kFreeTransform:
        case kFreeTransformBar:
            state.enabled = !emptyFolder(view);
            state.checked = LayerToolState::of(view).freeTransform;
            return true;
        case kTrackPaper:
            state.enabled = !scriptPlaying(view);
            return true;
        case kTrackLayer: {
            Box r;
            // The order of the tests matters: r holds the layer's rectangle just after layerRect
            // succeeded. A layer of the paper's size is not offered, as that size is already there
            // with the paper command.
            state.enabled =
                !scriptPlaying(view) && layerRect(view, r) && r.size() != view.renderer.paperSize;
            return true;
        }
        case kTrackContent: {
            Box r, l;
            // Offered when the content differs in size from both paper and layer. With a paper of
            // 800 x 600 and a layer of 400 x 300, content of 400 x 300 is greyed and 200 x 100 is
            // not; a layer rectangle that cannot be read does not disable it.
            state.enabled = !scriptPlaying(view) && contentRect(view, r) &&
                            r.size() != view.renderer.paperSize &&
                            (!layerRect(view, l) || r.size() != l.size());
            return true;
        }
        case kTrackFit: {
            // Works on a copy, so asking for the state does not move the tracker. The command is
            // enabled when the fit succeeds and would change the box.
            Box r = LayerToolState::of(view).cropRect;
            bool changed = false;
            state.enabled = TrackerBox::fitToPaper(r, view.renderer.paperSize, changed) && changed;
            return true;
        }
        default:
            return false;
        }
    }

    void viewDeactivated(CZarelView &view) override { LayerTools::leaveFreeTransform(view); }
};

} // namespace

// Returns the view's state, making it on first use. Each state sits in its own allocation, so
// references stay good while other views are added, until the view is destroyed.
LayerToolState &LayerToolState::of(CZarelView &view) {
    auto it = gStates.find(&view);
    if (it != gStates.end())
        return *it->second;
    const CZarelView *key = &view;
    // The captured pointer serves as a map key and is not followed, because by the time QObject
    // sends destroyed the derived view is already gone. Erasing the entry also gives a later view
    // at the same address a fresh state.
    QObject::connect(&view, &QObject::destroyed, [key] { gStates.erase(key); });
    return *gStates.emplace(key, std::make_unique<LayerToolState>()).first->second;
}

namespace LayerTools {

// The pointer is not owned: whoever installs the rows has to pass null before they are destroyed.
void setOptionRows(ToolOptionRows *rows) {
    gOptionRows = rows;
}

ToolOptionRows *optionRows() {
    return gOptionRows;
}

void install() {
    ViewModeHandlers row;
    row.doubleClicks = true;
    row.leftPress = &leftPress;
    row.leftMove = &leftMove;
    row.leftRelease = &leftRelease;
    row.doubleClick = &doubleClick;
    row.rightPress = &rightPress;
    row.hover = &hover;
    row.keyDown = &keyDown;
    row.sysKeyDown = &sysKeyDown;
    row.overlay = &overlay;
    row.commit = &commit;
    row.endReset = &endReset;
    row.notify = &notify;
    installModeHandlers(Mode::kLayerTools, row);
    // Static, because the services keep its address after this function returns.
    static ToolCommands commands;
    CZarelView::services().toolCommands = &commands;
}

MenuRunner &menuRunner() {
    // exec waits until the menu closes and gives null when nothing was chosen. As that comes back
    // as 0, no menu item should carry 0 as its data.
    static MenuRunner runner = [](QMenu &menu, const QPoint &screen) {
        const QAction *chosen = menu.exec(screen);
        return chosen != nullptr ? chosen->data().toInt() : 0;
    };
    return runner;
}

std::int32_t subOf(const CZarelView &view) {
    const std::int32_t s = subMode(view);
    // Out-of-range values fall back to 0, the gradient, so the handlers can rely on a number from
    // 0 to 11.
    return s >= 0 && s <= 11 ? s : 0;
}

ToolPair currentTool() {
    const ModeMngr *modes = CZarelView::services().modes;
    return modes != nullptr ? modes->currentTool() : ToolPair{};
}

bool switchTool(CZarelView &view, ToolPair tool) {
    ModeMngr *modes = CZarelView::services().modes;
    if (modes == nullptr)
        return false;
    LayerToolState &s = LayerToolState::of(view);
    const ToolPair before = modes->currentTool();
    // Remembered before the change: if the count is the same afterwards, no enter or leave notice
    // came through to this view, and it is sent below by hand. Without that check a view already
    // reached would be told twice.
    const std::uint32_t notices = s.notices;
    modes->setModeValue(nullptr, tool, false, false);
    // A view the manager does not reach (no frame to list it) is told directly.
    if (s.notices == notices && before != tool) {
        ModeChange change;
        change.prevMode = before.mode;
        change.prevSub = before.sub;
        change.newMode = tool.mode;
        change.newSub = tool.sub;
        view.applyModeChange(change);
    }
    // Asks the manager again instead of assuming success, so a refused change gives false.
    return modes->currentTool() == tool;
}

bool freeCornerKey(CZarelView &) {
    const bool ctrlKey = CZarelView::settings().toolAltSpuit;
    return ctrlKey ? ctrlDown() : shiftDown();
}

void repaint(CZarelView &view) {
    // Marked stale first, since the viewport's repaint draws at once instead of waiting for the
    // event loop.
    view.invalidateView();
    view.viewport()->repaint();
}

Point windowToPaper(CZarelView &view, Point window) {
    return view.renderer.viewToPaper(Point{window.x * 65536, window.y * 65536});
}

FrameCorners windowFrame(CZarelView &view) {
    const FrameCorners &p = LayerToolState::of(view).paper;
    FrameCorners out;
    view.renderer.paperQuadToView(p.data(), true, out.data());
    return out;
}

bool drawFrame(CZarelView &view, QPainter &painter) {
    LayerToolState &s = LayerToolState::of(view);
    if (!s.frameShown)
        return false;
    // The dotted line is plotted straight into pixels, which needs a QImage; for other devices the
    // cast gives null.
    auto *image = dynamic_cast<QImage *>(painter.device());
    if (image == nullptr) {
        // Painted on the window itself: the frame is plotted into a clear picture of the
        // window's size, which then goes over it.
        const QPaintDevice *device = painter.device();
        QImage frame(device->width(), device->height(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter onFrame(&frame);
        // Calls itself once: this painter's device is a QImage, so the inner call takes the direct
        // path below.
        drawFrame(view, onFrame);
        onFrame.end();
        painter.drawImage(0, 0, frame);
        return true;
    }
    // While a handle is held the frame follows the whole-pixel corners under the pointer;
    // otherwise it is projected anew from the paper frame and so keeps up with zoom and scrolling.
    const FrameShape shape = s.zone != FrameZone::kNone ? FrameShape::ofPixels(s.dragCorners)
                                                        : FrameShape::of(windowFrame(view));
    // The dotted outline is not clipped: the frame may reach beyond the paper.
    const std::array<Point, 4> everywhere{
        Point{-0x40000000, -0x40000000}, Point{0x3FFFFFFF, -0x40000000},
        Point{0x3FFFFFFF, 0x3FFFFFFF}, Point{-0x40000000, 0x3FFFFFFF}};
    // One phase serves the four sides, so the dots run on round the corners instead of starting
    // over at each.
    std::int32_t phase = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point a = shape.corners[i], b = shape.corners[(i + 1) % 4];
        plotDottedLine(*image, a, b, everywhere, phase);
    }
    for (const Point &h : shape.handles) {
        // A white square of 5 inside a black one of 7 leaves a border of one pixel, centred on the
        // handle: at x 50, black covers 47 to 53 and white 48 to 52.
        painter.fillRect(h.x - 3, h.y - 3, 7, 7, Qt::black);
        painter.fillRect(h.x - 2, h.y - 2, 5, 5, Qt::white);
    }
    return true;
}

bool commitGradient(CZarelView &view, Point start, Point end) {
    DocSender *doc = AreaTools::senderOf(view);
    CZarelDoc *document = view.document();
    if (doc == nullptr || document == nullptr)
        return false;
    Point a = windowToPaper(view, start);
    Point b = windowToPaper(view, end);
    if (view.constrainKeyDown()) {
        // Multiples of 15 degrees in paper space, the length kept.
        const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
        const double step = std::numbers::pi / 12.0;
        // Rounds the angle to the nearest step. A drag of (100, 20) paper pixels lies at about
        // 11.3 degrees, becomes 15, and with its length of about 102 ends near (98.5, 26.4).
        const double angle = std::round(std::atan2(dy, dx) / step) * step;
        const double len = std::hypot(dx, dy);
        b = {a.x + static_cast<std::int32_t>(std::lround(len * std::cos(angle))),
             a.y + static_cast<std::int32_t>(std::lround(len * std::sin(angle)))};
    }
    // When the tool was hooked in from the brush, the fill takes the brush's opacity instead of
    // the gradient's own setting.
    const std::int32_t percent = view.temporaryTool().hookedFromBrush()
                                     ? AreaTools::host().brushOpacity()
                                     : AreaTools::config().gradOpaque;
    PaperIF &m = doc->manager();
    const CmdGradient gradient = CZarelDoc::frame().gradient();
    // The opacity is handed over in tenths of a percent: 75 becomes 750, and 140 is first cut to
    // 100 and becomes 1000. Clamping also rules out a negative value before the cast to unsigned.
    return SelectionSenders(*doc).cmdGradientFill(
        m.activeLayer(), m.currentMask(), a, b,
        static_cast<std::uint32_t>(std::clamp(percent, 0, 100) * 10), gradient, gradient);
}

} // namespace LayerTools

} // namespace morvane
