#!/usr/bin/env bash
# End to end: the progress window (現在処理中) of the long paper operations. On a 2400 x 1800
# picture with two more copies of its layer, each of these shows the progress window under its
# own title while it runs: File > save as a paper file (用紙の保存) and as PSD (PSD の保存),
# Edit > paper size (用紙サイズの変更), Edit > paper resolution (用紙解像度の変更), a crop with
# the trimming tool (用紙の切り取り(トリミング)), and opening the PSD file (PSD の読み込み) and
# the paper file (用紙の読み込み). Escape pressed while a save runs stops nothing: both saved
# files open whole, and the layers' picture read from each is the picture that was saved.
# Usage: progressDialogs_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/big.png
"$E2E_CONVERT" -size 2400x1800 gradient:'#2050a0-#f0c040' -fill '#c02020' \
  -draw 'rectangle 300,200 899,799' PNG24:"$image"
e2e_start "$image"
e2e_until e2e_title_has big.png || e2e_fail "the picture did not open"
# Two copies of the layer (Layer > duplicate), so that every step has some work.
e2e_key alt+l c alt+l c
titles=$E2E_WORK/titles.txt
# The X server's own record of the windows it maps: a progress window shown for a moment is
# never missed, as a look every few milliseconds could miss it.
e2e_watch_maps "$titles"

# Saves as PATH from File > save as, pressing Escape while the saving runs.
save_as() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f a
  e2e_file_dialog '.' "$1"
  xdotool key --clearmodifiers Escape
  e2e_wait_file "$1"
}
save_as "$E2E_WORK/big.mvp"
save_as "$E2E_WORK/big.psd"

# The paper's size and resolution, each from its dialog; then a crop.
e2e_focus "$E2E_WIN"
e2e_key alt+e s
e2e_wait_dialog 'サイズ変更'
e2e_key alt+w End shift+Home
e2e_type 2500
e2e_key Return
e2e_wait_closed 'サイズ変更'
e2e_focus "$E2E_WIN"
before=$(e2e_windows)
e2e_key alt+e o
e2e_wait_new_window "$before"
e2e_key alt+w End shift+Home
e2e_type 1250
e2e_key Return
e2e_wait_closed 'the resolution dialog'
e2e_focus "$E2E_WIN"
xdotool mousemove 900 650
e2e_key u
e2e_drag 200 200 600 500 12
e2e_key Return

# The paper is named after the file it was last saved as: copies are opened, each in a window
# of its own.
for kind in psd mvp; do
  cp "$E2E_WORK/big.$kind" "$E2E_WORK/copy.$kind"
  e2e_open_file "copy.$kind"
  save_as "$E2E_WORK/from-$kind.png"
  changed=$(e2e_diff_count "$image" "$E2E_WORK/from-$kind.png")
  [ "$changed" = 0 ] || e2e_fail "the picture read from big.$kind differs in $changed pixels"
done
e2e_unwatch

for title in '用紙の保存' 'PSD の保存' '用紙サイズの変更' '用紙解像度の変更' \
  '用紙の切り取り(トリミング)' 'PSD の読み込み' '用紙の読み込み'; do
  grep '^map ' "$titles" | cut -d' ' -f3- | grep -qxF "$title" ||
    e2e_fail "no progress window titled $title was seen: $(grep '^map ' "$titles" | cut -d' ' -f3- | sort -u | tr '\n' ' ')"
done
e2e_alive "after the long operations"
e2e_pass
