#!/usr/bin/env bash
# End to end: the colour windows in the running program. A click at the right end of the RGB
# window's red slider makes the colour red; a click on the hue ring straight below its centre
# turns the hue to 90 degrees; a click on a swatch of the palette window takes its colour, and
# the brush paints with it; the information window shows the colour under the cursor and goes
# idle over a tool window's caption. The
# palette window's menu saves the palette to a file, makes a new empty palette and opens the
# saved file again, which brings the swatches back; its options widen the cells. Saving the
# paper as a JPEG asks for the JPEG options, whose preset is used.
# Usage: colourWindows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

e2e_paper_box '#12ab34' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; px=${pos%%+*}; py=${pos#*+}

# A tool window by its exact title, moved to X,Y; sets WX, WY to its outer corner and WID to
# its id.
tool_window() {
  e2e_until e2e_find_tool "^$1\$" || e2e_fail "no tool window titled '$1'"
  xdotool windowmove "$E2E_TOOL_ID" "$2" "$3" 2>/dev/null || true
  e2e_settle
  WX=$2
  WY=$3
  WID=$E2E_TOOL_ID
}

# Out of the paper's way; the client areas start 3 pixels in and below the 17-pixel caption.
tool_window 'RGBカラー' 560 400
rgb_x=$((WX + 3)); rgb_y=$((WY + 20))
tool_window '色相カラー' 780 400
hue_x=$((WX + 3)); hue_y=$((WY + 20))
tool_window 'カラーパレット' 560 560
pal_x=$WX; pal_y=$WY; pal_id=$WID
tool_window '情報' 780 640
info_x=$((WX + 3)); info_y=$((WY + 20))

# True when the front chip of the RGB window (the foreground) passes CHECK; sets got to it.
chip_passes() {
  e2e_shot "$E2E_WORK/chip.png"
  got=$(e2e_pixel "$E2E_WORK/chip.png" $((rgb_x + 16 + 8)) $((rgb_y + 70 + 8)))
  e2e_colour_passes "$got" "$1"
}

# Waits until the front chip passes CHECK.
chip_is() {
  got=""
  e2e_until chip_passes "$1" || e2e_fail "the foreground is $got, not as '$1' wants"
}

# The red slider (part 1 at 24, 10, 100 x 15): its right end is 255.
chip_is 'r < 20 and g < 20 and b < 20'
e2e_click $((rgb_x + 24 + 98)) $((rgb_y + 10 + 7))
chip_is 'r > 240 and g < 5 and b < 5'

# The hue ring (part 0 at 10, 5; the ring's centre at 75, 75 in it): straight below the centre
# is hue 90, a yellowish green at the lightness and saturation of red.
e2e_click $((hue_x + 10 + 75)) $((hue_y + 5 + 75 + 64))
chip_is 'g > 240 and 100 < r < 150 and b < 5'

# The palette's default swatch #3f3f00 (red and green 63), found on the screen.
# Sets swatch to its box; true when it is shown.
palette_has() {
  e2e_shot "$E2E_WORK/pal.png"
  "$E2E_CONVERT" "$E2E_WORK/pal.png" -crop "188x124+$pal_x+$pal_y" +repage "$E2E_WORK/palcrop.png"
  swatch=$(e2e_box "$E2E_WORK/palcrop.png" '#3f3f00')
  [ -n "$swatch" ] && [ "${swatch%%x*}" != "0" ]
}
e2e_until palette_has || e2e_fail "no swatch #3f3f00 in the palette window"
sw=${swatch%%x*}; rest=${swatch#*x}; sh=${rest%%+*}; spos=${swatch#*+}
sx=$((pal_x + ${spos%%+*} + sw / 2)); sy=$((pal_y + ${spos#*+} + sh / 2))
e2e_click "$sx" "$sy"
chip_is 'abs(r - 63) < 3 and abs(g - 63) < 3 and b < 3'

# The brush (the current tool) paints with it.
e2e_drag $((px + 30)) $((py + 75)) $((px + 170)) $((py + 75)) 20
stroke_painted() {
  e2e_shot "$E2E_WORK/painted.png"
  painted=$(e2e_pixel "$E2E_WORK/painted.png" $((px + 100)) $((py + 75)))
  e2e_colour_passes "$painted" 'abs(r - 63) < 12 and abs(g - 63) < 12 and b < 12'
}
e2e_until stroke_painted || e2e_fail "the stroke shows $painted, not the palette's #3f3f00"

# The information window's chip (part 12 at 64, 46) shows the paper's colour under the cursor,
# at a place of the paper that no floating tool window covers (over a tool window the fields
# go idle).
# True when, after a move of the pointer by one pixel from X,Y, the information window's chip
# shows COLOUR; sets chip to what it shows.
info_chip_after_move() {
  xdotool mousemove "$1" "$2"
  e2e_settle
  xdotool mousemove $(($1 + 2)) $(($2 + 1))
  e2e_settle
  e2e_shot "$E2E_WORK/info.png"
  chip=$(e2e_pixel "$E2E_WORK/info.png" $((info_x + 64 + 12)) $((info_y + 46 + 10)))
  [ "$chip" = "$3" ]
}
e2e_until info_chip_after_move $((px + 150)) $((py + 130)) '#12ab34' ||
  e2e_fail "the information window shows $chip under the cursor"

# Over a tool window's caption the fields go idle: the chip takes the button face.
e2e_until info_chip_after_move $((hue_x + 40)) $((hue_y - 10)) '#f0f0f0' ||
  e2e_fail "the information window still shows $chip over a caption"

# The palette window's File menu (its menu bar below the caption, inside the 4-pixel frame).
palette_menu() {
  e2e_focus "$pal_id"
  e2e_click $((pal_x + 4 + 20)) $((pal_y + 4 + 17 + 10))
  e2e_key "$1"
}
saved=$E2E_WORK/mine.plt
palette_menu s
e2e_file_dialog 'パレットの保存' "$saved"
e2e_wait_file "$saved"
[ "$(head -c 4 "$saved")" = "PPAL" ] || e2e_fail "the saved palette is not a native palette"

# A new palette is empty: the swatch is gone.
palette_menu n
e2e_wait_dialog 'パレットの新規作成'
e2e_key Return
e2e_wait_closed 'パレットの新規作成'
e2e_until eval '! palette_has' || e2e_fail "the new palette still shows the swatch"

# Opening the saved file brings it back.
palette_menu o
e2e_file_dialog 'パレットを開く' "$saved"
e2e_until palette_has || e2e_fail "the opened palette does not show the swatch"

# View > options of the palette window: cells 30 pixels wide make the swatch wider.
palette_menu Right
e2e_key Right t
e2e_wait_dialog 'パレットオプション'
e2e_key alt+w ctrl+a
e2e_type 30
e2e_key Return
e2e_wait_closed 'パレットオプション'
narrow=$swatch
swatch_wider() { palette_has && [ "${swatch%%x*}" -gt "$sw" ]; }
e2e_until swatch_wider ||
  e2e_fail "the cell size option did not widen the swatch ($narrow, then $swatch)"
e2e_alive "after the palette files"

# File > save as a JPEG asks for the JPEG options; the low quality preset is written.
e2e_focus "$E2E_WIN"
shown=$(e2e_windows)
e2e_key alt+f a
e2e_wait_new_window "$shown"
e2e_key ctrl+a
e2e_type "$E2E_WORK/out.jpg"
e2e_key Return
e2e_wait_dialog 'JPEG オプション'
e2e_key alt+3 Return
e2e_wait_file "$E2E_WORK/out.jpg"
quality=$(identify -format '%m %Q' "$E2E_WORK/out.jpg" 2>/dev/null)
[ "$quality" = "JPEG 50" ] || e2e_fail "the JPEG was written as '$quality', not at quality 50"
e2e_pass
