#pragma once

#include "core/base/box.h"
#include "gui/base/commandTarget.h"
#include "gui/uiframe/dockWndDefault.h"
#include "gui/uiframe/uiPartList.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

class QEventLoop;
class QMenuBar;

namespace morvane {

class SettingsStore;
class ToolTips;
class ToolWndDocument;
class ToolWndFrame;
class UICtrlWnd;

// The window style of a tool window. The caption and the borders are drawn by the program, so
// a window's outer size never depends on the window manager.
struct UIWndStyle {
    bool caption = true;     // a caption bar with the title
    bool sysMenu = true;     // the caption's close button
    bool thickFrame = false; // a sizing border
    bool toolWindow = true;  // the small caption
    bool popup = false;      // a borderless pop-up: no caption and no border at all
};

// Fixed frame metrics in pixels.
namespace uimetric {
inline constexpr int kSizingFrame = 4;
inline constexpr int kDialogFrame = 3;
inline constexpr int kSmallCaption = 17;
inline constexpr int kCaption = 22;
inline constexpr int kMenuBar = 19;
} // namespace uimetric

// The three shared part fonts (12, 11 and 10 pixels high) and the button-face colour, made once
// by initToolWndResources (the main frame's constructor; the fonts also on first use).
void initToolWndResources();
const QFont &uiFontLarge();
const QFont &uiFontMedium();
const QFont &uiFontSmall();
inline constexpr ColorRef kButtonFaceColor = 0xF0F0F0;

// The client area of a tool window: the parts' owner, painted from the back buffer.
class UIClientArea : public QWidget {
    Q_OBJECT
public:
    explicit UIClientArea(UICtrlWnd &window);
    UICtrlWnd &window() const { return window_; }
    // A mouse input at a point of this area: the window's filter, then the parts, then the
    // window's own handling.
    void mouseInput(const UIMouse &mouse, const char *what);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    UICtrlWnd &window_;
};

// The base of every tool window: a frameless top-level window with a caption bar and border of
// its own whose controls are parts in one list, painted into one back buffer. It keeps its
// placement in the settings under "window\<key>", offers every input to its parts first,
// guards its event handling, shows status hints and tooltips for the part under the cursor,
// and can run modally. Subclasses override the virtual operations below.
class UICtrlWnd : public QWidget {
    Q_OBJECT
public:
    // A placement value that was never stored.
    static constexpr std::int32_t kUnsetCoord = 100000;

    explicit UICtrlWnd(std::string title = {}, QWidget *parent = nullptr);
    ~UICtrlWnd() override;

    // --- the operations subclasses override ------------------------------------------------
    // The window exists and holds at least one part.
    virtual bool isReady() const;
    // A menu bar for the window (counted in the frame size); owned by the window.
    virtual QMenuBar *windowMenu() { return nullptr; }
    // The index of a managed tool window (0..21); -1 for others.
    virtual std::int32_t windowIndex() const { return -1; }
    virtual bool isPopupMode() const { return popupMode_; }
    // Enters or leaves pop-up mode (a window in pop-up mode cannot dock); false when the mode
    // already holds and force is not set.
    virtual bool setPopupMode(bool on, bool force);
    // Shows the window beside box (in anchor's client coordinates), on the side of the screen
    // with more room; a visible window only comes to the front.
    virtual bool showBeside(QWidget *anchor, const Box &box);
    virtual bool restorePlacement();
    virtual int savePlacement();
    virtual bool writePlacement(std::string_view section, bool visible, const Rect &windowRect);
    // False stops the main window's close.
    virtual bool queryClose() { return true; }
    virtual bool idleUpdateCmdUI();
    virtual bool applyPlacement();
    // Windows made from a dialog build their parts here; false cancels a modal run.
    virtual bool initParts() { return false; }
    // Called by create before the window shows, to change the style.
    virtual void adjustCreateStyle(UIWndStyle &, const DockWndDefault &) {}
    // The caption never offers maximise, minimise or restore; false without a caption menu.
    virtual bool stripSizeCommands() { return style_.sysMenu; }
    // Deferred: only marks the window; otherwise every part reloads and the buffer is redrawn.
    virtual void refresh(bool deferred);
    // Runs the command-update rules of the window's buttons; the number updated.
    virtual std::int32_t updateCmdUI(CommandTarget *target, bool disableIfNoHandler);
    // The status hint of a part (or of no part: index -1); false shows none.
    virtual bool partHint(int partIndex, Point *point, Qt::KeyboardModifiers modifiers,
                          QString *text, std::uint32_t *hintId);
    // The tool windows' copy of the size lock (the dock list's drag state).
    virtual bool isSizeLocked() const;
    // The client area took a new size.
    virtual void onSized(int cx, int cy);
    // A modifier key went down or up (the main frame passes the change on): what a click under
    // the pointer would do may differ now. The base sets the cursor of the part under the
    // pointer again; nothing while the window is off screen.
    virtual void keyStateChanged();
    // A border drag proposes rect (outer, screen); under the size lock it is refused.
    virtual bool onSizing(int side, Rect *rect);
    // The hint of the part under a mouse move; none while a button is held.
    virtual bool showHintAt(const UIMouse &mouse);
    virtual bool clearHint();
    // The window's own commands, after the parts and the frame declined; false when unknown.
    virtual bool onWindowCommand(int id);
    // The window's own rule for a command of its buttons; false when it has none.
    virtual bool ownCommandState(int, CommandState &) { return false; }
    // The tooltip of the point: its id and text, -1 when none (windows with tooltips).
    virtual int toolHitTest(const Point &point, QString *text) const;

