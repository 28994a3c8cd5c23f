#!/usr/bin/env bash
# End to end: the options sheet's tool, pen, material and tablet pages (File > 環境設定). On each
# page one setting is changed and the sheet cancelled, which leaves the program as it was; then
# changed again and OK'd, which the program follows at once; after a restart it still does.
#  - ツール: "ペイント時に 右クリック をスポイトにする" makes a right click on the paper take its
#    colour, which the next stroke paints with.
#  - ペン: the ghost's "表示方法" 実体表示 draws the whole tip around the pointer, not its outline.
#  - 素材: the foreground of "既定値 1", picked in the colour chooser, is what the colour
#    chips' defaults button gives.
#  - タブレット: without a tablet the test area stays as it is when pressed; the mouse's
#    "通常 X" correction of 20 quarter pixels paints 5 pixels to the left of the pointer.
# Usage: optionPages_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

red='#cc2211'
blue='#1144cc'
picture=$E2E_WORK/halves.png
e2e_red_over_blue "$picture"
e2e_float_tools

# Starts the program on the picture; px, py is the picture's corner on the screen, rx, ry the
# RGB window's client corner, and the sheet opens on its first page.
start() {
  e2e_start "$picture"
  e2e_wait_box "$red" 200x75
  [ "${box%%+*}" = 200x75 ] || e2e_fail "the picture is not shown at 100 %: $box"
  local pos=${box#*+}
  px=${pos%%+*}
  py=${pos#*+}
  e2e_toggle_tools
  e2e_tool_window '^RGBカラー$' 780 560
  rx=$((780 + 3))
  ry=$((560 + 20))
  e2e_toggle_tools
  E2E_SHEET_PAGE=0
}

# Closes the sheet with KEY: Return (OK) or Escape (キャンセル).
close_sheet() {
  e2e_key "$1"
  e2e_wait_closed '環境設定'
}

# Sets ink to the box WxH+X+Y, in the blue half, of the pixels of the blue half that are not
# blue; empty when there are none.
ink_box() {
  e2e_shot "$E2E_WORK/ink.png"
  ink=$(e2e_ink_box "$E2E_WORK/ink.png" "200x75+$px+$((py + 75))" "$blue")
}
no_ink() { ink_box; [ -z "$ink" ]; }

# A stroke from X1,Y1 to X2,Y2 on the screen; the pointer then leaves the paper.
stroke() {
  e2e_drag "$@" 8
  xdotool mousemove 990 300
  e2e_settle
}
# Takes the last stroke back and waits until the blue half is clean again.
undo_stroke() {
  e2e_key ctrl+z
  e2e_until no_ink || e2e_fail "undo left $ink"
}

# A right click on the red half, then a stroke across the blue half: it must show in COLOUR.
right_click_then_stroke() {
  e2e_focus "$E2E_WIN"
  e2e_click $((px + 100)) $((py + 30)) 3
  stroke $((px + 30)) $((py + 110)) $((px + 170)) $((py + 110))
  e2e_wait_colour_in "$1" "200x75+$px+$((py + 75))" 100 "" "$2"
  undo_stroke
}

# How many pixels of the 61 x 61 square around the pointer resting in the blue half are not
# blue: the brush ghost.
ghost=0
ghost_count() {
  e2e_shot "$E2E_WORK/ghost.png"
  ghost=$("$E2E_CONVERT" "$E2E_WORK/ghost.png" -crop "61x61+$((px + 70))+$((py + 80))" +repage \
    -alpha off -fill black +opaque "$blue" -fill white -opaque "$blue" \
    -format '%[fx:round((1-mean)*w*h)]' info:)
}
# True when the ghost around the pointer covers more than LOW and at most HIGH pixels.
ghost_in() { ghost_count; [ "$ghost" -gt "$1" ] && [ "$ghost" -le "$2" ]; }
hover() {
  e2e_focus "$E2E_WIN"
  xdotool mousemove $((px + 100)) $((py + 110))
  e2e_settle
  xdotool mousemove $((px + 101)) $((py + 110))
  e2e_until ghost_in "$1" "$2" || e2e_fail "$3: the ghost covers $ghost pixels"
  xdotool mousemove 990 300
  e2e_settle
}

# A press on the colour chips' defaults button (below the front chip of the RGB window's chips
# at 16,70); the front chip must then show COLOUR.
defaults_give() {
  e2e_toggle_tools
  e2e_click $((rx + 16 + 4)) $((ry + 70 + 28))
  e2e_wait_pixel $((rx + 16 + 8)) $((ry + 70 + 8)) "$1"
  e2e_toggle_tools
}

# The foreground of "既定値 1" picked as COLOUR in the colour chooser.
pick_default_foreground() {
  e2e_key alt+f space
  e2e_wait_dialog '色を選択|Select Colo'
  e2e_key alt+h ctrl+a
  e2e_type "$1"
  e2e_key Return
  e2e_wait_closed 'the colour chooser'
  e2e_wait_dialog '環境設定'
}

# A short up and down stroke in the blue half through the pointer's column X; sets column to
# the left edge of its ink.
vertical_stroke() {
  stroke "$1" $((py + 90)) "$1" $((py + 140))
  e2e_until eval '! no_ink' || e2e_fail "the vertical stroke left no ink"
  column=${ink#*+}
  column=${column%%+*}
  undo_stroke
}

# The mouse's "通常 X" field of the tablet page, its text replaced by VALUE (Return would be
# the sheet's OK).
mouse_x_correction() {
  e2e_geometry "$E2E_DIALOG"
  e2e_field_focus $((X + 150)) $((Y + 152))
  e2e_key End shift+Home
  e2e_type "$1"
}

start
outline_low=20
outline_high=150
hover "$outline_low" "$outline_high" "the ghost at the start is no outline"
vertical_stroke $((px + 100))
at_start=$column

# --- each page: cancelled, then OK'd --------------------------------------------------------
e2e_options_sheet 2
e2e_key alt+s
close_sheet Escape
right_click_then_stroke '#000000' "a cancelled right-click eyedropper took the red"
e2e_options_sheet 2
e2e_key alt+s
close_sheet Return
right_click_then_stroke "$red" "the right click did not take the red"

e2e_options_sheet 3
e2e_key alt+g Down
close_sheet Escape
hover "$outline_low" "$outline_high" "a cancelled 実体表示 changed the ghost"
e2e_options_sheet 3
e2e_key alt+g Down
close_sheet Return
hover "$outline_high" 3721 "実体表示 does not fill the ghost"

e2e_options_sheet 4
pick_default_foreground '#ff00ff'
close_sheet Escape
defaults_give '#000000'
e2e_options_sheet 4
pick_default_foreground '#ff00ff'
close_sheet Return
defaults_give '#ff00ff'

e2e_options_sheet 5
e2e_geometry "$E2E_DIALOG"
e2e_region_shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$E2E_WORK/tablet-page.png"
e2e_drag $((X + 200)) $((Y + 170)) $((X + 260)) $((Y + 190)) 3
e2e_region_is "$X" "$Y" "$WIDTH" "$HEIGHT" "$E2E_WORK/tablet-page.png" same ||
  e2e_fail "the tablet page changed under a press in its test area without a tablet"
mouse_x_correction 20
close_sheet Escape
vertical_stroke $((px + 100))
[ "$column" = "$at_start" ] || e2e_fail "a cancelled correction moved the stroke from $at_start to $column"
e2e_options_sheet 5
mouse_x_correction 20
close_sheet Return
vertical_stroke $((px + 100))
[ "$column" = $((at_start - 5)) ] || e2e_fail "the correction put the stroke at $column, not 5 left of $at_start"

# --- a restart keeps what was OK'd ----------------------------------------------------------
# File > Exit, not saving the paper: the settings are written as the program ends.
e2e_focus "$E2E_WIN"
e2e_key alt+f x
e2e_wait_dialog '実行確認'
e2e_key n
e2e_poll e2e_ended || e2e_fail "the program did not end from File > Exit"
wait "$E2E_PID" || true
E2E_PID=""
start
e2e_focus "$E2E_WIN"
e2e_click $((px + 100)) $((py + 110)) 3
stroke $((px + 30)) $((py + 30)) $((px + 170)) $((py + 30))
e2e_wait_colour_in "$blue" "200x75+$px+$py" 100 "" "after a restart the right click took no blue"
# The defaults' magenta first: a ghost of the picked blue would not show on the blue half.
defaults_give '#ff00ff'
hover "$outline_high" 3721 "after a restart the ghost is not filled"
vertical_stroke $((px + 100))
[ "$column" = $((at_start - 5)) ] || e2e_fail "after a restart the stroke is at $column, not 5 left of $at_start"

e2e_no_warning_box "after the options pages"
e2e_pass
