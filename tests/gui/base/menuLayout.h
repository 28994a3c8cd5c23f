#pragma once

#include "gui/base/menuBuilder.h"

#include <QAction>
#include <QMenu>

#include <string>

namespace morvane {

// A menu written as its ids in order, "|" for a separator and "[title: ...]" for a sub-menu.
inline std::string layout(const QMenu &menu) {
    std::string text;
    for (const QAction *action : menu.actions()) {
        if (!text.empty())
            text += ' ';
        if (action->isSeparator())
            text += '|';
        else if (const QMenu *sub = action->menu())
            text += '[' + sub->title().toStdString() + ": " + layout(*sub) + ']';
        else
            text += std::to_string(commandIdOf(*action));
    }
    return text;
}

} // namespace morvane
