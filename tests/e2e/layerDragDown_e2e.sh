#!/usr/bin/env bash
# End to end: the layer window's top row dragged down. On a flat green picture, a new opaque
# black layer (Ctrl+Shift+N) covers the paper and is the top row of the layer window. Its row,
# taken by the name and dragged below the last row into the list's empty part, goes under the
# picture's layer: the green shows again. Ctrl+Z puts it back on top; the same drag released
# just below the last row does it again.
# Usage: layerDragDown_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
e2e_float_tools
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_start "$image"

e2e_wait_box '#12ab34' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}
cx=$((${pos%%+*} + 100))
cy=$((${pos#*+} + 75))

# A black, opaque new layer over the picture.
e2e_key ctrl+shift+n
e2e_wait_dialog 'レイヤの新規作成'
e2e_key alt+c Down alt+t Return
e2e_wait_closed 'レイヤの新規作成'
e2e_focus "$E2E_WIN"
e2e_wait_pixel "$cx" "$cy" '#000000'

# The layer window: its list part at (2, 51) of the client area, below the caption (17) and
# the menu bar (19) inside the sizing frame (4); rows 34 pixels high, two of them, the list
# 177 high.
e2e_key Tab
e2e_tool_window '^レイヤ$' 300 200
eval "$(xdotool getwindowgeometry --shell "$E2E_TOOL_ID")"
lx=$((X + 4 + 2 + 100))
ly=$((Y + 4 + 17 + 19 + 51))

# Drags the top row by its name down to Y in the list, then shows the paper.
drag_top_row_to() {
  e2e_tool_window '^レイヤ$' 300 200
  e2e_drag "$lx" $((ly + 17)) "$lx" $((ly + $1)) 12
  e2e_focus "$E2E_WIN"
  e2e_key Tab
}

# Well below the last row, then just below it: the black layer goes under the picture.
for below in 130 72; do
  drag_top_row_to "$below"
  e2e_wait_pixel "$cx" "$cy" '#12ab34'
  e2e_key ctrl+z
  e2e_wait_pixel "$cx" "$cy" '#000000'
  e2e_key Tab
done

e2e_alive "after the drags"
e2e_pass
