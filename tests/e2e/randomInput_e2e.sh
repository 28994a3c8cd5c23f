#!/usr/bin/env bash
# End to end: a fixed sequence of random input on the running program, in the test build with
# its sanitizers, as a fuzz-like check of everything the mouse and the keyboard reach. On a
# picture with the tool windows shown, a seeded generator (xdrive.py random) sends a few
# hundred clicks, double clicks, right clicks, drags and keys anywhere on the display; whatever
# an input opens (a menu, a dialog, a question) is closed again with Escape. No warning box may
# come, the program must live on, and no sanitizer may speak.
# Usage: randomInput_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
E2E_TOOL_WINDOWS=1
SEED=7901
COUNT=300

picture=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 320x240 xc:'#3c8ad2' -fill '#c80a5a' -draw 'rectangle 80,60 239,179' \
  PNG24:"$picture"
e2e_start "$picture"
"$E2E_PYTHON" "$(dirname "$0")/xdrive.py" random "$E2E_PID" "$E2E_WIN" "$SEED" "$COUNT" ||
  e2e_fail "the random input (seed $SEED) met a fault"
e2e_alive "after the random input"
if grep -q 'Sanitizer\|runtime error' "$E2E_WORK/out.txt"; then
  e2e_fail "a sanitizer report after the random input"
fi
e2e_stop
e2e_pass
