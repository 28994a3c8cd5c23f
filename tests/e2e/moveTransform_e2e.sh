#!/usr/bin/env bash
# End to end: moving, transforming and cropping in the running program, on a picture with a red
# 40 x 30 block at (20, 20) over a transparent layer, shown at 100 %.
#  1. The selected-layer move, chosen by its key (V, twice), drags the block by (60, 40).
#  2. Layer > Transform > Free transform shows the frame; its bottom-right handle dragged by
#     (40, 30) shows the doubled block while the button is still held; Enter makes the block
#     80 x 60.
#  3. The trimming tool, chosen by its key (U), drags a box that the rect tracker takes; the
#     arrow keys move it and Enter crops the paper to it.
# Each step is checked on the screen.
# Usage: moveTransform_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/block.png
"$E2E_CONVERT" -size 200x150 xc:none -fill '#ff0000' -draw 'rectangle 20,20 59,49' \
  PNG32:"$image"
e2e_start "$image"

# The pure red block's box on the screen, waiting until it is the one wanted: a size (WxH), or
# a size and place (WxH+X+Y).
red_is() {
  e2e_shot "$E2E_WORK/shot.png"
  box=$(e2e_box "$E2E_WORK/shot.png" '#ff0000')
  case $1 in
    *+*) [ "$box" = "$1" ] ;;
    *) [ "${box%%+*}" = "$1" ] ;;
  esac
}
red_box() {
  box=""
  e2e_until red_is "$1" || true
  echo "$box"
}

box=$(red_box 40x30)
[ "${box%%+*}" = "40x30" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}
x=$((${pos%%+*} - 20))
y=$((${pos#*+} - 20))

# 1. The move tool by its key, a drag from the block's middle. The tool box's move group starts
# on its transform tool; V again turns it to the selected-layer move.
xdotool mousemove $((x + 100)) $((y + 100))
e2e_key v v
e2e_drag $((x + 40)) $((y + 35)) $((x + 100)) $((y + 75)) 12
box=$(red_box "40x30+$((x + 80))+$((y + 60))")
[ "$box" = "40x30+$((x + 80))+$((y + 60))" ] || e2e_fail "the block did not move by (60, 40): $box"

# 2. Free transform from the Layer menu, the bottom-right handle at the block's corner, held
# while the screen is looked at: the pixels follow the pointer before the release.
e2e_key alt+l h f
xdotool mousemove $((x + 120)) $((y + 90))
e2e_settle
xdotool mousedown 1
e2e_settle
for i in $(seq 1 12); do
  xdotool mousemove $((x + 120 + 40 * i / 12)) $((y + 90 + 30 * i / 12))
  e2e_settle
done
doubled() {
  e2e_shot "$E2E_WORK/held.png"
  held=$(e2e_box "$E2E_WORK/held.png" '#ff0000')
  w=${held%%x*}; rest=${held#*x}; h=${rest%%+*}
  [ -n "$held" ] && [ "$w" -ge 76 ] && [ "$h" -ge 56 ]
}
e2e_until doubled || {
  xdotool mouseup 1
  e2e_fail "the block did not follow the handle before the release: $held"
}
xdotool mouseup 1
e2e_settle
e2e_key Return
# Bilinear resampling leaves the last column and row of the doubled block half covered (pink
# over the white paper): the pure red is 79 x 59 from the same corner.
box=$(red_box "79x59+$((x + 80))+$((y + 60))")
[ "$box" = "79x59+$((x + 80))+$((y + 60))" ] || e2e_fail "the transform did not scale the block: $box"

# 3. Trimming: a box from paper (60, 50) to (170, 130), moved right by 10 pixels with Shift and
# the arrow key, then cropped: the paper becomes 110 x 80 with the block at (10, 10).
e2e_key u
e2e_drag $((x + 60)) $((y + 50)) $((x + 170)) $((y + 130)) 12
# Shift is held down around the arrow, as a hand would: the tool reads the keyboard's state.
xdotool keydown shift
e2e_settle
xdotool key Right
e2e_settle
xdotool keyup shift
e2e_settle
e2e_key Return
box=$(red_box 79x59)
[ "${box%%+*}" = "79x59" ] || e2e_fail "the block was lost by the crop: $box"
pos=${box#*+}
px=$((${pos%%+*} - 10))
py=$((${pos#*+} - 10))
# The paper: white around the block, 110 x 80, with its top-left 10 pixels before the block's.
"$E2E_CONVERT" "$E2E_WORK/shot.png" -crop "140x110+$((px - 15))+$((py - 15))" +repage \
  "$E2E_WORK/paper.png"
# Everything that differs from the grey around the paper.
paper=$("$E2E_CONVERT" "$E2E_WORK/paper.png" -alpha off -format '%@' info: 2>/dev/null)
[ "$paper" = "110x80+15+15" ] || e2e_fail "the paper was not cropped to 110 x 80: $paper"

e2e_alive "after the crop"
e2e_pass
