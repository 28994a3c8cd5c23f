#!/usr/bin/env bash
# End to end: a picture opened from the command line is painted on by a mouse drag, the stroke
# shows on the screen, and Ctrl+Z takes it back, pixel for pixel.
# Usage: paintUndo_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

# A flat colour nothing else on the display uses.
image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$image"
e2e_start "$image"

# Where the picture is on the screen.
e2e_wait_box '#3c8ad2' 160x120
cp "$E2E_WORK/box.png" "$E2E_WORK/before.png"
[ "${box%%+*}" = "160x120" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}

# A stroke across the middle with the default pen.
e2e_drag $((x + 20)) $((y + 60)) $((x + 140)) $((y + 60)) 20
painted() {
  e2e_shot "$E2E_WORK/painted.png"
  changed=$(e2e_diff_count "$E2E_WORK/before.png" "$E2E_WORK/painted.png")
  [ "$changed" -gt 50 ]
}
e2e_until painted || e2e_fail "the stroke did not reach the screen ($changed pixels changed)"

e2e_key ctrl+z
undone() { e2e_box_is '#3c8ad2' 160x120 && [ "$(e2e_pixel "$E2E_WORK/box.png" $((x + 80)) $((y + 60)))" = "#3c8ad2" ]; }
e2e_until undone || e2e_fail "undo did not take the stroke back"
e2e_alive "after undo"
e2e_pass
