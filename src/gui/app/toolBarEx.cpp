#include "gui/app/toolBarEx_p.h"

#include "gui/app/menuPreparation_p.h"
#include "gui/base/menuBuilder.h"

#include <QActionEvent>
#include <QMouseEvent>
#include <QToolButton>

namespace morvane {

ToolBarEx::ToolBarEx(const QString &title, QWidget *parent) : QToolBar(title, parent) {}

void ToolBarEx::actionEvent(QActionEvent *event) {
    QToolBar::actionEvent(event);
    // Presses reach the buttons, not the bar: watch each button as it is made.
    if (event->type() == QEvent::ActionAdded)
        if (QWidget *button = widgetForAction(event->action()))
            button->installEventFilter(this);
}

bool ToolBarEx::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress)
        return QToolBar::eventFilter(watched, event);
    switch (static_cast<QMouseEvent *>(event)->button()) {
    case Qt::LeftButton:
        lastButtonMessage_ = kLeftButton;
        break;
    case Qt::MiddleButton:
        lastButtonMessage_ = kMiddleButton;
        break;
    case Qt::RightButton:
        if (const auto *button = qobject_cast<QToolButton *>(watched)) {
            const QAction *action = button->defaultAction();
            const int command = action ? commandIdOf(*action) : 0;
            if (command != 0) {
                lastButtonMessage_ = kRightButton;
                emit commandRequested(command);
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QToolBar::eventFilter(watched, event);
}

} // namespace morvane
