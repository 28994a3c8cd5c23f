#!/usr/bin/env bash
# End to end: the brush's hover comes back at once after a click in a tool window. With the
# brush, the pointer resting on the paper shows the brush ghost around it and the tool's hint in
# the status line. A click on a swatch of the colour palette takes the keyboard to that window;
# moving back onto the paper, without any click there, shows the ghost and the hint again.
# Usage: hoverAfterToolWindow_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
E2E_TOOL_WINDOWS=1

green='#12ab34'
"$E2E_CONVERT" -size 500x350 xc:"$green" PNG24:"$E2E_WORK/flat.png"
e2e_float_tools
e2e_start "$E2E_WORK/flat.png"
e2e_until e2e_find_tool '^カラーパレット$' || e2e_fail "no palette window"
palette=$E2E_TOOL_ID
xdotool windowmove "$palette" 780 520 2>/dev/null || true
e2e_settle
e2e_paper_box "$green" 500x350
[ "${box%%+*}" = 500x350 ] || e2e_fail "the paper is not shown at 100 %: $box"
pos=${box#*+}
px=${pos%%+*}
py=${pos#*+}

# How many pixels of the 61 x 61 square around X,Y do not show the paper's colour.
others_around() {
  e2e_shot "$E2E_WORK/around.png"
  "$E2E_CONVERT" "$E2E_WORK/around.png" -crop "61x61+$(($1 - 30))+$(($2 - 30))" +repage \
    -alpha off -fill black +opaque "$green" -fill white -opaque "$green" \
    -format '%[fx:round((1-mean)*w*h)]' info:
}

# A place on the paper that no tool window covers, with room for the ghost around it.
x=""
for cy in $((py + 40)) $((py + 175)) $((py + 310)); do
  for cx in $((px + 40)) $((px + 250)) $((px + 460)); do
    if [ "$(others_around "$cx" "$cy")" = 0 ]; then
      x=$cx
      y=$cy
      break 2
    fi
  done
done
[ -n "$x" ] || e2e_fail "the tool windows cover the paper everywhere"

# The brush (its key, B) and the pointer resting on the paper: the ghost and the hint.
e2e_focus "$E2E_WIN"
xdotool mousemove "$x" "$y"
e2e_key b
xdotool mousemove $((x + 1)) "$y"
e2e_settle
ghost_shown() { [ "$(others_around "$x" "$y")" != 0 ]; }
e2e_until ghost_shown || e2e_fail "no brush ghost on the paper at the start"
e2e_status_line "$E2E_WORK/hint.png"

# A click on the palette's first swatch.
e2e_shot "$E2E_WORK/palette.png"
geometry=$(xdotool getwindowgeometry --shell "$palette")
eval "$(echo "$geometry" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | sed 's/^/PAL_/')"
swatch=$("$E2E_CONVERT" "$E2E_WORK/palette.png" -crop "${PAL_WIDTH}x${PAL_HEIGHT}+$PAL_X+$PAL_Y" \
  +repage -alpha off -fill white +opaque '#3f0000' -fill black -opaque '#3f0000' -negate \
  -format '%@' info: 2>/dev/null)
case "$swatch" in 0x0* | "") e2e_fail "no swatch #3f0000 in the palette window" ;; esac
size=${swatch%%+*}
at=${swatch#*+}
e2e_click $((PAL_X + ${at%%+*} + ${size%%x*} / 2)) $((PAL_Y + ${at#*+} + ${size#*x} / 2))
e2e_status_line_is "$E2E_WORK/hint.png" other ||
  e2e_fail "the status line kept the brush's hint over the palette"

# Back onto the paper, moving only: the ghost and the brush's hint at once.
xdotool mousemove "$x" "$y"
e2e_settle
xdotool mousemove $((x + 1)) "$y"
e2e_settle
xdotool mousemove "$x" "$y"
e2e_until ghost_shown || e2e_fail "no brush ghost on the paper after a click in the palette"
e2e_wait_status_line "$E2E_WORK/hint.png" same

e2e_alive "after the hover"
e2e_pass
