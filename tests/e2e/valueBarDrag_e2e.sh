#!/usr/bin/env bash
# End to end: a numeric field's arrow opens its value bar with the field's value under the
# pointer, and the button still held drags the bar's slider: the brush window's density, which
# starts at its maximum (100), follows a press on its arrow dragged to the left, and keeps the
# new value once the bar has closed.
# Usage: valueBarDrag_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start
e2e_tool_window '^ブラシ$' 300 200 '3'

# The density field (its number) and its arrow, in the window's client area.
field="40x16+343+229"
arrowX=367
arrowY=237
e2e_shot "$E2E_WORK/before.png"
"$E2E_CONVERT" "$E2E_WORK/before.png" -crop "$field" +repage "$E2E_WORK/fieldBefore.png"

xdotool mousemove "$arrowX" "$arrowY"
e2e_settle
xdotool mousedown 1
e2e_settle
for x in 357 347 337 327 317; do
  xdotool mousemove "$x" "$arrowY"
  e2e_settle
done
xdotool mouseup 1
e2e_settle
# Leaving the bar closes it.
xdotool mousemove 700 700
e2e_settle

changed() {
  e2e_shot "$E2E_WORK/after.png"
  "$E2E_CONVERT" "$E2E_WORK/after.png" -crop "$field" +repage "$E2E_WORK/fieldAfter.png"
  [ "$(e2e_diff_count "$E2E_WORK/fieldBefore.png" "$E2E_WORK/fieldAfter.png")" -gt 0 ]
}
e2e_until changed || e2e_fail "the density field still shows its maximum after the drag"
e2e_alive "after the drag"
e2e_pass
