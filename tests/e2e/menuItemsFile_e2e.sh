#!/usr/bin/env bash
# End to end: every item of the File menu, each chosen where it is enabled and writing its file,
# opening its paper or changing a setting (the section "file" of tests/e2e/menuItems.table).
# Usage: menuItemsFile_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section file
e2e_pass
