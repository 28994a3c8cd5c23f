#!/usr/bin/env bash
# End to end: every item of the Selection menu, each chosen where it is enabled and changing the
# selection, the masks or the layers (the section "selection" of tests/e2e/menuItems.table).
# Usage: menuItemsSelection_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section selection
e2e_pass
