#!/usr/bin/env bash
# End to end: the File menu's Save, Save As and Revert, enabled or greyed by the state of the
# paper: opened and unchanged, changed, never saved, and played from a script (the section
# "states" of tests/e2e/menuItems.table). A greyed item leaves its menu open when its key is
# pressed; the states while a script plays are held by appFileCommands_test.cpp, since a
# playing program is never idle for the steps here to wait on.
# Usage: menuStates_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_menu_section states
e2e_pass
