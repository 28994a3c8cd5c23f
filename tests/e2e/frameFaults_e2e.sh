#!/usr/bin/env bash
# End to end: small faults of the main window, each a case of the table below.
#  - F1 with no viewer for the help pages says so in a box.
#  - A picture opened and one saved under another name both go to the recent files.
#  - Each mnemonic of the Window menu chooses its item at once: H, R, I and A show or hide the
#    HSV, RGB, information and matiere tone windows, E locks the tool windows' sizes.
#  - A first start puts the default pattern set into the user's folder for the pattern list.
#  - A picture named on the command line that cannot be read leaves no empty paper window
#    behind the box that says why.
# Usage: frameFaults_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

settings=$XDG_CONFIG_HOME/Vestrel/Morvane.ini
picture=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$picture"
printf 'not a picture' >"$E2E_WORK/broken.png"

# A fresh home for the next case.
fresh_home() {
  rm -rf "$HOME"
  mkdir -p "$HOME"
}
case_help_without_viewer() {
  e2e_start
  e2e_key F1
  e2e_wait_dialog '警告メッセージ'
  e2e_key Return
  e2e_wait_closed '警告メッセージ'
  e2e_exit_from_menu
}

case_recent_pictures() {
  e2e_start "$picture"
  e2e_focus "$E2E_WIN"
  e2e_key alt+f a
  e2e_wait_dialog '.'
  xdotool key --clearmodifiers ctrl+a
  e2e_type "$E2E_WORK/saved.png"
  e2e_key Return
  e2e_wait_file "$E2E_WORK/saved.png"
  e2e_exit_from_menu
  grep -qx "file1=$E2E_WORK/saved.png" "$settings" ||
    e2e_fail "the saved picture is not the first recent file: $(grep -i '^file[12]=' "$settings")"
  grep -qx "file2=$picture" "$settings" ||
    e2e_fail "the opened picture is not the second recent file: $(grep -i '^file[12]=' "$settings")"
}

# True once the program shows another number of windows than before (the caller's), with now
# set to it; a confirmation box on the way is answered with its default.
window_count_changed() {
  if LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '確認' >/dev/null 2>&1; then
    e2e_key Return
  fi
  now=$(e2e_windows | grep -c .)
  [ "$now" != "$before" ]
}

case_window_mnemonics() {
  e2e_float_tools
  E2E_TOOL_WINDOWS=1 e2e_start
  local key before now
  for key in h r i a; do
    before=$(e2e_windows | grep -c .)
    e2e_window_menu "$key"
    # The item shows or hides its window (a list window in pop-up mode asks first): the
    # program shows one window more or less.
    e2e_until window_count_changed ||
      e2e_fail "Window > &${key^^} did not show or hide its window"
    # A menu left open by a key that only selected would take the next keys.
    e2e_key Escape Escape
  done
  e2e_window_menu e
  e2e_exit_from_menu
  grep -qi '^lockresize=1' "$settings" || e2e_fail "Window > &E did not lock the tool sizes"
}

case_default_patterns() {
  e2e_start
  e2e_exit_from_menu
  local installed=$HOME/Documents/Morvane/default.pts
  [ -s "$installed" ] || e2e_fail "no pattern set in the user folder: $(ls -R "$HOME/Documents")"
  grep -qix "patfile=$installed" "$settings" ||
    e2e_fail "the pattern list does not start from it: $(grep -i '^pat' "$settings")"
}

case_failed_open_leaves_no_window() {
  E2E_TOOL_WINDOWS=1 e2e_start "$E2E_WORK/broken.png"
  e2e_wait_dialog '警告メッセージ'
  # The client area beside the box and the tool windows: nothing but its grey.
  e2e_wait_colour_in '#909090' '180x120+70+80' $((180 * 120)) '' 'the client area behind the box'
  e2e_key Return
  e2e_stop
}

for case in case_help_without_viewer case_recent_pictures case_window_mnemonics \
  case_default_patterns case_failed_open_leaves_no_window; do
  fresh_home
  "$case"
done
e2e_pass
