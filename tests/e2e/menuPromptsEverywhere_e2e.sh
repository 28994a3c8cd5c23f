#!/usr/bin/env bash
# End to end: every menu of the program puts the prompt of its highlighted item in the main
# window's status line, whoever owns the menu:
#   menu                                   item highlighted by a key
#   main File menu (ファイル)               名前を付けて保存 (after WEB用に保存)
#   the floating layer window's レイヤ bar  its first item, 標準レイヤの追加
#   a layer row's pop-up                   its first item
#   the docked layer tab's menu            its first item
# Each time the line must come to show text other than it showed just before, and closing the
# menu takes the prompt away again.
# Usage: menuPromptsEverywhere_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#cc2211' PNG24:"$image"

# With a menu open (and nothing in it highlighted yet): KEYS highlight an item, whose prompt
# must come to the status line (WHERE names the menu); then the menu is closed and the prompt
# goes.
expect_prompt() {
  local where=$1
  shift
  e2e_status_line "$E2E_WORK/before.png"
  e2e_key "$@"
  e2e_until e2e_prompt_shown "$E2E_WORK/before.png" || e2e_fail "no prompt in the status line: $where"
  e2e_status_line "$E2E_WORK/prompt.png"
  e2e_close_menus
  e2e_wait_popup 0 "the menu stayed open: $where"
  e2e_wait_status_line "$E2E_WORK/prompt.png" other
}

# 1. The main window's File menu: the key W highlights WEB用に保存 (two items share it), Up the
#    item above it.
e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start "$image"
e2e_focus "$E2E_WIN"
e2e_key alt+f
e2e_wait_popup 1 "the File menu did not open"
e2e_key w
e2e_settle
expect_prompt "File > 名前を付けて保存" Up

# 2. The floating layer window's menu bar, opened by a click on its first title.
e2e_tool_window '^レイヤ$' 790 30
LW=$E2E_TOOL_ID
e2e_geometry "$LW"
xdotool mousemove $((X + 35)) $((Y + 30)) click 1
e2e_wait_popup 1 "the layer window's menu did not open"
expect_prompt "layer window > レイヤ > 標準レイヤの追加" Down

# 3. The pop-up of the layer row (its name), opened by a right click.
read -r rx ry <<<"$(e2e_client_point "$LW" 102 $((51 + 17)) 1)"
xdotool mousemove "$rx" "$ry" click 3
e2e_wait_popup 1 "no pop-up on the layer row"
expect_prompt "layer row's pop-up" Down
e2e_alive "after the floating windows' menus"
e2e_stop

# 4. Docked as they start: the layer tab's menu, opened at its mark.
rm -f "$XDG_CONFIG_HOME/Vestrel/Morvane.ini"
E2E_TOOL_WINDOWS=1 e2e_start "$image"
e2e_docked_menu_marks
xdotool mousemove "$E2E_MARK_X" "${E2E_MARKS[0]}" click 1
e2e_wait_popup 1 "the layer tab's menu did not open"
expect_prompt "docked layer tab's menu" Down

e2e_alive "after the docked tab's menu"
e2e_pass
