#!/usr/bin/env bash
# End to end: dialogs and their fields, each case of the table from a fresh start:
#  - Ctrl+A in a number field selects the number, so that typing replaces it (the new paper's
#    width and height, reached by their keys with the caret put at the end);
#  - a label's key reaches its control (the options sheet's 用紙ウインドウ背景色(&C): Alt+C
#    and Space open the colour chooser);
#  - under a window manager, a filter dialog opened again opens where the last one closed,
#    not a title bar higher each time.
# Usage: dialogFields_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

# True when the white paper inside the canvas area is WxH; sets size to its box.
white_paper_is() {
  e2e_shot "$E2E_WORK/paper.png"
  size=$("$E2E_CONVERT" "$E2E_WORK/paper.png" -crop 960x600+10+80 +repage -alpha off \
    -fill black +opaque '#ffffff' -format '%@' info:)
  [ "${size%%+*}" = "$1" ]
}

case_ctrl_a_replaces_the_number() {
  e2e_start
  e2e_key ctrl+n
  e2e_wait_dialog '新規'
  e2e_key alt+w End ctrl+a
  e2e_type 300
  e2e_key alt+h End ctrl+a
  e2e_type 200
  e2e_key Return
  # The new white paper inside the canvas area, below the tool bar and above the status bar.
  size=""
  e2e_until white_paper_is 300x200 || e2e_fail "the new paper is not 300 x 200: $size"
  e2e_no_warning_box "after typing over the selected sizes"
  e2e_stop
}

case_a_label_key_reaches_its_control() {
  e2e_start
  e2e_key alt+f f
  e2e_wait_dialog '環境設定'
  e2e_key alt+c space
  e2e_wait_dialog '色を選択|Select Colo'
  e2e_key Escape
  e2e_wait_closed 'colour chooser'
  e2e_stop
}

case_filter_dialogs_keep_their_place() {
  e2e_window_manager
  "$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$E2E_WORK/paper.png"
  e2e_start "$E2E_WORK/paper.png"
  local first="" at i
  for i in 1 2 3; do
    e2e_focus "$E2E_WIN"
    e2e_key alt+t v
    e2e_wait_dialog 'ぼかし'
    e2e_geometry "$E2E_DIALOG"
    at="$X $Y"
    [ -n "$first" ] || first=$at
    [ "$at" = "$first" ] || e2e_fail "opening $i of the blur dialog is at $at, the first at $first"
    e2e_key Escape
    e2e_wait_closed 'ぼかし'
  done
  e2e_stop
}

while read -r name; do
  echo "case $name"
  "case_$name"
done <<EOF2
ctrl_a_replaces_the_number
a_label_key_reaches_its_control
filter_dialogs_keep_their_place
EOF2
e2e_pass
