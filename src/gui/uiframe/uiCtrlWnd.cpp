/*
 * Hosts a list of drawn parts in a tool window that paints its own border, caption and close
 * button. The outer widget handles framing, dragging, commands and stored placement, while a child
 * client area shows the parts' shared buffer and turns Qt mouse events into part input. create or
 * initFromDialog sizes the frame and buffer before adding parts; exec runs the window modally in a
 * nested event loop. A list of live windows lets a document's activation or close reach each of
 * them. Placement goes through a settings store, which setProfile must supply first.
 */
#include "gui/uiframe/uiCtrlWnd.h"

#include "core/base/messageSink.h"
#include "gui/platform/settingsStore.h"
#include "gui/platform/x11WindowPlace.h"
#include "gui/uiframe/dockDragState.h"
#include "gui/uiframe/toolTips_p.h"
#include "gui/uiframe/toolWndFrame.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiPart.h"
#include "gui/uiframe/uiToolBarPart.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <cstdio>
#include <vector>

namespace morvane {

namespace {

// Every window alive, for the documents' activations and closes.
std::vector<UICtrlWnd *> &liveWindows() {
    // Function-local, so it exists by the time the first window registers; it holds plain
    // pointers, which the constructor adds and the destructor removes.
    static std::vector<UICtrlWnd *> windows;
    return windows;
}

QFont partFont(int pixels, bool bold = false) {
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The keys the parts look at: the named ones and the printable characters.
bool partsSeeKey(int key) {
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return key >= 0x20 && key <= 0x7E;
    }
}

} // namespace

void initToolWndResources() {
    uiFontLarge();
    uiFontMedium();
    uiFontSmall();
}

const QFont &uiFontLarge() {
    static const QFont f = partFont(12);
    return f;
}
const QFont &uiFontMedium() {
    static const QFont f = partFont(11);
    return f;
}
const QFont &uiFontSmall() {
    static const QFont f = partFont(10);
    return f;
}

// --- the client area -------------------------------------------------------------------------

UIClientArea::UIClientArea(UICtrlWnd &window) : QWidget(&window), window_(window) {
    setMouseTracking(true);
    // Qt does not clear the widget before a paint with this set, so paintEvent also has to fill
    // the area the buffer leaves free.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void UIClientArea::paintEvent(QPaintEvent *) {
    UIPartList &parts = window_.parts;
    if (parts.empty() || !parts.active)
        return;
    window_.guarded("WM_PAINT", [&] {
        DibDC32 &buffer = parts.buffer();
        // The parts draw into the buffer only when it was marked invalid; an expose alone just
        // copies the finished picture to the screen.
        if (!parts.bufferValid() && buffer.isValid()) {
            parts.paint(buffer, Box{0, 0, buffer.width, buffer.height});
            parts.setBufferValid(true);
        }
        if (!buffer.isValid())
            return false;
        // The buffer's alpha is no part of what the window shows.
        const QImage opaque(buffer.surface().constBits(), buffer.width, buffer.height,
                            buffer.stride, QImage::Format_RGB32);
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), opaque);
        // A window whose parts do not grow keeps its buffer at the size they were laid out
        // for: what lies beyond it is background.
        const QRegion beyond = QRegion(rect()) - QRegion(opaque.rect());
        for (const QRect &r : beyond)
            painter.fillRect(r, qColorOf(parts.bgColor()));
        return true;
    });
}

// The window may take the input before the parts do, and what neither wants ends in clientMouse;
// press, double click and release share this order.
void UIClientArea::mouseInput(const UIMouse &mouse, const char *what) {
    UICtrlWnd &window = window_;
    window.guarded(what, [&] {
        if (!window.filterClientMouse(mouse) && !window.parts.dispatchMouse(mouse))
            window.clientMouse(mouse);
        return true;
    });
}

void UIClientArea::mousePressEvent(QMouseEvent *e) {
    mouseInput(UIMouse::of(*e), "WM_BUTTONDOWN");
}

void UIClientArea::mouseDoubleClickEvent(QMouseEvent *e) {
    mouseInput(UIMouse::of(*e), "WM_BUTTONDBLCLK");
}

void UIClientArea::mouseReleaseEvent(QMouseEvent *e) {
    mouseInput(UIMouse::of(*e), "WM_BUTTONUP");
}

