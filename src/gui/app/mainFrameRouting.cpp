#include "core/base/appException.h"
#include "core/base/messageSink.h"
#include "core/paper/paper.h"
#include "gui/app/idleDriver.h"
#include "gui/app/mainFrame.h"
#include "gui/app/statusBarEx.h"
#include "gui/base/toolModes.h"
#include "gui/doc/zarelDoc.h"
#include "gui/settings/appProfile.h"
#include "gui/view/zarelView.h"
#include "platform/keyboardLayout.h"
#include "platform/qt/keyStrokes.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>

namespace morvane {

namespace {

constexpr std::uint8_t kVirt = AccelRow::kVirtKey | AccelRow::kNoInvert;
constexpr std::uint8_t kCtrl = kVirt | AccelRow::kControl;
constexpr std::uint8_t kShift = kVirt | AccelRow::kShift;
constexpr std::uint8_t kCtrlShift = kCtrl | AccelRow::kShift;

// The items of a numbered list share the prompt of their first id.
struct PromptRange {
    int first;
    int last;
};
constexpr PromptRange kPromptRanges[] = {
    {38848, 38879}, // saved layouts to load
    {38880, 38911}, // saved layouts to delete
    {39424, 39455}, // recent pen-tip sets
    {39456, 39487}, // recent brush sets
    {39488, 39519}, // recent tone sets
    {39520, 39551}, // recent palettes
};

} // namespace

std::span<const AccelRow> CMainFrame::frameAccelerators() {
    // The keys the menus show, which hold whatever the user's shortcut table says.
    static constexpr AccelRow kRows[] = {
        {kCtrl, 'N', 57600},      // new
        {kCtrl, 'O', 57601},      // open
        {kCtrl, 'P', 57607},      // print
        {kCtrl, 'Z', 57643},      // undo
        {kCtrl, 'Y', 32787},      // redo
        {kCtrl, 'C', 57634},      // copy all
        {kCtrl, 0x2D, 57634},     // Ctrl+Insert
        {kCtrl, 'X', 57635},      // cut the layer
        {kShift, 0x2E, 57635},    // Shift+Delete
        {kCtrl, 'V', 32853},      // paste as a layer
        {kCtrl, 'A', 32827},      // select all
        {kCtrl, 'D', 32828},      // deselect
        {kCtrlShift, 'E', 32835}, // selection on
        {kCtrlShift, 'N', 32966}, // new layer
        {kCtrl, 'G', 32861},      // clip to the layer below
        {kCtrlShift, 'G', 32862}, // release the clip
        {kVirt, 0x2D, 32845},     // Insert: fill with effects
        {kVirt, 0x2E, 32846},     // Delete: erase with effects
        {kVirt, 0x70, 32929},     // F1: help
        {kCtrl, 0x6B, 32771},     // Ctrl+numeric +: zoom in
        {kCtrl, 0x6D, 32772},     // Ctrl+numeric -: zoom out
        {kVirt, 0x76, 32894},     // F7: 100 %
        {kVirt, 0x77, 32895},     // F8: fit
        {kVirt, 'H', 32857},      // flip
    };
    return kRows;
}

bool CMainFrame::firstDelivery(const QObject *receiver) {
    // A key is offered once: to the widget with the focus (or a window without one), not
    // again as it travels up to the parents.
    const QWidget *focus = QApplication::focusWidget();
    return focus ? receiver == focus
                 : receiver->isWidgetType() && static_cast<const QWidget *>(receiver)->isWindow();
}

bool CMainFrame::textFieldHasFocus() {
    const QWidget *focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus) ||
           qobject_cast<const QPlainTextEdit *>(focus) ||
           qobject_cast<const QAbstractSpinBox *>(focus);
}

bool CMainFrame::keyForFrame(const QObject *receiver) {
    // Keys typed into a text field are its own.
    return firstDelivery(receiver) && !textFieldHasFocus();
}

bool CMainFrame::translateWith(std::span<const AccelRow> rows, const QKeyEvent &event) {
    if (rows.empty())
        return false;
    const KeyStroke stroke = keyStrokeOf(event, activeKeyboardLayout());
    // The polygon tools take Backspace back a point.
    if (stroke.vk == 0x08 && activeView() != nullptr) {
        const std::int32_t mode = modeMngr_.currentMode();
        const std::int32_t sub = modeMngr_.rememberedSub(mode);
        if ((mode == Mode::kShapes && sub == ShapeSub::kPolygon) ||
            (mode == Mode::kFillErase && sub == FillEraseSub::kFillPolygon) ||
            (mode == Mode::kSelection && sub == SelectionSub::kPolygon))
            return false;
    }
    const std::uint16_t command = translateAccel(rows, stroke);
    if (command == 0)
        return false;
    routeCommand(command);
    return true;
}

