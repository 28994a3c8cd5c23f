/*
 * Fills a tool bar with command buttons and watches their events through an event filter. A left
 * click takes the usual way, through the action's triggered signal to the send callback, while a
 * right press is caught in eventFilter and emitted as commandRequested. The filter reaches a
 * button because actionEvent installs it when the button's action is added. The mouse button is
 * noted before the command goes out, so a command sent by a click can read which button caused it.
 */
#include "gui/app/toolBarEx_p.h"

#include "core/app/commandIds.h"
#include "gui/app/menuPrompts_p.h"
#include "gui/base/menuBuilder.h"

#include <QActionEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

namespace morvane {

namespace {

// The command a tool button sends; 0 for none.
int commandOf(QObject *watched) {
    // Separators and other widgets without a default action also give 0, which the filter treats
    // as no button.
    const auto *button = qobject_cast<QToolButton *>(watched);
    const QAction *action = button != nullptr ? button->defaultAction() : nullptr;
    return action != nullptr ? commandIdOf(*action) : 0;
}

} // namespace

ToolBarEx::ToolBarEx(const QString &title, QWidget *parent) : QToolBar(title, parent) {}

void ToolBarEx::addMainButtons(const std::function<void(int)> &send) {
    struct Button {
        int command; // 0: a separator
        QStyle::StandardPixmap icon;
    };
    static constexpr Button kButtons[] = {
        {cmd::kFileOpen, QStyle::SP_DialogOpenButton},
        {cmd::kFileSave, QStyle::SP_DialogSaveButton},
        {0, QStyle::SP_CustomBase},
        {cmd::kCutLayer, QStyle::SP_CustomBase},
        {cmd::kCopyAll, QStyle::SP_CustomBase},
        {cmd::kPasteAsLayer, QStyle::SP_CustomBase},
        {0, QStyle::SP_CustomBase},
        {cmd::kUndo, QStyle::SP_ArrowBack},
        {cmd::kRedo, QStyle::SP_ArrowForward},
        {0, QStyle::SP_CustomBase},
        {cmd::kFreeTransformButton, QStyle::SP_CustomBase},
        {0, QStyle::SP_CustomBase},
        {cmd::kFlipView, QStyle::SP_CustomBase},
        {cmd::kAntialias, QStyle::SP_CustomBase},
        {0, QStyle::SP_CustomBase},
        {cmd::kHideAll, QStyle::SP_CustomBase},
        {cmd::kHideSome, QStyle::SP_CustomBase},
    };
    for (const Button &b : kButtons) {
        if (b.command == 0) {
            addSeparator();
            continue;
        }
        const QString tip = menuToolTip(b.command);
        QAction *action = makeCommandAction(tip, b.command, this);
        action->setToolTip(tip);
        // SP_CustomBase marks an entry without a standard icon.
        if (b.icon != QStyle::SP_CustomBase)
            action->setIcon(style()->standardIcon(b.icon));
        // send and the id are captured by value, as the action outlives this call.
        connect(action, &QAction::triggered, this, [send, id = b.command] { send(id); });
        addAction(action);
    }
}

void ToolBarEx::actionEvent(QActionEvent *event) {
    // The base class makes the button, so widgetForAction finds it only after this.
    QToolBar::actionEvent(event);
    // Presses reach the buttons, not the bar: watch each button as it is made.
    if (event->type() == QEvent::ActionAdded)
        if (QWidget *button = widgetForAction(event->action()))
            button->installEventFilter(this);
}

bool ToolBarEx::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Enter:
        if (const int command = commandOf(watched))
            emit flyBy(command);
        return QToolBar::eventFilter(watched, event);
    case QEvent::Leave:
        if (commandOf(watched) != 0)
            emit flyBy(0);
        return QToolBar::eventFilter(watched, event);
    // Leaves the switch; the press is sorted by button below.
    case QEvent::MouseButtonPress:
        break;
    case QEvent::ContextMenu:
        // A right click on a button was its command: the bar's own menu stays closed.
        return commandOf(watched) != 0 || QToolBar::eventFilter(watched, event);
    default:
        return QToolBar::eventFilter(watched, event);
    }
    switch (static_cast<QMouseEvent *>(event)->button()) {
    case Qt::LeftButton:
        // Noted on the press, ahead of the click that triggers the action.
        lastButtonMessage_ = kLeftButton;
        break;
    case Qt::MiddleButton:
        lastButtonMessage_ = kMiddleButton;
        break;
    case Qt::RightButton:
        if (const int command = commandOf(watched)) {
            lastButtonMessage_ = kRightButton;
            emit commandRequested(command);
            // The press is swallowed, so the button does not go down and its action is not
            // triggered as well.
            return true;
        }
        break;
    default:
        break;
    }
    return QToolBar::eventFilter(watched, event);
}

} // namespace morvane