void UIClientArea::mouseMoveEvent(QMouseEvent *e) {
    const UIMouse mouse = UIMouse::of(*e);
    window_.guarded("WM_MOUSEMOVE", [&] {
        window_.showHintAt(mouse);
        if (ToolTips *tips = window_.toolTips())
            tips->filterMessage(mouse.pos);
        if (ToolWndFrame *frame = window_.frame())
            frame->eraseViewOverlay();
        // While a part holds the capture the cursor is not looked up again, even when the pointer
        // crosses other parts.
        if (window_.parts.captureIndex() < 0)
            window_.parts.setCursorAt(mouse.pos);
        if (window_.filterClientMouse(mouse))
            return true;
        if (!window_.parts.dispatchMouse(mouse))
            window_.clientMouse(mouse);
        return true;
    });
}

void UIClientArea::wheelEvent(QWheelEvent *e) {
    const UIMouse wheel = UIMouse::of(*e);
    window_.guarded("WM_MOUSEWHEEL", [&] { return window_.parts.dispatchMouse(wheel); });
    // Accepted whether or not a part used it, so Qt does not pass the wheel on to the parent
    // widget.
    e->accept();
}

void UIClientArea::leaveEvent(QEvent *event) {
    if (ToolTips *tips = window_.toolTips())
        tips->clear();
    QWidget::leaveEvent(event);
}

bool UIClientArea::event(QEvent *event) {
    // Qt tells a widget nothing when another takes its mouse grab; hiding and losing the
    // window's activation end a part's drag as a lost capture would.
    if (event->type() == QEvent::Hide && window_.parts.captureIndex() >= 0)
        window_.parts.captureChanged();
    return QWidget::event(event);
}

// --- the window ----------------------------------------------------------------------------

UICtrlWnd::UICtrlWnd(std::string title, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), title_(QString::fromStdString(title)),
      normalFont_(partFont(12)), boldFont_(partFont(12, true)) {
    client_ = new UIClientArea(*this);
    parts.setOwner(client_);
    parts.setBgColor(kButtonFaceColor);
    parts.commandSink = [this](int code, int id, QObject *control) {
        return sendCommand(code, id, control);
    };
    setWindowTitle(title_);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    liveWindows().push_back(this);
}

UICtrlWnd::~UICtrlWnd() {
    std::erase(liveWindows(), this);
    toolTips_.reset();
    if (modalLoop_)
        modalLoop_->exit(0);
}

bool UICtrlWnd::isReady() const {
    return !parts.empty();
}

void UICtrlWnd::setTitle(const QString &title) {
    title_ = title;
    setWindowTitle(title);
    update();
}

void UICtrlWnd::setWndStyle(const UIWndStyle &style) {
    style_ = style;
    resizable_ = style.thickFrame;
    placeClient();
}

// Gives what has to be added to a client size: twice the border in each direction, plus caption
// and menu bar in height. With a border of 4 and a caption of 20, for instance, a client of 200 x
// 100 needs a window of 208 x 128.
Size UICtrlWnd::frameExtraSize(const UIWndStyle &style, bool hasMenu) {
    if (style.popup)
        return {0, hasMenu ? uimetric::kMenuBar : 0};
    const int frame = style.thickFrame ? uimetric::kSizingFrame : uimetric::kDialogFrame;
    int h = 2 * frame;
    if (style.caption)
        h += style.toolWindow ? uimetric::kSmallCaption : uimetric::kCaption;
    if (hasMenu)
        h += uimetric::kMenuBar;
    return {2 * frame, h};
}

// Finds the client's place inside the present window from the same metrics as frameExtraSize; for
// a framed window, width and height stop at 0 when the window is smaller than its frame.
Box UICtrlWnd::clientBox() const {
    if (style_.popup)
        return {0, 0, width(), height()};
    const int frame = style_.thickFrame ? uimetric::kSizingFrame : uimetric::kDialogFrame;
    int top = frame;
    if (style_.caption)
        top += style_.toolWindow ? uimetric::kSmallCaption : uimetric::kCaption;
    if (const_cast<UICtrlWnd *>(this)->windowMenu())
        top += uimetric::kMenuBar;
    return {frame, top, std::max(0, width() - 2 * frame), std::max(0, height() - top - frame)};
}

