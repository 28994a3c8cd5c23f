#!/usr/bin/env bash
# e2e screen: 1600x1000
# End to end: a numeric field's value bar at the screen's right edge. The pen-tip window sits
# against the right edge, so the bar of its radius field (opened by the ▾ beside it) is pushed
# back to the left, and the pointer with it.
#  - In each value-bar style a click on the ▾ whose release comes before the program has even
#    handled the press, with the pointer then taken away, leaves the radius as it was.
#  - Over the field (the default style), a press on the bar after such a click drags its slider.
#  - A style chosen in 環境設定 > ツール is the style of the next bar: below the field, or
#    upright at the pointer.
# Usage: valueBarEdge_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start

screen_w=1600
e2e_tool_window '^ペン先$' 1364 400
e2e_geometry "$E2E_TOOL_ID"
if [ $((X + WIDTH)) != "$screen_w" ]; then
  xdotool windowmove "$E2E_TOOL_ID" $((screen_w - WIDTH)) 400
  e2e_settle
fi
# The radius field (part 2 at 98,10, 35 x 16) and its ▾ (part 3 at 133,10, 12 x 16).
read -r fx fy < <(e2e_client_point "$E2E_TOOL_ID" 98 10)
read -r ax ay < <(e2e_client_point "$E2E_TOOL_ID" 139 18)

field_shot() { e2e_region_shot "$fx" "$fy" 35 16 "$1"; }

# Clicks the ▾ as a quick hand does: the program is held while the press and the release go to
# the display, so the release is there before the program has opened the bar.
quick_click() {
  xdotool mousemove "$ax" "$ay"
  e2e_settle
  kill -STOP "$E2E_PID"
  xdotool click 1
  kill -CONT "$E2E_PID"
  e2e_settle
}

# Sets bar_x, bar_y, bar_w and bar_h to the place of the value bar once it is on the screen.
bar_place() {
  e2e_wait_popup 1 "no value bar opened from the ▾ ($1)"
  e2e_geometry "$(e2e_popups | head -n 1)"
  bar_x=$X bar_y=$Y bar_w=$WIDTH bar_h=$HEIGHT
  [ $((bar_x + bar_w)) -le "$screen_w" ] || e2e_fail "the $1 bar runs off the screen: $bar_x + $bar_w"
}

# Takes the pointer away from the bar and waits until the bar has closed.
leave_bar() {
  xdotool mousemove 700 700
  e2e_settle
  e2e_wait_popup 0 "the $1 bar stayed open after the pointer left it"
}

# A quick click on the ▾ opens the bar in STYLE (its name for messages), which is left at once:
# the radius keeps its value.
click_and_leave() {
  field_shot "$E2E_WORK/before.png"
  quick_click
  bar_place "$1"
  leave_bar "$1"
  field_shot "$E2E_WORK/after.png"
  [ "$(e2e_diff_count "$E2E_WORK/before.png" "$E2E_WORK/after.png")" = 0 ] ||
    e2e_fail "a click on the ▾ without a drag changed the radius ($1)"
}

# Chooses the value-bar style by KEYS in the combo box of the options sheet's tool page (the
# third of six). The sheet opens on the page it last closed on.
page=0
choose_style() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f f
  e2e_wait_dialog '環境設定'
  while [ "$page" != 2 ]; do
    e2e_key ctrl+Tab
    page=$(((page + 1) % 6))
  done
  e2e_key alt+p "$@" Return
  e2e_wait_closed '環境設定'
}

# --- over the field (the default) ------------------------------------------------------------
click_and_leave "over-the-field"
[ "$bar_y" -le "$ay" ] && [ "$ay" -lt $((bar_y + bar_h)) ] ||
  e2e_fail "the default bar did not open over the field: y $bar_y, height $bar_h"

# After a click the bar stays; a press on it takes its slider, and a drag moves the radius.
field_shot "$E2E_WORK/before.png"
quick_click
bar_place "over-the-field"
eval "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=')"
e2e_drag "$X" "$Y" $((X - 12)) "$Y" 3
e2e_wait_popup 1 "a press on the bar after a click on the ▾ closed it"
leave_bar "over-the-field"
field_shot "$E2E_WORK/after.png"
[ "$(e2e_diff_count "$E2E_WORK/before.png" "$E2E_WORK/after.png")" -gt 0 ] ||
  e2e_fail "a drag on the bar after a click on the ▾ left the radius"

# --- below the field, chosen in the options --------------------------------------------------
choose_style Up
click_and_leave "below-the-field"
[ "$bar_y" -gt "$ay" ] ||
  e2e_fail "the bar after choosing 下に水平スライダ did not open below the field: y $bar_y"

# --- upright at the pointer ------------------------------------------------------------------
choose_style Down Down
click_and_leave "upright"
[ "$bar_w" = 20 ] || e2e_fail "the bar after choosing 重ねて垂直スライダ is not upright: $bar_w wide"

e2e_alive "after the value bars"
e2e_pass
