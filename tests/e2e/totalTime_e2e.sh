#!/usr/bin/env bash
# End to end: -time on the command line shows the run's total time in a box as the program
# ends, both when the user quits from the menu and when a player told to quit ends by itself
# after its script; the box is answered, the program ends with success and the log holds the
# same line.
# Usage: totalTime_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

script=$(cd "$(dirname "$0")/../data/recordings" && pwd)/strokes.mvs
log=$HOME/Documents/Morvane/profile/logfile64.txt

# True when the time box is up, or the program has ended without one.
box_or_end() { e2e_find_dialog '確認メッセージ$' || e2e_ended; }

# how | arguments after the program | how the run ends
cases=(
  "menu|-time|quit from the menu"
  "itself|$script -player -quit -time|the played script ends"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name args why <<<"$row"
  rm -f "$log"
  # shellcheck disable=SC2086
  if [ "$name" = menu ]; then
    e2e_start $args
    e2e_focus "$E2E_WIN"
    e2e_key alt+f x
  else
    "$E2E_PROGRAM" $args >"$E2E_WORK/out.txt" 2>&1 &
    E2E_PID=$!
    E2E_WIN=""
  fi
  e2e_poll box_or_end || e2e_fail "$name: neither a box nor the end came"
  e2e_find_dialog '確認メッセージ$' || e2e_fail "$name: the program ended without showing its time ($why)"
  e2e_focus "$E2E_DIALOG"
  xdotool key --clearmodifiers Return
  e2e_poll e2e_ended || e2e_fail "$name: the program did not end after the time box"
  status=0
  wait "$E2E_PID" || status=$?
  E2E_PID=""
  [ "$status" = 0 ] || e2e_fail "$name: the program ended with $status"
  grep -q 'total time: [0-9]* ms' "$log" || e2e_fail "$name: the log has no total time"
done
e2e_pass
