#!/usr/bin/env bash
# End to end: the first start of a new user on a wide screen (1920 x 1080), under a window
# manager (openbox). The window table puts the gradient and pattern lists at one place, which
# the right-hand docking bases cover on this screen: both start where they are seen, on no
# docking base, no other tool window and each other, and on the right-hand side of the screen,
# never over the paper area between the bases.
# Usage: wideLayout_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
# e2e screen: 1920x1080
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_window_manager

picture=$E2E_WORK/picture.png
"$E2E_CONVERT" -size 800x600 xc:'#3c8ad2' PNG24:"$picture"
e2e_start_in_place "$picture"
# The tool box, the five docking bases and the two floating list windows.
e2e_wait_tool_count 8

lists=()
for title in 'グラデーション' 'パターン'; do
  id=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "^$title\$" | head -n 1)
  [ -n "$id" ] || e2e_fail "the $title list is not shown"
  lists+=("$id")
done

# The left edge of the right-hand bases: the lists stay right of it.
inner=1920
mapfile -t rects < <(for id in $(e2e_tool_ids); do echo "$id $(e2e_window_rect "$id")"; done)
for row in "${rects[@]}"; do
  read -r id x _ w _ <<<"$row"
  [[ " ${lists[*]} " == *" $id "* ]] && continue
  [ $((x + w / 2)) -ge 960 ] && [ "$x" -lt "$inner" ] && inner=$x
done

for list in "${lists[@]}"; do
  read -r lx ly lw lh < <(e2e_window_rect "$list")
  name=$(xdotool getwindowname "$list")
  [ "$lx" -ge "$inner" ] || e2e_fail "$name ($lx,$ly) lies left of the bases ($inner), over the paper area"
  [ $((lx + lw)) -le 1920 ] && [ $((ly + lh)) -le 1080 ] || e2e_fail "$name ($lx,$ly ${lw}x$lh) leaves the screen"
  for row in "${rects[@]}"; do
    read -r id x y w h <<<"$row"
    [ "$id" = "$list" ] && continue
    if [ $((lx < x + w && x < lx + lw && ly < y + h && y < ly + lh)) = 1 ]; then
      e2e_fail "$name ($lx,$ly ${lw}x$lh) lies under $(xdotool getwindowname "$id") ($x,$y ${w}x$h)"
    fi
  done
done
e2e_alive "at the start"
e2e_pass
