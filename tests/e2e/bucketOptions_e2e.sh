#!/usr/bin/env bash
# End to end: the bucket fills as its row in the tool options window says at the moment of the
# click. On a white picture with two red blocks apart (40 x 30 at (20, 20), 20 x 20 at
# (100, 20)):
#  1. The bucket (K), 隣接 unticked in the options window: a click in the large block fills
#     every red pixel of the layer, the small block too.
#  2. Undone, 隣接 ticked again: the same click fills the large block alone.
# Usage: bucketOptions_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/blocks.png
"$E2E_CONVERT" -size 200x150 xc:white -fill '#ff0000' -draw 'rectangle 20,20 59,49' \
  -draw 'rectangle 100,20 119,39' PNG32:"$image"
e2e_float_tools
e2e_start "$image"
# Both blocks: from the large one's left to the small one's right.
red=$(e2e_colour_box '#ff0000' 100x30)
[ "${red%%+*}" = 100x30 ] || e2e_fail "picture not shown at 100 %: $red"
pos=${red#*+}
px=$((${pos%%+*} - 20))
py=$((${pos#*+} - 20))
e2e_options_window 640 460

# The 隣接 check of the bucket's page, right of the target choice.
toggle_contiguous() {
  e2e_toggle_tools
  e2e_click $((E2E_OPT_X + 135)) $((E2E_OPT_Y + 57))
  e2e_toggle_tools
}

xdotool mousemove $((px + 150)) $((py + 120))
e2e_key k
toggle_contiguous

# 1. Every red pixel of the layer takes the foreground colour.
e2e_click $((px + 30)) $((py + 30))
e2e_wait_pixel $((px + 30)) $((py + 30)) '#000000'
e2e_wait_pixel $((px + 110)) $((py + 30)) '#000000'

# 2. Contiguous again: the small block stays red.
e2e_key ctrl+z
got=$(e2e_colour_box '#ff0000' 100x30)
[ "${got%%+*}" = 100x30 ] || e2e_fail "undo did not bring both blocks back: $got"
toggle_contiguous
e2e_click $((px + 30)) $((py + 30))
e2e_wait_pixel $((px + 30)) $((py + 30)) '#000000'
got=$(e2e_colour_box '#ff0000' 20x20)
[ "$got" = "20x20+$((px + 100))+$((py + 20))" ] || e2e_fail "the small block was filled too: $got"

e2e_alive "after the fills"
e2e_pass
