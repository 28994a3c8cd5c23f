#!/usr/bin/env bash
# End to end: the list windows' menus and the main tool bar put prompts in the main window's
# status line:
#   where                                  highlighted
#   gradient window's グラデーション menu   its first item, then the next one it can reach
#   radius list's 半径 menu                 the same
#   pen-tip set's ペン先 menu               the same
#   the main tool bar                      the pointer moving along its buttons
# Each time the line must come to show text other than it showed just before; closing the menu
# (or the pointer leaving the bar) takes the prompt away again.
# Usage: listWindowPrompts_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#2266aa' PNG24:"$image"

# Shows the tool window titled like TITLE with the Window menu's KEYS, places it at X,Y, opens
# the first menu of its menu bar and highlights two items one after the other: each must
# bring a prompt of its own.
menu_prompts() {
  local title=$1 x=$2 y=$3 keys=$4
  e2e_tool_window "$title" "$x" "$y" "$keys"
  e2e_geometry "$E2E_TOOL_ID"
  e2e_status_line "$E2E_WORK/before.png"
  xdotool mousemove $((X + 35)) $((Y + 30)) click 1
  e2e_wait_popup 1 "the menu of '$title' did not open"
  e2e_key Down
  e2e_until e2e_prompt_shown "$E2E_WORK/before.png" ||
    e2e_fail "no prompt for the first item: $title"
  e2e_status_line "$E2E_WORK/first.png"
  e2e_key Down
  e2e_until e2e_prompt_shown "$E2E_WORK/first.png" ||
    e2e_fail "no prompt for the next item: $title"
  e2e_status_line "$E2E_WORK/second.png"
  e2e_close_menus
  e2e_wait_popup 0 "the menu of '$title' stayed open"
  e2e_wait_status_line "$E2E_WORK/second.png" other
}

e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start "$image"
menu_prompts '^グラデーション' 560 180 g
menu_prompts '^半径リスト' 300 440 0
menu_prompts '^ペン先集' 520 440 9
e2e_alive "after the list windows' menus"

# The tool bar lies under the menu bar, its buttons at the left. The pointer rests on the
# bar's empty right end, then moves along it from its left end until the line shows something
# else: a button's prompt. Back at the empty end the prompt goes; on the button again it comes
# back.
e2e_focus "$E2E_WIN"
e2e_geometry "$E2E_WIN"
bar_y=$((Y + 38))
empty_x=$((X + WIDTH - 30))
xdotool mousemove "$empty_x" "$bar_y"
e2e_settle
e2e_status_line "$E2E_WORK/bar.png"
button_x=""
for step in $(seq 0 60); do
  xdotool mousemove $((X + 4 + 5 * step)) "$bar_y"
  e2e_settle
  if e2e_prompt_shown "$E2E_WORK/bar.png"; then
    button_x=$((X + 4 + 5 * step))
    break
  fi
done
[ -n "$button_x" ] || e2e_fail "no button of the tool bar showed a prompt"
cp "$E2E_WORK/line-now.png" "$E2E_WORK/button.png"
xdotool mousemove "$empty_x" "$bar_y"
e2e_settle
e2e_wait_status_line "$E2E_WORK/button.png" other
xdotool mousemove "$button_x" "$bar_y"
e2e_settle
e2e_wait_status_line "$E2E_WORK/button.png" same

e2e_alive "after the tool bar"
e2e_pass
