#!/usr/bin/env bash
# End to end: the keys of the paper windows, with the tool windows shown.
#  - Ctrl+S on a new paper that was never saved opens Save As, and the paper is written.
#  - Ctrl+Tab, Ctrl+F6 and Ctrl+Shift+Tab switch between the open papers (the main window's
#    title names the active one) and leave the tool windows shown.
#  - The Window menu's paper-window menu (ウインドウ(&W) > 用紙ウインドウ(&M)) lists the open
#    papers: &1 and &2 activate them.
# Usage: paperKeys_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
E2E_TOOL_WINDOWS=1
e2e_start

# Waits until the main window's title ends with " - NAME".
wait_title() {
  local title=""
  e2e_until title_ends "$1" || e2e_fail "the main window is titled '$title', not after $1 ($2)"
}
# True when the main window's title ends with " - NAME"; the caller's title gets it.
title_ends() {
  title=$(xdotool getwindowname "$E2E_WIN" 2>/dev/null || true)
  [[ $title == *" - $1" ]]
}
tool_box_shown() {
  [ -n "$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^ツール$' 2>/dev/null)" ] ||
    e2e_fail "the tool box went away: $*"
}
new_paper() {
  e2e_focus "$E2E_WIN"
  e2e_key ctrl+n
  e2e_wait_dialog '用紙の新規作成'
  e2e_key Return
  e2e_wait_closed '用紙の新規作成'
  wait_title "$1" "a new paper"
}

new_paper Untitled1
shown=$(e2e_windows)
e2e_focus "$E2E_WIN"
e2e_key ctrl+s
e2e_wait_new_window "$shown"
xdotool key --clearmodifiers ctrl+a
e2e_type "$E2E_WORK/first.png"
e2e_key Return
e2e_wait_file "$E2E_WORK/first.png"
wait_title first.png "after Ctrl+S saved the new paper"

new_paper Untitled2
# Each key, and the paper it makes active.
steps=(
  "ctrl+Tab|first.png"
  "ctrl+F6|Untitled2"
  "ctrl+shift+Tab|first.png"
  "ctrl+shift+F6|Untitled2"
)
for step in "${steps[@]}"; do
  e2e_focus "$E2E_WIN"
  e2e_key "${step%%|*}"
  wait_title "${step#*|}" "after ${step%%|*}"
  tool_box_shown "after ${step%%|*}"
done

# The paper windows as the Window menu lists them, in the order they were opened.
for step in "1|first.png" "2|Untitled2" "1|first.png"; do
  e2e_window_menu m "${step%%|*}"
  wait_title "${step#*|}" "after choosing &${step%%|*} in the paper-window menu"
done
e2e_alive "after switching papers"
e2e_pass
