#!/usr/bin/env bash
# End to end: the status line's prompts and hints. With a picture open:
#  1. The pointer moving over the paper shows the current tool's hint.
#  2. Layer menu (レイヤ(&L)): its highlighted first item shows its prompt ("標準レイヤを
#     追加します"), the next item another one.
#  3. When the menu closes the line shows the idle prompt "レディ", the same after the File
#     menu was opened and closed.
#  4. The pointer moving over the paper again brings the tool's hint back, as before.
# Each text is checked on the screen against the one shown before.
# Usage: statusPrompts_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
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

# Moves the pointer across the paper, as a hand does.
over_paper() {
  local i
  for i in 1 2 3 4 5; do
    xdotool mousemove $((x + 60 + 5 * i)) $((y + 70))
    e2e_settle
  done
}

# 1. The tool's hint over the paper: some text.
over_paper
e2e_status_line "$E2E_WORK/hint.png"
spread=$("$E2E_CONVERT" "$E2E_WORK/hint.png" -colorspace gray -format '%[fx:maxima-minima]' info:)
[ "$spread" != 0 ] || e2e_fail "no hint over the paper"

# 2. The Layer menu's first and second items, each with its own prompt.
e2e_key alt+l
e2e_wait_status_line "$E2E_WORK/hint.png" other
e2e_status_line "$E2E_WORK/first.png"
e2e_key Down
e2e_wait_status_line "$E2E_WORK/first.png" other
e2e_status_line "$E2E_WORK/second.png"
# 3. Closed: the idle prompt.
e2e_key Escape Escape
e2e_wait_status_line "$E2E_WORK/second.png" other
e2e_status_line "$E2E_WORK/ready.png"
for shot in hint first; do
  [ "$(e2e_diff_count "$E2E_WORK/$shot.png" "$E2E_WORK/ready.png")" != 0 ] ||
    e2e_fail "the idle prompt looks like the $shot text"
done
# The File menu's first item has a prompt of its own (none), and the menu closes to the same
# idle prompt.
e2e_key alt+f
e2e_wait_status_line "$E2E_WORK/ready.png" other
e2e_key Escape Escape
e2e_wait_status_line "$E2E_WORK/ready.png" same

# 4. Over the paper again, the hint is back.
over_paper
e2e_wait_status_line "$E2E_WORK/hint.png" same
e2e_alive "after the menus"
e2e_pass
