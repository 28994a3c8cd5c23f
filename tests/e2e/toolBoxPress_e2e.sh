#!/usr/bin/env bash
# End to end: how the tool box's buttons answer a press, a hold, a double click and the pointer
# resting on them.
#  - The pointer on a button shows the tool's tip beside it; the tip follows the pointer from
#    button to button, goes over the blank under the buttons and leaves by itself after a while.
#  - A plain click makes the row's tool current and opens no strip, also once the hold delay
#    has long passed; holding the button opens the row's strip beside it.
#  - A button held while the tool windows are put away (Tab) or while a key opens a dialog
#    opens no strip, however long it is held: the box has lost the mouse.
#  - A double click on the zoom button shows the paper at 100 %, on the move button fits it to
#    the window, on the rotate button turns it back to 0°; on the spuit button it does nothing.
#    On a material button it shows the material's list window when that is put away.
#  - With the hold delay set to 0 (toolLHoldPopup) a held button opens nothing; a right press
#    still opens the strip at once, and a row of one tool never has one. A box in the right
#    half of the screen opens its strips to the left of the button.
# A strip that must not open is looked for once a moment known to lie after the hold delay
# has passed: a tip shown after the press has left by itself, which takes seconds.
# A tip leaves by itself 5 s after it came, and a loaded machine may let that time pass before
# the tip is looked at. A look that finds no tip once that time may have passed says nothing:
# the pointer comes to the place again by way of another tool's, which shows the tip afresh.
# Sooner, a missing tip is a fault.
# Usage: toolBoxPress_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_float_tools

# Starts the program with the tool box at 400, 200, the status bar's panes free.
start() {
  E2E_TOOL_WINDOWS=1 e2e_start "$image"
  e2e_tool_window '^レイヤ$' 700 420
  e2e_tool_window '^選択範囲$' 700 420
  e2e_tool_window '^ツール$' 400 200
  TB=$E2E_TOOL_ID
  e2e_geometry "$TB"
  # The client area lies inside the dialog frame (3) below the caption (17).
  cx=$((X + 3)) cy=$((Y + 3 + 17))
  e2e_geometry "$E2E_WIN"
  # The zoom and rotation panes at the status bar's left.
  zoom_pane="2 $((HEIGHT - 18)) 56 14" turn_pane="65 $((HEIGHT - 18)) 50 14"
}
# The centre of row g's button.
button_x() { echo $((cx + 2 + 25 * ($1 % 2) + 12)); }
button_y() { echo $((cy + 2 + 25 * ($1 / 2) + 12)); }
to_button() {
  xdotool mousemove "$(button_x "$1")" "$(button_y "$1")"
  e2e_settle
}
double_click() {
  to_button "$1"
  xdotool click --repeat 2 --delay 60 1
  e2e_settle
}
shot_button() {
  e2e_region_shot $(($(button_x "$1") - 12)) $(($(button_y "$1") - 12)) 25 25 "$2"
}
# shellcheck disable=SC2086 # a pane is "X Y W H"
shot_pane() { e2e_region_shot $1 "$2"; }
# shellcheck disable=SC2086
wait_pane() { e2e_wait_region $1 "$2" "$3" "$4"; }

# The program's untitled windows on the screen that are (KIND tip) or are not (strip) tips.
untitled() {
  local w
  for w in $(e2e_popups); do
    if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null |
      grep -q '= _NET_WM_WINDOW_TYPE_TOOLTIP'; then
      [ "$1" = tip ] && echo "$w"
    else
      [ "$1" = strip ] && echo "$w"
    fi
  done
  return 0
}
tip_id() { untitled tip | head -n 1; }
tip_shown() { [ -n "$(tip_id)" ]; }
tip_gone() { [ -z "$(tip_id)" ]; }
# True when the tip shows as FILE (HOW same) or otherwise (changed).
tip_is() {
  local id now=$E2E_WORK/tip-now.png same=0
  id=$(tip_id)
  [ -n "$id" ] && e2e_window_shot "$id" "$now" || return 1
  [ "$(identify -format %wx%h "$1")" = "$(identify -format %wx%h "$now")" ] &&
    [ "$(e2e_diff_count "$1" "$now")" = 0 ] && same=1
  if [ "$2" = same ]; then [ "$same" = 1 ]; else [ "$same" = 0 ]; fi
}
# True when the tip's top left corner lies within 40 pixels right of and below X,Y; its picture
# goes to FILE.
tip_beside() {
  local id X Y WIDTH HEIGHT
  id=$(tip_id)
  [ -n "$id" ] && e2e_geometry "$id" || return 1
  [ "$X" -ge $(($1 - 10)) ] && [ "$X" -le $(($1 + 40)) ] && [ "$Y" -ge "$2" ] &&
    [ "$Y" -le $(($2 + 40)) ] && e2e_window_shot "$id" "$3"
}

