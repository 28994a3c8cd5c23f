#!/usr/bin/env bash
# End to end: every item of the View, Window and Help menus, each chosen where it is enabled and
# changing the view, the tool windows or a setting, or opening what it opens (the sections
# "view", "window" and "help" of tests/e2e/menuItems.table).
# Usage: menuItemsView_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section view
e2e_menu_section window
e2e_menu_section help
e2e_pass
