#!/usr/bin/env bash
# End to end: the brush-set and gradient windows in the running program. A brush chosen in the
# brush set becomes the brush (its cell takes the red frame) and paints; the set is saved and
# opened again from the window's menu; a new gradient is made in the gradient editor, opened
# from the gradient window's menu, and the gradient tool (J) draws with it.
# Usage: listWindows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

# A tool window by its exact title, moved to X,Y; its id in E2E_TOOL_ID.
tool_window() {
  e2e_until e2e_find_tool "^$1\$" || e2e_fail "no tool window titled '$1'"
  xdotool windowmove "$E2E_TOOL_ID" "$2" "$3" 2>/dev/null || true
  e2e_settle
}

# The box WxH+X+Y of the pure red pixels inside the region WxH+X+Y of a fresh screenshot.
red_box() {
  e2e_shot "$E2E_WORK/red.png"
  "$E2E_CONVERT" "$E2E_WORK/red.png" -crop "$1" +repage -alpha off -fill black +opaque '#ff0000' \
    -format '%@' info: 2>/dev/null
}

e2e_paper_box '#3c8ad2' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}

# --- the brush set ------------------------------------------------------------------------
BX=680; BY=420
tool_window 'ブラシ集' $BX $BY
BID=$E2E_TOOL_ID
# The current brush's cell has the red frame; it starts on the first brush.
first=$(red_box "195x110+$BX+$BY")
[ -n "$first" ] && [ "${first%%+*}" != "0x0" ] || e2e_fail "no current brush framed in the brush set"
fpos=${first#*+}; fx=${fpos%%+*}; fy=${fpos#*+}
cell_x=$((BX + fx)); cell_y=$((BY + fy))
# The third brush (cells share their borders: 31 pixels apart).
e2e_click $((cell_x + 2 * 31 + 16)) $((cell_y + 10))
third_current() {
  moved=$(red_box "195x110+$BX+$BY")
  mpos=${moved#*+}
  [ -n "$moved" ] && [ "${mpos%%+*}" -gt $((fx + 40)) ]
}
e2e_until third_current || e2e_fail "the chosen brush did not become current: $first -> $moved"

# The chosen brush paints on the paper.
e2e_focus "$E2E_WIN"
e2e_drag $((x + 30)) $((y + 75)) $((x + 170)) $((y + 75)) 20
e2e_until eval '! e2e_pixel_is $((x + 100)) $((y + 75)) "#3c8ad2"' || e2e_fail "the brush chosen in the brush set did not paint"

# Save the set from the window's menu "ブラシ(B)", then open it again.
set_file=$E2E_WORK/mine.pbs
e2e_focus "$BID"
e2e_click $((BX + 30)) $((BY + 29))
e2e_key v
e2e_file_dialog 'ブラシ集の保存' "$set_file"
e2e_wait_file "$set_file"
[ "$(head -c 4 "$set_file")" = "PMPK" ] || e2e_fail "the saved brush set is not a brush set"
e2e_focus "$BID"
e2e_click $((BX + 30)) $((BY + 29))
e2e_key o
e2e_file_dialog 'ブラシ集を開く' "$set_file"
e2e_settle
if LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '警告' >/dev/null 2>&1; then
  e2e_fail "opening the saved brush set gave a warning"
fi
e2e_alive "after opening the brush set"
# The set read back keeps the chosen brush current.
again=$(red_box "195x110+$BX+$BY")
apos=${again#*+}
[ -n "$again" ] && [ "${apos%%+*}" -gt $((fx + 40)) ] || e2e_fail "the opened set lost its current brush: $again"

# --- gradients ----------------------------------------------------------------------------
e2e_focus "$E2E_WIN"
e2e_key ctrl+z
GX=460; GY=420
tool_window 'グラデーション' $GX $GY
GID=$E2E_TOOL_ID
e2e_focus "$GID"
# The window's menu "グラデーション(G)", its new gradient: the editor opens.
e2e_click $((GX + 40)) $((GY + 29))
e2e_key n
e2e_wait_dialog 'グラデーションエディタ'
e2e_key Return
e2e_wait_closed 'グラデーションエディタ'

# The gradient tool draws with the new gradient (black to white from the colours).
e2e_focus "$E2E_WIN"
e2e_key j
e2e_drag $((x + 20)) $((y + 75)) $((x + 180)) $((y + 75)) 10
gradient_drawn() {
  e2e_shot "$E2E_WORK/grad.png"
  left=$(e2e_pixel "$E2E_WORK/grad.png" $((x + 10)) $((y + 40)))
  right=$(e2e_pixel "$E2E_WORK/grad.png" $((x + 190)) $((y + 40)))
  [ "$left" != "#3c8ad2" ] && [ "$right" != "#3c8ad2" ]
}
e2e_until gradient_drawn || true
[ "$left" != "#3c8ad2" ] && [ "$right" != "#3c8ad2" ] || e2e_fail "the gradient tool did not fill: $left $right"
[ "$left" != "$right" ] || e2e_fail "the gradient is one colour: $left"
e2e_alive "after the gradient"
e2e_pass
