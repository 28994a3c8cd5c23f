#!/usr/bin/env bash
# Runs a test on a fresh virtual X display, and on another fresh one when the test reports, with
# exit code 75, that its display stopped answering: a busy machine can lose a virtual server,
# which says nothing about the program under test.
# The server picks a free display number itself and writes it once it accepts connections
# (-displayfd): tests started together never share a number, as they could when a wrapper
# guessed a free one before its server took it, and no test starts before its server is up.
# -noreset: a server resets when its last client leaves, and a client that connects meanwhile
# (the window manager, right after a test's first check of the display) is refused.
# Usage: onVirtualDisplay.sh COMMAND [ARGUMENT...]
# A test script asks for another screen size with a line "# e2e screen: WxH"; 1024 x 768 else.
set -uo pipefail
screen=$(sed -n 's/^# e2e screen: \([0-9]*x[0-9]*\)$/\1/p' "$1" 2>/dev/null | head -n 1)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Runs the command on a new server; 75 when the server did not come up.
on_new_display() {
  local number="" code
  coproc SERVER { exec Xvfb -displayfd 1 -screen 0 "${screen:-1024x768}x24" -nolisten tcp -noreset 2>"$log"; }
  local server=$SERVER_PID
  read -r number <&"${SERVER[0]}"
  if [ -z "$number" ]; then
    echo "the virtual X server did not start: $(tail -n 3 "$log")"
    wait "$server" 2>/dev/null
    return 75
  fi
  DISPLAY=:$number "$@"
  code=$?
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  return "$code"
}

for attempt in 1 2 3; do
  on_new_display "$@"
  code=$?
  [ "$code" -eq 75 ] || exit "$code"
  echo "attempt $attempt: the virtual display was lost; trying a new one"
done
exit 1
