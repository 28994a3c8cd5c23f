#!/usr/bin/env bash
# End to end: the brush window's mode part names the mode of the brush in hand, however the
# brush came there:
#  - a brush picked in the brush set (ペン, 水彩, 水彩+ぼかし, each cell in turn);
#  - the eraser mode toggled on by keypad − (the mode icon framed in magenta);
#  - the brush the start-up set gives (水彩+ぼかし, current when the program last closed).
# After each, the part's name reads as it did when that mode was chosen from the part's own
# menu at the start.
# Usage: brushModePart_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools

# The brush window and the brush set, below the paper. The brush window has a dialog frame (3)
# and a caption (17); the brush set a sizing frame and a menu bar.
place_windows() {
  e2e_tool_window '^ブラシ$' 300 560
  e2e_geometry "$E2E_TOOL_ID"
  mx=$((X + 3)); my=$((Y + 3 + 17))
  e2e_tool_window '^ブラシ集$' 560 560
  sets=$E2E_TOOL_ID
  read -r lx ly < <(e2e_client_point "$sets" 5 25 1)
}
# Chooses the item KEY from the brush set's menu ブラシ(B).
sets_menu() {
  local x y
  read -r x y < <(e2e_client_point "$sets" 30 9 0)
  e2e_focus "$sets"
  e2e_click "$x" "$y"
  e2e_key "$1"
}
# The mode part (82, 10, 77 x 16): its name right of the 16-pixel icon.
name_region() { echo $((mx + 97)) $((my + 11)) 61 14; }
name_shot() {
  local r
  read -r -a r <<<"$(name_region)"
  e2e_region_shot "${r[@]}" "$1"
}
# Waits until the name reads as FILE holds (HOW "same") or not ("changed").
wait_name() {
  local r
  read -r -a r <<<"$(name_region)"
  e2e_wait_region "${r[@]}" "$1" "$2" "$3"
}
# Clicks cell N of the brush set's icon list (32-pixel cells, 31 pixels apart).
pick_brush() { e2e_click $((lx + 2 + 31 * $1 + 15)) $((ly + 16)); }
# Chooses mode M (its place in the part's menu) from the mode part's own menu.
choose_mode() {
  local keys=() i
  for ((i = 0; i <= $1; i++)); do keys+=(Down); done
  xdotool mousemove $((mx + 120)) $((my + 18)) click 1
  e2e_wait_popup 1 "the mode part's menu did not open"
  e2e_key "${keys[@]}" Return
  e2e_wait_popup 0 "the mode part's menu stayed open"
}
# What the part reads for each mode, taken as the part's own menu chooses it: each choice
# another mode than the one before, so that the part draws it anew.
e2e_start "$image"
place_windows
for mode in 2 3 7 0; do
  name_shot "$E2E_WORK/before.png"
  choose_mode "$mode"
  wait_name "$E2E_WORK/before.png" changed "choosing mode $mode in the menu changed nothing"
  name_shot "$E2E_WORK/mode$mode.png"
done

# The brushes of the set by cell, with their modes: ペン, 水彩, 水彩+にじみ.
for brush in "2 2 水彩" "3 3 水彩+ぼかし" "0 0 ペン" "3 3 水彩+ぼかし"; do
  read -r cell mode name <<<"$brush"
  pick_brush "$cell"
  wait_name "$E2E_WORK/mode$mode.png" same "picking $name does not show its mode"
done

# Keypad − toggles the eraser mode (mode 7) on for the brush in hand, and off again.
e2e_focus "$E2E_WIN"
e2e_key KP_Subtract
wait_name "$E2E_WORK/mode7.png" same "keypad − does not show the eraser mode"
e2e_focus "$E2E_WIN"
e2e_key KP_Subtract
wait_name "$E2E_WORK/mode3.png" same "keypad − again does not show the brush's mode again"

# At start-up the set gives the brush picked when the program closed: the set saved and made
# the start-up set, so that its current brush is taken again.
sets_menu v
e2e_file_dialog 'ブラシ集の保存' "$E2E_WORK/brushes.pbs"
e2e_wait_file "$E2E_WORK/brushes.pbs"
sets_menu b
e2e_wait_dialog '確認'
e2e_key Return
e2e_wait_closed '確認'
e2e_exit_from_menu
e2e_start "$image"
place_windows
wait_name "$E2E_WORK/mode3.png" same "at start-up the mode part does not show 水彩+ぼかし's mode"
e2e_alive "after the start-up"
e2e_pass