# Microseconds of the clock.
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }
tip_life_us=5000000
# The pointer to X,Y by way of VX,VY, a place with another tip or none, so that the tip at X,Y
# is shown afresh; came is when it may have come at the earliest.
tip_afresh() {
  came=$(now_us)
  xdotool mousemove "$3" "$4" mousemove "$1" "$2"
  e2e_settle
}
# True when no tip is shown and the one shown since came may have left by itself.
tip_may_have_left() { tip_gone && [ $(($(now_us) - came)) -ge "$tip_life_us" ]; }
# Waits until LOOK holds for the tip at X,Y, come to by way of VX,VY; a tip that may have left
# by itself first is brought back the same way. Fails with WHY.
until_tip() {
  local x=$1 y=$2 vx=$3 vy=$4 why=$5 since=$SECONDS
  shift 5
  tip_afresh "$x" "$y" "$vx" "$vy"
  until "$@"; do
    [ $((SECONDS - since)) -lt "$E2E_LIMIT" ] || e2e_fail "$why"
    if tip_may_have_left; then
      tip_afresh "$x" "$y" "$vx" "$vy"
    else
      sleep 0.1
      e2e_settle
    fi
  done
}

strips() { untitled strip; }
strip_is() { if [ "$1" = 1 ]; then [ -n "$(strips)" ]; else [ -z "$(strips)" ]; fi; }
wait_strip() { e2e_until strip_is "$1" || e2e_fail "$2"; }
# A moment after the hold delay: the pointer goes to row G's button (not the row pressed) by
# way of its neighbour's, its tip comes, and the tip leaves by itself; no strip may have opened
# meanwhile. A strip that opened stays until the pointer passes through it, which these moves
# never do.
no_strip_after_delay() {
  local g=$1 why=$2 n=$(($1 ^ 1))
  until_tip "$(button_x "$g")" "$(button_y "$g")" "$(button_x "$n")" "$(button_y "$n")" \
    "no tip came on row $g ($why)" eval 'tip_shown || strip_is 1'
  e2e_until eval 'tip_gone || strip_is 1' || e2e_fail "the tip on row $g stayed ($why)"
  strip_is 0 || e2e_fail "a strip opened: $why"
}

start

# --- Tips ---------------------------------------------------------------------------------
# The brush row's tip comes beside the pointer (come to from the next row's button). Moving
# within the button keeps it: looked at once, right after the move.
px=$(button_x 0) py=$(button_y 0)
zx=$(button_x 17) zy=$(button_y 17)
blank="$((cx + 20)) $((cy + 230))"
since=$SECONDS
while :; do
  until_tip "$px" "$py" "$(button_x 1)" "$(button_y 1)" \
    "no tip came beside the brush row's button" tip_beside "$px" "$py" "$E2E_WORK/tip-brush.png"
  xdotool mousemove $((px + 4)) $((py + 4))
  e2e_settle
  tip_is "$E2E_WORK/tip-brush.png" same && break
  if ! tip_may_have_left || [ $((SECONDS - since)) -ge "$E2E_LIMIT" ]; then
    e2e_fail "the tip changed within the brush row's button"
  fi
done
# Another row's button shows that row's tool; back on the brush row, the brush's tip again.
until_tip "$zx" "$zy" "$px" "$py" "the zoom row shows the brush's tip" \
  tip_is "$E2E_WORK/tip-brush.png" changed
