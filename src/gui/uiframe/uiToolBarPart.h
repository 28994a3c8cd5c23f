#pragma once

#include "gui/uiframe/uiPart.h"

#include <QPointer>
#include <QToolBar>

#include <functional>
#include <vector>

class QAction;
class QImage;

namespace morvane {

// Button states and styles of a tool-bar part.
namespace uitb {
inline constexpr std::uint8_t kChecked = 0x01;
inline constexpr std::uint8_t kPressed = 0x02;
inline constexpr std::uint8_t kEnabled = 0x04;
inline constexpr std::uint8_t kIndeterminate = 0x10;
inline constexpr std::uint8_t kSeparator = 0x01; // style
inline constexpr std::uint8_t kCheck = 0x02;     // style
} // namespace uitb

// One button of a tool-bar part: its picture in the strip, command, state and style.
struct UIToolButton {
    std::int32_t image = 0;
    std::int32_t command = 0;
    std::uint8_t state = uitb::kEnabled;
    std::uint8_t style = 0;
};

// The tool bar of a tool window. Mouse moves over it reach the window as moves over its own
// client area, so hints and cursor tracking go on over the buttons.
class UIToolBarCtrl : public QToolBar {
    Q_OBJECT
public:
    explicit UIToolBarCtrl(QWidget *parent);
    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    // The button at index; its state as last set.
    const UIToolButton &button(int index) const { return buttons_[index]; }
    QAction *action(int index) const { return actions_[index]; }
    // Adds the buttons with their pictures (images of the strip, each w x h).
    bool addButtons(const QImage &strip, const UIToolButton *buttons, int count, int w, int h);
    // Sets the state of the button with this command; false when none has it.
    bool setState(std::int32_t command, std::uint8_t state);
    std::uint8_t state(std::int32_t command) const;
    // The right and bottom edge of the last button.
    QPoint lastButtonCorner() const;

    // A button was pressed: its command.
    std::function<void(std::int32_t)> onCommand;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyState(int index);

    std::vector<UIToolButton> buttons_;
    std::vector<QAction *> actions_;
};

struct UIToolBarParams : UIPartParams {
    std::int32_t controlId = 0;
    // Bit 0 keeps drop-down arrows.
    std::uint32_t style = 0;
    std::int32_t buttonCount = 0;
    const QImage *bitmap = nullptr;
    const UIToolButton *buttons = nullptr;
    std::int32_t buttonWidth = 0;
    std::int32_t buttonHeight = 0;
    UIPartHandler *handler = nullptr;
};

// A row of tool-bar buttons (kind 2) in a child control; the part takes the extent of its
// buttons and keeps the control in place. The buttons' commands reach the window.
class UIToolBarPart : public UIPart {
public:
    ~UIToolBarPart() override;
    std::int32_t kind() const override { return kUIToolBar; }
    bool createImpl() override;
    void placeChild() override;
    bool layout() override;
    bool setShown(bool show) override;
    bool draw(DibDC32 &buffer, const Box &clip) override;

    std::int32_t controlId() const { return controlId_; }
    UIToolBarCtrl *control() const { return bar_; }

private:
    UIToolBarParams *params_ = nullptr;
    std::int32_t controlId_ = 0;
    QPointer<UIToolBarCtrl> bar_;
};

} // namespace morvane
