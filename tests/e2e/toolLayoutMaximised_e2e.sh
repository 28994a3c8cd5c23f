#!/usr/bin/env bash
# End to end: a tool layout saved while the main window was maximised, loaded again under a
# window manager (openbox), both while the main window is maximised and while it is restored.
# The main window ends maximised, and its menu bar, paper area and status bar fill it: no band
# of the window stays black below a status bar left at the restored size.
# Usage: toolLayoutMaximised_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_window_manager

# The main window's client rectangle on the screen as "X Y W H" (xwininfo's absolute corner:
# xdotool counts a decorated window's frame twice).
main_rect() {
  xwininfo -id "$E2E_WIN" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}
# True when the main window covers the screen less what the window manager keeps.
maximised() {
  local w h
  read -r _ _ w h <<<"$(main_rect)"
  [ "$w" -ge 1000 ] && [ "$h" -ge 700 ]
}
# True when the lowest rows of the main window (its status bar) are not black: the caller's n
# gets the number of black pixels among them.
bottom_drawn() {
  local x y w h
  read -r x y w h <<<"$(main_rect)"
  e2e_region_shot "$x" $((y + h - 8)) "$w" 8 "$E2E_WORK/bottom.png"
  n=$(e2e_colour_count "$E2E_WORK/bottom.png" black)
  [ "$n" -lt $((w * 8 / 2)) ]
}
# Loads the first saved layout and waits until the main window is maximised and filled.
load_and_check() {
  local n=0
  e2e_window_menu y a 1
  e2e_until maximised || e2e_fail "$1: the main window is not maximised: $(main_rect)"
  e2e_until bottom_drawn || e2e_fail "$1: the bottom of the main window stays black ($n pixels)"
}

e2e_start_in_place
e2e_wait_tool_count 8
e2e_until maximised || e2e_fail "the main window does not start maximised: $(main_rect)"

e2e_window_menu y w
e2e_wait_dialog 'ツール配置の保存'
e2e_type maximised
e2e_key Return
e2e_wait_closed 'ツール配置の保存'

load_and_check "loaded while maximised"

# Restored by the window manager, as its title bar's button does.
e2e_unmaximise "$E2E_WIN"
e2e_until eval '! maximised' || e2e_fail "the window manager did not restore the main window"
load_and_check "loaded while restored"

e2e_alive "after the loads"
e2e_pass
