#!/usr/bin/env bash
# End to end: the position and size rows of the tool options window (オプション), on a picture
# with a red 40 x 30 block at (20, 20) over a transparent layer. The tool windows float; they
# are hidden (Tab) while the paper is worked on and shown to read and type the window's fields
# (a field shows a value when entering that value leaves it as it was).
#  1. The trimming tool (U) drags a box from paper (10, 10) to (130, 110): the rect tracker
#     takes it and the rows show X 10, W 120, H 100. W typed as 60 narrows the tracker, and
#     Enter in the paper crops it: the paper becomes 60 x 100.
#  2. The selected-layer move (V twice) moved by Shift+Right three times holds a key move of 21
#     (the first arrow key enters the key move with one pixel, each next one with Shift adds
#     ten) that the X field shows; 5 typed there puts the block 5 pixels right of its place, and
#     Enter in the paper commits it there.
# Usage: optionRows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/block.png
e2e_block_picture "$image" 200 150
e2e_float_tools
e2e_start "$image"

red=$(e2e_colour_box '#ff0000' 40x30)
[ "${red%%+*}" = 40x30 ] || e2e_fail "picture not shown at 100 %: $red"
pos=${red#*+}
px=$((${pos%%+*} - 20))
py=$((${pos#*+} - 20))
e2e_options_window 640 460
# The X, W and H fields.
fx=$((E2E_OPT_X + 49)); fy=$((E2E_OPT_Y + 18))
fw=$((E2E_OPT_X + 49)); fh=$((E2E_OPT_Y + 38))
hx=$((E2E_OPT_X + 119))

# 1. Trimming into the rect tracker; the tracker's rows.
xdotool mousemove $((px + 400)) $((py + 300))
e2e_key u
e2e_drag $((px + 10)) $((py + 10)) $((px + 130)) $((py + 110)) 12
e2e_toggle_tools
for field in "$fx $fy 10" "$fw $fh 120" "$hx $fh 100"; do
  set -- $field
  e2e_field_shows "$1" "$2" 34 12 "$3" || e2e_fail "the tracker's field at $1,$2 does not show $3"
done
e2e_field_enter "$fw" "$fh" 60
e2e_toggle_tools
e2e_key Return
# The white paper among the grey of the paper window (below the tool bar, left of the scroll
# bar).
cropped() {
  e2e_shot "$E2E_WORK/crop.png"
  "$E2E_CONVERT" "$E2E_WORK/crop.png" -crop 980x640+0+60 +repage "$E2E_WORK/area.png"
  box=$(e2e_box "$E2E_WORK/area.png" '#ffffff')
  [ "${box%%+*}" = 60x100 ]
}
e2e_until cropped || e2e_fail "the paper was not cropped to 60 x 100: $box"

# 2. A key move of the selected layer, then its place typed.
red=$(e2e_colour_box '#ff0000' 40x30)
pos=${red#*+}
bx=${pos%%+*}
by=${pos#*+}
xdotool mousemove $((bx + 400)) $((by + 300))
e2e_key v v
# Shift is held down around the arrows, as a hand would: the tool reads the keyboard's state.
xdotool keydown shift
e2e_settle
for _ in 1 2 3; do
  xdotool key Right
  e2e_settle
done
xdotool keyup shift
e2e_settle
# The paper ends 29 pixels right of the block now.
red=$(e2e_colour_box '#ff0000' "29x30+$((bx + 21))+$by")
[ "$red" = "29x30+$((bx + 21))+$by" ] || e2e_fail "the key move did not move the block: $red"
e2e_toggle_tools
e2e_field_shows "$fx" "$fy" 34 12 21 || e2e_fail "the key move's X does not show 21"
e2e_field_enter "$fx" "$fy" 5
e2e_toggle_tools
red=$(e2e_colour_box '#ff0000' "40x30+$((bx + 5))+$by")
[ "$red" = "40x30+$((bx + 5))+$by" ] || e2e_fail "the typed place did not move the block: $red"
e2e_key Return
red=$(e2e_colour_box '#ff0000' "40x30+$((bx + 5))+$by")
[ "$red" = "40x30+$((bx + 5))+$by" ] || e2e_fail "the key move was not committed: $red"

e2e_alive "after the rows"
e2e_pass
