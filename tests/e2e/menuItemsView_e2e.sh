#!/usr/bin/env bash
# End to end: every item of the View menu, each chosen where it is enabled and changing the view,
# the grid and guides or a setting, and a second view of the paper (the section "view" of
# tests/e2e/menuItems.table).
# Usage: menuItemsView_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section view
e2e_pass
