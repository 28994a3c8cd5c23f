#!/usr/bin/env bash
# End to end: layers in the running program. On a flat green picture, Layer > new layer
# (Ctrl+Shift+N) makes an opaque black layer named in its dialog, which turns the paper black;
# Layer > layer properties sets its opacity to 50 %, which shows the green through it; a click on
# the layer's eye in the layer window (shown by Tab) hides it, which brings the green back.
# A double click on a row's name opens its properties; started again with the extended setting
# layerDblClk=0, the same double click opens nothing, while a click still works.
# Usage: layerWindows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
# The layer window as a window of its own.
e2e_float_tools
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_start "$image"

# Where the paper is on the screen, found by its colour at 100 %.
e2e_wait_box '#12ab34' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}
cx=$((x + 100)); cy=$((y + 75))

# Waits until the paper's centre shows COLOUR.
paper_shows() { e2e_wait_pixel "$cx" "$cy" "$1"; }

# The new layer dialog: a name, black, not transparent.
e2e_key ctrl+shift+n
e2e_wait_dialog 'レイヤの新規作成'
e2e_type "e2e層"
e2e_key alt+c Down alt+t Return
e2e_wait_closed 'レイヤの新規作成'
e2e_focus "$E2E_WIN"
paper_shows '#000000'

# The layer properties from the Layer menu: opacity 50 %.
e2e_key alt+l z
e2e_wait_dialog 'のプロパティ'
e2e_key alt+o ctrl+a
e2e_type "50"
e2e_key Return
e2e_wait_closed 'のプロパティ'
e2e_focus "$E2E_WIN"
# Black at 50 % (byte 130) over #12ab34.
paper_shows "$("$E2E_PYTHON" -c 'a=130;print("#%02x%02x%02x"%tuple(c*(255-a)//255 for c in (0x12,0xab,0x34)))')"

# The layer window (Tab brings back the tool windows the start hid): the top row is the new
# layer; its eye hides it, and with the tool windows hidden again the green comes back.
e2e_key Tab
e2e_until e2e_find_tool '^レイヤ$' || e2e_fail "no layer window"
eval "$(xdotool getwindowgeometry --shell "$E2E_TOOL_ID")"
# The client area starts below the caption (17) and the menu bar (19) inside the sizing frame
# (4); the list part starts at (2, 51) in it and the top row's eye at (1, 1) in the row.
e2e_click $((X + 4 + 2 + 9)) $((Y + 4 + 17 + 19 + 51 + 9))
e2e_focus "$E2E_WIN"
e2e_key Tab
paper_shows '#12ab34'

e2e_alive "after hiding the layer"

# The layer window's client point (x, y): its client area starts below the caption (17) and the
# menu bar (19) inside the sizing frame (4).
layer_window_at() {
  e2e_until e2e_find_tool '^レイヤ$' || e2e_fail "no layer window"
  # Other tool windows may lie over it: it comes to the top first.
  xdotool windowraise "$E2E_TOOL_ID" 2>/dev/null || true
  e2e_settle
  eval "$(xdotool getwindowgeometry --shell "$E2E_TOOL_ID")"
  echo $((X + 4 + $1)) $((Y + 4 + 17 + 19 + $2))
}

# A double click on the name of the picture's own layer, the second row (the list starts at
# (2, 51); the name at x 100 of the row; the hidden top layer cannot be edited).
e2e_key Tab
read -r nx ny <<<"$(layer_window_at 102 102)"
e2e_click "$nx" "$ny" 1 2
e2e_wait_dialog 'のプロパティ'
e2e_key Escape
e2e_wait_closed 'のプロパティ'
e2e_stop

# Started again with double clicks off in the layer window (the extended settings file, with
# a version above the installed template's so that the program keeps it).
profile=$HOME/Documents/Morvane/profile
mkdir -p "$profile"
printf '[config]\nfileVersion=99.0.0\n[tool]\nlayerDblClk=0\n' >"$profile/extend64.ini"
e2e_start "$image"
e2e_key Tab
read -r nx ny <<<"$(layer_window_at 102 68)"
e2e_click "$nx" "$ny" 1 2
if LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name 'のプロパティ' \
  >/dev/null 2>&1; then
  e2e_fail "a double click opened the properties with layerDblClk=0"
fi
# A click on the eye still hides the (only) layer: the paper is no longer green.
read -r ex ey <<<"$(layer_window_at 11 60)"
e2e_click "$ex" "$ey"
e2e_focus "$E2E_WIN"
e2e_key Tab
e2e_until eval '! e2e_pixel_is "$cx" "$cy" "#12ab34"' || e2e_fail "the eye did not hide the layer with layerDblClk=0"

e2e_alive "after the double clicks"
e2e_pass
