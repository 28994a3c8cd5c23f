#!/usr/bin/env bash
# End to end: the brush-set window's current cell shows its brush's kind icon; in the gradient
# editor, opened from the gradient window's menu, the view zooms, the selected stop's colour is
# copied to all stops through the copy dialog and an interval is split evenly through the value
# dialog, and the gradient tool then draws one colour; the gradient window switched to pop-up
# display from its View menu hides itself when the main window takes the focus.
# Usage: brushSets_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

e2e_paper_box '#3c8ad2' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}

# A tool window by its exact title, moved to X,Y: its id in E2E_DIALOG.
place_window() {
  e2e_wait_dialog "^$1\$"
  xdotool windowmove "$E2E_DIALOG" "$2" "$3" 2>/dev/null || true
  e2e_settle
}

# A screenshot of the region WxH+X+Y into FILE.
shot_region() {
  e2e_shot "$E2E_WORK/whole.png"
  "$E2E_CONVERT" "$E2E_WORK/whole.png" -crop "$1" +repage "$2"
}

# --- the brush set: the kind icon at the current cell's lower right --------------------------
BX=680; BY=420
place_window 'ブラシ集' $BX $BY
current_cell() {
  shot_region "195x110+$BX+$BY" "$E2E_WORK/brushes.png"
  cell=$(e2e_box "$E2E_WORK/brushes.png" '#ff0000')
  [ -n "$cell" ] && [ "${cell%%+*}" != "0x0" ]
}
e2e_until current_cell || e2e_fail "no current brush framed in the brush set"
size=${cell%%+*}; cw=${size%x*}; ch=${size#*x}
cpos=${cell#*+}; cx=${cpos%%+*}; cy=${cpos#*+}
# The icon's outline starts 14 pixels in from the cell's right and bottom edges.
mark=$(e2e_pixel "$E2E_WORK/brushes.png" $((cx + cw - 14)) $((cy + ch - 14)))
[ "$mark" = "#666666" ] || e2e_fail "the current cell shows no kind icon: $mark in $cell"

# --- the gradient editor ---------------------------------------------------------------------
GX=460; GY=420
place_window 'グラデーション' $GX $GY
GID=$E2E_DIALOG
e2e_click $((GX + 40)) $((GY + 29))
e2e_key n
e2e_wait_dialog 'グラデーションエディタ'
EDITOR=$E2E_DIALOG
eval "$(xdotool getwindowgeometry --shell "$EDITOR")"
region="${WIDTH}x${HEIGHT}+$X+$Y"
shot_region "$region" "$E2E_WORK/x1.png"
# Zoom x2: the preview and the stop bar show the left half.
e2e_key alt+z Down
shot_region "$region" "$E2E_WORK/x2.png"
changed=$(e2e_diff_count "$E2E_WORK/x1.png" "$E2E_WORK/x2.png")
[ "$changed" -gt 200 ] || e2e_fail "zooming the editor changed $changed pixels"

# The copy dialog: the first stop's colour to all stops.
e2e_key alt+c c
e2e_wait_dialog '選択色のコピー'
e2e_key alt+a Return
e2e_wait_closed '選択色のコピー'
# The even split of the interval right of the first stop, into 4.
e2e_focus "$EDITOR"
e2e_key alt+c v
e2e_wait_dialog '区間の等分割'
e2e_key ctrl+a
e2e_type 4
e2e_key Return
e2e_wait_closed '区間の等分割'
E2E_DIALOG=$EDITOR
e2e_focus "$EDITOR"
e2e_key Return
e2e_wait_closed 'グラデーションエディタ'

# The gradient tool draws with the new gradient: one colour from end to end.
e2e_focus "$E2E_WIN"
e2e_key j
e2e_drag $((x + 20)) $((y + 75)) $((x + 180)) $((y + 75)) 10
gradient_drawn() {
  e2e_shot "$E2E_WORK/grad.png"
  left=$(e2e_pixel "$E2E_WORK/grad.png" $((x + 10)) $((y + 120)))
  right=$(e2e_pixel "$E2E_WORK/grad.png" $((x + 190)) $((y + 120)))
  [ "$left" != "#3c8ad2" ] && [ "$right" != "#3c8ad2" ]
}
e2e_until gradient_drawn || true
[ "$left" != "#3c8ad2" ] || e2e_fail "the gradient tool did not fill"
[ "$left" = "$right" ] || e2e_fail "the copy to all stops left two colours: $left $right"

# --- pop-up display of the gradient window ---------------------------------------------------
e2e_focus "$GID"
e2e_click $((GX + 40)) $((GY + 29))
e2e_key Right p
# The main window takes the focus until the gradient window is gone.
gradient_hidden() {
  xwininfo -id "$GID" 2>/dev/null | grep -q 'IsViewable' || return 0
  e2e_focus "$E2E_WIN"
  return 1
}
e2e_until gradient_hidden || e2e_fail "the gradient window in pop-up display stayed shown"
e2e_alive "after the pop-up display"
e2e_pass
