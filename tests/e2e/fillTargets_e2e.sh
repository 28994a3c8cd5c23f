#!/usr/bin/env bash
# End to end: the bucket's target (対象 in the tool options window) is each paper's own. On a
# picture with a red 40 x 30 block at (20, 20) over a transparent layer:
#  1. The bucket (K) gets the target "表示画像" (the picture shown) in this first paper.
#  2. A second paper, opened from a copy of the picture, gets an empty layer on top (Layer >
#     add a standard layer). Its bucket still compares the active layer: a click in the white
#     fills the whole empty layer and hides the block. Undone, and the target chosen there as
#     well, the same click fills only the white around the block, which stays red.
# Usage: fillTargets_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/block.png
e2e_block_picture "$image" 200 150
cp "$image" "$E2E_WORK/second.png"
e2e_float_tools
e2e_start "$image"
red=$(e2e_colour_box '#ff0000' 40x30)
[ "${red%%+*}" = 40x30 ] || e2e_fail "picture not shown at 100 %: $red"
pos=${red#*+}
px=$((${pos%%+*} - 20))
py=$((${pos#*+} - 20))
e2e_options_window 640 460

# The target choice of the options window: its menu, the second item.
choose_shown_image() {
  e2e_toggle_tools
  e2e_click $((E2E_OPT_X + 74)) $((E2E_OPT_Y + 57))
  e2e_key Down Down Return
  e2e_toggle_tools
}

# 1. The first paper's target.
xdotool mousemove $((px + 400)) $((py + 300))
e2e_key k
choose_shown_image

# 2. The second paper.
e2e_open_file second.png
# The second paper may be shown fitted into a smaller window: the point of the clicks lies in
# its white, right of and below the block, wherever that is.
shown() {
  e2e_shot "$E2E_WORK/opened.png"
  red=$(e2e_box "$E2E_WORK/opened.png" "#ff0000")
  [ -n "$red" ] && [ "${red%%+*}" != 0x0 ]
}
e2e_until shown || e2e_fail "the second paper is not shown"
size=${red%%+*}
pos=${red#*+}
qx=$((${pos%%+*} + ${size%%x*} + 60))
qy=$((${pos#*+} + ${size#*x} + 40))
e2e_key alt+l s
e2e_click "$qx" "$qy"
e2e_wait_pixel "$qx" "$qy" '#000000'
e2e_shot "$E2E_WORK/filled.png"
case $(e2e_box "$E2E_WORK/filled.png" '#ff0000') in
  0x0+*) ;;
  *) e2e_fail "the second paper took the first one's target: the block still shows" ;;
esac
e2e_key ctrl+z
got=$(e2e_colour_box '#ff0000' "$red")
[ "$got" = "$red" ] || e2e_fail "undo did not bring the block back: $got"
choose_shown_image
e2e_click "$qx" "$qy"
e2e_wait_pixel "$qx" "$qy" '#000000'
# The fill's soft edge may take the block's outermost pixels.
e2e_shot "$E2E_WORK/filled.png"
got=$(e2e_box "$E2E_WORK/filled.png" '#ff0000')
[ "${got%%x*}" -ge $((${red%%x*} - 4)) ] ||
  e2e_fail "the fill went beyond the shown picture's white: $got, not $red"

e2e_alive "after the fills"
e2e_pass
