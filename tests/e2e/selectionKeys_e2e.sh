#!/usr/bin/env bash
# End to end: the arrow keys in the rectangle selection tool gather one move of the selection.
# On a flat picture a drag selects (20, 20)-(120, 100). Three Right presses and Escape leave it
# where it was; three Right presses and Shift+Down (the first press one pixel, Shift ten) and
# Enter move it by (3, 10) in one step: the bucket fills exactly the moved area, and two undos
# (the fill, the move) bring back the selection as it was drawn.
# Usage: selectionKeys_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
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

# Whether the black pixels of the paper lie exactly in the box BOX (WxH+X+Y); the selection's
# outline runs over the filled area's edge, so only black counts.
filled_as() {
  e2e_shot "$E2E_WORK/shot.png"
  black=$("$E2E_CONVERT" "$E2E_WORK/shot.png" -crop "200x150+$x+$y" +repage \
    -alpha off -fill white +opaque '#000000' -format '%@' info:)
  [ "$black" = "$1" ]
}
# The bucket at a paper point inside the selection.
fill_at() {
  e2e_key k
  e2e_click $((x + $1)) $((y + $2))
}

xdotool mousemove $((x + 150)) $((y + 130))
e2e_key m
e2e_drag $((x + 20)) $((y + 20)) $((x + 120)) $((y + 100)) 8
e2e_settle
e2e_key Right Right Right Escape
e2e_key Right Right Right shift+Down Return
fill_at 60 60
e2e_until filled_as "100x80+23+30" || e2e_fail "the moved selection filled as $black"

e2e_key ctrl+z ctrl+z
fill_at 60 60
e2e_until filled_as "100x80+20+20" || e2e_fail "two undos left the selection filling $black"

e2e_alive "after the key moves"
e2e_pass
