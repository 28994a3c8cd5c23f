#!/usr/bin/env bash
# End to end: while the transform tool holds the layer, the paper's commands wait, and undo and
# redo step only through what was done inside the tool, the frame following the layer. On a
# picture with a red 40 x 30 block at (20, 20) over a transparent layer, shown at 100 %:
#  1. Filter > negative (フィルタ > ネガポジ反転) turns the block cyan: a step before the tool.
#  2. The transform tool, chosen by its key (V), shows its frame around the block. Filter >
#     negative, Layer > delete layer, the Insert and Delete keys (fill and erase the layer) and
#     Edit > paper size now do nothing: the screen stays the same and no dialog opens.
#  3. The block is dragged right by 30 and committed (Enter), then down by 20 and committed.
#     Undo brings it back 20 up, then 30 left, each time with the frame around it; a third undo
#     is refused (the block stays cyan); redo moves it right again.
#  4. From the brush (B), Layer > Transform > Free transform: the block dragged right by 30 and
#     moved down by 10 with Shift+Down, nothing committed. Undo takes back the key move, then
#     the drag, then stops (the moves before the free transform stay); redo brings the drag
#     back and Enter commits it.
# Usage: transformGate_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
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

# The cyan block at (dx, dy) from where the red one was, and the frame around it: its dotted
# outline over the block's first row and column, its top-left handle (a black square) around
# the block's corner; with "noframe" the block alone. Fails otherwise.
block_at() {
  local dx=$1 dy=$2 why=$3 want got
  want="40x30+$((x + dx))+$((y + dy))"
  [ "${4:-}" = noframe ] || want="39x29+$((x + dx + 1))+$((y + dy + 1))"
  got=$(e2e_colour_box '#00ffff' "$want")
  [ "$got" = "$want" ] || e2e_fail "$why: the block is at $got, not $want"
  [ "${4:-}" = noframe ] || e2e_wait_pixel $((x + dx - 3)) $((y + dy - 3)) '#000000'
}

# 1. A step before the tool.
e2e_key alt+t n
block_at 0 0 "the negative before the tool" noframe

# 2. The transform tool; the pointer away from the paper.
xdotool mousemove $((x + 400)) $((y + 300))
e2e_key v
block_at 0 0 "the transform tool began"
e2e_shot "$E2E_WORK/held.png"
"$E2E_CONVERT" "$E2E_WORK/held.png" -crop "300x250+$((x - 40))+$((y - 40))" +repage \
  "$E2E_WORK/before.png"
windows=$(e2e_windows)
# Each menu closes again with Escape when its item does nothing.
e2e_key alt+t n Escape Escape
e2e_key alt+l d Escape Escape
e2e_key Insert Delete
e2e_key alt+e s Escape Escape
[ "$(e2e_windows)" = "$windows" ] || e2e_fail "a command opened a window while the tool held"
e2e_shot "$E2E_WORK/after-shot.png"
"$E2E_CONVERT" "$E2E_WORK/after-shot.png" -crop "300x250+$((x - 40))+$((y - 40))" +repage \
  "$E2E_WORK/after.png"
changed=$(e2e_diff_count "$E2E_WORK/before.png" "$E2E_WORK/after.png")
[ "$changed" = 0 ] || e2e_fail "the paper or the frame changed in $changed pixels"
block_at 0 0 "the refused commands"

# 3. Two moves committed one by one, then undone and redone.
e2e_drag $((x + 20)) $((y + 15)) $((x + 50)) $((y + 15)) 10
e2e_key Return
block_at 30 0 "the first move"
e2e_drag $((x + 50)) $((y + 15)) $((x + 50)) $((y + 35)) 10
e2e_key Return
block_at 30 20 "the second move"
e2e_key ctrl+z
block_at 30 0 "the first undo"
e2e_key ctrl+z
block_at 0 0 "the second undo"
e2e_key ctrl+z
block_at 0 0 "an undo past the tool's start"
e2e_key ctrl+y
block_at 30 0 "the redo"

# 4. Undo and redo inside a pending free transform; the pointer away from the paper.
xdotool mousemove $((x + 400)) $((y + 300))
e2e_key b alt+l h f
block_at 30 0 "the free transform began"
e2e_drag $((x + 50)) $((y + 15)) $((x + 80)) $((y + 15)) 10
block_at 60 0 "the drag in the free transform"
e2e_key shift+Down
block_at 60 10 "the key move"
e2e_key ctrl+z
block_at 60 0 "the undo of the key move"
e2e_key ctrl+z
block_at 30 0 "the undo of the drag"
e2e_key ctrl+z
block_at 30 0 "an undo past the free transform's start"
e2e_key ctrl+y
block_at 60 0 "the redo of the drag"
e2e_key Return
block_at 60 0 "the commit" noframe

e2e_alive "after the undo steps"
e2e_pass
