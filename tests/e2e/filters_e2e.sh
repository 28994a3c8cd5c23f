#!/usr/bin/env bash
# End to end: a filter dialog and a paper dialog from the menu bar of the running program. On a
# flat grey picture, Filter > brightness and contrast with brightness 50 must lighten the
# picture on the canvas while the dialog is open (the live preview) and after OK; then
# Edit > paper size with width 300 must widen the paper with the picture kept in the middle,
# as the saved file shows.
# Usage: filters_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

grey='#3c6e9a'
image=$E2E_WORK/grey.png
"$E2E_CONVERT" -size 200x150 xc:"$grey" PNG24:"$image"
e2e_start "$image"

e2e_wait_box "$grey" 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}

# True when the picture's top-left part on the screen is no longer grey; sets shown to its
# colour.
lighter() {
  e2e_shot "$E2E_WORK/shot.png"
  shown=$(e2e_pixel "$E2E_WORK/shot.png" $((x + 8)) $((y + 8)))
  [ -n "$shown" ] && [ "$shown" != "$grey" ]
}
# Waits until the picture is no longer grey; prints the colour.
until_lighter() {
  shown=""
  e2e_until lighter || { echo "$shown"; return 1; }
  echo "$shown"
}

# Filter (フィルタ(&T)) > 明度・コントラスト(&C)...: brightness 50, previewed, then OK.
e2e_focus "$E2E_WIN"
e2e_key alt+t c
e2e_wait_dialog '明度・コントラスト'
dialog=$E2E_DIALOG
e2e_key ctrl+a
e2e_type 50
preview=$(until_lighter) || e2e_fail "the live preview did not lighten the picture: $preview"
e2e_key Return
e2e_wait_closed '明度・コントラスト'
applied=$(until_lighter) || e2e_fail "the filter was not applied: $applied"
[ "$applied" = "$preview" ] || e2e_fail "applied $applied differs from the preview $preview"

# Edit (編集(&E)) > 用紙サイズの変更(&S)...: width 300, anchored in the centre.
e2e_focus "$E2E_WIN"
e2e_key alt+e s
e2e_wait_dialog 'サイズ変更'
e2e_type 300
e2e_key Return
e2e_wait_closed 'サイズ変更'

# File > save as a PNG: the paper is 300 x 150 with the lightened picture from x 50 to 249.
e2e_focus "$E2E_WIN"
e2e_key alt+f a
e2e_wait_dialog '.'
e2e_key ctrl+a
e2e_type "$E2E_WORK/wide.png"
e2e_key Return
e2e_wait_file "$E2E_WORK/wide.png"
size=$(identify -format '%wx%h' "$E2E_WORK/wide.png" 2>/dev/null)
[ "$size" = "300x150" ] || e2e_fail "saved paper is $size, not 300x150"
inside=$(e2e_pixel "$E2E_WORK/wide.png" 150 75)
[ "$inside" = "$applied" ] || e2e_fail "saved picture at its centre is $inside, not $applied"
[ "$(e2e_pixel "$E2E_WORK/wide.png" 49 75)" != "$applied" ] ||
  e2e_fail "the picture was not kept in the middle of the wider paper"

e2e_alive "after the filter and paper dialogs"
e2e_pass
