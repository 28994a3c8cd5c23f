#!/usr/bin/env bash
# End to end: every item of the Filter menu, each chosen where it is enabled, its dialog answered,
# and changing the picture (the section "filter" of tests/e2e/menuItems.table).
# Usage: menuItemsFilter_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section filter
e2e_pass