bool CMainFrame::handleToolKey(QObject *receiver, QKeyEvent &event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!firstDelivery(receiver))
        return false;
    const bool typing = textFieldHasFocus();
    if (!typing && type == QEvent::KeyPress && isEnabled() &&
        QApplication::activeModalWidget() == nullptr) {
        const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
        const int key = event.key();
        // Ctrl+Tab and Ctrl+F6 step through the paper windows, with Shift backwards.
        if (ctrl && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_F6)) {
            const bool back =
                key == Qt::Key_Backtab || event.modifiers().testFlag(Qt::ShiftModifier);
            stepPaperWindow(back ? -1 : 1);
            return true;
        }
        if (key == Qt::Key_Tab) {
            // A held Tab toggles once.
            if (!event.isAutoRepeat() && toolKeys_ != nullptr)
                toolKeys_->toggleHideAll();
            return true;
        }
    }
    // A text field keeps its keys, but a held Shift, Ctrl or Alt still changes what a click in
    // a list window would do, and so the cursor the window shows.
    const int key = event.key();
    const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt;
    if ((!typing || modifier) && toolKeys_ != nullptr && !toolKeys_->dockDragActive())
        for (const int index :
             {ToolWindowKeys::kPalette, ToolWindowKeys::kLayer, ToolWindowKeys::kMask,
              ToolWindowKeys::kPenTipSet, ToolWindowKeys::kBrushSet})
            toolKeys_->onKeyStateChanged(index);
    return false;
}

int CMainFrame::repaintWindow(QWidget *window, bool) {
    if (window == nullptr)
        return 0;
    window->repaint();
    return 1;
}

int CMainFrame::showErrorCode(std::int32_t code) {
    messageBox(AppException::messageOf(code));
    return 1;
}

int CMainFrame::showErrorText(const std::string &text) {
    messageBox(text);
    return 1;
}

void CMainFrame::openPathFromInstance(const QString &path) {
    if (!path.isEmpty())
        emit openPathRequested(path);
}

int CMainFrame::onViewReady() {
    const ToolPair tool = modeMngr_.currentTool();
    if (tool != ToolPair{Mode::kLayerTools, LayerSub::kTrim} &&
        tool != ToolPair{Mode::kLayerTools, LayerSub::kRectTracker})
        return 0;
    int visited = 0;
    for (CZarelView *view : canvasViews()) {
        view->inputFlags &= ~CZarelView::kFrameDrag;
        view->inputFlags |= CZarelView::kCursorPending;
        view->redrawNow(true, false, false);
        ++visited;
    }
    return visited;
}

int CMainFrame::onFileChanged(CZarelDoc *doc) {
    // Queued from the view: compared before use, as the document may be gone meanwhile.
    CZarelView *active = activeView();
    if (doc == nullptr || active == nullptr || active->document() != doc)
        return 0;
    if (!doc->checkExternalChange() || !reopen_)
        return 0;
    return reopen_(*doc) ? 1 : 0;
}

int CMainFrame::onSizeLock(std::uintptr_t attempt) {
    const std::int32_t counted = sizeLock_.attempt(attempt, tickCount());
    if (counted != 0)
        return counted;
    if (!profile_.lockResize)
        return -3;
    sizeLock_.reset();
    if (threadSink().confirmWindow("ツールウインドウのサイズ変更ロックを解除しますか？", this) !=
        BoxResult::Ok)
        return -2;
    toggleSizeLock(kSizeLockCommand);
    return 2;
}

void CMainFrame::toggleSizeLock(int) {
    profile_.lockResize = !profile_.lockResize;
    if (sizeLockCopies_ != nullptr)
        sizeLockCopies_->setSizeLocked(profile_.lockResize);
}

void CMainFrame::sizeLockRule(int, CommandState &state) {
    state.checked = profile_.lockResize;
}

int CMainFrame::menuPromptId(int id) {
    for (const PromptRange &r : kPromptRanges)
        if (id >= r.first && id <= r.last)
            return r.first;
    return id;
}

void CMainFrame::setMessageString(int id) {
    const auto it = prompts_.find(menuPromptId(id));
    const QString text = it != prompts_.end()
                             ? it->second
                             : (id == kIdlePrompt ? QStringLiteral("レディ") : QString());
    StatusPane &line = statusBar_->pane(kStatusPaneCount - 1);
    if (line.baseText != text) {
        line.baseText = text;
        statusBar_->update();
        hintTextId_ = -1;
    }
}

int CMainFrame::showMenuPrompt(int id, bool popup) {
    setMessageString(id < 8192 || popup ? kIdlePrompt : id);
    return 1;
}

bool CMainFrame::onModalIdle(IdleClock &clock) {
    const std::uint32_t now = tickCount();
    if (now - clock.lastIdleUpdate >= 150) {
        clock.lastIdleUpdate = now;
        if (modalIdle_ != nullptr && modalIdle_->updateListWindows())
            return true;
    }
    const CZarelView *active = activeView();
    CZarelDoc *doc = active != nullptr ? active->document() : nullptr;
    clock.lastScriptStep = 0;
    const bool played = doc != nullptr && doc->isPlaying() && doc->playScript();
    if (played)
        clock.lastScriptStep = tickCount();
    if (doc != nullptr) {
        bool drew = false;
        for (CZarelView *view : doc->views())
            drew = view->paintPendingSmooth() || drew;
        if (drew)
            return true;
        if (doc->paper() != nullptr && doc->paper()->previewIdleStep()) {
            if (modalIdle_ != nullptr)
                modalIdle_->blitPreview();
            return true;
        }
    }
    if (modalIdle_ != nullptr && modalIdle_->refreshPendingWindow())
        return true;
    return showMemoryStatus() || played;
}

bool CMainFrame::onFrameWheel(int delta) {
    if (CZarelView::settings().toolWheelFunc != 2)
        return false;
    // Towards the user makes the pen larger.
    emit penRadiusStepRequested(delta < 0 ? 1 : -1);
    return true;
}

void CMainFrame::wheelEvent(QWheelEvent *event) {
    if (onFrameWheel(event->angleDelta().y()))
        event->accept();
    else
        QMainWindow::wheelEvent(event);
}

} // namespace morvane
