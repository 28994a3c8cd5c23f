#!/usr/bin/env bash
# End to end: the tool windows that show the active paper follow every switch of papers at
# once. A flat blue picture is opened and a new white paper made (Ctrl+N, Return); then
# Ctrl+Tab, Ctrl+F6 and the paper-window list of the Window menu switch between the two. After
# each switch the layer window lists the active paper's layer (the picture's row shows its
# blue thumbnail, the white paper's none), its blend-mode field names the mode, and the preview
# window shows the active paper (blue, or no blue).
# Usage: paperSwitchWindows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

blue='#3c8ad2'
"$E2E_CONVERT" -size 160x120 xc:"$blue" PNG24:"$E2E_WORK/p.png"
e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start "$E2E_WORK/p.png"

# The layer window's list part (2, 51, 187 x 177 in its client area, below its menu bar) and
# the inside of its blend-mode field (34, 8, 69 x 17); the preview window's whole window.
e2e_tool_window '^レイヤ$' 600 60
read -r lx ly <<<"$(e2e_client_point "$E2E_TOOL_ID" 2 51 1)"
rows="187x177+$lx+$ly"
read -r bx by <<<"$(e2e_client_point "$E2E_TOOL_ID" $((34 + 4)) $((8 + 3)) 1)"
blend="61x11+$bx+$by"
e2e_tool_window '^プレビュー$' 600 400
e2e_geometry "$E2E_TOOL_ID"
preview="${WIDTH}x$HEIGHT+$X+$Y"

# Waits until the windows show the paper named NAME: blue in the layer list and the preview
# for the picture, none for the white paper, and a blend mode named in both cases.
windows_show() {
  e2e_until e2e_title_has "$1" || e2e_fail "$2 did not make $1 the active paper"
  local min=300 max=''
  [ "$1" = p.png ] || { min=0; max=0; }
  e2e_wait_colour_in "$blue" "$rows" "$min" "$max" "the layer window after $2"
  e2e_wait_colour_in "$blue" "$preview" "$min" "$max" "the preview window after $2"
  e2e_until named || e2e_fail "the blend-mode field is blank after $2"
}

# True when the blend-mode field holds a pixel that is not white: its name.
named() {
  local n
  e2e_shot "$E2E_WORK/named.png"
  n=$("$E2E_CONVERT" "$E2E_WORK/named.png" -crop "$blend" +repage -alpha off -fill black \
    +opaque '#ffffff' -format '%[fx:round((1-mean)*w*h)]' info:)
  [ "$n" -gt 0 ]
}

windows_show p.png "the start"
e2e_focus "$E2E_WIN"
e2e_key ctrl+n
e2e_wait_dialog '用紙の新規作成'
e2e_key Return
e2e_wait_closed '用紙の新規作成'
windows_show Untitled1 "a new paper"

# keys in the main window|the paper they make active
steps=(
  "ctrl+Tab|p.png"
  "ctrl+Tab|Untitled1"
  "ctrl+F6|p.png"
  "ctrl+F6|Untitled1"
  "alt+w m 1|p.png"
  "alt+w m 2|Untitled1"
)
for step in "${steps[@]}"; do
  e2e_focus "$E2E_WIN"
  # shellcheck disable=SC2086 # the keys are separate words
  e2e_key ${step%%|*}
  windows_show "${step#*|}" "${step%%|*}"
done

e2e_alive "after switching papers"
e2e_pass
