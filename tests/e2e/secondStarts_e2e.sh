#!/usr/bin/env bash
# End to end: a second start of the program while one runs, under a window manager (openbox),
# each a case of the table below.
#  - A second start with no file to hand over brings the running program's main window to the
#    front (another window lay on it) and ends.
#  - A first start whose file is missing says so in full-width kana; while that box is up, a
#    second start hands over its picture: the first shows it and, once the box is closed, stays
#    with it.
#  - A second start with another settings folder runs a program of its own.
# Usage: secondStarts_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_window_manager

picture=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$picture"

# Starts the program again with ARGS and waits until it has ended with status 0.
second_start() {
  local code=0
  timeout "$E2E_LIMIT" "$E2E_PROGRAM" "$@" >"$E2E_WORK/second.txt" 2>&1 || code=$?
  [ "$code" = 0 ] || e2e_fail "the second start ended with $code: $(cat "$E2E_WORK/second.txt")"
}

# The window manager's active window, in decimal.
active_window() { xdotool getactivewindow 2>/dev/null || true; }

# True when WINDOW is the active window and stacked above the window OVER.
in_front_of() {
  local order mine theirs
  [ "$(active_window)" = "$1" ] || return 1
  order=$(e2e_stacking)
  mine=$(echo "$order" | grep -n "^$1\$" | cut -d: -f1)
  theirs=$(echo "$order" | grep -n "^$2\$" | cut -d: -f1)
  [ -n "$mine" ] && [ -n "$theirs" ] && [ "$mine" -gt "$theirs" ]
}

case_raise_without_file() {
  e2e_start_in_place "$picture"
  e2e_until e2e_title_has flat.png || e2e_fail "the picture did not open"
  # Another program's window over the whole screen takes the front.
  xmessage -geometry 1024x768+0+0 'over the program' &
  local cover_pid=$! cover=""
  find_cover() {
    cover=$(xdotool search --onlyvisible --classname '^xmessage$' 2>/dev/null | head -n 1)
    [ -n "$cover" ] && in_front_of "$cover" "$E2E_WIN"
  }
  e2e_until find_cover || e2e_fail "the covering window did not come to the front"
  # The user works in the other window last: a click and a key there.
  xdotool mousemove 500 100 click 1 key --window "$cover" shift
  second_start
  e2e_until in_front_of "$E2E_WIN" "$cover" ||
    e2e_fail "the running program did not come to the front (active $(active_window))"
  kill "$cover_pid" 2>/dev/null || true
  e2e_alive "after the second start"
  e2e_stop
}

# The box of the first start is up: it is answered only after the hand-over.
case_hand_over_during_failed_open() {
  e2e_start_in_place "$E2E_WORK/missing.png"
  e2e_wait_dialog '警告メッセージ'
  local box=$E2E_DIALOG
  grep -q 'ファイルが見付かりませんでした' "$E2E_WORK/out.txt" ||
    e2e_fail "the missing file is not said in full width: $(tail -n 5 "$E2E_WORK/out.txt")"
  if grep -q 'ﾌｧｲﾙ' "$E2E_WORK/out.txt"; then e2e_fail "half-width kana in the message"; fi
  second_start "$picture"
  e2e_until e2e_title_has flat.png || e2e_fail "the picture handed over is not shown"
  e2e_focus "$box"
  E2E_DIALOG=$box
  e2e_key Return
  e2e_wait_closed '警告メッセージ'
  # The program stays with the paper it shows: it still answers and its window is there.
  e2e_settle
  e2e_alive "after the box of the missing file was closed"
  e2e_until e2e_title_has flat.png || e2e_fail "the picture went with the box"
  e2e_stop
}

# A start with another settings folder is another session: it runs a program of its own,
# with its own main window, and the first one keeps running without the file.
case_own_program_per_settings() {
  e2e_start_in_place
  local first_pid=$E2E_PID first_win=$E2E_WIN
  mkdir -p "$E2E_WORK/other/config"
  XDG_CONFIG_HOME=$E2E_WORK/other/config "$E2E_PROGRAM" "$picture" >"$E2E_WORK/other.txt" 2>&1 &
  E2E_PID=$!
  e2e_until e2e_find_main || e2e_fail "the start with other settings has no window of its own"
  e2e_until e2e_title_has flat.png || e2e_fail "the second program did not open its picture"
  e2e_stop
  E2E_PID=$first_pid E2E_WIN=$first_win
  e2e_alive "after a second program ran beside it"
  if e2e_title_has flat.png; then e2e_fail "the first program opened the picture"; fi
  e2e_stop
}

while read -r name; do
  echo "case $name"
  "case_$name"
done <<EOF
raise_without_file
hand_over_during_failed_open
own_program_per_settings
EOF
e2e_pass
