#!/usr/bin/env bash
# Runs a test on a fresh virtual X display (xvfb-run picks a free one), and on another fresh
# one when the test reports, with exit code 75, that its display stopped answering: a busy
# machine can lose a virtual server, which says nothing about the program under test.
# Usage: onVirtualDisplay.sh COMMAND [ARGUMENT...]
# A test script asks for another screen size with a line "# e2e screen: WxH"; 1024 x 768 else.
set -uo pipefail
screen=$(sed -n 's/^# e2e screen: \([0-9]*x[0-9]*\)$/\1/p' "$1" 2>/dev/null | head -n 1)
for attempt in 1 2 3; do
  xvfb-run -a -s "-screen 0 ${screen:-1024x768}x24" "$@"
  code=$?
  [ "$code" -eq 75 ] || exit "$code"
  echo "attempt $attempt: the virtual display was lost; trying a new one"
done
exit 1
