#!/usr/bin/env bash
# End to end: the preview window follows zoom from the keyboard. With the preview window
# floating beside the main window, a 640 x 480 picture is opened; it fits in the view at 100 %:
#  1. The red frame of the view's area lies around the whole paper in the preview.
#  2. With the pointer over the paper, Ctrl+numpad-plus twice: the preview's zoom field changes
#     and the frame shows inside the paper, smaller than it.
#  3. Ctrl+numpad-minus twice: the preview shows again just as it did at 100 %.
#  4. The navigator's own "+" button, pressed twice, zooms to 200 %: its zoom field then reads
#     just as it did after the keys.
# Usage: previewZoomKeys_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
# e2e screen: 1280x800
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

paper='#3c8ad2'
"$E2E_CONVERT" -size 640x480 xc:"$paper" PNG24:"$E2E_WORK/p.png"
e2e_float_tools
# Opened once the main window has its size, the picture is shown at 100 %.
E2E_TOOL_WINDOWS=1 e2e_start
e2e_tool_window '^プレビュー$' 1040 60
PW=$E2E_TOOL_ID

# The window's parts at its first size (a 190 x 190 client area): the preview 180 x 144 at
# 5,5, the zoom field 38 x 14 at 32,156 and the zoom "+" button 12 x 12 at 71,157.
read -r cx cy <<<"$(e2e_client_point "$PW" 0 0)"
preview="180x144+$((cx + 5))+$((cy + 5))"
field_shot() { e2e_region_shot $((cx + 32)) $((cy + 156)) 38 14 "$1"; }
preview_shot() { e2e_region_shot $((cx + 5)) $((cy + 5)) 180 144 "$1"; }

# Sets frame and sheet to the bounding boxes (W H X Y) of the frame's red and of the paper in
# the preview; a box of nothing is 0 0 X Y.
frame_and_sheet() {
  e2e_shot "$E2E_WORK/frame.png"
  "$E2E_CONVERT" "$E2E_WORK/frame.png" -crop "$preview" +repage -alpha off "$E2E_WORK/part.png"
  local f s
  f=$("$E2E_CONVERT" "$E2E_WORK/part.png" -fuzz 25% -fill black +opaque '#ff0000' -format '%@' info:)
  s=$("$E2E_CONVERT" "$E2E_WORK/part.png" -fill black +opaque "$paper" -format '%@' info:)
  IFS='x+' read -r -a frame <<<"$f"
  IFS='x+' read -r -a sheet <<<"$s"
}
# True when the frame lies around the whole paper (HOW "around": it does not show, or its box
# holds the paper's) or shows inside it, smaller than it ("inside").
frame_is() {
  frame_and_sheet
  [ "${sheet[0]}" -gt 0 ] || return 1
  if [ "$1" = around ]; then
    [ "${frame[0]}" = 0 ] || {
      [ "${frame[2]}" -le "${sheet[2]}" ] && [ "${frame[3]}" -le "${sheet[3]}" ] &&
        [ $((frame[2] + frame[0])) -ge $((sheet[2] + sheet[0])) ] &&
        [ $((frame[3] + frame[1])) -ge $((sheet[3] + sheet[1])) ]
    }
  else
    [ "${frame[0]}" -gt 0 ] && [ "${frame[0]}" -lt "${sheet[0]}" ] &&
      [ "${frame[1]}" -gt 0 ] && [ "${frame[1]}" -lt "${sheet[1]}" ]
  fi
}
# True when the zoom field looks as FILE (HOW "same") or not ("other") and the frame is as
# frame_is FRAME says (FRAME "-": anywhere).
preview_is() {
  local n
  field_shot "$E2E_WORK/field-now.png"
  n=$(e2e_diff_count "$1" "$E2E_WORK/field-now.png")
  if [ "$2" = same ]; then [ "$n" = 0 ]; else [ "$n" != 0 ]; fi &&
    { [ "$3" = - ] || frame_is "$3"; }
}

# 1. Opened at 100 %: the frame lies around the whole paper.
e2e_open_file p.png
e2e_wait_colour_in "$paper" "$preview" 15000 '' "the preview does not show the paper"
e2e_until frame_is around ||
  e2e_fail "after opening, the frame does not lie around the paper: frame ${frame[*]}, paper ${sheet[*]}"
field_shot "$E2E_WORK/field-100.png"
preview_shot "$E2E_WORK/preview-100.png"

# The pointer over the paper, where no tool window covers it. The tool windows hidden and shown
# again to find the paper, the preview window is raised above the others once more.
e2e_paper_box "$paper" 640x480
xdotool windowraise "$PW"
IFS='x+' read -r _ _ px py <<<"$box"
px=$((px + 560))
py=$((py + 420))
e2e_wait_pixel "$px" "$py" "$paper"
xdotool mousemove "$px" "$py"
e2e_focus "$E2E_WIN"

# 2. Two steps in: 150 %, then 200 %.
e2e_key ctrl+KP_Add ctrl+KP_Add
e2e_until preview_is "$E2E_WORK/field-100.png" other inside ||
  e2e_fail "after Ctrl+numpad-plus twice, the preview keeps its zoom field or its frame: ${frame[*]}"
field_shot "$E2E_WORK/field-keys.png"
preview_shot "$E2E_WORK/preview-keys.png"
[ "$(e2e_diff_count "$E2E_WORK/preview-100.png" "$E2E_WORK/preview-keys.png")" != 0 ] ||
  e2e_fail "the frame did not change with the zoom"

# 3. Two steps out: the preview as it was at 100 %.
e2e_key ctrl+KP_Subtract ctrl+KP_Subtract
e2e_until e2e_region_is $((cx + 5)) $((cy + 5)) 180 144 "$E2E_WORK/preview-100.png" same ||
  e2e_fail "after Ctrl+numpad-minus twice, the preview does not show the 100 % frame again"
e2e_until preview_is "$E2E_WORK/field-100.png" same around ||
  e2e_fail "after Ctrl+numpad-minus twice, the zoom field does not read 100 % again"

# 4. The navigator's own zoom to 200 %: its zoom field reads as it did after the keys. The two
# clicks on the button are 11 pixels apart, so that they do not make one double click.
read -r bx by <<<"$(e2e_client_point "$PW" 73 159)"
e2e_click "$bx" "$by"
e2e_until preview_is "$E2E_WORK/field-100.png" other - ||
  e2e_fail "the navigator's + button did not zoom in"
e2e_click $((bx + 8)) $((by + 8))
e2e_until preview_is "$E2E_WORK/field-keys.png" same inside ||
  e2e_fail "the zoom field at 200 % does not read as it did after the keys"

e2e_alive "after zooming with the keys"
e2e_pass
