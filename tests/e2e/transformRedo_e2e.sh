#!/usr/bin/env bash
# End to end: inside the transform tool Redo is offered only for the commands undone since the
# tool began, in the Edit menu and by Ctrl+Y alike. On a picture with a red 40 x 30 block at
# (20, 20) over a transparent layer, shown at 100 %:
#  1. The transform tool (V): the block dragged right by 30 and committed (Enter) goes back
#     with Ctrl+Z; Edit > やり直し then moves it right again.
#  2. From the brush (B), Filter > negative turns the block cyan; Ctrl+Z turns it red again:
#     the negative waits to be redone.
#  3. Layer > Transform > Free transform shows the frame around the red block. Edit > やり直し
#     is disabled (the menu stays open) and Ctrl+Y leaves the block red: the negative was
#     undone before the tool began.
# Usage: transformRedo_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/block.png
e2e_block_picture "$image" 200 150
e2e_start "$image"

box=$(e2e_colour_box '#ff0000' 40x30)
[ "${box%%+*}" = 40x30 ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}
x=${pos%%+*}
y=${pos#*+}

# The block in COLOUR at (dx, dy) from where it was, inside the frame (its dotted outline over
# the block's first row and column, its top-left handle around the block's corner); fails with
# WHY otherwise.
block_at() {
  local colour=$1 dx=$2 dy=$3 why=$4 want got
  want="39x29+$((x + dx + 1))+$((y + dy + 1))"
  got=$(e2e_colour_box "$colour" "$want")
  [ "$got" = "$want" ] || e2e_fail "$why: the block is at $got, not $want"
  e2e_wait_pixel $((x + dx - 3)) $((y + dy - 3)) '#000000'
}

# 1. A command inside the tool is undone and redone; the pointer away from the paper.
xdotool mousemove $((x + 400)) $((y + 300))
e2e_key v
block_at '#ff0000' 0 0 "the transform tool began"
e2e_drag $((x + 20)) $((y + 15)) $((x + 50)) $((y + 15)) 10
e2e_key Return
block_at '#ff0000' 30 0 "the move"
e2e_key ctrl+z
block_at '#ff0000' 0 0 "the undo of the move"
e2e_key alt+e r
block_at '#ff0000' 30 0 "Edit > やり直し of the move"

# 2. A negative undone before the next tool.
e2e_key b alt+t n
box=$(e2e_colour_box '#00ffff' 40x30)
[ "${box%%+*}" = 40x30 ] || e2e_fail "the negative did not turn the block cyan: $box"
e2e_key ctrl+z
box=$(e2e_colour_box '#ff0000' 40x30)
[ "${box%%+*}" = 40x30 ] || e2e_fail "the undo did not turn the block red again: $box"

# 3. The free transform offers no redo of the negative.
e2e_key alt+l h f
block_at '#ff0000' 30 0 "the free transform began"
shown=$(e2e_all_windows)
e2e_key alt+e r
[ -n "$(e2e_open_menus "$shown")" ] || e2e_fail "Edit > やり直し was enabled inside the tool"
e2e_close_menus "$shown"
block_at '#ff0000' 30 0 "Edit > やり直し"
e2e_key ctrl+y
block_at '#ff0000' 30 0 "Ctrl+Y"

e2e_alive "after the redo"
e2e_pass
