#!/usr/bin/env bash
# End to end: the items of the Layer menu that make, fold, convert, save, load and merge
# layers, each chosen where it is enabled and changing the layers (the section "layer" of
# tests/e2e/menuItems.table).
# Usage: menuItemsLayer_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section layer
e2e_pass
