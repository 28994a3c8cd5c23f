#!/usr/bin/env bash
# Runs a test on a fresh virtual X display (xvfb-run picks a free one), and on another fresh
# one when the test reports, with exit code 75, that its display stopped answering: a busy
# machine can lose a virtual server, which says nothing about the program under test.
# Usage: onVirtualDisplay.sh COMMAND [ARGUMENT...]
set -uo pipefail
for attempt in 1 2 3; do
  xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  code=$?
  [ "$code" -eq 75 ] || exit "$code"
  echo "attempt $attempt: the virtual display was lost; trying a new one"
done
exit 1
