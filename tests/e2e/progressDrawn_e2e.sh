#!/usr/bin/env bash
# End to end: the progress window is drawn while the work it reports on runs, not left showing
# what lay under it. Edit > paper resolution (用紙解像度の変更) enlarges a 2400 x 1800 picture
# five times, which takes seconds; meanwhile the window titled 用紙解像度の変更 shows its bar:
# a white groove across nearly its whole width, which the resolution dialog that closed under
# it (two fields side by side) never shows.
# Usage: progressDrawn_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/big.png
"$E2E_CONVERT" -size 2400x1800 gradient:'#2050a0-#f0c040' PNG24:"$image"
e2e_start "$image"
e2e_until e2e_title_has big.png || e2e_fail "the picture did not open"

# The share of white pixels in the whitest row of window WIN, at least 0.9 for a drawn bar.
bar_drawn() {
  e2e_window_shot "$1" "$E2E_WORK/progress.png" || return 1
  local h share
  h=$("$E2E_CONVERT" "$E2E_WORK/progress.png" -format '%h' info:)
  share=$("$E2E_CONVERT" "$E2E_WORK/progress.png" -alpha off -fill black +opaque '#ffffff' \
    -scale "1x$h!" -format '%[fx:maxima.r]' info:)
  echo "$share" >"$E2E_WORK/share.txt"
  awk -v s="$share" 'BEGIN { exit !(s >= 0.9) }'
}

e2e_focus "$E2E_WIN"
before=$(e2e_windows)
e2e_key alt+e o
e2e_wait_new_window "$before"
e2e_key alt+w End shift+Home
e2e_type 12000
# Sent without waiting for the program to go idle: it goes idle only once the work is done.
xdotool key --clearmodifiers Return
# Polled without letting the program settle: it settles only once the work is done.
e2e_poll e2e_find_dialog '^用紙解像度の変更$' || e2e_fail "no progress window titled 用紙解像度の変更 was seen"
progress=$E2E_DIALOG
e2e_poll bar_drawn "$progress" ||
  e2e_fail "the progress window was not drawn (whitest row $(cat "$E2E_WORK/share.txt"))"
progress_gone() { ! xwininfo -id "$progress" 2>/dev/null | grep -q IsViewable; }
e2e_until progress_gone || e2e_fail "the progress window stays after the work"
e2e_alive "after the resolution change"
e2e_pass
