#!/usr/bin/env bash
# End to end: the area tools and the selection dialogs in the running program. On a flat
# picture the rectangle selection tool, chosen by its key (M), selects a dragged rectangle; the
# bucket, chosen by its key (K), fills inside it with the foreground colour, which must cover
# exactly that rectangle on the screen and in the saved picture. The Selection menu then opens
# the selection save dialog (a new mask is made) and the selection properties.
# Usage: areaTools_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_start "$image"

box=""
for _ in $(seq 1 40); do
  e2e_shot "$E2E_WORK/before.png"
  box=$(e2e_box "$E2E_WORK/before.png" '#12ab34')
  [ "${box%%+*}" = "200x150" ] && break
  sleep 0.25
done
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}

# The rectangle selection by its key, a drag from paper (20, 20) to (80, 60), then the bucket.
xdotool mousemove $((x + 100)) $((y + 100))
e2e_key m
e2e_drag $((x + 20)) $((y + 20)) $((x + 80)) $((y + 60)) 12
e2e_key k
e2e_click $((x + 40)) $((y + 40))

# Black exactly over the rectangle.
filled=""
for _ in $(seq 1 40); do
  e2e_shot "$E2E_WORK/after.png"
  "$E2E_CONVERT" "$E2E_WORK/after.png" -crop "200x150+$x+$y" +repage "$E2E_WORK/paper.png"
  filled=$(e2e_box "$E2E_WORK/paper.png" '#000000')
  [ "$filled" = "60x40+20+20" ] && break
  sleep 0.25
done
[ "$filled" = "60x40+20+20" ] || e2e_fail "filled area on the screen: $filled"

# The selection saved into a new mask through its dialog, and the selection's properties.
e2e_key alt+s s
e2e_wait_dialog '選択範囲の保存'
e2e_key Return
e2e_wait_closed '選択範囲の保存'
e2e_focus "$E2E_WIN"
e2e_key alt+s r
e2e_wait_dialog '選択範囲のプロパティ'
e2e_key Escape
e2e_wait_closed '選択範囲のプロパティ'
e2e_focus "$E2E_WIN"

# The paper saved as a picture holds the same rectangle.
e2e_key alt+f a
e2e_file_dialog '保存' "$E2E_WORK/saved.png"
e2e_wait_file "$E2E_WORK/saved.png"
saved=$(e2e_box "$E2E_WORK/saved.png" '#000000')
[ "$saved" = "60x40+20+20" ] || e2e_fail "filled area in the saved picture: $saved"
e2e_alive "after saving"
e2e_pass
