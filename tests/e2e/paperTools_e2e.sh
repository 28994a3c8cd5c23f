#!/usr/bin/env bash
# End to end: the paper's tools as a user drives them, each chosen by its key, on a light paper
# with a blue and a red block at its right.
#  1. The rectangle (O), the ellipse (O again) and the straight line (N) stroke the dragged
#     outline with the brush, nothing inside it; each is gone again after Undo.
#  2. The rectangle fill (P) fills the dragged box in the foreground colour, the rectangle
#     erase (Q) takes a box out of it again.
#  3. The zoom tool (Z): a click zooms in one level (the paper grows, the status bar's zoom
#     changes), a Ctrl+click zooms out and a right click further out.
#  4. The eyedropper (I) takes the blue block's colour; the auto-select (W) selects the red
#     block, and a rectangle fill over it paints exactly the block in that blue.
#  5. The text tool (T): typed text is set on the paper by 実行 and gone after Undo.
#  6. With the grid shown and snapping onto its lines, a brush stroke (B) drawn near a grid
#     line runs along the line.
#  7. The guide tool (@): its right-click menu adds a vertical guide there; dragging the guide
#     moves it.
# Usage: paperTools_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

paper='#f4ead6'
blue='#1144cc'
red='#ee2222'
"$E2E_CONVERT" -size 200x150 xc:"$paper" -fill "$blue" -draw 'rectangle 140,20 179,49' \
  -fill "$red" -draw 'rectangle 140,100 179,129' PNG24:"$E2E_WORK/paper.png"
e2e_start "$E2E_WORK/paper.png"

