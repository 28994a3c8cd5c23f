#!/usr/bin/env bash
# End to end: the question about a file changed by another program comes only when the file
# changed. On a picture red above blue, opened with the tool windows floating:
#  1. a layer added, undone and redone, Layer > 変型 > 上下反転, both undone and the picture
#     flipped: no box comes, though the view is activated again after each menu;
#  2. once another program rewrites the file, activating the view asks to reopen it.
# Usage: externalChange_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

red='#cc2211'
blue='#1144cc'
image=$E2E_WORK/two.png
e2e_red_over_blue "$image"
e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start "$image"
e2e_tool_window '^レイヤ$' 790 30
LW=$E2E_TOOL_ID
before=$(e2e_windows)
e2e_focus "$E2E_WIN"
# A point in the red half of the picture, at whatever zoom it opened; the tool windows on the
# right show the colours too, so only the left part of the screen is searched.
e2e_region_shot 0 0 580 740 "$E2E_WORK/open.png"
box=$(e2e_box "$E2E_WORK/open.png" "$red")
size=${box%%+*}
pos=${box#*+}
px=$((${pos%%+*} + ${size%%x*} / 2))
py=$((${pos#*+} + ${size#*x} / 4))

# 1. No change on disk: the commands run and no box stands in their way.
e2e_key alt+l s ctrl+z ctrl+y
e2e_focus "$E2E_WIN"
e2e_key alt+l h t
# That flipped the new, empty layer; undone with the layer, the picture's own layer flips.
e2e_key ctrl+z ctrl+z
e2e_focus "$E2E_WIN"
e2e_key alt+l h t
e2e_wait_pixel "$px" "$py" "$blue"
e2e_find_new_window "$before" && e2e_fail "a box came although the file did not change"

# 2. Rewritten by another program: the next activation asks.
"$E2E_CONVERT" -size 210x150 xc:"$blue" PNG24:"$image"
e2e_focus "$LW"
e2e_focus "$E2E_WIN"
e2e_wait_new_window "$before"
e2e_key Escape
e2e_wait_closed 'the question'

e2e_alive "after the checks"
e2e_pass
