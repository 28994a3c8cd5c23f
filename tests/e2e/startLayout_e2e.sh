#!/usr/bin/env bash
# End to end: the first start of a new user, under a window manager (openbox).
#  - The main window opens maximised and every tool window is seen: the tool windows and the
#    docking bases are stacked above it, at the start and after the main window is activated
#    again (a click on its client area, then the window manager's activation). None shown
#    before the main window leaves the screen once the main window is on it.
#  - No two docking bases start on top of each other, and the tool box lies on none. The
#    gradient and pattern lists float where the window table puts them, one on the other.
#  - A picture fitted to the window (F8) lies in the area the docking bases leave: none of them
#    covers it, and all of it is shown.
# Usage: startLayout_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_window_manager

picture=$E2E_WORK/wide.png
"$E2E_CONVERT" -size 1600x1200 xc:'#3c8ad2' PNG24:"$picture"
e2e_watch_maps "$E2E_WORK/maps.txt"
e2e_start_in_place "$picture"
# The tool box, the five docking bases and the two floating list windows.
e2e_wait_tool_count 8
e2e_settle
e2e_unwatch

# The windows the window manager frames, as mapped and unmapped: none that was on the screen
# when the main window came (its frame mapped) goes off it after.
main_frame=$(xwininfo -id "$E2E_WIN" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
[ -n "$main_frame" ] || e2e_fail "the main window has no frame"
gone=$(awk -v main=$((main_frame)) '
  $1 == "map" && $2 == main { after = 1; next }
  $1 == "map" && !after { before[$2] = 1 }
  $1 == "unmap" && !after { delete before[$2] }
  $1 == "unmap" && after && ($2 in before) { print $2 }' "$E2E_WORK/maps.txt")
[ -z "$gone" ] || e2e_fail "windows shown before the main window left the screen after it: $gone"

# Maximised: as large as the screen, less what the window manager keeps for itself.
read -r _ _ mw mh < <(e2e_window_rect "$E2E_WIN")
[ "$mw" -ge 1000 ] && [ "$mh" -ge 700 ] || e2e_fail "the main window is not maximised: ${mw}x$mh"

# Each way of bringing the main window forward, then whether the tools are still above it.
activations=(
  "at the start|:"
  "after a click on the paper area|xdotool mousemove 400 300 click 1"
  "after the window manager activated it|xdotool windowactivate --sync $E2E_WIN"
)
for row in "${activations[@]}"; do
  what=${row%%|*}
  eval "${row#*|}"
  e2e_wait_tools_above "$what"
done

# The floating gradient and pattern lists start at one place of their own, as the window table
# has them; they are put away before the rest is measured.
gradient=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^グラデーション$' | head -n 1)
pattern=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^パターン$' | head -n 1)
[ -n "$gradient" ] && [ -n "$pattern" ] || e2e_fail "the gradient and pattern lists do not float"
[ "$(e2e_window_rect "$gradient" | cut -d' ' -f1,2)" = "$(e2e_window_rect "$pattern" | cut -d' ' -f1,2)" ] ||
  e2e_fail "the gradient and pattern lists do not start at their shared place"
e2e_window_menu g
e2e_window_menu k
lists_away() { [ "$(e2e_tool_ids | grep -c .)" -le 6 ]; }
e2e_until lists_away || e2e_fail "the Window menu did not put the gradient and pattern lists away"

# No two windows beside the main window overlap.
mapfile -t rects < <(for id in $(e2e_tool_ids); do echo "$id $(e2e_window_rect "$id")"; done)
for ((i = 0; i < ${#rects[@]}; i++)); do
  read -r a ax ay aw ah <<<"${rects[$i]}"
  for ((j = i + 1; j < ${#rects[@]}; j++)); do
    read -r b bx by bw bh <<<"${rects[$j]}"
    if [ $((ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah)) = 1 ]; then
      e2e_fail "$(xdotool getwindowname "$a") ($ax,$ay ${aw}x$ah) lies on $(xdotool getwindowname "$b") ($bx,$by ${bw}x$bh)"
    fi
  done
done

# Fitted to the window: the whole picture (4:3) is shown, and no window lies on it. The tool
# windows are blacked out of the screenshots first: the preview shows the picture too.
covers=()
for row in "${rects[@]}"; do
  read -r _ x y rw rh <<<"$row"
  covers+=(-draw "rectangle $x,$y $((x + rw - 1)),$((y + rh - 1))")
done
e2e_focus "$E2E_WIN"
e2e_key F8
box=""
w=0
h=0
# True when the picture, with the tool windows blacked out, shows whole (4:3 within a pixel's
# rounding: it is not cut by a base); sets box, w and h.
fitted_whole() {
  local size
  e2e_shot "$E2E_WORK/shot.png"
  "$E2E_CONVERT" "$E2E_WORK/shot.png" -fill black "${covers[@]}" "$E2E_WORK/fit.png"
  box=$(e2e_box "$E2E_WORK/fit.png" '#3c8ad2')
  size=${box%%+*}
  w=${size%x*}
  h=${size#*x}
  [ -n "$box" ] && [ "$h" -gt 100 ] && [ $(((w * 3 - h * 4) * (w * 3 - h * 4) <= 64 * h)) = 1 ]
}
e2e_until fitted_whole || e2e_fail "the fitted picture is cut: $box"
pos=${box#*+}
px=${pos%%+*}
py=${pos#*+}
for row in "${rects[@]}"; do
  read -r id x y rw rh <<<"$row"
  if [ $((px < x + rw && x < px + w && py < y + rh && y < py + h)) = 1 ]; then
    e2e_fail "$(xdotool getwindowname "$id") ($x,$y ${rw}x$rh) covers the fitted picture ($box)"
  fi
done
e2e_alive "after fitting"
e2e_pass
