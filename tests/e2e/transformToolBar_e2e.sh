#!/usr/bin/env bash
# End to end: the tool bar's 自由変型 button carries a free transform out with the left button
# and cancels it with the right. On a red 40 x 30 block on a transparent layer:
#  1. A left click on the button frames the block; a drag moves it by (100, 80).
#  2. A right click on the button ends the transform: the block is back where it was, no frame
#     and no menu show, and 元に戻す has nothing of it to take back.
#  3. Again, with a left click on the button at the end: the block stays moved, and 元に戻す
#     takes the move back.
# Usage: transformToolBar_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

e2e_block_picture "$E2E_WORK/block.png" 200 150
e2e_start "$E2E_WORK/block.png"
red=$(e2e_colour_box '#ff0000' 40x30)
[ "${red%%+*}" = 40x30 ] || e2e_fail "the block is not shown at 100 %: $red"
pos=${red#*+}
x=${pos%%+*}
y=${pos#*+}
# The 自由変型 button of the tool bar, in the window the tests place at the screen's corner.
button_x=417
button_y=38

# The frame's handle at the block's corner; the block's middle in place or moved (the frame's
# handles and outline run over its edges).
framed() { e2e_pixel_is $((x - 3)) $((y - 3)) '#000000'; }
moved() { e2e_pixel_is $((x + 20)) $((y + 15)) '#ffffff' && e2e_pixel_is $((x + 120)) $((y + 95)) '#ff0000'; }
unframed_in_place() { ! framed && e2e_colour_is '#ff0000' "40x30+$x+$y"; }

# 1. and 2.: a left click enters, a drag moves, a right click cancels.
moved_by_drag() {
  e2e_click "$button_x" "$button_y"
  e2e_until framed || e2e_fail "no frame after a left click on the button"
  e2e_drag $((x + 20)) $((y + 15)) $((x + 120)) $((y + 95)) 8
  e2e_until moved || e2e_fail "the block did not follow the drag"
}
moved_by_drag
e2e_shot "$E2E_WORK/before-menu.png"
e2e_click "$button_x" "$button_y" 3
e2e_until unframed_in_place || e2e_fail "a right click on the button did not cancel: $box"
# No menu of the bar's own below the button.
e2e_shot "$E2E_WORK/after-menu.png"
region="160x60+$((button_x - 20))+$((button_y + 14))"
n=$("$E2E_CONVERT" "$E2E_WORK/before-menu.png" "$E2E_WORK/after-menu.png" -crop "$region" \
  +repage -alpha off -metric AE -compare -format '%[distortion]' info: 2>/dev/null || true)
[ "${n%%.*}" = 0 ] || e2e_fail "a menu opened at the right click: $n pixels changed"
e2e_focus "$E2E_WIN"
e2e_key ctrl+z
unframed_in_place || e2e_fail "元に戻す changed the paper after the cancel: $box"

# 3. A left click at the end carries the move out, which 元に戻す takes back.
moved_by_drag
e2e_click "$button_x" "$button_y"
e2e_until eval '! framed' || e2e_fail "the frame stayed after a left click on the button"
e2e_colour_is '#ff0000' "40x30+$((x + 100))+$((y + 80))" ||
  e2e_fail "the left click did not keep the move: $box"
e2e_focus "$E2E_WIN"
e2e_key ctrl+z
e2e_until unframed_in_place || e2e_fail "元に戻す did not take the move back: $box"

e2e_alive "after the transforms"
e2e_pass
