#!/usr/bin/env bash
# End to end: a large picture (4000 x 3000 PNG) opened from File > Open and saved as PNG from
# File > save as. The Open and Save As dialogs leave the screen before the reading and the
# writing begin, and the progress window shows while the picture is read (画像の読み込み) and
# while it is written (画像の保存).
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

# The Save As dialog leaves the screen before the writing begins, and the windows it covered
# show again at once: looked at while the progress window shows, each corner of the dialog's
# place shows what it showed before the dialog came (a corner the progress window covers, or
# where the dialog looked like the window under it, tells nothing).
e2e_focus "$E2E_WIN"
e2e_shot "$E2E_WORK/before.png"
e2e_key alt+f a
e2e_wait_dialog '.'
dialog=$E2E_DIALOG
eval "$(xdotool getwindowgeometry --shell "$dialog")"
corners=("$((X + 12)) $((Y + 12))" "$((X + WIDTH - 12)) $((Y + 12))"
  "$((X + 12)) $((Y + HEIGHT - 12))" "$((X + WIDTH - 12)) $((Y + HEIGHT - 12))")
e2e_key ctrl+a
e2e_type "$E2E_WORK/saved.png"
e2e_shot "$E2E_WORK/asked.png"
# Return goes without waiting for the program, which answers nothing until it has written the
# picture; the screen is taken as soon as the server has mapped the progress window.
xdotool key Return
start=$SECONDS
until grep -q "^map [0-9]* 画像の保存\$" "$maps"; do
  [ $((SECONDS - start)) -lt "$E2E_LIMIT" ] ||
    e2e_fail "no progress window while the picture was written: $(cat "$maps")"
  sleep 0.05
done
e2e_shot "$E2E_WORK/writing.png"
progress=$(grep "^map [0-9]* 画像の保存\$" "$maps" | head -n 1 | cut -d' ' -f2)
# A progress window already gone (a quick machine wrote the picture first) covers nothing.
PX=-1000 PY=-1000 PWIDTH=0 PHEIGHT=0
eval "$(xdotool getwindowgeometry --shell "$progress" 2>/dev/null | sed 's/^/P/' || true)"
gone=$(grep -n "^unmap $dialog\$" "$maps" | head -n 1 | cut -d: -f1)
shown=$(grep -n "^map [0-9]* 画像の保存\$" "$maps" | head -n 1 | cut -d: -f1)
[ -n "$gone" ] && [ "$gone" -lt "$shown" ] ||
  e2e_fail "the Save As dialog was still mapped when the writing began: $(cat "$maps")"
seen=0
for corner in "${corners[@]}"; do
  read -r x y <<<"$corner"
  # The progress window with room for its frame.
  if [ "$x" -ge $((PX - 30)) ] && [ "$x" -lt $((PX + PWIDTH + 30)) ] &&
    [ "$y" -ge $((PY - 40)) ] && [ "$y" -lt $((PY + PHEIGHT + 30)) ]; then
    continue
  fi
  under=$(e2e_pixel "$E2E_WORK/before.png" "$x" "$y")
  [ "$(e2e_pixel "$E2E_WORK/asked.png" "$x" "$y")" != "$under" ] || continue
  seen=$((seen + 1))
  [ "$(e2e_pixel "$E2E_WORK/writing.png" "$x" "$y")" = "$under" ] ||
    e2e_fail "the Save As dialog still showed at $x,$y while the picture was written"
done
[ "$seen" -gt 0 ] || e2e_fail "no corner of the Save As dialog could be told from the window under it"
e2e_wait_file "$E2E_WORK/saved.png"
e2e_unwatch
e2e_alive "after the large picture"
e2e_pass
