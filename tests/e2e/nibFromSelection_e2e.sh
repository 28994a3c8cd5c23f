#!/usr/bin/env bash
# End to end: a tip taken from the selection paints. The brush ペン draws a stroke with its
# round tip; Ctrl+A selects the paper; the pen-tip set's 画像 > 選択範囲から画像取り込み makes
# a tip of the stroke and the pen's current tip; a stroke drawn with it then paints, and the
# program keeps running.
# Usage: nibFromSelection_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

e2e_paper_box '#3c8ad2' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; px=${pos%%+*}; py=${pos#*+}

# The windows below and right of the paper (the list windows have a menu bar).
e2e_tool_window '^ブラシ集$' 300 560
read -r bl_x bl_y < <(e2e_client_point "$E2E_TOOL_ID" 5 25 1)
e2e_tool_window '^ペン先集$' 560 560
tips=$E2E_TOOL_ID
read -r sel_x sel_y < <(e2e_client_point "$tips" 12 6 1)

# The brush ペン (cell 0 of the brush set) draws with its generated round tip.
e2e_click $((bl_x + 2 + 15)) $((bl_y + 16))
e2e_focus "$E2E_WIN"
e2e_region_shot $((px + 20)) $((py + 25)) 160 30 "$E2E_WORK/top-before.png"
e2e_drag $((px + 40)) $((py + 40)) $((px + 100)) $((py + 40)) 10
e2e_wait_region $((px + 20)) $((py + 25)) 160 30 "$E2E_WORK/top-before.png" changed \
  "the round tip's stroke did not paint"

# The whole paper selected, its picture taken as a new tip that becomes the current one.
e2e_key ctrl+a
e2e_region_shot "$sel_x" "$sel_y" 166 16 "$E2E_WORK/tip-before.png"
e2e_focus "$tips"
read -r mx my < <(e2e_client_point "$tips" 31 9 0)
e2e_click "$mx" "$my"
e2e_key Right s
e2e_wait_region "$sel_x" "$sel_y" 166 16 "$E2E_WORK/tip-before.png" changed \
  "no tip was taken from the selection"

# The taken tip paints where nothing was.
e2e_focus "$E2E_WIN"
e2e_region_shot $((px + 20)) $((py + 95)) 160 30 "$E2E_WORK/bottom-before.png"
e2e_drag $((px + 40)) $((py + 110)) $((px + 160)) $((py + 110)) 10
e2e_alive "after a stroke with the tip taken from the selection"
e2e_wait_region $((px + 20)) $((py + 95)) 160 30 "$E2E_WORK/bottom-before.png" changed \
  "the taken tip's stroke did not paint"
e2e_alive "after the taken tip's stroke"
e2e_no_warning_box "after the taken tip's stroke"
e2e_pass
