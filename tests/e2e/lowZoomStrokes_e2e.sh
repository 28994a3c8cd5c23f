#!/usr/bin/env bash
# End to end: the brush beside the paper at low zooms shows no error box, and the strokes after
# it still paint. Each case of the table starts the program anew:
#  - a double click on the grey area beside the paper (12.5 %), then a click on the paper;
#  - at 6.25 % a click far beside the paper, then a stroke on the paper;
#  - at 5 %, the paper panned to the window's right edge, a stroke from the paper to the
#    window's left edge, 18000 paper pixels away: more than the stroke commands take;
#  - at 5 %, the layer move tool dragging the layer twice across the window, 36000 paper pixels
#    to the right: farther than one layer reaches beside the paper, so the layer stops at that
#    edge, and the second drag is a move made, not an error box.
# Usage: lowZoomStrokes_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

paper='#3c8ad2'

# Starts the program on a WxH picture of the paper colour and zooms out STEPS times; px, py, pw
# and ph are where the paper shows once it is SHOWN (WxH on the screen, a regular expression).
# With a fourth argument the picture is first fitted to the window again (Ctrl+0): a picture
# wider than the window opens fitted to the window's size at that moment, which e2e_start
# changes afterwards.
start_zoomed_out() {
  "$E2E_CONVERT" -size "$1" xc:"$paper" PNG24:"$E2E_WORK/paper.png"
  e2e_start "$E2E_WORK/paper.png"
  [ -z "${4:-}" ] || e2e_key ctrl+0
  local i
  for i in $(seq 1 "$2"); do e2e_key ctrl+minus; done
  find_paper "$3"
}

# True when the paper shows at a size matching SHOWN; sets box to where it shows.
paper_shown() {
  e2e_shot "$E2E_WORK/shot.png"
  box=$(e2e_box "$E2E_WORK/shot.png" "$paper")
  [[ ${box%%+*} =~ ^$1$ ]]
}

find_paper() {
  local pos
  box=""
  e2e_until paper_shown "$1" || e2e_fail "the paper is not shown at $1: $box"
  pw=${box%%x*}
  ph=${box#*x}
  ph=${ph%%+*}
  pos=${box#*+}
  px=${pos%%+*}
  py=${pos#*+}
}

case_double_click_beside() {
  start_zoomed_out 160x120 6 '(19|20)x1[45]'
  e2e_click $((px - 30)) $((py + 7)) 1 2
  e2e_click $((px + 10)) $((py + 7))
  e2e_wait_marked "${pw}x${ph}+$px+$py" "$paper" "the click on the paper after the double click drew nothing"
  e2e_no_warning_box "after a double click beside the paper"
  e2e_stop
}

case_click_far_then_paint() {
  start_zoomed_out 160x120 8 '(9|10)x[6-8]'
  e2e_click $((px - 300)) $((py + 3))
  e2e_drag $((px + 1)) $((py + 3)) $((px + 8)) $((py + 3)) 4
  e2e_wait_marked "${pw}x${ph}+$px+$py" "$paper" "the stroke after the click far beside the paper drew nothing"
  e2e_no_warning_box "after a click far beside the paper"
  e2e_stop
}

case_stroke_past_the_limit() {
  start_zoomed_out 12000x200 14 '[56][0-9][0-9]x[0-9]*' fit
  # Space drags the view: the paper goes to the window's right edge.
  local y=$((py + ph / 2))
  xdotool keydown space
  e2e_drag $((px + 5)) "$y" $((px + 805)) "$y" 40
  xdotool keyup space
  e2e_settle
  find_paper '[0-9]*x[0-9]*'
  [ "$px" -gt 850 ] || e2e_fail "the paper did not go to the right edge: $px"
  e2e_drag 975 "$y" 3 "$y" 20
  e2e_wait_marked "${pw}x${ph}+$px+$py" "$paper" "the stroke over the paper drew nothing"
  e2e_no_warning_box "after a stroke past the commands' range"
  e2e_stop
}

case_layer_dragged_far() {
  start_zoomed_out 200x150 14 '([89]|10)x[6-8]'
  # The selected-layer move (V twice: the group starts on the transform); no selection, so the
  # press anywhere on the view takes the active layer along.
  e2e_key v v
  local y=$((py + ph / 2)) drag
  for drag in 1 2; do
    e2e_drag 60 "$y" 960 "$y" 20
    e2e_no_warning_box "after layer drag $drag of 18000 paper pixels"
  done
  paper_shown '([89]|10)x[6-8]' && e2e_fail "the layer did not leave the paper"
  # Both moves were made: two undo steps bring the layer back over the paper.
  e2e_key ctrl+z ctrl+z
  find_paper '([89]|10)x[6-8]'
  e2e_no_warning_box "after undoing the moves"
  e2e_stop
}

while read -r name; do
  echo "case $name"
  "case_$name"
done <<EOF2
double_click_beside
click_far_then_paint
stroke_past_the_limit
layer_dragged_far
EOF2
e2e_pass