# The blank between the last row and the paper-tone button has no tip: it leaves there before
# it could have left by itself.
since=$SECONDS
while :; do
  until_tip "$px" "$py" "$zx" "$zy" "the brush's tip did not come back" \
    tip_is "$E2E_WORK/tip-brush.png" same
  # shellcheck disable=SC2086 # the blank is "X Y"
  xdotool mousemove $blank
  e2e_until tip_gone || e2e_fail "the tip stayed over the blank under the buttons"
  [ $(($(now_us) - came)) -lt "$tip_life_us" ] && break
  [ $((SECONDS - since)) -lt "$E2E_LIMIT" ] ||
    e2e_fail "the tip over the blank under the buttons was not seen to leave before its time"
done
# The material buttons have tips of their own.
# shellcheck disable=SC2086
until_tip $((cx + 30)) $((cy + 248)) $blank "the paper-tone button shows no tip or the brush's" \
  tip_is "$E2E_WORK/tip-brush.png" changed

# --- A plain click, a hold ----------------------------------------------------------------
shot_button 3 "$E2E_WORK/shape-dim.png"
to_button 3
xdotool click 1
e2e_settle
shot_button 3 "$E2E_WORK/shape-bright.png"
[ "$(e2e_diff_count "$E2E_WORK/shape-dim.png" "$E2E_WORK/shape-bright.png")" -gt 0 ] ||
  e2e_fail "a click on the shape row did not make it the current row"
no_strip_after_delay 5 "after a plain click on the shape row"
# Held, the fill row's button opens its strip of four tools beside it, 2 pixels higher.
to_button 4
xdotool mousedown 1
wait_strip 1 "holding the fill row's button opened no strip"
strip=$(strips | head -n 1)
e2e_geometry "$strip"
[ "$X" = $((cx + 2 + 25)) ] && [ "$Y" = $((cy + 2 + 50 - 2)) ] && [ "$WIDTH" -ge $((4 * 23)) ] ||
  e2e_fail "the fill row's strip is at $X,$Y ($WIDTH wide), not beside its button"
xdotool mouseup 1
e2e_settle
# The pointer through the strip and away closes it with nothing chosen.
xdotool mousemove $((X + 11)) $((Y + 11))
e2e_settle
xdotool mousemove 700 650
e2e_settle
wait_strip 0 "the fill row's strip stayed open"

# --- The mouse lost while a button is held --------------------------------------------------
# The press and the key go in one call: sent apart, a loaded machine may let the hold delay
# (0.4 s) pass between them, and the strip that rightly opens then takes the key.
# The tool windows put away with Tab and shown again, the button still held: the strip does
# not come, also once the delay has passed.
e2e_focus "$E2E_WIN"
to_button 3
xdotool mousedown 1 key Tab
e2e_settle
e2e_until eval '! xwininfo -id "$TB" | grep -q IsViewable' ||
  e2e_fail "Tab did not put the tool box away"
xdotool key Tab
e2e_settle
e2e_until eval 'xwininfo -id "$TB" | grep -q IsViewable || strip_is 1' ||
  e2e_fail "Tab did not show the tool box again"
strip_is 0 || e2e_fail "a strip opened: the shape row held while Tab put the tool windows away"
no_strip_after_delay 0 "the shape row held while Tab put the tool windows away"
xdotool mouseup 1
e2e_settle
# A key opening a dialog while the button is held.
e2e_focus "$E2E_WIN"
to_button 3
xdotool mousedown 1 key ctrl+n
e2e_wait_dialog '用紙の新規作成'
e2e_key Escape
# A strip opened over the dialog would take the key.
e2e_until eval 'e2e_dialog_gone || strip_is 1' ||
  e2e_fail "Escape did not close the new paper dialog (a strip over it took the key?)"
strip_is 0 || e2e_fail "a strip opened: the shape row held while Ctrl+N opened a dialog"
no_strip_after_delay 0 "the shape row held while Ctrl+N opened a dialog"
xdotool mouseup 1
e2e_settle

# --- Double clicks ----------------------------------------------------------------------------
shot_pane "$zoom_pane" "$E2E_WORK/zoom100.png"
shot_pane "$turn_pane" "$E2E_WORK/turn0.png"
# Zoomed in, the spuit button's double click leaves the zoom; the zoom button's gives 100 %.
e2e_focus "$E2E_WIN"
e2e_key alt+v i
wait_pane "$zoom_pane" "$E2E_WORK/zoom100.png" changed "View > zoom in did not zoom"
shot_pane "$zoom_pane" "$E2E_WORK/zoomed.png"
double_click 16
wait_pane "$zoom_pane" "$E2E_WORK/zoomed.png" same \
  "a double click on the spuit button changed the zoom"
