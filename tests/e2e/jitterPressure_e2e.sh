#!/usr/bin/env bash
# End to end: the jitter and pressure windows edit the brush in hand.
#  - Jitter: 500 typed into "位置%" scatters the dabs of a mouse stroke far off its path, and
#    Ctrl+Z takes that stroke back; the field's value bar dragged down past 0 and let go outside
#    it closes and gives a straight stroke again. The typed value is the brush's: brush 2 (S) shows its own, brush 1 (A)
#    brings the typed value back.
#  - Pressure: the mouse paints at full pressure, so the pressure settings show in the pen-tip
#    window's minimum-pressure-radius display (a press on its preview): the radius row's
#    "最小%" moved by its value bar and then typed redraws the smaller black disc each time, and
#    brush 2 and back brings the typed value and its display back.
# Usage: jitterPressure_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

paper='#3c8ad2'
"$E2E_CONVERT" -size 300x200 xc:"$paper" PNG24:"$E2E_WORK/flat.png"
e2e_float_tools
e2e_start "$E2E_WORK/flat.png"
e2e_wait_box "$paper" 300x200
[ "${box%%+*}" = 300x200 ] || e2e_fail "the picture is not shown at 100 %: $box"
pos=${box#*+}
px=${pos%%+*}
py=${pos#*+}

# The windows below the paper, side by side; their client areas start 3 pixels in and below
# the 17-pixel caption.
e2e_toggle_tools
e2e_tool_window '^ジッター$' 780 600 '5'
jx=$((780 + 3))
jy=$((600 + 20))
e2e_tool_window '^筆圧$' 300 600 '4'
rx=$((300 + 3))
ry=$((600 + 20))
e2e_tool_window '^ペン先$' 540 600
tx=$((540 + 3))
ty=$((600 + 20))

# Brush 2 (key s) shows another value in the field at X,Y (W x H) than the picture FILE holds,
# and brush 1 (key a) shows that value again: each brush keeps its own WHAT.
brushes_keep_their_own() {
  e2e_focus "$E2E_WIN"
  e2e_key s
  e2e_wait_region "$1" "$2" "$3" "$4" "$5" changed "brush 2 shows the $6 typed into brush 1"
  e2e_focus "$E2E_WIN"
  e2e_key a
  e2e_wait_region "$1" "$2" "$3" "$4" "$5" same "brush 1 lost its typed $6"
}

# Sets ink to the box WxH+X+Y of the pixels of the paper that are not its colour (empty when
# there are none); the caller has hidden the tool windows.
ink_box() {
  e2e_shot "$E2E_WORK/paper.png"
  ink=$(e2e_ink_box "$E2E_WORK/paper.png" "300x200+$px+$py" "$paper")
}
# True when the ink's box is taller than LOW and at most HIGH pixels.
ink_height_in() {
  ink_box
  [ -n "$ink" ] || return 1
  local h=${ink#*x}
  h=${h%%+*}
  [ "$h" -gt "$1" ] && [ "$h" -le "$2" ]
}
no_ink() { ink_box; [ -z "$ink" ]; }

# A stroke across the paper's middle, painted with the tool windows hidden; the ink must
# come as tall as LOW..HIGH (WHAT says which stroke), and Ctrl+Z takes it back.
stroke_height() {
  e2e_toggle_tools
  e2e_drag $((px + 40)) $((py + 100)) $((px + 260)) $((py + 100)) 12
  xdotool mousemove 990 300
  e2e_until ink_height_in "$1" "$2" || e2e_fail "$3: the stroke's ink is ${ink:-none}"
  e2e_key ctrl+z
  e2e_until no_ink || e2e_fail "$3: undo left ink at $ink"
  e2e_toggle_tools
}

# --- jitter --------------------------------------------------------------------------------
# The pen of radius 8 on its path: a band about as tall as the pen is wide.
stroke_height 8 24 "the stroke before any jitter"
# "位置%" (part 2 at 61,10, 25 x 16; its arrow at 86,10).
e2e_field_enter $((jx + 73)) $((jy + 18)) 500
e2e_focus "$E2E_WIN"
e2e_region_shot $((jx + 61)) $((jy + 10)) 25 16 "$E2E_WORK/jitter500.png"
stroke_height 40 200 "the stroke with 500 % position jitter"

# Brush 2 has its own jitter; brush 1 keeps the typed one.
brushes_keep_their_own $((jx + 61)) $((jy + 10)) 25 16 "$E2E_WORK/jitter500.png" jitter

# The value bar opens over the field with 500 under the pointer; the held button drags it
# down to 0 and on, out of the bar, where the button is let go: the bar stays at 0 and closes
# once the pointer has gone.
xdotool mousemove $((jx + 92)) $((jy + 18))
e2e_settle
xdotool mousedown 1
e2e_settle
for dx in -60 -120 -180 -240; do
  xdotool mousemove $((jx + 92 + dx)) $((jy + 18))
  e2e_settle
done
xdotool mouseup 1
e2e_settle
xdotool mousemove 990 300
e2e_wait_popup 0 "the value bar stayed open after the button was let go outside it"
stroke_height 8 24 "the stroke after the value bar took the jitter to 0"

# --- pressure ------------------------------------------------------------------------------
# The pen-tip preview (part 0 at 10,12, 48 x 48) turned to the minimum-pressure-radius display.
e2e_region_shot $((tx + 10)) $((ty + 12)) 48 48 "$E2E_WORK/tip-normal.png"
e2e_click $((tx + 34)) $((ty + 36))
e2e_wait_region $((tx + 10)) $((ty + 12)) 48 48 "$E2E_WORK/tip-normal.png" changed \
  "a press on the pen-tip preview kept the normal display"
e2e_region_shot $((tx + 10)) $((ty + 12)) 48 48 "$E2E_WORK/tip-0.png"

# The radius row's "最小%" (part 6 at 82,10, 24 x 16; its arrow at 106,10) by its value bar:
# the bar opens with the value under the pointer and is dragged to the left.
xdotool mousemove $((rx + 112)) $((ry + 18))
e2e_settle
xdotool mousedown 1
e2e_settle
for dx in -10 -20 -30; do
  xdotool mousemove $((rx + 112 + dx)) $((ry + 18))
  e2e_settle
done
xdotool mouseup 1
e2e_settle
xdotool mousemove 990 300
e2e_settle
e2e_wait_region $((tx + 10)) $((ty + 12)) 48 48 "$E2E_WORK/tip-0.png" changed \
  "the minimum radius from the value bar did not reach the pen-tip display"
e2e_region_shot $((tx + 10)) $((ty + 12)) 48 48 "$E2E_WORK/tip-1.png"

e2e_field_enter $((rx + 94)) $((ry + 18)) 65
e2e_wait_region $((tx + 10)) $((ty + 12)) 48 48 "$E2E_WORK/tip-1.png" changed \
  "the typed minimum radius did not reach the pen-tip display"
e2e_region_shot $((tx + 10)) $((ty + 12)) 48 48 "$E2E_WORK/tip-65.png"
e2e_focus "$E2E_WIN"
e2e_region_shot $((rx + 82)) $((ry + 10)) 24 16 "$E2E_WORK/min65.png"

brushes_keep_their_own $((rx + 82)) $((ry + 10)) 24 16 "$E2E_WORK/min65.png" "minimum radius"
e2e_wait_region $((tx + 10)) $((ty + 12)) 48 48 "$E2E_WORK/tip-65.png" same \
  "the pen-tip display does not show brush 1's minimum radius again"

e2e_no_warning_box "after the jitter and pressure edits"
e2e_pass
