#!/usr/bin/env bash
# End to end: a pending free transform is drawn on its own paper only. Two papers side by
# side: A with a red 40 x 30 block on a transparent layer, B flat blue, both at 100 %.
#  1. In A (chosen from the paper-window list), Layer > Transform > Free transform frames the
#     block: its black handles show at the block's corner, and nothing black shows over B.
#  2. Choosing B from the list ends A's free transform: no frame on either paper.
# Usage: transformViews_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

blue='#3c8ad2'
e2e_block_picture "$E2E_WORK/a.png" 200 150
"$E2E_CONVERT" -size 160x120 xc:"$blue" PNG24:"$E2E_WORK/b.png"
e2e_start "$E2E_WORK/a.png"
e2e_open_file b.png
# Side by side: A's block whole, B's paper cut by its window's right edge.
e2e_window_menu m v
red=$(e2e_colour_box '#ff0000' 40x30)
[ "${red%%+*}" = 40x30 ] || e2e_fail "A not shown at 100 %: $red"
pos=${red#*+}
x=${pos%%+*}
y=${pos#*+}
e2e_shot "$E2E_WORK/tiled.png"
paper=$(e2e_box "$E2E_WORK/tiled.png" "$blue")
[ -n "$paper" ] || e2e_fail "B is not shown"
size=${paper%%+*}
pos=${paper#*+}
# What B's window shows of its paper, with room for handles around its left, top and bottom
# edges (its right one may lie beyond the window).
around_b="$((${size%%x*} + 10))x$((${size#*x} + 20))+$((${pos%%+*} - 10))+$((${pos#*+} - 10))"

# Sets n to the number of black pixels (a frame's handles and outline) in the screen's region
# WxH+X+Y; true when there are none.
no_black_in() {
  e2e_shot "$E2E_WORK/black.png"
  n=$("$E2E_CONVERT" "$E2E_WORK/black.png" -crop "$1" +repage -alpha off -fill white \
    +opaque '#000000' -format '%[fx:round((1-mean)*w*h)]' info:)
  [ "$n" = 0 ]
}

# 1. A's free transform.
e2e_window_menu m 1
e2e_until e2e_title_has a.png || e2e_fail "A did not become the active paper"
e2e_focus "$E2E_WIN"
xdotool mousemove 1015 760
e2e_key alt+l h f
e2e_wait_pixel $((x - 3)) $((y - 3)) '#000000'
n=0
no_black_in "$around_b" || e2e_fail "a frame over B while A's is pending: $n"

# 2. B active: A's transform has ended.
e2e_window_menu m 2
e2e_until e2e_title_has b.png || e2e_fail "B did not become the active paper"
e2e_until no_black_in "60x50+$((x - 10))+$((y - 10))" ||
  e2e_fail "A's frame is still shown after B was chosen: $n"
no_black_in "$around_b" || e2e_fail "a frame over B once it was active: $n"

e2e_alive "after switching papers"
e2e_pass
