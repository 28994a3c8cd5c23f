#!/usr/bin/env bash
# End to end: the tool windows of the running program.
#  - Window > show tool box (ウインドウ(&W) > ツールボックスを表示(&X)) hides the floating tool box
#    and shows it again.
#  - Tab hides every tool window and brings them back.
#  - Dragging the gradient window by its caption onto the pattern window docks both into a new
#    docking base: the two stop being windows of their own and one base shows them as tabs.
# Usage: toolWindows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
E2E_TOOL_WINDOWS=1
e2e_start

# The ids of the program's visible windows titled exactly TITLE.
visible() { LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "^$1\$" 2>/dev/null || true; }
# Waits until the number of visible windows titled TITLE is COUNT.
until_count() {
  for _ in $(seq 1 40); do
    [ "$(visible "$1" | grep -c .)" = "$2" ] && return 0
    sleep 0.25
  done
  return 1
}

until_count 'ツール' 1 || e2e_fail "the tool box is not shown at start"
e2e_focus "$E2E_WIN"
e2e_key alt+w x
until_count 'ツール' 0 || e2e_fail "the Window menu did not hide the tool box"
e2e_focus "$E2E_WIN"
e2e_key alt+w x
until_count 'ツール' 1 || e2e_fail "the Window menu did not show the tool box again"

e2e_focus "$E2E_WIN"
e2e_key Tab
until_count 'ツール' 0 || e2e_fail "Tab did not hide the tool windows"
until_count 'パターン' 0 || e2e_fail "Tab did not hide the pattern window"
e2e_focus "$E2E_WIN"
e2e_key Tab
until_count 'ツール' 1 || e2e_fail "Tab did not bring the tool windows back"

# The pattern and gradient windows float at the start; put them apart and drag one onto the
# other by its caption.
pattern=$(visible 'パターン' | head -n 1)
gradient=$(visible 'グラデーション' | head -n 1)
[ -n "$pattern" ] && [ -n "$gradient" ] || e2e_fail "the list windows are not floating"
xdotool windowmove "$pattern" 100 420
xdotool windowmove "$gradient" 500 420
sleep 0.5
e2e_drag 520 428 160 520 12
until_count 'パターン' 0 || e2e_fail "the pattern window is still a window of its own"
base=$(visible 'グラデーション' | head -n 1)
[ -n "$base" ] && [ "$base" != "$gradient" ] || e2e_fail "no docking base holds the two windows"
e2e_alive "after docking"
e2e_pass
