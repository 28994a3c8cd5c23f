#!/usr/bin/env bash
# End to end: the tool windows after their paper is gone, in the test build, whose sanitizers
# report a window that reads a closed paper's freed memory. Each case of the table:
#  - buttons: with every tool window floating and the only paper closed (File > Close), a
#    click on each point of a 16-pixel grid over each tool window's client area presses every
#    button (every part at least 16 pixels wide and high, and the preview's 12-pixel ones)
#    (whatever a click opens is closed again with Escape); no warning box comes, the program
#    lives on and no sanitizer speaks.
#  - close HOW PAPER: with the layer and selection windows docked in a base and the others
#    floating (the built-in layout), the main window closes, by File > Exit or by a window
#    manager's close request, with the paper still open or closed before; the program ends
#    with status 0 and no sanitizer speaks.
# Usage: paperClosed_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
E2E_TOOL_WINDOWS=1

picture=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$picture"
drive() { "$E2E_PYTHON" "$(dirname "$0")/xdrive.py" "$1" "$E2E_PID" "$E2E_WIN" "${@:2}"; }

# Fails when a sanitizer reported anything.
no_report() {
  if grep -q 'Sanitizer\|runtime error' "$E2E_WORK/out.txt"; then
    e2e_fail "a sanitizer report $*"
  fi
}

# File > Close of the only paper: the main window no longer names it.
close_paper() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f c
  e2e_until eval '[[ $(xdotool getwindowname "$E2E_WIN") != *flat.png* ]]' ||
    e2e_fail "the paper did not close"
}

case_buttons() {
  rm -rf "$XDG_CONFIG_HOME"
  e2e_float_tools
  e2e_start "$picture"
  close_paper
  drive buttons 16 || e2e_fail "pressing the tool windows' buttons without a paper"
  e2e_alive "after the buttons"
  no_report "after the buttons"
  e2e_stop
}

case_close() { # HOW (menu or request) PAPER (open or closed)
  rm -rf "$XDG_CONFIG_HOME"
  e2e_start "$picture"
  [ "$2" = closed ] && close_paper
  if [ "$1" = menu ]; then
    e2e_focus "$E2E_WIN"
    e2e_key alt+f x
  else
    drive close
  fi
  e2e_poll e2e_ended || e2e_fail "the program did not end"
  local status=0
  wait "$E2E_PID" || status=$?
  E2E_PID=""
  no_report "as the main window closed"
  [ "$status" = 0 ] || e2e_fail "the program ended with status $status"
}

while read -r name args; do
  echo "case $name $args ($SECONDS s)"
  eval "case_$name $args"
done <<CASES
buttons
close menu closed
close request closed
close request open
CASES
e2e_pass
