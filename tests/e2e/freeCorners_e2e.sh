#!/usr/bin/env bash
# End to end: the free transform reshapes the layer into a free quadrilateral. On a red 40 x 30
# block at paper (20, 20), its bottom-right 10 x 10 blue, over a transparent layer at 100 %:
#  1. Layer > Transform > Free transform; Ctrl+drag of the bottom-right handle by (40, 30)
#     moves that corner alone: the top edge and the left edge stay where they were. Alt+Right
#     then changes nothing: a free frame is not resized by keys.
#  2. Ctrl+drag of the top handle down by 10 moves the top edge down along the sides.
#  3. Enter paints the picture into the quadrilateral (20, 30), (73, 40), (100, 80), (20, 50):
#     the blue part lands by the dragged corner, the rest of the paper stays white.
#  4. 元に戻す gives the block back.
# Usage: freeCorners_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

red='#ff0000' blue='#0000ff' white='#ffffff'
"$E2E_CONVERT" -size 200x150 xc:none -fill "$red" -draw 'rectangle 20,20 59,49' \
  -fill "$blue" -draw 'rectangle 50,40 59,49' PNG32:"$E2E_WORK/block.png"
e2e_start "$E2E_WORK/block.png"
box=$(e2e_colour_box "$blue" 10x10)
[ "${box%%+*}" = 10x10 ] || e2e_fail "the block is not shown at 100 %: $box"
# The screen point of paper (20, 20), the block's top-left.
pos=${box#*+}
x=$((${pos%%+*} - 30))
y=$((${pos#*+} - 20))

# True when every "DX,DY=COLOUR" holds for the screen point (x + DX, y + DY).
shows() {
  local at
  e2e_shot "$E2E_WORK/shape.png"
  for at in "$@"; do
    local d=${at%%=*}
    got=$(e2e_pixel "$E2E_WORK/shape.png" $((x + ${d%%,*})) $((y + ${d#*,})))
    [ "$got" = "${at#*=}" ] || { seen="$at shows $got"; return 1; }
  done
}
# Drags with Ctrl held down around the drag, as a hand does.
ctrl_drag() {
  xdotool keydown ctrl
  e2e_settle
  e2e_drag "$@" 8
  xdotool keyup ctrl
  e2e_settle
}

# 1. The frame's bottom-right handle sits on the block's corner, paper (60, 50). The points
# looked at keep clear of the frame's lines and handles.
xdotool mousemove 1015 760
e2e_key alt+l h f
e2e_wait_pixel $((x - 3)) $((y - 3)) '#000000'
ctrl_drag $((x + 40)) $((y + 30)) $((x + 80)) $((y + 60))
seen=""
# A scaling drag would have taken the top-right corner to (100, 20) and the bottom-left one to
# (20, 80): red would show right of the old top-right and below the old bottom-left.
e2e_until shows 35,5=$red 50,5=$white 5,25=$red 5,35=$white 64,47=$blue 33,22=$red ||
  e2e_fail "the Ctrl+drag did not move the bottom-right corner alone: $seen"
# Alt with an arrow key resizes only a frame that is not free: the picture stays put.
e2e_shot "$E2E_WORK/free.png"
free=$(e2e_box "$E2E_WORK/free.png" "$blue")
e2e_key alt+Right
e2e_shot "$E2E_WORK/free.png"
box=$(e2e_box "$E2E_WORK/free.png" "$blue")
[ "$box" = "$free" ] || e2e_fail "Alt+Right changed the free frame's picture: $free became $box"

# 2. The top edge's handle, paper (40, 20), down by 10: the top-left corner slides down the left
# side to (20, 30), the top-right one along the right side to (73, 40).
ctrl_drag $((x + 20)) "$y" $((x + 20)) $((y + 10))

# 3. Enter: the picture is painted into the quadrilateral, the frame gone.
e2e_key Return
e2e_until shows -3,-3=$white 5,5=$white 5,15=$red 3,27=$red 3,34=$white 50,12=$white \
  66,50=$blue 33,30=$red 85,50=$white 60,58=$white ||
  e2e_fail "the committed picture is not the quadrilateral: $seen"
e2e_shot "$E2E_WORK/shape.png"
box=$(e2e_box "$E2E_WORK/shape.png" "$blue")
w=${box%%x*} rest=${box#*x}
h=${rest%%+*} pos=${rest#*+}
bx=$((${pos%%+*} - x)) by=$((${pos#*+} - y))
# The blue part's last pixel lies on the dragged corner, paper (100, 80).
[ $((bx + w - 1)) -ge 78 ] && [ $((bx + w - 1)) -le 80 ] && [ $((by + h - 1)) -ge 58 ] &&
  [ $((by + h - 1)) -le 60 ] || e2e_fail "the blue part does not end at the dragged corner: $box"

# 4. 元に戻す: the block as it was.
e2e_key ctrl+z
box=$(e2e_colour_box "$blue" "10x10+$((x + 30))+$((y + 20))")
[ "$box" = "10x10+$((x + 30))+$((y + 20))" ] || e2e_fail "元に戻す did not give the block back: $box"
e2e_until shows 35,5=$red 50,5=$white 5,35=$white 45,35=$white ||
  e2e_fail "元に戻す left the reshaped picture: $seen"

e2e_alive "after the free transform"
e2e_pass
