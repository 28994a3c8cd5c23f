#!/usr/bin/env bash
# End to end: the idle work between events. On a picture red above blue, with the layer and
# preview windows floating:
#  1. The preview window shows a layer command's result by itself: after Layer > 変型 >
#     上下反転 the blue comes to the top of the preview, with no further input.
#  2. The layer window's tool bar follows the commands' states with no input of its own: with
#     a second layer (Layer > 標準レイヤの追加) every button can be used; undone, the buttons
#     that need a second layer grey out; redone, they come back as they were.
# Usage: idlePass_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

red='#cc2211'
blue='#1144cc'
image=$E2E_WORK/two.png
e2e_red_over_blue "$image"
e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start "$image"
e2e_tool_window '^プレビュー$' 560 420
PW=$E2E_TOOL_ID
e2e_tool_window '^レイヤ$' 790 30
LW=$E2E_TOOL_ID

# The layer window's tool bar (client point 3,228 below the menu bar, 216 x 16) into FILE.
tool_bar() {
  read -r tx ty <<<"$(e2e_client_point "$LW" 3 228 1)"
  e2e_region_shot "$tx" "$ty" 216 16 "$1"
}
# True when the tool bar looks as FILE (HOW "same") or not ("other").
tool_bar_is() {
  tool_bar "$E2E_WORK/bar-now.png"
  local n
  n=$(e2e_diff_count "$1" "$E2E_WORK/bar-now.png")
  if [ "$2" = same ]; then [ "$n" = 0 ]; else [ "$n" != 0 ]; fi
}

# 1. The preview: red above blue, then, flipped from the Layer menu, blue above red.
# True when the preview window shows both colours with BLUE's top above RED's (ORDER "blue") or
# below it ("red").
preview_order() {
  e2e_window_shot "$PW" "$E2E_WORK/nav.png"
  local b r
  b=$(e2e_box "$E2E_WORK/nav.png" "$blue")
  r=$(e2e_box "$E2E_WORK/nav.png" "$red")
  [ "${b%%+*}" != 0x0 ] && [ "${r%%+*}" != 0x0 ] || return 1
  if [ "$1" = blue ]; then [ "${b##*+}" -lt "${r##*+}" ]; else [ "${b##*+}" -gt "${r##*+}" ]; fi
}
e2e_until preview_order red || e2e_fail "the preview does not show the picture"
e2e_focus "$E2E_WIN"
e2e_key alt+l h t
e2e_until preview_order blue || e2e_fail "the preview did not show the flipped layer"


# 2. One layer, then two: the bar changes; undo and redo take it there and back.
tool_bar "$E2E_WORK/one.png"
e2e_focus "$E2E_WIN"
e2e_key alt+l s
e2e_until tool_bar_is "$E2E_WORK/one.png" other ||
  e2e_fail "the tool bar shows the same buttons with a second layer"
tool_bar "$E2E_WORK/two.png"
e2e_focus "$E2E_WIN"
e2e_key ctrl+z
e2e_until tool_bar_is "$E2E_WORK/two.png" other ||
  e2e_fail "no button greyed out when the second layer was undone"
e2e_key ctrl+y
e2e_until tool_bar_is "$E2E_WORK/two.png" same ||
  e2e_fail "the buttons did not come back when the second layer was redone"

e2e_alive "after the idle work"
e2e_pass
