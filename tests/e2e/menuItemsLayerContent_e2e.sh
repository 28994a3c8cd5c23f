#!/usr/bin/env bash
# End to end: the items of the Layer menu that change what a layer holds or where it lies
# (protection, properties, fills, opacity, watercolour border, transforms, layer tone), each
# chosen where it is enabled (the section "layer-content" of tests/e2e/menuItems.table).
# Usage: menuItemsLayerContent_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section layer-content
e2e_pass
