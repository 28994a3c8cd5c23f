#pragma once

#include "core/base/box.h"
#include "core/tools/gridSettings.h"
#include "gui/base/commandTarget.h"
#include "gui/base/dibDC32.h"
#include "gui/doc/docView.h"
#include "gui/modes/modeMngr.h"
#include "gui/view/scrollViewEx.h"
#include "gui/view/viewInputHost.h"
#include "gui/view/viewModeHandlers.h"
#include "gui/view/viewRenderer.h"

#include <QCursor>

#include <QRegion>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QDialog;
class QMenu;
class QPainter;

namespace morvane {

class BrushGhostOverlay;
class BrushInput;
class CZarelDoc;
class Paper;
class ViewGridGuides;
class ViewEngineHost;
class ViewInputRouter;
class ViewMenuCommands;
class ViewOverlayPainter;
class ViewScrollZoom;
class ViewTemporaryTool;

// The application settings the canvas view reads. The shell fills them from its profile at
// start-up and after the options dialog; the defaults are those of a new profile.
struct ViewSettings {
    std::uint32_t docBgCol = 0x808080; // 0x00RRGGBB around the paper
    bool useAntiAlias = true;
    bool useAntiAliasHQ = false;
    std::int32_t typeAntiAliasHQ = 2;
    std::int32_t antSpeed = 1;    // selection outline pace: 0 slow, 1, 2 fast
    std::int32_t barInfoType = 0; // 0: the view writes the paper size into the status bar
    // A flipped view's quarter turns of 90 and 270 degrees from the rotation menu are swapped,
    // so that the picture turns the way the menu item reads on the mirrored screen.
    bool prevRotFlipLR = false;
    // The display refresh rate read at start-up, Hz; 0 asks the primary screen.
    std::int32_t refreshRate = 0;
    // Tools: Alt picks colours (else Shift does, and the constraint key swaps), the tool of
    // Shift over the brush (a tool id), Ctrl over the brush moves the layer, Ctrl+Alt sizes
    // the pen, the middle button's tool (an index) and the wheel's job (0 scroll, 1 zoom,
    // 2 pen size, which the frame does).
    bool toolAltSpuit = true;
    std::int32_t toolIDLBtnShiftPaint = 22;
    bool toolPaintCtrlMove = true;
    bool toolCtrlAltPenSize = true;
    bool toolRBtnSpuit = false;
    std::int32_t toolMBtnFunc = 2;
    std::int32_t toolWheelFunc = 1;
    // A lone Alt opens the menu bar.
    bool paperAltMenuFocus = false;
    bool useAutoScroll = false;
    // The information window follows the cursor during a stroke.
    bool infoUpdtPainting = false;
    // A new view's grid and guide style (opacity percent, colour 0x00BBGGRR).
    GridSettings grid{};
    std::int32_t guidelineOpaque = 50;
    std::uint32_t guidelineColor = 0xFF0000;
    // The view tools: the right button of the scroll tool rotates and that of the rotate tool
    // scrolls; a drag starts beyond this many pixels; a drag shows the quick display.
    bool toolMoveRot = false;
    std::int32_t toolIgnoreDrag = 3;
    bool lowDragQuality = true;
    // The colour dialog's 16 custom colours shared by the program (0x00BBGGRR); none: the
    // dialog's own.
    std::array<std::uint32_t, 16> *customColors = nullptr;
};

// Runs a view's modal dialog: QDialog::Accepted or Rejected. Tests answer in its place.
using ViewDialogRunner = std::function<int(QDialog &)>;

// The shared services of all canvas views, installed by the main frame.
struct ViewServices {
    ModeMngr *modes = nullptr;
    ViewInputHost *host = nullptr;
    ViewToolCommands *toolCommands = nullptr;
};

// The installed services' frame, or a silent stand-in when there is none.
ViewInputHost &viewInputHost();

// The canvas window of a document: one per child frame. It owns the display engine and one
// 32-bit back buffer in window coordinates; everything is drawn into the buffer and the
// buffer is put on the screen, mirrored while the view is flipped. The document tells the
// view what changed (onPaperChanged); the smooth image is finished in idle time by the shell
// calling paintPendingSmooth until no view has work left.
// Inside the class, Box names the frame shape of QFrame, so the rectangle type is qualified.
class CZarelView : public CScrollViewEx,
                   public DocView,
                   public CommandTarget,
                   public ModeChangeTarget {
    Q_OBJECT
    // The ghost is composed into the back buffer and shown through the view's own areas.
    friend class BrushGhostOverlay;
    friend class ViewInputRouter;
    friend class ViewScrollZoom;
    friend class ViewOverlayPainter;
    friend class ViewMenuCommands;
    friend class ViewEngineHost;
    friend class ViewTemporaryTool;

public:
    // Bits of inputFlags.
    enum InputFlag : std::uint32_t {
        kLeftDown = 0x1,
        kRightDown = 0x2,
        kMiddleDown = 0x4,
        kPressing = 0x8,
        kRepaintAtEnd = 0x10,
        kPressUsedUp = 0x20,
        kCaptured = 0x40,
        kKeepCapture = 0x80,
        kToolState = 0x100,
        kFrameDrag = 0x200,
        kAtCursor = 0x400,
        kReleased = 0x800,
        kHooked = 0x1000,
        kFreeTransform = 0x2000,
        kOverlayDrawn = 0x4000,
        kCursorPending = 0x8000,
    };
    // Buttons of the input router's presses and releases.
    enum Button : std::int32_t { kLeft = 0, kRight = 1, kMiddle = 2 };

    // Flags of onPaperChanged.
    static constexpr std::uint32_t kPaintNow = 0x2;
    static constexpr std::uint32_t kLargeUpdate = 0x4;
    static constexpr std::uint32_t kSkipDisplay = 0x100;
    static constexpr std::uint32_t kStrokeUpdate = 0x4000;
    static constexpr std::uint32_t kBackgroundChanged = 0x10000;
    static constexpr std::uint32_t kGhostRedrawn = 0x20000;
    static constexpr std::uint32_t kChooseBuffer = 0x100000;

    // A view of doc inside parent (the child frame); it joins the document's view list and
    // starts its outline timer. Call OnInitialUpdate once the view has its size.
    CZarelView(CZarelDoc *doc, QWidget *parent = nullptr);
    ~CZarelView() override;

    static ViewSettings &settings();
    static ViewServices &services();
    static ViewDialogRunner &dialogRunner();
    // Views made since start; never goes down, so timer ids stay unique.
    static std::int32_t viewCount();

    CZarelDoc *document() const { return doc_; }
    QWidget *dialogParent() override { return this; }
    bool hasInputFocus() const override;
    void gridAndGuideStyle(GridSettings &grid, bool &gridShown,
                           GuideHeader &guideStyle) const override;
    // The child frame that holds the view takes the title.
    void showTitle(const QString &title) override;
    // The document is going away before its views: they stop reaching it.
    void forgetDocument() override;
    // Binds the display engine to the document's paper and lays it out; false (error 36
    // shown, frame asked to close) when the engine cannot start.
    bool OnInitialUpdate();
    // After a new document or a new view: frame fitted to the paper, layout centred, status.
    void refreshLayout();
    // The paper in the middle of the window at the present zoom and turn, the overlays, the
    // status and the picture following: after the window was given a new place and size.
    void centrePaper();
    // Sizes the parent child frame to the displayed paper, cascaded among the open views.
    void fitFrameToPaper();
    // Binds the engine to the document's paper image again (after a load or a size change).
    bool attachPaperImage(Size size) override;
    // Position in the document's view list, -1 when not in it.
    std::int32_t viewIndex() const;
    // Starts the outline timer again under its id, from the display's current rate, with the
    // pending ticks dropped.
    void restartTimer() override;
    // Texts of the zoom, rotation and paper-size panes.
    void updateStatusText() override;

    // --- redraw -------------------------------------------------------------------------
    bool onPaperChanged(const morvane::Box &rect, std::uint32_t flags) override;
    void redrawNow(bool paintNow, bool erase, bool updateStatus) override;
    // Draws a window rectangle into the back buffer and puts it on the screen.
    void paintView(const Rect &rect, bool ghost);
    bool setDoubleBuffer(bool on);
    void chooseDoubleBuffer() override;
    void invalidateRect(const Rect &rect, bool erase) override;
    void invalidateView() override;
    // The paper and the parts around it into the buffer; false when nothing was drawn.
    bool drawContent(const Rect &rect);
    // The idle step: draws more of the pending smooth image; true while work remains.
    bool paintPendingSmooth();
    // With Ctrl held, the key of keyboard scan code scanCode zooms: +1 in ("=" and "+", 39 on a
    // Japanese keyboard), -1 out ("-"), 0 not a zoom key.
    static std::int32_t isZoomKey(std::int32_t scanCode, bool japaneseKeyboard);

    // --- view geometry (the zoom and rotation commands and tools call these) -----------
    // Scrolling, zoom and rotation; the calls below are theirs, kept here for the tools and
    // the preview window.
    ViewScrollZoom &scrollZoom() { return *scrollZoom_; }
    bool setZoomLevel(std::int32_t level, const Point *anchor = nullptr);
    bool stepZoom(std::int32_t direction, const Point *anchor = nullptr);
    bool setFreeScale(std::int32_t scale, const Point *anchor = nullptr);
    bool zoomToRect(const morvane::Box &windowRect);
    bool fitToWindow(bool noEnlarge, bool noShrink);
    bool setViewAngle(double radians, const Point *anchor = nullptr, const Point *centre = nullptr);
    bool setQuarterTurns(std::int32_t count);
    bool applyQuarterTurns(std::int32_t k);

    // The View menu's zoom, rotation, flip and scroll commands.
    bool runCommand(int id) override;
    bool commandState(int id, CommandState &state) override;
    bool setFlip(bool on);
    bool isFlipped() const { return flipped_; }
    bool scrollByDelta(Point delta, bool updateScrollBars);
    // The grid, guides, tool frame and selection outline over the paper; the calls below are
    // its, kept here for the tools.
    ViewOverlayPainter &overlayPainter() { return *overlayPainter_; }
    bool updateTransform(bool notify, bool rebuild);
    bool refreshOverlay(bool invalidate, bool resetClip);
    bool applyViewChange(std::uint32_t flags);
    // The grid and guide overlays of this view (null: none yet).
    void setOverlays(ViewOverlays *overlays) { overlays_ = overlays; }
    // The mode's notify handler with code 3, unless a temporary tool is hooked (its end
    // reports the accumulated change).
    void notifyViewChange(std::uint32_t bits);
    // The current mode's notify handler (a tool change, a view change, undo and redo); false
    // when the mode has none or did not take it.
    bool callNotify(std::int32_t code, std::uint32_t bits, const ModeChange *change);
    // Display quality: antialias on or off and the smooth quality.
    bool setAntialias(bool on, std::int32_t quality);
    // For the length of a drag (with the setting lowDragQuality): the display quality is saved
    // in savedQuality and the view draws fast and unsmoothed; false when the setting is off or
    // a quality is saved already. applyPendingQuality puts the saved quality back and redraws;
    // true when that changed the display.
    bool dropQualityForDrag();
    bool applyPendingQuality();
    // The quality a drag saved: 0 smoothing off, 1 to 3 smoothing with quality 0 to 2; -1 none.
    std::int32_t savedQuality = -1;
    // The selection outline shown or hidden; invalidate repaints the view.
    void setSelectionShown(bool on, bool invalidate);
    bool selectionShown() const override { return selectionShown_; }
    // The grid, the guides and the snap mode of this view.
    ViewGridGuides &gridGuides() { return *gridGuides_; }
    void repaintOverlay();

    // The window image as it is shown (mirrored when flipped), for tests and printing.
    QImage grabDisplay() const;
    const DibDC32 &backBuffer() const { return backBuffer_; }

    // --- tool modes and input -----------------------------------------------------------
    // Selects the handler table of mode m (0 outside 0..10). Whether views take double clicks
    // is shared by all of them and follows the last view that switched.
    void setMode(std::int32_t m);
    static bool takesDoubleClicks();
    std::uint32_t applyModeChange(const ModeChange &change) override;
    // Brings the view's tool in line with the manager's when it becomes active; 1 when
    // nothing was applied.
    std::uint32_t syncModeOnActivate();
    // Another view became the active one: a free transform of this view goes back to the tool
    // it replaced, and the tool's pending press or drag ends.
    void leaveActivation();
    // Ends a press of the button; mouse is null when it ends without an event.
    void endButton(std::int32_t button, const ViewMouse *mouse);
    // Ends whatever press is pending: the default end of the tools.
    bool releaseButtons(const Point *point);
    // Calls a handler outside a mouse event; key handlers are not called meanwhile.
    bool callAtCursor(ViewModeHandlers::ResetHandler handler);
    // The tool the modifiers, Space or the middle button put over the current one.
    ViewTemporaryTool &temporaryTool() { return *temporaryTool_; }
    QCursor cursorForMode(bool useModifiers);
    // Shows that cursor when the pointer is over the main frame; answers whether it was.
    bool updateCursor(bool useModifiers);
    // The cursor for the keys held now, where the pointer rests: after a key was pressed or
    // released, or another tool was chosen, the tools that pick their cursor by the keys (the
    // selection tools, the automatic selection, the guide tool) run their hover step at the
    // pointer as a move there would, so the cursor shows at once how a press would act. Not
    // while a button is held, a temporary tool runs or the pointer is outside the client
    // area; false then, and for other tools.
    bool cursorAtPointer();

    // Shared steps of the tools.
    bool defaultHover(const Point *point);
    bool showCursorInfo(const Point *point, bool onlyWhenVisible);
    bool showDragInfo(Point from, Point to);
    // Whether the constraint key (square, 15-degree steps) is down now.
    bool constrainKeyDown() const;
    bool autoScroll(Point point);

    // A client point mirrored while the view is flipped.
    Point mirrored(Point point) const;
    std::int32_t currentMode = 0;
    const ViewModeHandlers *modeHandlers = nullptr;
    std::uint32_t inputFlags = 0;
    Point pressPoint{};
    // The scale a zoom started from.
    std::int32_t scaleBeforeZoom = 0x10000;
    QCursor cursor;
    bool strokeInProgress = false;
    bool tabletPending = false;
    // The main frame is maximised (the pointer cannot go beyond the screen edge).
    bool frameMaximised = false;

    ViewRenderer renderer;
    // Mouse and keys to the tool's handlers.
    ViewInputRouter &input() { return *input_; }
    // The brush ghost shown over this view.
    BrushGhostOverlay &ghostOverlay() { return *ghostOverlay_; }
    // The brush mode's state of this view: made by the brush input on first use, which gives
    // the deleter too (the view sees the type only by name), and dropped with the view.
    std::unique_ptr<BrushInput, void (*)(BrushInput *)> brushInput{nullptr, nullptr};

signals:
    // The zoom, rotation and paper-size pane texts (the size is empty while the frame owns it).
    void statusTextChanged(const QString &zoom, const QString &rotation, const QString &size);
    // This view became the active one of its frame.
    void viewActivated(CZarelDoc *doc);
    // The view finished its initial update: its document's view count + 1 and the view.
    void viewInitialised(std::int32_t count, CZarelView *view);
    // The view cannot show its document; its frame should close.
    void closeRequested();

protected:
    // Every event runs behind a guard: an exception is reported and the view goes on as it was.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // Points the display engine at the paper's composite, read through its tiles on demand.
    bool bindPaper(Paper &paper, Size size);

    // A screen rectangle in back-buffer coordinates (mirrored while flipped), cut to the
    // client area.
    Rect toBuffer(const Rect &screen) const;
    bool ensureBackBuffer();
    void refreshCursor(bool useModifiers);

    std::unique_ptr<ViewInputRouter> input_;
    std::unique_ptr<ViewScrollZoom> scrollZoom_;
    std::unique_ptr<ViewOverlayPainter> overlayPainter_;
    std::unique_ptr<BrushGhostOverlay> ghostOverlay_;
    std::unique_ptr<ViewMenuCommands> menuCommands_;
    // The window as the display engine sees it.
    std::unique_ptr<ViewEngineHost> engineHost_;
    std::unique_ptr<ViewTemporaryTool> temporaryTool_;
    ViewOverlays *overlays_ = nullptr;
    std::unique_ptr<ViewGridGuides> gridGuides_;

    CZarelDoc *doc_;
    Size clientSize_{};
    Size paperSize_{};
    bool selectionShown_ = true;
    bool outlineStale_ = false;
    bool flipped_ = false;
    bool backBufferOn_ = false;
    bool closing_ = false;
    DibDC32 backBuffer_;
    // Screen areas whose buffer content is out of date.
    QRegion stale_;
};

} // namespace morvane
