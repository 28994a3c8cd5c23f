#!/usr/bin/env bash
# End to end: the preview window follows zoom from the keyboard. A 640 x 480 picture at
# 100 %, the preview window floating:
#  1. The preview's own "+" and "0" buttons show how its zoom field reads 200 % and 100 %.
#  2. With the pointer over the paper, Ctrl+numeric-plus zooms the view to 200 %: the
#     preview's zoom field reads as it did at 200 %; Ctrl+numeric-minus brings it back to
#     100 %, and the field with it.
# Usage: previewKeyZoom_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/wide.png
"$E2E_CONVERT" -size 640x480 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"
e2e_tool_window '^プレビュー$' 760 60
PID_WIN=$E2E_TOOL_ID

# The preview's zoom field (its client box 32,156 38x14) on the screen.
read -r FX FY <<<"$(e2e_client_point "$PID_WIN" 32 156 0)"
field() { e2e_region_shot "$FX" "$FY" 38 14 "$1"; }
# Presses the preview's button whose client box starts at CX,CY (12 x 12).
button() {
  local bx by
  read -r bx by <<<"$(e2e_client_point "$PID_WIN" $(($1 + 6)) $(($2 + 6)) 0)"
  e2e_click "$bx" "$by"
}

# 1. What the field shows at 200 % and at 100 %, as the preview's own buttons set them.
field "$E2E_WORK/start.png"
button 71 157
e2e_wait_region "$FX" "$FY" 38 14 "$E2E_WORK/start.png" changed "the + button left the field"
field "$E2E_WORK/z200.png"
button 86 157
e2e_wait_region "$FX" "$FY" 38 14 "$E2E_WORK/z200.png" changed "the 0 button left the field"
field "$E2E_WORK/z100.png"
e2e_region_is "$FX" "$FY" 38 14 "$E2E_WORK/start.png" same || e2e_fail "100 % reads otherwise"

# 2. The keys over the paper.
e2e_focus "$E2E_WIN"
e2e_geometry "$E2E_WIN"
xdotool mousemove $((X + 200)) $((Y + 250))
e2e_settle
e2e_key ctrl+KP_Add
e2e_wait_region "$FX" "$FY" 38 14 "$E2E_WORK/z200.png" same \
  "the preview's zoom field did not follow Ctrl+numeric-plus"
e2e_key ctrl+KP_Subtract
e2e_wait_region "$FX" "$FY" 38 14 "$E2E_WORK/z100.png" same \
  "the preview's zoom field did not follow Ctrl+numeric-minus"
e2e_alive "after the zoom keys"
e2e_pass
