#!/usr/bin/env bash
# End to end: the tool box and the pen-tip window in the running program. On a flat
# picture the bucket, chosen in the tool box, fills the paper to its corners (undone); the brush,
# chosen in the tool box, paints a stroke; after the pen-tip window's radius field is set to
# 20 pixels its preview shows the larger tip and the same stroke is far wider; a sideways
# drag of the pen-size tool (Ctrl+Alt over the brush) sets a larger radius in the pen-tip
# window, and the stroke widens again. The matiere tone, switched on by the check box of the
# pen-tone window's tone button with the scope "全体" kept from the last run, shows in the
# pen-tip preview and leaves the picture showing through the dots of a dab.
# Usage: toolWindows52_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
# The pen-tip window as a window of its own at its usual place; the matiere tone's scope as
# the last run left it: whole.
e2e_float_tools
printf '[material]\nlastpentonemode=2\n' >>"$XDG_CONFIG_HOME/Vestrel/Morvane.ini"
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_start "$image"

# A tool window by its exact title, moved to X,Y and raised over the other tool windows (the
# preview window starts over the tool box's place); its client area starts 3 pixels in from
# the left and below the 17-pixel caption (3 + 17).
TOOL_X=0
TOOL_Y=0
tool_window() {
  e2e_tool_window "^$1\$" "$2" "$3"
  TOOL_X=$(($2 + 3))
  TOOL_Y=$(($3 + 20))
}

e2e_wait_box '#3c8ad2' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}

# The tool windows start hidden here; Tab brings them back.
e2e_key Tab
tool_window 'ツール' 950 60
box_x=$TOOL_X
box_y=$TOOL_Y
tool_window 'ペン先' 720 520
pen_x=$TOOL_X
pen_y=$TOOL_Y

# The bucket: row 6 (left column, fourth row) of the tool box, then a click on the paper.
e2e_click $((box_x + 14)) $((box_y + 2 + 75 + 12))
e2e_click $((x + 100)) $((y + 75))
# The fill reaches the paper's corner, far from the click (a dab of the brush would not).
e2e_until eval '! e2e_pixel_is $((x + 195)) $((y + 145)) "#3c8ad2"' || e2e_fail "the bucket chosen in the tool box did not fill the paper"
e2e_pixel_is $((x + 100)) $((y + 75)) '#3c8ad2' && e2e_fail "the bucket left the clicked pixel unfilled"
e2e_focus "$E2E_WIN"
e2e_key ctrl+z
e2e_until e2e_pixel_is $((x + 195)) $((y + 145)) '#3c8ad2' || e2e_fail "the fill was not undone"
e2e_pixel_is $((x + 100)) $((y + 75)) '#3c8ad2' || e2e_fail "the fill was not undone at the click"

