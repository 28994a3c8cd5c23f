#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QMenu;
class QPoint;

namespace morvane {

class CMainFrame;

// A command's status-line prompt: its catalogue string up to "\n" (the tool bar's tip follows
// it); empty for a command without one.
QString menuPromptLine(int id);
// A command's tool-bar tip: its catalogue string after the "\n"; empty for none.
QString menuToolTip(int id);

// Every menu of the program, the frame's menu bars, the tool and material windows' menu bars,
// the docked-tab menus and the pop-ups alike, shows the prompt of the item highlighted by keys
// or pointer in the frame's status line (a greyed item too, under the pointer), and the idle
// prompt once it closes. The watcher hooks each menu as it is first shown, so menus built at
// any time by any window are covered.
class MenuPromptWatcher : public QObject {
public:
    explicit MenuPromptWatcher(CMainFrame &frame);
    ~MenuPromptWatcher() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hook(QMenu &menu);
    // The prompt of the greyed item under point of a hooked menu, as the pointer rests on it.
    void greyedItemUnder(const QMenu &menu, const QPoint &point);

    CMainFrame &frame_;
};

} // namespace morvane
