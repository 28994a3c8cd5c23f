#!/usr/bin/env bash
# End to end: while the transform tool holds a layer, a layer picked in the layer window goes
# to the tool, which takes it as its new target. On a picture with a red 40 x 30 block at
# (20, 20), a new opaque black layer (Ctrl+Shift+N) covers the paper; the transform tool (V)
# frames the black layer at the paper's corners. Picking the picture's own layer, the second
# row of the layer window, moves the frame to the block: its top-left handle's white inside
# shows at the block's corner, over the black, and no longer at the paper's.
# Usage: transformLayerPick_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/block.png
e2e_block_picture "$image" 200 150
e2e_float_tools
e2e_start "$image"
red=$(e2e_colour_box '#ff0000' 40x30)
[ "${red%%+*}" = 40x30 ] || e2e_fail "picture not shown at 100 %: $red"
pos=${red#*+}
x=${pos%%+*}
y=${pos#*+}
px=$((x - 20))
py=$((y - 20))

# A black, opaque new layer over the picture.
e2e_key ctrl+shift+n
e2e_wait_dialog 'レイヤの新規作成'
e2e_key alt+c Down alt+t Return
e2e_wait_closed 'レイヤの新規作成'
e2e_focus "$E2E_WIN"
e2e_wait_pixel $((x + 20)) $((y + 15)) '#000000'

# The transform tool on the black layer: the frame at the paper's corners.
xdotool mousemove $((px + 400)) $((py + 300))
e2e_key v
e2e_wait_pixel "$px" "$py" '#ffffff'

# The layer window: the list part at (2, 51) of its client area, below its menu bar; rows 34
# pixels high; the second row is the picture's layer.
e2e_toggle_tools
e2e_tool_window '^レイヤ$' 560 200
read -r lx ly <<<"$(e2e_client_point "$E2E_TOOL_ID" $((2 + 100)) $((51 + 34 + 17)) 1)"
e2e_click "$lx" "$ly"
e2e_toggle_tools
e2e_wait_pixel "$x" "$y" '#ffffff'
e2e_wait_pixel "$px" "$py" '#000000'

e2e_alive "after the pick"
e2e_pass