double_click 17
wait_pane "$zoom_pane" "$E2E_WORK/zoom100.png" same \
  "a double click on the zoom button did not give 100 %"
# The move button's double click fits the paper to the window, as View > fit does.
e2e_focus "$E2E_WIN"
e2e_key alt+v f
wait_pane "$zoom_pane" "$E2E_WORK/zoom100.png" changed "View > fit did not zoom"
shot_pane "$zoom_pane" "$E2E_WORK/zoomfit.png"
e2e_focus "$E2E_WIN"
e2e_key alt+v e
wait_pane "$zoom_pane" "$E2E_WORK/zoom100.png" same "View > 100 % did not give 100 %"
double_click 14
wait_pane "$zoom_pane" "$E2E_WORK/zoomfit.png" same \
  "a double click on the move button did not fit the paper"
# The view turned with the rotate tool, the rotate button's double click turns it back.
to_button 15
xdotool click 1
e2e_settle
e2e_drag 600 450 600 650 10
wait_pane "$turn_pane" "$E2E_WORK/turn0.png" changed \
  "a drag of the rotate tool did not turn the view"
double_click 15
wait_pane "$turn_pane" "$E2E_WORK/turn0.png" same \
  "a double click on the rotate button did not turn the view back"
# The material buttons' double clicks show their list windows, put away first.
shown() {
  LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "^$1\$" >/dev/null
}
for material in "用紙トーン t 245" "パターン k 278" "グラデーション g 308"; do
  read -r title key y <<<"$material"
  e2e_window_menu "$key"
  e2e_until eval '! shown "$title"' || e2e_fail "the Window menu did not put $title away"
  xdotool mousemove $((cx + 30)) $((cy + y))
  e2e_settle
  xdotool click --repeat 2 --delay 60 1
  e2e_settle
  e2e_until shown "$title" || e2e_fail "a double click on its button did not show $title"
done
# The zoom row holds two tools: its double click opened no strip.
no_strip_after_delay 0 "after the double clicks"
e2e_alive "after the double clicks"
e2e_stop

# --- No hold delay ----------------------------------------------------------------------------
profile=$HOME/Documents/Morvane/profile
mkdir -p "$profile"
printf '[config]\nfileVersion=99.0.0\n[tool]\ntoolLHoldPopup=0\n' >"$profile/extend64.ini"
start
to_button 3
xdotool mousedown 1
e2e_settle
# Still held, the pointer on the next row shows its tip; once it has left, no strip.
no_strip_after_delay 2 "a held button with toolLHoldPopup=0"
xdotool mouseup 1
e2e_settle
# A right press on a row of one tool opens nothing, on the shape row its strip at once.
to_button 6
xdotool click 3
e2e_settle
strip_is 0 || e2e_fail "a right press on the bucket row opened a strip"
to_button 3
xdotool click 3
wait_strip 1 "a right press on the shape row opened no strip with toolLHoldPopup=0"
strip=$(strips | head -n 1)
e2e_geometry "$strip"
xdotool mousemove $((X + 11)) $((Y + 11))
e2e_settle
xdotool mousemove 700 650
e2e_settle
wait_strip 0 "the shape row's strip stayed open"
# A box in the right half of the screen opens its strips to the left: the fill row's four
# tools end 8 pixels before its button.
e2e_tool_window '^ツール$' 900 200
e2e_geometry "$TB"
cx=$((X + 3)) cy=$((Y + 3 + 17))
to_button 4
xdotool click 3
wait_strip 1 "a right press on the fill row opened no strip at the right of the screen"
strip=$(strips | head -n 1)
e2e_geometry "$strip"
[ "$X" = $((cx + 2 - 4 * 23 - 8)) ] && [ "$Y" = $((cy + 2 + 50 - 2)) ] ||
  e2e_fail "the fill row's strip is at $X,$Y, not left of its button at $((cx + 2)),$((cy + 52))"
xdotool mousemove $((X + 11)) $((Y + 11))
e2e_settle
xdotool mousemove 600 650
e2e_settle
wait_strip 0 "the fill row's strip stayed open at the right of the screen"

e2e_alive "at the end"
e2e_pass