# The height of a stroke across the picture where it crosses the paper's middle columns (far
# from where the pointer and the brush outline stop): the box of the pixels there that are no
# longer the picture's colour.
stroke_shown() {
  e2e_shot "$E2E_WORK/stroke.png"
  found=$("$E2E_CONVERT" "$E2E_WORK/stroke.png" -crop "3x150+$((x + 99))+$y" +repage -alpha off \
    -fill black +opaque '#3c8ad2' -fill white -opaque '#3c8ad2' -format '%@' info: 2>/dev/null)
  case "$found" in 3x*) true ;; *) false ;; esac
}
stroke_height() {
  e2e_drag $((x + 30)) $((y + 75)) $((x + 170)) $((y + 75)) 20
  found=""
  if e2e_until stroke_shown; then
    found=${found#3x}
    echo "${found%%+*}"
  else
    echo 0
  fi
}

# The brush: row 0 of the tool box.
e2e_click $((box_x + 14)) $((box_y + 14))
thin=$(stroke_height)
[ "$thin" -gt 0 ] || e2e_fail "the brush chosen in the tool box painted nothing"
e2e_focus "$E2E_WIN"
e2e_key ctrl+z

# The pen-tip preview (part 0 at 10, 12, 48 x 48): 10 pixels left of its centre lies outside
# the thin tip's dab and inside a 20-pixel one.
preview_x=$((pen_x + 10 + 14))
preview_y=$((pen_y + 12 + 24))
e2e_shot "$E2E_WORK/thinTip.png"
[ "$(e2e_pixel "$E2E_WORK/thinTip.png" $preview_x $preview_y)" = "#f8f8f8" ] ||
  e2e_fail "the pen-tip preview does not show the thin tip"

# The radius field of the pen-tip window (part 2 at 98, 10): 20.0 pixels.
e2e_click $((pen_x + 98 + 17)) $((pen_y + 10 + 8))
e2e_key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
e2e_type "20"
e2e_key Return
e2e_until eval '! e2e_pixel_is $preview_x $preview_y "#f8f8f8"' || e2e_fail "the pen-tip preview did not show the 20-pixel tip"
wide=$(stroke_height)
[ "$wide" -ge 36 ] && [ "$wide" -gt $((thin * 2)) ] ||
  e2e_fail "a 20-pixel radius did not widen the stroke ($thin then $wide pixels high)"
e2e_alive "after painting"
e2e_focus "$E2E_WIN"
e2e_key ctrl+z

# The pen-size tool: 30 window pixels to the right at 100 % add 15 pixels of radius.
xdotool mousemove $((x + 60)) $((y + 40))
e2e_settle
xdotool keydown ctrl keydown alt
e2e_settle
e2e_drag $((x + 60)) $((y + 40)) $((x + 90)) $((y + 40)) 10
xdotool keyup alt keyup ctrl
e2e_settle
wider=$(stroke_height)
[ "$wider" -ge $((wide + 20)) ] ||
  e2e_fail "the pen-size tool did not enlarge the radius ($wide then $wider pixels high)"
e2e_alive "after the pen-size tool"
e2e_focus "$E2E_WIN"
e2e_key ctrl+z

# How many pixels of the picture's colour one dab (a click) leaves in a 20 x 20 square at its
# centre. (Along a stroke the dabs overlap at random offsets into the tone and fill each
# other's gaps.)
# The dab is drawn at once: the count is taken once the square shows any of it.
dab_shown() {
  e2e_shot "$E2E_WORK/toned.png"
  gaps=$("$E2E_CONVERT" "$E2E_WORK/toned.png" -crop "20x20+$((x + 90))+$((y + 65))" +repage \
    -alpha off -fill black +opaque '#3c8ad2' -fill white -opaque '#3c8ad2' \
    -format '%[fx:int(mean*400+0.5)]' info:)
  [ "$gaps" -lt 400 ]
}
dab_gaps() {
  e2e_click $((x + 100)) $((y + 75))
  gaps=400
  e2e_until dab_shown || true
  echo "$gaps"
}
plain=$(dab_gaps)
[ "$plain" -eq 0 ] || e2e_fail "a plain dab left $plain pixels of the picture in its middle"
e2e_focus "$E2E_WIN"
e2e_key ctrl+z

# The pen-tone window's tone button (38 x 32 at 10, 10) holds its check box at 2, 10 (12 x 12).
e2e_tool_window '^マチエール$' 480 520 6
e2e_shot "$E2E_WORK/solidTip.png"
solid_tip=$(e2e_pixel "$E2E_WORK/solidTip.png" $((pen_x + 10 + 24)) $((pen_y + 12 + 24)))
e2e_click $((480 + 3 + 10 + 8)) $((520 + 20 + 10 + 16))
# The preview's centre pixels are no longer all the tip's solid black.
tip_toned() {
  e2e_shot "$E2E_WORK/tonedTip.png"
  gaps=$("$E2E_CONVERT" "$E2E_WORK/tonedTip.png" -crop "16x16+$((pen_x + 10 + 16))+$((pen_y + 12 + 16))" \
    +repage -alpha off -fill white +opaque "$solid_tip" -fill black -opaque "$solid_tip" \
    -format '%[fx:int(mean*256+0.5)]' info:)
  [ "$gaps" -gt 0 ]
}
e2e_until tip_toned || e2e_fail "the pen-tip preview does not show the matiere tone"
toned=$(dab_gaps)
[ "$toned" -gt 20 ] ||
  e2e_fail "a dab with the matiere tone on left only $toned pixels of the picture in its middle"
e2e_alive "after the matiere tone"
e2e_pass
