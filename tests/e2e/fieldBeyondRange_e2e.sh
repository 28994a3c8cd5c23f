#!/usr/bin/env bash
# End to end: a number typed beyond a tool window's field range. In the RGB window, 300 typed
# into the red field makes the red 255; when Tab takes the keyboard on to the green field, the
# red field shows the 255 the colour holds, just as it does when 255 is typed, not the 300.
# The options sheet's number fields do the same: 40 typed into the tool page's drag interval
# (0..32) and 900 into the tablet page's pressure minimum (0..768), each reached by its label's
# key, look after Tab just as 32 and 768 typed there do.
# Usage: fieldBeyondRange_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

e2e_toggle_tools
e2e_tool_window '^RGBカラー$' 640 460
eval "$(xdotool getwindowgeometry --shell "$E2E_TOOL_ID" | grep -E '^(X|Y)=')"
# The red field (part 2 at 130, 9, 25 x 16) below the caption (17) inside the frame (4).
rx=$((X + 4 + 142)); ry=$((Y + 4 + 17 + 17))

# Types TEXT into the red field and Tab to the green one; the red field's picture goes to FILE.
red_after_tab() {
  e2e_field_focus "$rx" "$ry"
  e2e_key End shift+Home
  e2e_type "$1"
  e2e_key Tab
  e2e_shot "$E2E_WORK/rgb.png"
  "$E2E_CONVERT" "$E2E_WORK/rgb.png" -crop "20x12+$((rx - 10))+$((ry - 6))" +repage "$2"
}
red_after_tab 255 "$E2E_WORK/red255.png"
red_after_tab 300 "$E2E_WORK/red300.png"
[ "$(e2e_diff_count "$E2E_WORK/red255.png" "$E2E_WORK/red300.png")" = 0 ] ||
  e2e_fail "the red field left shows the 300 typed, not the 255 the colour holds"

e2e_alive "after the red field"

# Types TEXT into the field that KEY (its label's) reaches, in place of what it held; the
# sheet's picture goes to FILE.
sheet_type() {
  e2e_key "$1" ctrl+a
  e2e_type "$2"
  e2e_window_shot "$E2E_DIALOG" "$3"
}
for row in "2 alt+d 32 40 ドラッグを無視する間隔" "5 alt+i 768 900 筆圧の最小値"; do
  read -r page key inside beyond name <<<"$row"
  e2e_options_sheet "$page"
  # Where the field's text lies: where the sheet differs with either number typed (the caret
  # blinks in the field that has the keyboard, so only this part of the sheet is compared).
  sheet_type "$key" "$inside" "$E2E_WORK/typed-inside.png"
  sheet_type "$key" "$beyond" "$E2E_WORK/typed-beyond.png"
  text=$("$E2E_CONVERT" "$E2E_WORK/typed-inside.png" "$E2E_WORK/typed-beyond.png" -alpha off \
    -compose difference -composite -threshold 0 -format '%@' info:)
  e2e_key Tab
  e2e_window_shot "$E2E_DIALOG" "$E2E_WORK/left-beyond.png"
  sheet_type "$key" "$inside" "$E2E_WORK/typed-inside.png"
  e2e_key Tab
  e2e_window_shot "$E2E_DIALOG" "$E2E_WORK/left-inside.png"
  for f in left-beyond left-inside; do
    "$E2E_CONVERT" "$E2E_WORK/$f.png" -crop "$text" +repage "$E2E_WORK/$f-text.png"
  done
  [ "$(e2e_diff_count "$E2E_WORK/left-inside-text.png" "$E2E_WORK/left-beyond-text.png")" = 0 ] ||
    e2e_fail "the $name field left shows the $beyond typed, not the $inside it stores"
  e2e_key Escape
  e2e_wait_closed '環境設定'
done

e2e_alive "after the options sheet"
e2e_pass
