#!/usr/bin/env bash
# End to end: a set's report on the status line gives way to the next prompt.
#  1. The File menu's second item, highlighted, shows its prompt.
#  2. In the gradient window a gradient is duplicated and the set saved (グラデーション集の
#     保存): the file is written and the line shows the report, not that prompt.
#  3. The same File menu item, highlighted again, shows its prompt as in 1; closing the menu
#     takes it away.
# Usage: setReportPrompts_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

# Highlights the File menu's second item; the line as it then shows stays in line-now.png.
file_item_prompt() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f Down
  e2e_wait_popup 1 "the File menu did not open"
}

# 1. The prompt of the File menu's item.
e2e_focus "$E2E_WIN"
e2e_status_line "$E2E_WORK/before.png"
file_item_prompt
e2e_until e2e_prompt_shown "$E2E_WORK/before.png" || e2e_fail "no prompt for the File menu's item"
cp "$E2E_WORK/line-now.png" "$E2E_WORK/prompt.png"
e2e_close_menus
e2e_wait_popup 0 "the File menu stayed open"
e2e_wait_status_line "$E2E_WORK/prompt.png" other

# 2. The gradient window's menu "グラデーション(G)": duplicate (C), then save the set (V).
GX=460
GY=420
e2e_tool_window '^グラデーション$' $GX $GY
GID=$E2E_TOOL_ID
e2e_focus "$GID"
e2e_click $((GX + 40)) $((GY + 29))
e2e_wait_popup 1 "the gradient window's menu did not open"
e2e_key c
e2e_wait_popup 0 "the gradient window's menu stayed open after 複製"
e2e_focus "$GID"
e2e_click $((GX + 40)) $((GY + 29))
e2e_wait_popup 1 "the gradient window's menu did not open"
e2e_key v
set_file=$E2E_WORK/mine.gds
e2e_file_dialog 'グラデーション集の保存' "$set_file"
e2e_wait_file "$set_file"
# The pointer leaves the windows, so that no hint takes the line: it shows the report.
xdotool mousemove 1 1
e2e_settle
e2e_until e2e_prompt_shown "$E2E_WORK/prompt.png" || e2e_fail "no report of the saved set"
cp "$E2E_WORK/line-now.png" "$E2E_WORK/report.png"

# 3. The File menu's item shows its prompt again, in place of the report.
file_item_prompt
e2e_wait_status_line "$E2E_WORK/prompt.png" same
e2e_close_menus
e2e_wait_popup 0 "the File menu stayed open"
e2e_wait_status_line "$E2E_WORK/prompt.png" other
e2e_status_line_is "$E2E_WORK/report.png" other || e2e_fail "the report came back after the menu"
e2e_alive "after the menus"
e2e_pass
