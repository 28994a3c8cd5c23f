#!/usr/bin/env bash
# End to end: the windows show the brush in hand. A click in the pen radius list changes the
# pen-tip window's radius field, and the brush-set window (auto-save on, as it starts) shows the
# stored size at once.
# Usage: penSizeFields_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
export E2E_TOOL_WINDOWS=1
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

# A crop W x H at X,Y of the display into FILE.
crop() { e2e_shot "$E2E_WORK/full.png"; "$E2E_CONVERT" "$E2E_WORK/full.png" -crop "$3x$4+$1+$2" +repage "$5"; }
# True when the crop W x H at X,Y differs from FILE in more than a few pixels.
crop_differs() {
  crop "$1" "$2" "$3" "$4" "$E2E_WORK/now.png"
  [ "$(e2e_diff_count "$5" "$E2E_WORK/now.png")" -gt 5 ]
}

# The windows are placed where they cover neither the picture nor each other.
pen_x=740; pen_y=560
e2e_tool_window '^ペン先$' "$pen_x" "$pen_y"
set_x=520; set_y=440
e2e_tool_window '^ブラシ集$' "$set_x" "$set_y"
e2e_tool_window '^半径リスト' 300 440 0
crop 300 440 190 200 "$E2E_WORK/radius.png"
# The icons are drawn on #f8f8f8: their box starts at the first cell.
list=$(e2e_box "$E2E_WORK/radius.png" '#f8f8f8')
[ -n "$list" ] || e2e_fail "the radius list shows no icon list"
lpos=${list#*+}; lx=$((300 + ${lpos%%+*})); ly=$((440 + ${lpos#*+}))

# The column of the pen-tip window's number fields (radius, add, flat), right of its preview,
# and the whole brush-set window.
field_x=$((pen_x + 96)); field_w=40; field_h=110
crop "$field_x" "$pen_y" "$field_w" "$field_h" "$E2E_WORK/field-0.png"
crop "$set_x" "$set_y" 190 90 "$E2E_WORK/set-0.png"

# --- a radius from the list: the radius field and the brush set follow -------------------------
e2e_click $((lx + 14)) $((ly + 14))
e2e_until crop_differs "$field_x" "$pen_y" "$field_w" "$field_h" "$E2E_WORK/field-0.png" ||
  e2e_fail "the pen-tip window's radius field kept its value after a click in the radius list"
cp "$E2E_WORK/now.png" "$E2E_WORK/field-1.png"
e2e_until crop_differs "$set_x" "$set_y" 190 90 "$E2E_WORK/set-0.png" ||
  e2e_fail "the brush-set window did not show the size stored into its brush"
cp "$E2E_WORK/now.png" "$E2E_WORK/set-1.png"
# The next entry: both change again.
e2e_click $((lx + 14 + 32)) $((ly + 14))
e2e_until crop_differs "$field_x" "$pen_y" "$field_w" "$field_h" "$E2E_WORK/field-1.png" ||
  e2e_fail "the radius field did not follow the second radius"
e2e_until crop_differs "$set_x" "$set_y" 190 90 "$E2E_WORK/set-1.png" ||
  e2e_fail "the brush-set window did not follow the second radius"
e2e_alive "after the radius clicks"

e2e_pass
