#!/usr/bin/env bash
# End to end: the layer window's drags with real mouse input. On a flat green picture, a new
# opaque black layer (Ctrl+Shift+N) covers the paper; in the layer window (shown by Tab) the
# picture's own row, the second, dragged up to the top edge of the first row goes above the
# black layer, which brings the green back; Ctrl+Z puts the black layer on top again. The same
# drag in one jump (press, one move, release) does it too, and so does the top row dragged down
# by its name into the list's empty part below the last row. The opacity knob dragged slowly to
# the middle of its track shows the green through the black; dragged in one jump to the track's
# left end it sets 0 %, the green all but alone.
# Usage: layerDrag_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
e2e_float_tools
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_start "$image"

e2e_wait_box '#12ab34' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}
cx=$((x + 100)); cy=$((y + 75))

# Waits until the paper's centre shows COLOUR.
paper_shows() { e2e_wait_pixel "$cx" "$cy" "$1"; }

# A black, opaque new layer over the picture.
e2e_key ctrl+shift+n
e2e_wait_dialog 'レイヤの新規作成'
e2e_key alt+c Down alt+t Return
e2e_wait_closed 'レイヤの新規作成'
e2e_focus "$E2E_WIN"
paper_shows '#000000'

# The layer window: its client area starts below the caption (17) and the menu bar (19) inside
# the sizing frame (4), the list part at (2, 51) in it, rows 34 pixels high.
e2e_key Tab
e2e_tool_window '^レイヤ$' 300 200
eval "$(xdotool getwindowgeometry --shell "$E2E_TOOL_ID")"
lx=$((X + 4 + 2)); ly=$((Y + 4 + 17 + 19 + 51))
# The second row (the picture's layer), taken by its name, to the top edge of the first row.
e2e_drag $((lx + 100)) $((ly + 34 + 17)) $((lx + 100)) $((ly + 3)) 12
e2e_focus "$E2E_WIN"
e2e_key Tab
paper_shows '#12ab34'

e2e_key ctrl+z
paper_shows '#000000'

# The same drag in one jump.
e2e_key Tab
e2e_tool_window '^レイヤ$' 300 200
xdotool mousemove $((lx + 100)) $((ly + 34 + 17)) mousedown 1 mousemove $((lx + 100)) $((ly + 3)) \
  mouseup 1
e2e_focus "$E2E_WIN"
e2e_key Tab
paper_shows '#12ab34'
e2e_key ctrl+z
paper_shows '#000000'

# The top row (the black layer) down into the empty part of the list, well below the last row.
e2e_key Tab
e2e_tool_window '^レイヤ$' 300 200
e2e_drag $((lx + 100)) $((ly + 17)) $((lx + 100)) $((ly + 130)) 12
e2e_focus "$E2E_WIN"
e2e_key Tab
paper_shows '#12ab34'
e2e_key ctrl+z
paper_shows '#000000'

# The opacity slider (62, 31, 116 x 16) of the black layer (the top row, made active by a
# click), from its right end to the middle in small steps: the paper is neither black nor
# green any more.
e2e_key Tab
e2e_tool_window '^レイヤ$' 300 200
e2e_click $((lx + 100)) $((ly + 17))
read -r ox oy <<<"$(e2e_client_point "$E2E_TOOL_ID" $((62 + 112)) $((31 + 8)) 1)"
e2e_drag "$ox" "$oy" $((ox - 56)) "$oy" 14
e2e_focus "$E2E_WIN"
e2e_key Tab
got=""
# True when the paper's centre is neither black nor green; got is what it shows.
blended() {
  e2e_shot "$E2E_WORK/now.png"
  got=$(e2e_pixel "$E2E_WORK/now.png" "$cx" "$cy")
  [ "$got" != '#000000' ] && [ "$got" != '#12ab34' ]
}
e2e_until blended || e2e_fail "the slow opacity drag shows $got"

# In one jump to the track's left end: 0 % keeps the byte 2, black over green at 2/255.
e2e_key Tab
e2e_tool_window '^レイヤ$' 300 200
xdotool mousemove $((ox - 56)) "$oy" mousedown 1 mousemove $((ox - 130)) "$oy" mouseup 1
e2e_focus "$E2E_WIN"
e2e_key Tab
paper_shows '#11a933'

e2e_alive "after the drags"
e2e_pass
