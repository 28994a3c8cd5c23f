#!/usr/bin/env bash
# End to end: every item of the Window and Help menus, each chosen where it is enabled and
# showing or hiding a tool window or a bar, arranging the paper windows, keeping a tool layout or
# opening what it opens (the sections "window" and "help" of tests/e2e/menuItems.table).
# Usage: menuItemsWindow_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section window
e2e_menu_section help
e2e_pass
