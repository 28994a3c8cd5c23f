#!/usr/bin/env bash
# End to end: the text input window stays where the user put it. The text tool (T) and a click
# on the paper open it; moved to (300, 520) and cancelled, it opens there again at the next
# click, and again after the program was ended from its menu and started anew.
# Usage: textWindowPlace_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"

# Starts the program, opens the text window with a click on the paper and sets E2E_DIALOG.
open_text_window() {
  e2e_start "$image"
  e2e_wait_box '#12ab34' 200x150
  [ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
  local pos=${box#*+}
  x=${pos%%+*}
  y=${pos#*+}
  xdotool mousemove $((x + 100)) $((y + 70))
  e2e_key t
  reopen_text_window
}
# A click of the text tool (its key again would switch to the text selection).
reopen_text_window() {
  e2e_focus "$E2E_WIN"
  e2e_click $((x + 100)) $((y + 70))
  e2e_wait_dialog '^文字入力$'
}
# The window's place on the screen, as X,Y.
place_of() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=')"
  echo "$X,$Y"
}
cancel_text_window() {
  e2e_focus "$E2E_DIALOG"
  e2e_key Escape
  e2e_wait_closed '文字入力'
}

open_text_window
xdotool windowmove "$E2E_DIALOG" 300 520
e2e_settle
want=$(place_of "$E2E_DIALOG")
[ "$want" = 300,520 ] || e2e_fail "the window did not move: $want"
cancel_text_window

reopen_text_window
got=$(place_of "$E2E_DIALOG")
[ "$got" = "$want" ] || e2e_fail "the second window of the run opened at $got, not $want"
cancel_text_window
e2e_exit_from_menu

open_text_window
got=$(place_of "$E2E_DIALOG")
[ "$got" = "$want" ] || e2e_fail "after a restart the window opened at $got, not $want"
cancel_text_window

e2e_alive "after the text windows"
e2e_pass