    // --- creation --------------------------------------------------------------------------
    // The floating window from its record (client position and size, sizing frame) and its
    // part table. True only when the window exists and every part was built.
    bool create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults,
                const UIPartDesc *descriptions, int count);
    // For a window placed by its maker (initialRect, minTrackSize): the frame binding, the
    // outer rectangle and the parts. True only when every part was built.
    bool initFromDialog(const UIPartDesc *descriptions, int count);
    void setFrame(ToolWndFrame *frame) { frame_ = frame; }
    ToolWndFrame *frame() const { return frame_; }
    // Runs the window modally; the result given to endModal (0 = cancel when the window is
    // closed by its caption or Esc).
    int exec();
    void endModal(int result);
    bool isModalRun() const { return modalRun_; }

    // --- placement -------------------------------------------------------------------------
    bool loadPlacement(std::string_view section, bool readVisible);
    std::string placementSection(std::string_view section) const;
    std::string windowSection() const { return placementSection({}); }
    std::int32_t readParams(std::string_view section);
    std::int32_t writeParams(std::string_view section);
    void setProfile(SettingsStore *profile, std::string key);
    SettingsStore *profile() const { return profile_; }
    const std::string &profileKey() const { return profileKey_; }
    bool placementValid() const { return placementValid_; }
    bool placementVisible() const { return placementVisible_; }
    const Box &placeRect() const { return placeRect_; }

    // --- frame and client ------------------------------------------------------------------
    // What the caption, borders and menu add to a client size.
    static Size frameExtraSize(const UIWndStyle &style, bool hasMenu);
    Size frameExtraSize(const UIWndStyle &style) { return frameExtraSize(style, windowMenu()); }
    const UIWndStyle &wndStyle() const { return style_; }
    void setWndStyle(const UIWndStyle &style);
    bool resizable() const { return resizable_; }
    UIClientArea *clientArea() const { return client_; }
    // The client area in window coordinates.
    Box clientBox() const;
    // The window rectangle in screen coordinates.
    Rect windowRect() const;
    // The window rectangle where the user sees it: for a shown window the X server's, which
    // Qt's own may lag behind (a window manager's late reports). What placements store.
    Rect screenRect() const;
    const QString &title() const { return title_; }
    void setTitle(const QString &title);
    const QFont &normalFont() const { return normalFont_; }
    const QFont &boldFont() const { return boldFont_; }

    bool createToolTips();
    ToolTips *toolTips() const { return toolTips_.get(); }

