#pragma once

#include "core/app/shortcutEntry.h"

#include <QList>
#include <QSize>

#include <span>

class QAction;
class QFontMetrics;
class QMenu;

namespace morvane {

class CommandRouter;
class KeyboardLayout;

// Writes the bound key behind the tab of every item of the menu (the first entry bound to its
// command). The number of items handled; 0 without entries.
int updateMenuKeys(QMenu &menu, std::span<const ShortcutEntry> entries,
                   const KeyboardLayout &layout);
// The widest and tallest of the texts updateMenuKeys would write, in the font's pixels.
QSize measureMenuKeys(const QFontMetrics &metrics, const QMenu &menu,
                      std::span<const ShortcutEntry> entries, const KeyboardLayout &layout);
// Runs the update rules of the command routing over menu items or tool-bar buttons:
// separators and sub-menus are left alone; an item no target answers is disabled.
void updateActionsUI(const QList<QAction *> &actions, CommandRouter &router);
// The same over a pop-up menu's items, as it opens.
void updateMenuPopupUI(QMenu &menu, CommandRouter &router);

} // namespace morvane
