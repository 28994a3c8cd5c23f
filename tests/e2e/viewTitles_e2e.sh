#!/usr/bin/env bash
# End to end: every view of a paper is titled with the paper's name, and while there are
# several, with its number. A picture is opened (its window titled p.png); View > new view
# (表示(&V) > 新規ビュー(&N)) makes a second view: the main window, which names the active view,
# reads p.png:2; Ctrl+Tab to the first view reads p.png:1. Closing the second view (File >
# close, from it) leaves p.png.
# Usage: viewTitles_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$E2E_WORK/p.png"
e2e_start "$E2E_WORK/p.png"

# Waits until the main window's title ends with " - NAME".
title_is() {
  local title=""
  ends() {
    title=$(xdotool getwindowname "$E2E_WIN" 2>/dev/null || true)
    [[ $title == *" - $1" ]]
  }
  e2e_until ends "$1" || e2e_fail "the main window is titled '$title', not after $1 ($2)"
}

title_is p.png "the start"
e2e_key alt+v n
title_is p.png:2 "a new view"
e2e_key ctrl+Tab
title_is p.png:1 "Ctrl+Tab to the first view"

# The second view closed from its own window: the one left has no number.
e2e_window_menu m 2
title_is p.png:2 "choosing the second view"
e2e_key alt+f c
title_is p.png "closing the second view"

e2e_alive "after the views"
e2e_pass
