// The frame's keys: a key bound in the user's shortcut table or the frame's own table sends its
// command, Tab hides or shows the tool windows, Ctrl+Tab steps through the paper windows, and
// the modifier keys reach the tool windows whose hover feedback follows them.
#include "gui/app/frameKeyRouter_p.h"

#include "core/app/commandIds.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/base/toolModes.h"
#include "gui/platform/keyStrokes.h"
#include "platform/keyboardLayout.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace morvane {

namespace {

constexpr std::uint8_t kVirt = AccelRow::kVirtKey | AccelRow::kNoInvert;
constexpr std::uint8_t kCtrl = kVirt | AccelRow::kControl;
constexpr std::uint8_t kShift = kVirt | AccelRow::kShift;
constexpr std::uint8_t kCtrlShift = kCtrl | AccelRow::kShift;

} // namespace

std::span<const AccelRow> FrameKeyRouter::frameAccelerators() {
    // The keys the menus show, which hold whatever the user's shortcut table says.
    static constexpr AccelRow kRows[] = {
        {kCtrl, 'N', cmd::kFileNew},              // new
        {kCtrl, 'O', cmd::kFileOpen},             // open
        {kCtrl, 'P', cmd::kPrint},                // print
        {kCtrl, 'Z', cmd::kUndo},                 // undo
        {kCtrl, 'Y', cmd::kRedo},                 // redo
        {kCtrl, 'C', cmd::kCopyAll},              // copy all
        {kCtrl, 0x2D, cmd::kCopyAll},             // Ctrl+Insert
        {kCtrl, 'X', cmd::kCutLayer},             // cut the layer
        {kShift, 0x2E, cmd::kCutLayer},           // Shift+Delete
        {kCtrl, 'V', cmd::kPasteAsLayer},         // paste as a layer
        {kCtrl, 'A', cmd::kSelectAll},            // select all
        {kCtrl, 'D', cmd::kDeselect},             // deselect
        {kCtrlShift, 'E', cmd::kSelectionSwitch}, // selection on
        {kCtrlShift, 'N', cmd::kNewLayerDialog},  // new layer
        {kCtrl, 'G', cmd::kClip},                 // clip to the layer below
        {kCtrlShift, 'G', cmd::kUnclip},          // release the clip
        {kVirt, 0x2D, cmd::kEffectFill},          // Insert: fill with effects
        {kVirt, 0x2E, cmd::kEffectErase},         // Delete: erase with effects
        {kVirt, 0x70, cmd::kHelp},                // F1: help
        {kCtrl, 0x6B, cmd::kZoomIn},              // Ctrl+numeric +: zoom in
        {kCtrl, 0x6D, cmd::kZoomOut},             // Ctrl+numeric -: zoom out
        {kVirt, 0x76, cmd::kZoom100},             // F7: 100 %
        {kVirt, 0x77, cmd::kFitToWindow},         // F8: fit
        {kVirt, 'H', cmd::kFlipView},             // flip
    };
    return kRows;
}

bool FrameKeyRouter::firstDelivery(const QObject *receiver) {
    // A key is offered once: to the widget with the focus (or a window without one), not
    // again as it travels up to the parents.
    const QWidget *focus = QApplication::focusWidget();
    return focus ? receiver == focus
                 : receiver->isWidgetType() && static_cast<const QWidget *>(receiver)->isWindow();
}

bool FrameKeyRouter::textFieldHasFocus() {
    const QWidget *focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QTextEdit *>(focus) ||
           qobject_cast<const QPlainTextEdit *>(focus) ||
           qobject_cast<const QAbstractSpinBox *>(focus);
}

bool FrameKeyRouter::keyForFrame(const QObject *receiver) {
    // Keys typed into a text field are its own.
    return firstDelivery(receiver) && !textFieldHasFocus();
}

bool FrameKeyRouter::translateWith(std::span<const AccelRow> rows, const QKeyEvent &event) {
    if (rows.empty())
        return false;
    const KeyStroke stroke = keyStrokeOf(event, activeKeyboardLayout());
    // The polygon tools take Backspace back a point.
    if (stroke.vk == 0x08 && frame_.activeView() != nullptr) {
        const std::int32_t mode = frame_.modeMngr().currentMode();
        const std::int32_t sub = frame_.modeMngr().rememberedSub(mode);
        if ((mode == Mode::kShapes && sub == ShapeSub::kPolygon) ||
            (mode == Mode::kFillErase && sub == FillEraseSub::kFillPolygon) ||
            (mode == Mode::kSelection && sub == SelectionSub::kPolygon))
            return false;
    }
    const std::uint16_t command = translateAccel(rows, stroke);
    if (command == 0)
        return false;
    frame_.routeCommand(command);
    return true;
}

bool FrameKeyRouter::handleToolKey(QObject *receiver, QKeyEvent &event) {
    const QEvent::Type type = event.type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!firstDelivery(receiver))
        return false;
    if (type == QEvent::KeyRelease && event.key() == Qt::Key_Tab && !event.isAutoRepeat())
        tabReleasedAt_ = event.timestamp();
    const bool typing = textFieldHasFocus();
    if (!typing && type == QEvent::KeyPress && frame_.isEnabled() &&
        QApplication::activeModalWidget() == nullptr) {
        const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
        const int key = event.key();
        // Ctrl+Tab and Ctrl+F6 step through the paper windows, with Shift backwards.
        if (ctrl && (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_F6)) {
            const bool back =
                key == Qt::Key_Backtab || event.modifiers().testFlag(Qt::ShiftModifier);
            frame_.stepPaperWindow(back ? -1 : 1);
            return true;
        }
        if (key == Qt::Key_Tab) {
            // A held Tab toggles once.
            const bool repeat = event.isAutoRepeat() ||
                                (event.timestamp() != 0 && event.timestamp() == tabReleasedAt_);
            if (!repeat && frame_.toolKeys_ != nullptr)
                frame_.toolKeys_->toggleHideAll();
            return true;
        }
    }
    // A text field keeps its keys, but a held Shift, Ctrl or Alt still changes what a click in
    // a list window would do, and so the cursor the window shows.
    const int key = event.key();
    const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt;
    if ((!typing || modifier) && frame_.toolKeys_ != nullptr && !frame_.toolKeys_->dockDragActive())
        for (const int index :
             {ToolWindowKeys::kPalette, ToolWindowKeys::kLayer, ToolWindowKeys::kMask,
              ToolWindowKeys::kPenTipSet, ToolWindowKeys::kBrushSet})
            frame_.toolKeys_->onKeyStateChanged(index);
    return false;
}

bool FrameKeyRouter::translateShortcut(const QKeyEvent &event) {
    return translateWith(frame_.objects().shortcuts().accelRows(), event) ||
           translateWith(frameAccelerators(), event);
}

bool FrameKeyRouter::preTranslateKey(QObject *receiver, QKeyEvent &event) {
    if (event.type() != QEvent::KeyPress || !keyForFrame(receiver))
        return false;
    if (QApplication::activeModalWidget())
        return false;
    return translateShortcut(event);
}

} // namespace morvane
