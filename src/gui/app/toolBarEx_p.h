#pragma once

#include <QToolBar>

namespace morvane {

// The main tool bar. It remembers which mouse button last went down on it, and a right click
// on a button sends that button's command at once (without pressing it), so a command can
// tell a right click from a left one: the free-transform button carries out the transform
// with the left button and cancels it with the right.
class ToolBarEx : public QToolBar {
    Q_OBJECT

public:
    // The buttons' window messages as the commands compare them; 0 before the first press.
    static constexpr int kLeftButton = 0x201;
    static constexpr int kRightButton = 0x204;
    static constexpr int kMiddleButton = 0x207;

    explicit ToolBarEx(const QString &title, QWidget *parent = nullptr);

    // The button of the last press on the bar; kept across commands from menus and keys.
    int lastButtonMessage() const { return lastButtonMessage_; }

signals:
    // A right click on a button: its command.
    void commandRequested(int command);

protected:
    void actionEvent(QActionEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int lastButtonMessage_ = 0;
};

} // namespace morvane
