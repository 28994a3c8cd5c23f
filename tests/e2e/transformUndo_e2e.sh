#!/usr/bin/env bash
# End to end: Undo and Redo while a free transform is pending step through what was done since
# it began, and only that. On a picture with a red 40 x 30 block at (20, 20) over a transparent
# layer, shown at 100 %:
#  1. Filter > negative turns the block cyan: a step before the transform.
#  2. Layer > Transform > Free transform frames the block; the block is dragged right by 30,
#     then moved down by 10 with Shift+Down, nothing committed yet.
#  3. Ctrl+Z takes back the key move, then the drag, the frame following the block; a third
#     Ctrl+Z leaves the block cyan where it began (the negative is not undone).
#  4. Ctrl+Y brings the drag back; Enter commits it: the frame goes and the block stays.
# Usage: transformUndo_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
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

# Waits until the cyan block lies at (DX, DY) from where the red one began: with the frame
# (its dotted outline over the block's first row and column, its top-left handle black) or,
# with "noframe", alone.
block_at() {
  local want="40x30+$((x + $1))+$((y + $2))"
  [ "${4:-}" = noframe ] || want="39x29+$((x + $1 + 1))+$((y + $2 + 1))"
  local got
  got=$(e2e_colour_box '#00ffff' "$want")
  [ "$got" = "$want" ] || e2e_fail "$3: the block is at $got, not $want"
  [ "${4:-}" = noframe ] || e2e_wait_pixel $((x + $1 - 3)) $((y + $2 - 3)) '#000000'
}

# 1. A step before the transform.
e2e_key alt+t n
block_at 0 0 "the negative" noframe

# 2. The free transform, a drag and a key move.
xdotool mousemove $((x + 400)) $((y + 300))
e2e_key alt+l h f
block_at 0 0 "the free transform began"
e2e_drag $((x + 20)) $((y + 15)) $((x + 50)) $((y + 15)) 10
block_at 30 0 "the drag"
e2e_key shift+Down
block_at 30 10 "the key move"

# 3. Undo inside the transform.
e2e_key ctrl+z
block_at 30 0 "the first undo"
e2e_key ctrl+z
block_at 0 0 "the second undo"
e2e_key ctrl+z
block_at 0 0 "an undo past the transform's start"

# 4. Redo, then the commit.
e2e_key ctrl+y
block_at 30 0 "the redo"
e2e_key Return
block_at 30 0 "the commit" noframe

e2e_alive "after the undo steps"
e2e_pass