    // --- the document the window shows -----------------------------------------------------
    // Windows follow the documents' life as the desktop reports it: the document that becomes
    // active is attached to every window (null when none is), and a document that closes is
    // detached from every window that holds it, so no window can reach a closed document.
    // refresh binds to the frame's active document the same way.
    static void documentActivated(ToolWndDocument *doc);
    static void documentClosed(ToolWndDocument *doc);
    ToolWndDocument *activeDoc() const { return activeDoc_; }
    bool refreshPending() const { return refreshPending_; }

    // The child controls' and tool-bar buttons' notifications: the parts, then the frame's
    // command handling, then the window's own commands. True when one took it.
    bool sendCommand(int code, int id, QObject *control);
    // Enables and checks the buttons of the tool-bar part with this control id by their rules
    // (the window's own first, then target's); the number of buttons, -1 without that part.
    int updateToolBarUI(int controlId, CommandTarget *target, bool disableIfNoHandler);
    // Every guarded entry runs through here: an exception is reported and the event dropped.
    template <typename F> bool guarded(const char *where, F &&f) noexcept;

    // The window's parts; subclasses reach them directly.
    UIPartList parts;
    // Folding (docking): the window shows only its caption; its full height is kept here.
    bool folded = false;
    std::int32_t unfoldedHeight = 0;
    // Which of param0 and param1 persist with the placement (bits 0 and 1).
    std::int32_t paramMask = 0;
    std::int32_t param0 = 0;
    std::int32_t param1 = 0;
    // The window updates its own pop-up menus (else the main frame does).
    bool ownMenuUpdate = true;
    // The client rectangle used by initFromDialog.
    Box initialRect;
    // The smallest client area the user can drag the window's frame to, when both sides are
    // above 0 (the frame is added to it). A docked window takes the size of its pane instead.
    Size minTrackSize;

signals:
    // The window was hidden by its close button.
    void closedByCaption();

protected:
    friend class UIClientArea;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

    // The client's mouse input before the parts see it; true consumes it.
    virtual bool filterClientMouse(const UIMouse &) { return false; }
    // The client's input after the parts declined it.
    virtual void clientMouse(const UIMouse &) {}
    // Binds activeDoc to the frame's active document.
    void bindActiveDocument();
    // The caption's close button hides the window (or ends a modal run).
    void closeByCaption();
    // Lays the client area and the menu bar into the frame.
    void placeClient();
    // The rectangle of the caption's close button, window coordinates.
    QRect closeButtonRect() const;
    void reportException(const char *where, const char *what) noexcept;

private:
    // What a press on the window's frame starts.
    enum class FrameDrag {
        kNone,
        kMove,
        kLeft,
        kRight,
        kTop,
        kBottom,
        kTopLeft,
        kTopRight,
        kBottomLeft,
        kBottomRight,
        kClose
    };
    FrameDrag frameHit(const QPoint &p) const;
    void dragFrame(const QPoint &globalPos);
    // The smallest window a frame drag or a restored placement leaves: minTrackSize with the
    // frame, except while folded (the fold fixes the height).
    QSize minWindowSize() const;

    ToolWndFrame *frame_ = nullptr;
    ToolWndDocument *activeDoc_ = nullptr;
    std::unique_ptr<ToolTips> toolTips_;
    UIClientArea *client_ = nullptr;
    QEventLoop *modalLoop_ = nullptr;
    QString title_;
    QFont normalFont_;
    QFont boldFont_;
    UIWndStyle style_;
    bool popupMode_ = false;
    bool modalRun_ = false;
    bool modalEnding_ = false;
    int modalResult_ = 0;
    bool resizable_ = false;
    bool refreshPending_ = false;
    SettingsStore *profile_ = nullptr;
    std::string profileKey_;
    bool placementValid_ = false;
    bool placementVisible_ = false;
    Box placeRect_;
    FrameDrag frameDrag_ = FrameDrag::kNone;
    QPoint dragStart_;
    QRect dragStartRect_;
};

template <typename F> bool UICtrlWnd::guarded(const char *where, F &&f) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc &) {
        reportException(where, "caught CMemoryException!");
    } catch (...) {
        reportException(where, "caught CException!");
    }
    return false;
}

} // namespace morvane
