#!/usr/bin/env bash
# End to end: the tool box's rows and their strips. The brush row's button shows the brush-set
# window's slot: a slot picked with a plain click in the row's strip (opened by a right press)
# becomes the button's picture, and the row's key B, pressed again and again while the brush is
# the tool, steps the five slots round to the first. The shape row's strip, opened by holding
# the left button, takes a plain click too. A strip closes when the pointer leaves it, its
# choice applied, and the screen under it shows again what it showed before.
# Usage: toolBoxRows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start "$image"
e2e_tool_window '^ツール$' 400 200
TB=$E2E_TOOL_ID
# The client area lies inside the dialog frame (3) below the caption (17); row g's button at
# (2 + 25 * (g mod 2), 2 + 25 * (g div 2)), 25 pixels square; its strip opens right of it,
# 23-pixel buttons from 2 pixels higher.
e2e_geometry "$TB"
cx=$((X + 3)); cy=$((Y + 3 + 17))
button_x() { echo $((cx + 2 + 25 * ($1 % 2))); }
button_y() { echo $((cy + 2 + 25 * ($1 / 2))); }
shot_button() { e2e_region_shot "$(button_x "$1")" "$(button_y "$1")" 25 25 "$2"; }
wait_button() { e2e_wait_region "$(button_x "$1")" "$(button_y "$1")" 25 25 "$2" "$3" "$4"; }
# The screen right of row g's button, where its strip opens.
strip_area() { echo "$(($(button_x "$1") + 25)) $(($(button_y "$1") - 2)) 130 27"; }

# Opens row g's strip (PRESS "right" or "hold"), clicks its place n and leaves it; the screen
# under the strip must show what it showed before.
pick_in_strip() {
  local g=$1 n=$2 press=$3 under=$E2E_WORK/under.png
  read -r sx sy sw sh <<<"$(strip_area "$g")"
  e2e_region_shot "$sx" "$sy" "$sw" "$sh" "$under"
  xdotool mousemove $(($(button_x "$g") + 12)) $(($(button_y "$g") + 12))
  if [ "$press" = right ]; then
    xdotool click 3
  else
    xdotool mousedown 1
  fi
  e2e_wait_popup 1 "row $g's strip did not open ($press)"
  [ "$press" = right ] || xdotool mouseup 1
  xdotool mousemove $((sx + 23 * n + 11)) $((sy + 11))
  e2e_settle
  xdotool click 1
  xdotool mousemove 700 650
  e2e_wait_popup 0 "row $g's strip stayed open after a click and leaving it"
  e2e_wait_region "$sx" "$sy" "$sw" "$sh" "$under" same "row $g's strip is still drawn"
}

# The brush row: its first slot, picked in its strip.
pick_in_strip 0 0 right
shot_button 0 "$E2E_WORK/slot1.png"
# B steps to the second slot, four more back to the first.
e2e_focus "$E2E_WIN"
e2e_key b
wait_button 0 "$E2E_WORK/slot1.png" changed "B did not step the brush slot"
shot_button 0 "$E2E_WORK/slot2.png"
e2e_key b b b b
wait_button 0 "$E2E_WORK/slot1.png" same "five B did not come back to the first slot"
# The second slot picked in the strip looks as B made it.
pick_in_strip 0 1 right
wait_button 0 "$E2E_WORK/slot2.png" same "the strip's slot is not the button's"

# The shape row (3): held open, its second tool picked with a plain click.
shot_button 3 "$E2E_WORK/shape.png"
pick_in_strip 3 1 hold
wait_button 3 "$E2E_WORK/shape.png" changed "the shape row did not take the strip's tool"

e2e_alive "after the strips"
e2e_pass
