#!/usr/bin/env bash
# End to end: the radius list follows the brush picked in the brush set. With ペン (8.0) in
# hand the list selects its size and draws hard tips; エアーブラシ (18.0) picked in the brush
# set moves the selection and redraws the icons with the airbrush's soft tip; ペン picked again
# shows the list as it was.
# Usage: radiusFollowsBrush_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

# The windows below and right of the paper; the list windows have a sizing frame and a menu
# bar (e2e_client_point).
e2e_tool_window '^ブラシ集$' 300 560
brushes=$E2E_TOOL_ID
read -r bl_x bl_y < <(e2e_client_point "$brushes" 5 25 1)
e2e_tool_window '^半径リスト$' 780 300 '0'
read -r rl_x rl_y < <(e2e_client_point "$E2E_TOOL_ID" 5 5 1)

# Cell N of the brush set's icon list (cells of 32 pixels, 31 apart).
cell() { e2e_click $((bl_x + 2 + 31 * $1 + 15)) $((bl_y + 16)); }
# The radius list's icons.
list_shot() { e2e_region_shot "$rl_x" "$rl_y" 150 60 "$1"; }
wait_list() { e2e_wait_region "$rl_x" "$rl_y" 150 60 "$1" "$2" "$3"; }

cell 0
e2e_settle
list_shot "$E2E_WORK/pen.png"
cell 1
wait_list "$E2E_WORK/pen.png" changed "the radius list stayed as it was for ペン after エアーブラシ was picked"
cell 0
wait_list "$E2E_WORK/pen.png" same "the radius list did not come back to ペン's sizes and tips"
e2e_alive "after the brushes were picked"

e2e_pass
