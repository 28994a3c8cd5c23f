#!/usr/bin/env bash
# End to end: a turned display shows the background around the paper. PageDown turns the view
# of a flat picture by a step; around the turned paper the window shows the grey background and
# nothing black, with anti-aliased display off and, after F9, on.
# Usage: rotatedDisplay_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

green='#12ab34'
"$E2E_CONVERT" -size 300x200 xc:"$green" PNG24:"$E2E_WORK/flat.png"
e2e_start "$E2E_WORK/flat.png"
e2e_wait_box "$green" 300x200
[ "${box%%+*}" = 300x200 ] || e2e_fail "the picture is not shown at 100 %: $box"
pos=${box#*+}
x=${pos%%+*}
y=${pos#*+}
# The paper with room around it for its turned corners, inside the view.
around="420x320+$((x - 60))+$((y - 60))"

# True once the paper's bounding box on the screen is no longer 300 x 200 (it turned).
turned() {
  e2e_shot "$E2E_WORK/turned.png"
  shown=$(e2e_box "$E2E_WORK/turned.png" "$green")
  [ -n "$shown" ] && [ "${shown%%+*}" != 300x200 ]
}

# Sets n to the number of black pixels around the paper; true when there are none.
no_black_around() {
  e2e_shot "$E2E_WORK/black.png"
  n=$("$E2E_CONVERT" "$E2E_WORK/black.png" -crop "$around" +repage -alpha off -fill white \
    +opaque '#000000' -format '%[fx:round((1-mean)*w*h)]' info:)
  [ "$n" = 0 ]
}

xdotool mousemove $((x + 150)) $((y + 100))
e2e_key Next
e2e_until turned || e2e_fail "PageDown did not turn the view: $shown"
e2e_until no_black_around || e2e_fail "black around the turned paper: $n pixels"

e2e_key F9
e2e_settle
e2e_until no_black_around || e2e_fail "black around the turned, anti-aliased paper: $n pixels"
e2e_key Next
e2e_until no_black_around || e2e_fail "black around the paper turned again: $n pixels"

e2e_alive "after turning the view"
e2e_pass
