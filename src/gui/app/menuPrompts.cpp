// Menus report their highlighted item to the frame's status line.
#include "gui/app/menuPrompts_p.h"

#include "core/app/commandCatalogue.h"
#include "gui/app/mainFrame_p.h"
#include "gui/base/menuBuilder.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

#include <string_view>

namespace morvane {

namespace {

// Set on a menu once its signals lead to the frame.
constexpr char kHooked[] = "morvanePromptHooked";

// The catalogue's prompt string of a command; empty for none.
std::string_view promptOf(int id) {
    const CommandInfo *row = findCommand(id);
    return row != nullptr && row->prompt != nullptr ? row->prompt : std::string_view{};
}

} // namespace

QString menuPromptLine(int id) {
    const std::string_view all = promptOf(id);
    return QString::fromUtf8(all.substr(0, all.find('\n')));
}

QString menuToolTip(int id) {
    const std::string_view all = promptOf(id);
    const std::size_t cut = all.find('\n');
    return cut == std::string_view::npos ? QString() : QString::fromUtf8(all.substr(cut + 1));
}

MenuPromptWatcher::MenuPromptWatcher(CMainFrame &frame) : frame_(frame) {
    qApp->installEventFilter(this);
}

MenuPromptWatcher::~MenuPromptWatcher() {
    qApp->removeEventFilter(this);
}

bool MenuPromptWatcher::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show) {
        if (auto *menu = qobject_cast<QMenu *>(watched); menu && !menu->property(kHooked).toBool())
            hook(*menu);
    } else if (event->type() == QEvent::MouseMove) {
        if (auto *menu = qobject_cast<QMenu *>(watched); menu && menu->property(kHooked).toBool())
            greyedItemUnder(*menu, static_cast<QMouseEvent *>(event)->position().toPoint());
    }
    return false;
}

void MenuPromptWatcher::greyedItemUnder(const QMenu &menu, const QPoint &point) {
    // A menu makes no greyed item its active one and so reports no hover for it; the item
    // under the pointer is read from the menu's own layout instead. Enabled items keep to
    // the hover report, which also follows the keys.
    const QAction *action = menu.actionAt(point);
    if (action != nullptr && !action->isEnabled() && !action->isSeparator())
        frame_.showMenuPrompt(commandIdOf(*action), action->menu() != nullptr);
}

void MenuPromptWatcher::hook(QMenu &menu) {
    menu.setProperty(kHooked, true);
    CMainFrame *frame = &frame_;
    QObject::connect(&menu, &QMenu::hovered, frame, [frame](QAction *action) {
        frame->showMenuPrompt(commandIdOf(*action), action->menu() != nullptr);
    });
    QObject::connect(&menu, &QMenu::aboutToHide, frame,
                     [frame] { frame->setMessageString(CMainFrame::kIdlePrompt); });
}

} // namespace morvane
