#!/usr/bin/env bash
# End to end: every item of the Edit menu, the layer's copy, and the layer tone's registration
# into the paper-tone window, each chosen where it is enabled and changing the paper, the
# clipboard or the tone list (the sections "edit" and "tone" of tests/e2e/menuItems.table).
# Usage: menuItemsEdit_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section edit
e2e_menu_section tone float
e2e_pass