# Sets x and y to the screen place of the paper shown at 100 %.
find_paper() {
  e2e_wait_box "$paper" 200x150
  [ "${box%%+*}" = 200x150 ] || e2e_fail "the paper is not shown at 100 %: $box"
  local pos=${box#*+}
  x=${pos%%+*}
  y=${pos#*+}
}
find_paper

# The pointer rests off the main window, where nothing of a tool follows it.
rest() {
  xdotool mousemove 1015 760
  e2e_settle
}

# Saves the paper as the screen shows it into FILE.
paper_shot() {
  e2e_shot "$E2E_WORK/screen.png"
  "$E2E_CONVERT" "$E2E_WORK/screen.png" -crop "200x150+$x+$y" +repage "$1"
}
rest
paper_shot "$E2E_WORK/start.png"

# A drag on the paper from X1,Y1 to X2,Y2 (paper pixels), the pointer resting after it.
paper_drag() {
  e2e_drag $((x + $1)) $((y + $2)) $((x + $3)) $((y + $4)) 8
  rest
}

# True when the paper shows what FILE holds.
paper_is() {
  paper_shot "$E2E_WORK/now.png"
  [ "$(e2e_diff_count "$1" "$E2E_WORK/now.png")" = 0 ]
}

# Sets changed to the box (WxH+X+Y) of the paper's pixels that differ from the picture REF
# (the start when none), within CROP of the paper (WxH+X+Y, the whole paper when none); the
# box is counted from the crop's corner.
changed_box() {
  paper_shot "$E2E_WORK/now.png"
  changed=$("$E2E_CONVERT" "${1:-$E2E_WORK/start.png}" "$E2E_WORK/now.png" -alpha off \
    -compose difference -composite -crop "${2:-200x150+0+0}" +repage -threshold 0 \
    -format '%@' info: 2>/dev/null)
}

# True when the box of the paper's pixels that differ from the start is WANT; sets changed.
changed_is() {
  changed_box
  [ "$changed" = "$1" ]
}

# True when the changed pixels are a stroke along the outline from L,T to R,B (paper pixels,
# both ends included): their box reaches past the outline by as much on every side, by no more
# than a pen's width; sets changed.
stroked_around() {
  changed_box
  case $changed in 0x0* | "") return 1 ;; esac
  "$E2E_PYTHON" - "$changed" "$@" <<'PY'
import re, sys
w, h, x, y = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", sys.argv[1]).groups())
l, t, r, b = map(int, sys.argv[2:6])
margins = [l - x, t - y, x + w - 1 - r, y + h - 1 - b]
sys.exit(0 if min(margins) >= -1 and max(margins) <= 12 and max(margins) - min(margins) <= 2
         else 1)
PY
}

# The paper's pixel X,Y shows what it showed at the start.
unchanged_at() {
  [ "$(e2e_pixel "$E2E_WORK/now.png" "$1" "$2")" = "$(e2e_pixel "$E2E_WORK/start.png" "$1" "$2")" ] ||
    e2e_fail "$3: the paper changed at $1,$2"
}

# Undo takes the last edit back: the paper shows what it showed at the start.
undo_to_start() {
  e2e_focus "$E2E_WIN"
  e2e_key "${@:-ctrl+z}"
  e2e_until paper_is "$E2E_WORK/start.png" || e2e_fail "undo left the paper changed: $changed"
}

# 1. Shapes. The rectangle's stroke leaves its inside as it was.
xdotool mousemove $((x + 50)) $((y + 40))
e2e_key o
paper_drag 20 20 80 60
e2e_until stroked_around 20 20 80 60 || e2e_fail "the rectangle stroked $changed"
unchanged_at 50 40 "inside the rectangle"
undo_to_start
# The ellipse stays clear of its box's corners.
xdotool mousemove $((x + 50)) $((y + 40))
e2e_key o
paper_drag 30 70 110 130
e2e_until stroked_around 30 70 110 130 || e2e_fail "the ellipse stroked $changed"
unchanged_at 33 73 "the ellipse's corner"
unchanged_at 70 100 "inside the ellipse"
undo_to_start
# The straight line runs from the press to the release, nowhere near the box's other corners.
e2e_key n
paper_drag 20 90 120 140
e2e_until stroked_around 20 90 120 140 || e2e_fail "the line stroked $changed"
unchanged_at 115 95 "beside the line"
unchanged_at 25 135 "beside the line"
undo_to_start

# 2. The rectangle fill paints the dragged box in the foreground colour (black); the erase
# takes its middle out again.
black_count() { e2e_colour_count "$E2E_WORK/now.png" '#000000'; }
e2e_key p
paper_drag 20 20 80 60
e2e_until changed_is 60x40+20+20 || e2e_fail "the fill changed $changed"
[ "$(black_count)" = 2400 ] || e2e_fail "the filled box is not all black: $(black_count) pixels"
e2e_key q
paper_drag 40 30 60 50
erased() { paper_shot "$E2E_WORK/now.png" && [ "$(black_count)" = 2000 ]; }
e2e_until erased || e2e_fail "the erase left $(black_count) black pixels, not 2000"
"$E2E_CONVERT" "$E2E_WORK/now.png" -crop 20x20+40+30 +repage "$E2E_WORK/hole.png"
[ "$(e2e_colour_count "$E2E_WORK/hole.png" '#000000')" = 0 ] ||
  e2e_fail "the erased box still shows the fill"
undo_to_start ctrl+z ctrl+z

# 3. Zoom. The status bar's zoom pane, at its left end ("X Y W H" on the screen).
e2e_geometry "$E2E_WIN"
zoom_pane="2 $((HEIGHT - 19)) 70 16"
# shellcheck disable=SC2086 # the pane is "X Y W H"
pane_is() { e2e_region_is $zoom_pane "$E2E_WORK/pane-100.png" "$1"; }
# True when the paper is shown WIDTH pixels wide; sets box. At a scale with a fraction the
# last, partly covered column is left out: 150 % shows 299 of 300.
paper_width_is() {
  e2e_shot "$E2E_WORK/zoom.png"
  box=$(e2e_box "$E2E_WORK/zoom.png" "$paper")
  [ "${box%%x*}" = "$1" ]
}
# shellcheck disable=SC2086
e2e_region_shot $zoom_pane "$E2E_WORK/pane-100.png"
xdotool mousemove $((x + 100)) $((y + 75))
e2e_key z
e2e_click $((x + 100)) $((y + 75))
e2e_until paper_width_is 299 || e2e_fail "a zoom click did not show the paper at 150 %: $box"
e2e_until pane_is changed || e2e_fail "the status bar's zoom did not change"
pos=${box#*+}
xdotool keydown ctrl
e2e_click $((${pos%%+*} + 150)) $((${pos#*+} + 112))
xdotool keyup ctrl
e2e_settle
find_paper
e2e_until pane_is same || e2e_fail "the status bar's zoom does not show 100 % again"
e2e_click $((x + 100)) $((y + 75)) 3
e2e_until paper_width_is 149 || e2e_fail "a right click did not show the paper at 75 %: $box"
pos=${box#*+}
e2e_click $((${pos%%+*} + 75)) $((${pos#*+} + 56))
find_paper

# 4. The eyedropper takes the blue block's colour into the foreground; the auto-select takes
# the red block, and a fill dragged over more than the block paints the block alone, blue. The
# auto-select's アンチエイリアス starts ticked: the selection's edge, one pixel round the block,
# takes a little of the fill.
e2e_key i
e2e_click $((x + 160)) $((y + 35))
e2e_key w
e2e_click $((x + 160)) $((y + 115))
e2e_key p
paper_drag 130 90 195 145
e2e_key ctrl+d
e2e_until changed_is 42x32+139+99 || e2e_fail "the fill of the selected block changed $changed"
[ "$(e2e_colour_count "$E2E_WORK/now.png" "$blue")" = 2400 ] ||
  e2e_fail "the red block did not take the picked blue"
# The paper as it is now is where the next steps start.
cp "$E2E_WORK/now.png" "$E2E_WORK/start.png"

# 5. Text: typed into the text window and set by 実行 (the window's default button: Return
# once the keyboard has left the text field for a check box), it lands on the paper left of
# the blocks; Undo takes it away.
xdotool mousemove $((x + 40)) $((y + 80))
e2e_key t
e2e_click $((x + 40)) $((y + 80))
e2e_wait_dialog '^文字入力$'
xdotool windowmove "$E2E_DIALOG" 500 400
e2e_settle
e2e_type "WM"
e2e_key alt+e Return
e2e_wait_closed '文字入力'
rest
text_set() {
  changed_box "" 130x150+0+0
  case $changed in 0x0* | "") return 1 ;; esac
}
e2e_until text_set || e2e_fail "the text did not land on the paper"
undo_to_start

# 6. The grid (View > Grid and guides > Grid display, lines every 100 pixels) with snapping
# onto its lines: a stroke drawn about 11 pixels above the line at y 100 runs along that line.
# Between the grid's columns 0 and 100 its changed rows lie evenly about row 100.
e2e_focus "$E2E_WIN"
e2e_key alt+v r g alt+v r o
rest
paper_shot "$E2E_WORK/grid.png"
e2e_key b
paper_drag 20 88 120 90
snapped() {
  changed_box "$E2E_WORK/grid.png" 60x150+30+0
  local h=${changed%%+*} top=${changed##*+}
  h=${h#*x}
  [ "$h" -gt 1 ] && [ $((2 * top + h - 1)) -ge 199 ] && [ $((2 * top + h - 1)) -le 201 ]
}
e2e_until snapped || e2e_fail "the snapped stroke does not run along row 100: $changed"
e2e_focus "$E2E_WIN"
e2e_key ctrl+z alt+v r d alt+v r g
e2e_until paper_is "$E2E_WORK/start.png" || e2e_fail "the grid or the stroke stayed"

# 7. Guides: the guide tool's right click adds a vertical guide at the click; dragging it
# moves it. The paper's row 75 changes in the guide's column alone.
guide_at() {
  paper_shot "$E2E_WORK/now.png"
  changed=$("$E2E_CONVERT" "$E2E_WORK/start.png" "$E2E_WORK/now.png" -alpha off \
    -compose difference -composite -crop 200x1+0+75 +repage -threshold 0 txt:- |
    awk -F'[,:]' '/#FFFFFF/ { print $1 }' | tr '\n' ' ')
  [ "$changed" = "$1 " ]
}
e2e_key at
xdotool mousemove $((x + 60)) $((y + 75))
e2e_settle
xdotool click 3
e2e_wait_popup 1 "no guide menu at the right click"
e2e_key v
rest
e2e_until guide_at 60 || e2e_fail "the added guide is not at paper column 60 but at: $changed"
paper_drag 60 75 90 75
e2e_until guide_at 90 || e2e_fail "the dragged guide is not at paper column 90 but at: $changed"

e2e_alive "after the paper's tools"
e2e_pass
