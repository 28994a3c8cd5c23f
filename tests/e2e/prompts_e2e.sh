#!/usr/bin/env bash
# End to end: the program asks only what a change calls for. Choosing brushes in the brush
# set (plain clicks on its cells) changes nothing of the set, so File > Exit ends the program
# without asking to save the brush set.
# Usage: prompts_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

E2E_TOOL_WINDOWS=1 e2e_start
# The brush set is the first tab of the base titled after its selected tab.
e2e_tool_window 'ブラシ集|半径リスト' 600 100
e2e_geometry "$E2E_TOOL_ID"
x=$X
y=$Y
# Its first row of cells lies below the tab bar and the chooser.
for cell in 1 2; do
  e2e_click $((x + 24 + 32 * cell)) $((y + 70))
done
e2e_exit_from_menu
e2e_pass
