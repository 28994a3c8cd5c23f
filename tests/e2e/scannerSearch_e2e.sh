#!/usr/bin/env bash
# End to end: a scanner library whose search for devices takes seconds and finds none leaves
# the window answering, and the search ends with the application's error 12. The library is
# SANE with only its magicolor backend, which looks for scanners on the network and waits 4 s
# for an answer that does not come. A window manager's ping (tests/e2e/wmPing.py) goes out all
# the time.
#  1. File > スキャナから開く: every ping is answered while the search runs, and then the warning
#     says "スキャナが見つかりません！ (12)"; the longest answer is printed.
#  2. The same again: the search is as long the second time, and as well answered.
# Usage: scannerSearch_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
# Seconds a ping may go unanswered: a bound on a hang, far above a healthy answer and below
# the search's 4 s.
pingLimit=${E2E_PING_LIMIT:-3}

mkdir -p "$E2E_WORK/sane"
printf 'magicolor\n' >"$E2E_WORK/sane/dll.conf"
printf 'snmp-timeout 4000\nnet autodiscovery\n' >"$E2E_WORK/sane/magicolor.conf"
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$E2E_WORK/p.png"
SANE_CONFIG_DIR=$E2E_WORK/sane e2e_start "$E2E_WORK/p.png"
e2e_ping_start "$pingLimit"

# The program writes each warning to its output before it shows the box.
notFound() { grep -c -F 'スキャナが見つかりません！ (12)' "$E2E_WORK/out.txt" || true; }
for search in first second; do
  e2e_focus "$E2E_WIN"
  e2e_ping_mark
  xdotool key --clearmodifiers alt+f
  e2e_settle
  xdotool key --clearmodifiers i
  e2e_wait_dialog '警告'
  e2e_still_answering "the $search search for scanners ran"
  [ "$(notFound)" = "$([ $search = first ] && echo 1 || echo 2)" ] ||
    e2e_fail "the warning is not the one for no scanner"
  e2e_key Return
  e2e_wait_closed '警告'
done
e2e_ping_stop "the searches ran"

e2e_pass