Rect UICtrlWnd::windowRect() const {
    const QRect g = geometry();
    // Right and bottom are one past the last pixel, unlike QRect::right(): x 100 and width 300
    // give 400, not 399.
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

Rect UICtrlWnd::screenRect() const {
    if (!isVisible())
        return windowRect();
    const QRect g = x11ScreenGeometry(*this);
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void UICtrlWnd::placeClient() {
    const Box c = clientBox();
    if (QMenuBar *menu = windowMenu()) {
        // Making the bar a child first puts its geometry in this window's coordinates, and the
        // show below is needed because a change of parent hides a widget.
        menu->setParent(this);
        menu->setGeometry(c.x, c.y - uimetric::kMenuBar, c.w, uimetric::kMenuBar);
        menu->show();
    }
    client_->setGeometry(c.x, c.y, c.w, c.h);
}

void UICtrlWnd::bindActiveDocument() {
    activeDoc_ = frame_ ? frame_->activeDocument() : nullptr;
}

void UICtrlWnd::documentActivated(ToolWndDocument *doc) {
    for (UICtrlWnd *window : liveWindows())
        window->activeDoc_ = doc;
}

void UICtrlWnd::documentClosed(ToolWndDocument *doc) {
    for (UICtrlWnd *window : liveWindows())
        if (window->activeDoc_ == doc)
            window->activeDoc_ = nullptr;
}

// Sets style, position, client and buffer before the first part is added, so the parts find the
// base size in place. A part that cannot be built does not stop the rest: the result is false, yet
// the window keeps those that succeeded.
bool UICtrlWnd::create(ToolWndFrame *frame, QWidget *owner, const DockWndDefault &defaults,
                       const UIPartDesc *descriptions, int count) {
    UIWndStyle style;
    style.thickFrame = defaults.resizable;
    // The call may change the style, so the frame's extra size is computed after it.
    adjustCreateStyle(style, defaults);
    const Size extra = frameExtraSize(style);
    frame_ = frame;
    bindActiveDocument();
    // The flags are passed along because setParent without them would turn this window into a
    // plain child of the owner.
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    style_ = style;
    resizable_ = style.thickFrame;
    // Changing the flags hides a visible window, so the caller has to show it afterwards.
    setWindowFlags(style.popup ? (Qt::Popup | Qt::FramelessWindowHint)
                               : (Qt::Tool | Qt::FramelessWindowHint));
    setGeometry(defaults.x, defaults.y, defaults.width + extra.w, defaults.height + extra.h);
    placeClient();
    if (!defaults.title.empty() && title_.isEmpty())
        setTitle(QString::fromStdString(defaults.title));
    stripSizeCommands();
    parts.setOwner(client_);
    parts.setBaseSize({client_->width(), client_->height()});
    if (!parts.resizeBuffer())
        return count == 0;
    int built = 0;
    for (int i = 0; i < count; ++i)
        if (parts.addPart(descriptions[i]))
            ++built;
    return built == count;
}

// Does the later half of create for a window whose style and title are already set: the initial
// client rectangle is widened by the frame, and the minimum track size becomes Qt's own minimum
// when both its sides are given.
bool UICtrlWnd::initFromDialog(const UIPartDesc *descriptions, int count) {
    bindActiveDocument();
    const Size extra = frameExtraSize(style_);
    if (minTrackSize.w > 0 && minTrackSize.h > 0)
        setMinimumSize(minTrackSize.w + extra.w, minTrackSize.h + extra.h);
    setGeometry(initialRect.x, initialRect.y, initialRect.w + extra.w, initialRect.h + extra.h);
    setWindowTitle(title_);
    placeClient();
    parts.setOwner(client_);
    parts.setBaseSize({client_->width(), client_->height()});
    if (!parts.resizeBuffer())
        return count == 0;
    int built = 0;
    for (int i = 0; i < count; ++i)
        if (parts.addPart(descriptions[i]))
            ++built;
    return built == count;
}

// Blocks in a nested event loop until endModal, with the application's other windows shut out, and
// returns the result given there. initParts may report failure and the run still goes ahead if it
// left some parts; without any, 0 is returned before the window appears.
int UICtrlWnd::exec() {
    modalRun_ = true;
    modalEnding_ = false;
    modalResult_ = 0;
    setWindowModality(Qt::ApplicationModal);
    // Resets the run on each way out, the early return included; a stale modalLoop_ would let
    // endModal call into a loop that is gone.
    struct Clear {
        UICtrlWnd &w;
        ~Clear() {
            w.modalRun_ = false;
            w.modalLoop_ = nullptr;
        }
    } clear{*this};
    if (!initParts() && parts.empty())
        return 0;
    show();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    hide();
    return modalResult_;
}

// The first end of a run wins; later ones before the loop returns change nothing.
void UICtrlWnd::endModal(int result) {
    // Before the loop exists there is nothing to end, so a call from initParts has no effect.
    if (!modalLoop_ || modalEnding_)
        return;
    modalEnding_ = true;
    modalResult_ = result;
    modalLoop_->exit(result);
}

// --- virtual operations -----------------------------------------------------------------------

bool UICtrlWnd::setPopupMode(bool on, bool force) {
    if (!force && on == isPopupMode())
        return false;
    if (frame_)
        frame_->setDockable(windowIndex(), !on);
    popupMode_ = on;
    if (on) {
        setFocus();
        if (frame_ && frame_->frameWindow())
            frame_->frameWindow()->setFocus();
    }
    return true;
}

bool UICtrlWnd::showBeside(QWidget *anchor, const Box &box) {
    if (!anchor)
        return false;
    if (isVisible()) {
        raise();
        activateWindow();
        return true;
    }
    QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
    const QRect a = anchor->window()->geometry();
    const QPoint anchorTopLeft = anchor->mapToGlobal(QPoint(0, 0));
    // The window goes to the side with more room. On a screen 1920 wide, an anchor starting at 200
    // lies in the left half, so a box at 10, 80 wide, gives x 99, 9 pixels to the right of it;
    // from the right half the window ends 9 pixels to the left of the box.
    const int x = anchorTopLeft.x() < s.width() / 2 ? box.x + box.w + 9 : box.x - width() - 9;
    // Top edges line up in the upper half of the screen; in the lower half the window's bottom
    // edge lies 10 pixels under the box's.
    const int y = a.top() < s.height() / 2 ? box.y : box.y + box.h - height() + 10;
    move(anchor->mapToGlobal(QPoint(x, y)));
    show();
    return true;
}

// True means a stored record was found, even one without usable coordinates, which then leaves the
// window where it is.
bool UICtrlWnd::restorePlacement() {
    if (!loadPlacement({}, style_.sysMenu))
        return false;
    if (placementValid_)
        applyPlacement();
    return true;
}

int UICtrlWnd::savePlacement() {
    return writePlacement({}, isVisible(), screenRect()) ? 1 : 0;
}

bool UICtrlWnd::idleUpdateCmdUI() {
    return updateCmdUI(frame_ ? frame_->commandTarget() : nullptr, true) > 0;
}

bool UICtrlWnd::applyPlacement() {
    if (!placementValid_)
        return false;
    // A window of fixed size keeps its present size and takes over the stored position alone.
    if (resizable_) {
        // A size stored before the window had its minimum grows to it.
        const QSize size = QSize(placeRect_.w, placeRect_.h).expandedTo(minWindowSize());
        setGeometry(placeRect_.x, placeRect_.y, size.width(), size.height());
    }
    else
        move(placeRect_.x, placeRect_.y);
    setVisible(placementVisible_);
    return true;
}

void UICtrlWnd::refresh(bool deferred) {
    // A deferred call only leaves a mark; the parts and the buffer stay as they are until a call
    // with deferred false.
    if (deferred) {
        refreshPending_ = true;
        return;
    }
    bindActiveDocument();
    for (int i = 0; i < parts.count(); ++i)
        if (UIPart *p = parts.part(i); p && p->isCreated())
            p->refresh();
    // Marking the buffer invalid has to come before repaint, which calls paintEvent at once and
    // would otherwise show the old picture.
    parts.setBufferValid(false);
    if (client_->isVisible())
        client_->repaint();
    refreshPending_ = false;
}

// Looks up the cursor again at the pointer's present place, because a key change comes without a
// mouse move.
void UICtrlWnd::keyStateChanged() {
    if (client_ == nullptr || !client_->isVisible())
        return;
    const QPoint at = client_->mapFromGlobal(QCursor::pos());
    if (client_->rect().contains(at))
        parts.setCursorAt({at.x(), at.y()});
}

std::int32_t UICtrlWnd::updateCmdUI(CommandTarget *, bool) {
    return 0;
}

bool UICtrlWnd::partHint(int, Point *, Qt::KeyboardModifiers, QString *, std::uint32_t *) {
    return false;
}

void UICtrlWnd::onSized(int, int) {}

bool UICtrlWnd::isSizeLocked() const {
    const DockDragState *state = sharedDockDragState();
    return state && state->toolSizeLocked;
}

// Refuses a size change while the lock is on by putting the present rectangle back into rect,
// which dragFrame then applies. The frame is told only if the proposal differs, along with the
// serial from the shared drag state, which stays the same for the whole of one frame drag.
bool UICtrlWnd::onSizing(int, Rect *rect) {
    if (!isSizeLocked() || !rect)
        return true;
    const Rect now = windowRect();
    if (*rect != now) {
        const DockDragState *state = sharedDockDragState();
        if (frame_ && state)
            frame_->sizeLockRefused(static_cast<std::uintptr_t>(state->sizeMoveSerial));
        *rect = now;
    }
    return false;
}

bool UICtrlWnd::showHintAt(const UIMouse &mouse) {
    if (mouse.anyHeld())
        return false;
    const Point &point = mouse.pos;
    if (!frame_ || !frame_->frameWindow())
        return false;
    const int index = parts.partAt(point);
    // Packs window and part into one id: window 2 and part 5 give 0xF0000205. Only the low byte of
    // each index counts, and partHint may replace the id.
    std::uint32_t hintId = 0xF0000000u |
                           ((static_cast<std::uint32_t>(windowIndex()) << 8) & 0xFFFF) |
                           (static_cast<std::uint32_t>(index) & 0xFF);
    QString text;
    Point p = point;
    if (!partHint(index, &p, mouse.modifiers, &text, &hintId))
        return false;
    frame_->setHintPaneText(static_cast<int>(hintId), text);
    frame_->clearInfoCursor(false);
    return true;
}

bool UICtrlWnd::clearHint() {
    if (frame_ && frame_->frameWindow() && frame_->hintPaneId() != -1)
        frame_->setHintPaneText(-1, QString());
    return true;
}

bool UICtrlWnd::onWindowCommand(int) {
    return false;
}

int UICtrlWnd::toolHitTest(const Point &, QString *) const {
    return ToolTips::kNoHitId;
}

// Offers the command to the parts, then to the frame's command routing, then to this window, and
// stops at the first that takes it. The frame is asked only while it has a main window.
bool UICtrlWnd::sendCommand(int code, int id, QObject *control) {
    return guarded("WM_COMMAND", [&] {
        if (parts.dispatchCommand(code, id, control))
            return true;
        if (frame_ && frame_->frameWindow() && frame_->routeCommand(id))
            return true;
        return onWindowCommand(id);
    });
}

// Brings the buttons of the first tool bar with this control id in line with their commands. The
// window's own answer comes before the target's; a command neither knows is skipped, or shown
// disabled if the caller asks for that. Returns the number of buttons, separators included, or -1
// when there is no such bar.
int UICtrlWnd::updateToolBarUI(int controlId, CommandTarget *target, bool disableIfNoHandler) {
    UIToolBarCtrl *bar = nullptr;
    for (int i = 0; i < parts.count() && !bar; ++i)
        if (auto *tb = dynamic_cast<UIToolBarPart *>(parts.part(i));
            tb && tb->controlId() == controlId)
            bar = tb->control();
    if (!bar)
        return -1;
    for (int i = 0; i < bar->buttonCount(); ++i) {
        const UIToolButton &b = bar->button(i);
        if (b.style & uitb::kSeparator)
            continue;
        CommandState state;
        bool known = ownCommandState(b.command, state);
        if (!known && target)
            known = target->commandState(b.command, state);
        if (!known) {
            if (!disableIfNoHandler)
                continue;
            state = CommandState{false, false};
        }
        // State bits not named here are carried over. A disabled button also loses kPressed;
        // kChecked and kIndeterminate are cleared first, and of the two just kChecked can come
        // back.
        std::uint8_t s = b.state;
        s = state.enabled ? (s | uitb::kEnabled)
                          : static_cast<std::uint8_t>(s & ~(uitb::kEnabled | uitb::kPressed));
        s = static_cast<std::uint8_t>(s & ~(uitb::kChecked | uitb::kIndeterminate));
        if (state.checked)
            s |= uitb::kChecked;
        bar->setState(b.command, s);
    }
    return bar->buttonCount();
}

// --- placement -------------------------------------------------------------------------------

void UICtrlWnd::setProfile(SettingsStore *profile, std::string key) {
    // The store is kept as a plain pointer and must outlive its use here; with no store or an
    // empty key, reading and writing of placement do nothing and report failure.
    profile_ = profile;
    profileKey_ = std::move(key);
}

std::string UICtrlWnd::placementSection(std::string_view section) const {
    // With the key tools this gives window\tools, and under the section main it is
    // main\window\tools.
    std::string own = "window\\" + profileKey_;
    if (section.empty())
        return own;
    return std::string(section) + "\\" + own;
}

std::int32_t UICtrlWnd::readParams(std::string_view section) {
    if (!profile_ || profileKey_.empty())
        return 0;
    const std::string s = placementSection(section);
    int n = 0;
    // paramMask picks which values are stored: bit 0 for param0, bit 1 for param1; a mask of 3
    // reads both and returns 2.
    if (paramMask & 1) {
        param0 = profile_->readInt(s, "param0", 0);
        ++n;
    }
    if (paramMask & 2) {
        param1 = profile_->readInt(s, "param1", 0);
        ++n;
    }
    return n;
}

std::int32_t UICtrlWnd::writeParams(std::string_view section) {
    if (!profile_ || profileKey_.empty())
        return 0;
    const std::string s = placementSection(section);
    int n = 0;
    if (paramMask & 1) {
        profile_->writeInt(s, "param0", param0);
        ++n;
    }
    if (paramMask & 2) {
        profile_->writeInt(s, "param1", param1);
        ++n;
    }
    return n;
}

bool UICtrlWnd::loadPlacement(std::string_view section, bool readVisible) {
    if (!profile_ || profileKey_.empty())
        return false;
    readParams(section);
    const std::string s = placementSection(section);
    if (profile_->readInt(s, "enable", 0) == 0) {
        placementValid_ = false;
        return false;
    }
    placementVisible_ = readVisible ? profile_->readInt(s, "visible", 1) != 0 : true;
    placeRect_ = {
        profile_->readInt(s, "wndX", kUnsetCoord), profile_->readInt(s, "wndY", kUnsetCoord),
        profile_->readInt(s, "wndW", kUnsetCoord), profile_->readInt(s, "wndH", kUnsetCoord)};
    // One missing coordinate makes the whole rectangle unusable, as half a placement could not be
    // applied; the function still returns true and reads the folded state.
    placementValid_ = placeRect_.x != kUnsetCoord && placeRect_.y != kUnsetCoord &&
                      placeRect_.w != kUnsetCoord && placeRect_.h != kUnsetCoord;
    if (!placementValid_)
        placeRect_ = {};
    folded = profile_->readInt(s, "fold", 0) != 0;
    return true;
}

bool UICtrlWnd::writePlacement(std::string_view section, bool visible, const Rect &r) {
    if (!profile_ || profileKey_.empty())
        return false;
    placementVisible_ = visible;
    placeRect_ = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    // A folded window is stored at its full height: one folded to 30 with an unfoldedHeight of 240
    // is written as 240, and the fold entry records that it was folded.
    if (folded && placeRect_.h < unfoldedHeight)
        placeRect_.h = unfoldedHeight;
    const std::string s = placementSection(section);
    profile_->writeInt(s, "enable", 1);
    profile_->writeInt(s, "visible", visible ? 1 : 0);
    profile_->writeInt(s, "wndX", placeRect_.x);
    profile_->writeInt(s, "wndY", placeRect_.y);
    profile_->writeInt(s, "wndW", placeRect_.w);
    profile_->writeInt(s, "wndH", placeRect_.h);
    profile_->writeInt(s, "fold", folded ? 1 : 0);
    writeParams(section);
    return true;
}

bool UICtrlWnd::createToolTips() {
    toolTips_ = std::make_unique<ToolTips>(*this);
    toolTips_->enabled = true;
    toolTips_->maxTipWidth = 400;
    return true;
}

// --- events ----------------------------------------------------------------------------------

void UICtrlWnd::reportException(const char *where, const char *what) noexcept {
    try {
        char text[256];
        std::snprintf(text, sizeof text, "UICtrlWnd::WindowProc: %s\n    message=%s\n", what,
                      where);
        threadSink().warning(text);
    } catch (...) {
    }
}

QRect UICtrlWnd::closeButtonRect() const {
    if (!style_.caption || !style_.sysMenu || style_.popup)
        return {};
    const int frame = style_.thickFrame ? uimetric::kSizingFrame : uimetric::kDialogFrame;
    const int cap = style_.toolWindow ? uimetric::kSmallCaption : uimetric::kCaption;
    // The button sits in the caption's right end with 2 pixels free around it: for width 200,
    // frame 4 and caption 20 it is 16 square at x 178, y 6.
    return QRect(width() - frame - cap + 2, frame + 2, cap - 4, cap - 4);
}

void UICtrlWnd::paintEvent(QPaintEvent *) {
    if (style_.popup)
        return;
    QPainter painter(this);
    const QRect all = rect();
    painter.fillRect(all, QColor(0xF0, 0xF0, 0xF0));
    painter.setPen(QColor(0x64, 0x64, 0x64));
    painter.drawRect(all.adjusted(0, 0, -1, -1));
    if (!style_.caption)
        return;
    const int frame = style_.thickFrame ? uimetric::kSizingFrame : uimetric::kDialogFrame;
    const int cap = style_.toolWindow ? uimetric::kSmallCaption : uimetric::kCaption;
    const QRect bar(frame, frame, width() - 2 * frame, cap);
    painter.fillRect(bar, isActiveWindow() ? QColor(0x99, 0xB4, 0xD1) : QColor(0xBF, 0xCD, 0xDB));
    painter.setPen(Qt::black);
    painter.setFont(folded ? boldFont_ : normalFont_);
    painter.drawText(bar.adjusted(4, 0, -cap, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
    const QRect close = closeButtonRect();
    if (!close.isEmpty()) {
        painter.setPen(QPen(Qt::black, 1.5));
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect x = close.adjusted(3, 3, -3, -3);
        painter.drawLine(x.topLeft(), x.bottomRight());
        painter.drawLine(x.topRight(), x.bottomLeft());
    }
}

void UICtrlWnd::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeClient();
    guarded("WM_SIZE", [&] {
        if (!isMinimized())
            parts.onSize();
        onSized(client_->width(), client_->height());
        return true;
    });
}

UICtrlWnd::FrameDrag UICtrlWnd::frameHit(const QPoint &p) const {
    if (style_.popup)
        return FrameDrag::kNone;
    // The close button is tested before the borders and the caption it lies in, else a press on it
    // would start a move.
    if (closeButtonRect().contains(p))
        return FrameDrag::kClose;
    if (resizable_) {
        const int f = uimetric::kSizingFrame;
        const bool l = p.x() < f, r = p.x() >= width() - f, t = p.y() < f,
                   b = p.y() >= height() - f;
        // Corners come before single edges, since a point in a corner meets the tests of both
        // edges.
        if (t && l)
            return FrameDrag::kTopLeft;
        if (t && r)
            return FrameDrag::kTopRight;
        if (b && l)
            return FrameDrag::kBottomLeft;
        if (b && r)
            return FrameDrag::kBottomRight;
        if (l)
            return FrameDrag::kLeft;
        if (r)
            return FrameDrag::kRight;
        if (t)
            return FrameDrag::kTop;
        if (b)
            return FrameDrag::kBottom;
    }
    return style_.caption && p.y() < clientBox().y ? FrameDrag::kMove : FrameDrag::kNone;
}

void UICtrlWnd::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    frameDrag_ = frameHit(event->position().toPoint());
    dragStart_ = event->globalPosition().toPoint();
    dragStartRect_ = geometry();
    DockDragState *state = sharedDockDragState();
    if (state && frameDrag_ != FrameDrag::kNone && frameDrag_ != FrameDrag::kClose) {
        // Each move or size drag gets a new serial, which onSizing hands to the frame with a
        // refusal.
        ++state->sizeMoveSerial;
        state->inSizeMove = true;
    }
}

void UICtrlWnd::dragFrame(const QPoint &globalPos) {
    // Measured from the press rather than the last move, so steps stopped by the minimum or the
    // size lock do not add up to a drift between edge and pointer.
    const QPoint d = globalPos - dragStart_;
    QRect r = dragStartRect_;
    switch (frameDrag_) {
    case FrameDrag::kMove:
        // A move skips the minimum size and onSizing, so a locked size does not stop it.
        move(r.topLeft() + d);
        return;
    case FrameDrag::kLeft:
        r.setLeft(r.left() + d.x());
        break;
    case FrameDrag::kRight:
        r.setRight(r.right() + d.x());
        break;
    case FrameDrag::kTop:
        r.setTop(r.top() + d.y());
        break;
    case FrameDrag::kBottom:
        r.setBottom(r.bottom() + d.y());
        break;
    case FrameDrag::kTopLeft:
        r.setTopLeft(r.topLeft() + d);
        break;
    case FrameDrag::kTopRight:
        r.setTopRight(r.topRight() + d);
        break;
    case FrameDrag::kBottomLeft:
        r.setBottomLeft(r.bottomLeft() + d);
        break;
    case FrameDrag::kBottomRight:
        r.setBottomRight(r.bottomRight() + d);
        break;
    default:
        return;
    }
    // Below the minimum the dragged edges stop where it is reached; the others stay put.
    const QSize min = minWindowSize();
    const bool leftEdge = frameDrag_ == FrameDrag::kLeft || frameDrag_ == FrameDrag::kTopLeft ||
                          frameDrag_ == FrameDrag::kBottomLeft;
    const bool topEdge = frameDrag_ == FrameDrag::kTop || frameDrag_ == FrameDrag::kTopLeft ||
                         frameDrag_ == FrameDrag::kTopRight;
    if (r.width() < min.width()) {
        // right() is the last column inside, hence the + 1: with right 299 and a minimum of 100,
        // left becomes 200 and the right edge stays.
        if (leftEdge)
            r.setLeft(r.right() + 1 - min.width());
        else
            r.setWidth(min.width());
    }
    if (r.height() < min.height()) {
        if (topEdge)
            r.setTop(r.bottom() + 1 - min.height());
        else
            r.setHeight(min.height());
    }
    Rect proposed{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    guarded("WM_SIZING", [&] {
        // The answer is not needed: a refusal has already written the old rectangle into proposed.
        onSizing(0, &proposed);
        return true;
    });
    setGeometry(proposed.left, proposed.top, proposed.right - proposed.left,
                proposed.bottom - proposed.top);
}

QSize UICtrlWnd::minWindowSize() const {
    // This floor leaves 10 pixels of client in each direction beside the frame, and it holds even
    // when no track size is set.
    QSize min =
        QSize(2 * uimetric::kSizingFrame + 10, clientBox().y + uimetric::kSizingFrame + 10);
    if (minTrackSize.w > 0 && minTrackSize.h > 0 && !folded) {
        const Size extra =
            frameExtraSize(style_, const_cast<UICtrlWnd *>(this)->windowMenu() != nullptr);
        min = min.expandedTo(QSize(minTrackSize.w + extra.w, minTrackSize.h + extra.h));
    }
    return minimumSize().expandedTo(min);
}

void UICtrlWnd::mouseMoveEvent(QMouseEvent *event) {
    clearHint();
    if (frame_) {
        frame_->clearInfoCursor(true);
        frame_->eraseViewOverlay();
    }
    if (event->buttons() & Qt::LeftButton)
        dragFrame(event->globalPosition().toPoint());
}

void UICtrlWnd::mouseReleaseEvent(QMouseEvent *event) {
    // A press on the close button counts only if the release is on it too, so sliding off cancels.
    if (frameDrag_ == FrameDrag::kClose && closeButtonRect().contains(event->position().toPoint()))
        closeByCaption();
    DockDragState *state = sharedDockDragState();
    if (state && frameDrag_ != FrameDrag::kNone && frameDrag_ != FrameDrag::kClose)
        state->inSizeMove = false;
    frameDrag_ = FrameDrag::kNone;
}

void UICtrlWnd::closeByCaption() {
    if (modalRun_) {
        endModal(0);
        return;
    }
    guarded("SC_CLOSE", [&] {
        // A true answer from the parts keeps the window from being hidden here; the signal below
        // goes out either way.
        if (!parts.closeRequested())
            hide();
        return true;
    });
    emit closedByCaption();
}

void UICtrlWnd::closeEvent(QCloseEvent *event) {
    // The window system's close only hides a tool window; tool windows live as long as the
    // main frame. The application's own close of every window at its end is accepted, or the
    // program could not quit.
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    closeByCaption();
}

void UICtrlWnd::keyPressEvent(QKeyEvent *event) {
    // The main frame's key handling comes first, then the parts, then Esc; what is left goes to
    // Qt.
    if (frame_ && frame_->frameWindow() && frame_->translateKey(this, *event))
        return;
    const bool handled = guarded("WM_KEYDOWN", [&] {
        return partsSeeKey(event->key()) && parts.dispatchKey(UIKey::of(*event));
    });
    if (handled)
        return;
    if (event->key() == Qt::Key_Escape) {
        // Esc never closes a modeless tool window; it ends a modal run.
        if (modalRun_)
            endModal(0);
        return;
    }
    QWidget::keyPressEvent(event);
}

void UICtrlWnd::hideEvent(QHideEvent *event) {
    if (parts.captureIndex() >= 0)
        parts.captureChanged();
    // A pop-up closed by the window system ends its modal run as cancelled.
    if (modalRun_)
        endModal(0);
    QWidget::hideEvent(event);
    // exec clears modalRun_ only after its own hide, so a modal run does not hand the activation
    // over here. Otherwise the parent's window, or the main frame when there is no parent, is
    // activated if visible, instead of leaving the choice to the window system.
    if (!modalRun_) {
        QWidget *to =
            parentWidget() ? parentWidget()->window() : (frame_ ? frame_->frameWindow() : nullptr);
        if (to && to->isVisible())
            to->activateWindow();
    }
}

void UICtrlWnd::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ActivationChange) {
        if (!isActiveWindow() && parts.captureIndex() >= 0)
            parts.captureChanged();
        update();
    }
    QWidget::changeEvent(event);
}

bool UICtrlWnd::event(QEvent *event) {
    if (event->type() == QEvent::Leave)
        clearHint();
    // The pointer comes before a click that opens a menu beside this window or a part of it.
    else if (event->type() == QEvent::Enter && isWindow())
        followScreenPlace(*this);
    return QWidget::event(event);
}

} // namespace morvane
