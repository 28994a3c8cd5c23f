#pragma once

#include <QString>

#include <span>
#include <vector>

class QMenu;

namespace morvane {

class CMainFrame;

// A menu command's string: its status-line prompt, then "\n" and the tool bar's tip.
struct MenuPrompt {
    int id;
    const char *text;
    // The status-line part.
    QString line() const;
};

std::span<const MenuPrompt> menuPrompts();

// The frame learns every prompt, and each item of the menus and their sub-menus shows its
// prompt in the status line while it is highlighted; the idle prompt comes back as a menu
// closes.
void installMenuPrompts(CMainFrame &frame, const std::vector<QMenu *> &menus);

} // namespace morvane
