#pragma once

#include <QToolBar>

#include <functional>

namespace morvane {

// The main tool bar. It remembers which mouse button last went down on it, and a right click
// on a button sends that button's command at once (without pressing it), so a command can
// tell a right click from a left one: the free-transform button carries out the transform
// with the left button and cancels it with the right. While the pointer rests on a button the
// status line shows that command's prompt (flyBy), as a highlighted menu item does.
class ToolBarEx : public QToolBar {
    Q_OBJECT

public:
    // The buttons' window messages as the commands compare them; 0 before the first press.
    static constexpr int kLeftButton = 0x201;
    static constexpr int kRightButton = 0x204;
    static constexpr int kMiddleButton = 0x207;

    explicit ToolBarEx(const QString &title, QWidget *parent = nullptr);

    // Adds the main tool bar's buttons and separators, in order, each button with its
    // command's tool tip; a click sends the command through send.
    void addMainButtons(const std::function<void(int)> &send);

    // The button of the last press on the bar; kept across commands from menus and keys.
    int lastButtonMessage() const { return lastButtonMessage_; }

signals:
    // A right click on a button: its command.
    void commandRequested(int command);
    // The pointer came onto a button (its command) or left it (0).
    void flyBy(int command);

protected:
    void actionEvent(QActionEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int lastButtonMessage_ = 0;
};

} // namespace morvane
