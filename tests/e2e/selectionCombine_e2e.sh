#!/usr/bin/env bash
# End to end: Shift and Shift+Alt drags of the rectangle selection that start inside the
# selection combine with it rather than move it. On a flat picture, a drag selects A; a
# Shift-drag from inside A adds B; the bucket fills exactly A and B together. Then a drag
# below selects C, a Shift+Alt-drag from inside C keeps only where it meets D, and the bucket
# fills exactly that part.
# Usage: selectionCombine_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

green='#12ab34'
"$E2E_CONVERT" -size 200x150 xc:"$green" PNG24:"$E2E_WORK/flat.png"
e2e_start "$E2E_WORK/flat.png"
e2e_wait_box "$green" 200x150
[ "${box%%+*}" = 200x150 ] || e2e_fail "the picture is not shown at 100 %: $box"
pos=${box#*+}
x=${pos%%+*}
y=${pos#*+}

# A drag on the paper from X1,Y1 to X2,Y2 (paper pixels) with KEYS held (xdotool names).
drag_with() {
  local keys=$1 k
  shift
  for k in $keys; do xdotool keydown "$k"; done
  e2e_drag $((x + $1)) $((y + $2)) $((x + $3)) $((y + $4)) 8
  for k in $keys; do xdotool keyup "$k"; done
  e2e_settle
}

# The bounding box of the black pixels of the paper's rows FROM to TO (the selection's outline
# runs over the filled area's edge, so its pixels are not counted).
filled_as() {
  e2e_shot "$E2E_WORK/shot.png"
  black=$("$E2E_CONVERT" "$E2E_WORK/shot.png" -crop "200x$(($2 - $1))+$x+$((y + $1))" +repage \
    -alpha off -fill white +opaque '#000000' -format '%@' info:)
  [ "$black" = "$3" ]
}

# A = (20, 20)-(80, 60); with Shift from inside A, B = (40, 40)-(120, 100) is added.
xdotool mousemove $((x + 100)) $((y + 120))
e2e_key m
drag_with "" 20 20 80 60
drag_with shift 40 40 120 100
e2e_key k
e2e_click $((x + 30)) $((y + 30))
e2e_until filled_as 0 104 "100x80+20+20" || e2e_fail "A and B filled as $black"
# Beside A and above B the paper stays.
[ "$(e2e_pixel "$E2E_WORK/shot.png" $((x + 100)) $((y + 30)))" = "$green" ] ||
  e2e_fail "filled beyond A and B"

# C = (10, 105)-(60, 145); with Shift+Alt from inside C, only where D = (30, 120)-(90, 140)
# meets it stays.
e2e_key m
drag_with "" 10 105 60 145
drag_with "shift alt" 30 120 90 140
e2e_key k
e2e_click $((x + 40)) $((y + 130))
e2e_until filled_as 104 150 "30x20+30+16" || e2e_fail "the common part filled as $black"

e2e_alive "after the combined selections"
e2e_pass
