#!/usr/bin/env bash
# End to end: the View menu switches the grid on, adds a guide line through the add-guide
# dialog, and flips the view; each step shows on the screen where it should. The paper saved
# as a paper file and opened again shows its grid and its guide again.
# Usage: viewGrid_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$image"
e2e_start "$image"

e2e_wait_box '#3c8ad2' 160x120
[ "${box%%+*}" = "160x120" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}

# The columns of row ROW of image FILE, counted from screen column LEFT, within the picture's
# width, whose pixel is bluer than the picture: where a guide line in the default guide colour
# (blue) runs.
blue_columns() {
  "$E2E_CONVERT" "$1" -crop "160x1+${3:-$x}+$2" +repage -alpha off txt:- |
    awk -F'[,:() ]+' 'NR > 1 { if ($3 < 50 && $5 > 225) print $1 }' | tr '\n' ' '
}

# View > Grid and guides > Grid display: the grid's lines every 100 pixels from the picture's
# corner darken the picture there and nowhere else.
e2e_key alt+v r g
e2e_until eval '! e2e_pixel_is $((x + 100)) $((y + 60)) "#3c8ad2"' || e2e_fail "no grid line at paper x 100"
[ "$(e2e_pixel "$E2E_WORK/now.png" $((x + 50)) $((y + 60)))" = "#3c8ad2" ] ||
  e2e_fail "the grid drew where it has no line"

# View > Grid and guides > Add guide line...: a vertical guide at x 30.
e2e_key alt+v r l
e2e_wait_dialog 'ガイド線の追加'
e2e_key alt+v alt+x ctrl+a
e2e_type 30
e2e_key Return
# The title search also matches the main window's title here, so the dialog's own window is
# watched instead.
e2e_wait_closed 'ガイド線の追加'
guide_shown() {
  e2e_shot "$E2E_WORK/guide.png"
  cols=$(blue_columns "$E2E_WORK/guide.png" $((y + 60)))
  [ -n "$cols" ]
}
cols=""
e2e_until guide_shown || true
[ "$cols" = "30 " ] || e2e_fail "the guide is not at picture column 30: '$cols'"

# View > Flip: the whole view is mirrored, the picture with its guide. The grid's line at the
# picture's left edge is now at its right edge, so the picture's own colour spans 159 columns
# from its new left edge.
e2e_focus "$E2E_WIN"
e2e_key alt+v p
guide_flipped() {
  e2e_shot "$E2E_WORK/flipped.png"
  box=$(e2e_box "$E2E_WORK/flipped.png" '#3c8ad2')
  pos=${box#*+}; left=${pos%%+*}
  cols=$(blue_columns "$E2E_WORK/flipped.png" $((y + 60)) "$left")
  [ "$cols" = "129 " ]
}
e2e_until guide_flipped || true
[ "$cols" = "129 " ] || e2e_fail "the flipped guide is not at picture column 129: '$cols'"
e2e_alive "after the flip"

# File > save as a paper file, File > close, File > open it again: the grid and the guide
# come back with the paper.
saved=$E2E_WORK/grid.mvp
e2e_focus "$E2E_WIN"
e2e_key alt+f a
e2e_wait_dialog '.'
e2e_key ctrl+a
e2e_type "$saved"
e2e_key Return
e2e_wait_file "$saved"
e2e_wait_closed 'the save dialog'
e2e_focus "$E2E_WIN"
e2e_key alt+f c
e2e_until eval '! e2e_pixel_is $((x + 50)) $((y + 60)) "#3c8ad2"' || e2e_fail "the paper did not close"
e2e_focus "$E2E_WIN"
e2e_key alt+f o
e2e_wait_dialog '.'
e2e_key ctrl+a
e2e_type "$saved"
e2e_key Return
# The reopened paper window may sit elsewhere (it may fill the work area, the paper centred
# in it): the paper is found again, and on its middle row the grid's lines run at picture
# columns 0 and 100 and the guide at column 30, where they were before the paper was closed.
# The grid's lines along the paper's left and top edges leave the picture's own colour a box
# one pixel smaller, one pixel in.
# The columns of row ROW of image FILE, counted from screen column LEFT, within the picture's
# width, whose pixel is neither the picture's colour nor the guide's blue: where grid lines run.
grid_columns() {
  "$E2E_CONVERT" "$1" -crop "160x1+$3+$2" +repage -alpha off txt:- |
    awk -F'[,:() ]+' 'NR > 1 && $0 !~ /#3C8AD2/ && !($3 < 50 && $5 > 225) { print $1 }' |
    tr '\n' ' '
}
reopened() {
  e2e_shot "$E2E_WORK/reopened.png"
  box=$(e2e_box "$E2E_WORK/reopened.png" '#3c8ad2')
  [ "${box%%+*}" = "159x119" ] || return 1
  pos=${box#*+}; rx=$((${pos%%+*} - 1)); ry=$((${pos#*+} - 1))
  cols=$(blue_columns "$E2E_WORK/reopened.png" $((ry + 60)) "$rx")
  grid=$(grid_columns "$E2E_WORK/reopened.png" $((ry + 60)) "$rx")
  [ "$cols" = "30 " ] && [ "$grid" = "0 100 " ]
}
cols=""
grid=""
e2e_until reopened || true
# Lines drawn where the paper is not leave the picture's colour its whole box.
[ "${box%%+*}" = "159x119" ] ||
  e2e_fail "the reopened paper's grid does not run along its left and top edges: '$box'"
[ "$grid" = "0 100 " ] ||
  e2e_fail "the reopened paper's grid lines are not at picture columns 0 and 100: '$grid'"
[ "$cols" = "30 " ] || e2e_fail "the reopened paper's guide is not at picture column 30: '$cols'"
e2e_alive "after reopening the paper"
e2e_pass
