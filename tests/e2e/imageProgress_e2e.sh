#!/usr/bin/env bash
# End to end: a large picture (4000 x 3000 PNG) opened from File > Open and saved as PNG from
# File > save as. The Open dialog leaves the screen before the reading begins, and the progress
# window shows while the picture is read (画像の読み込み) and while it is written (画像の保存).
# The order is the X server's own (every map and unmap is watched), not a matter of timing.
# Usage: imageProgress_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

"$E2E_CONVERT" -size 4000x3000 gradient:'#2050a0-#f0c040' PNG24:"$E2E_WORK/large.png"
e2e_start
maps=$E2E_WORK/maps.txt
e2e_watch_maps "$maps"

e2e_open_file large.png
dialog=$E2E_DIALOG
# The line numbers of the Open dialog's unmap and of the reading's progress window.
gone=$(grep -n "^unmap $dialog\$" "$maps" | head -n 1 | cut -d: -f1)
shown=$(grep -n "^map [0-9]* 画像の読み込み\$" "$maps" | head -n 1 | cut -d: -f1)
[ -n "$shown" ] || e2e_fail "no progress window while the picture was read: $(cat "$maps")"
[ -n "$gone" ] && [ "$gone" -lt "$shown" ] ||
  e2e_fail "the Open dialog was still shown when the reading began: $(cat "$maps")"

e2e_focus "$E2E_WIN"
e2e_key alt+f a
e2e_file_dialog '.' "$E2E_WORK/saved.png"
e2e_wait_file "$E2E_WORK/saved.png"
e2e_until grep -q "^map [0-9]* 画像の保存\$" "$maps" ||
  e2e_fail "no progress window while the picture was written: $(cat "$maps")"
e2e_unwatch
e2e_alive "after the large picture"
e2e_pass
