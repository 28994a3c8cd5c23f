#!/usr/bin/env bash
# End to end: the tone editor's number fields take every key typed. 200 typed into 線数 (5 to
# 100 lines) is stored as 100: once the field is left the editor (field, preview and name)
# looks as it does after 100 typed, not as after 20.
# Usage: toneEditorFields_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

# Tone 1 of the paper-tone list (part 0 at 5, 5) opened in the editor by a double click.
e2e_tool_window '^用紙トーン' 520 440 t
read -r cx cy < <(e2e_client_point "$E2E_TOOL_ID" 5 5 1)
e2e_click $((cx + 17)) $((cy + 16)) 1 2
e2e_wait_dialog 'トーンエディタ'
e2e_geometry "$E2E_DIALOG"
dx=$X; dy=$Y; dw=$WIDTH; dh=$HEIGHT

# 線数, the number field right of its slider: VALUE typed over its text, then the field left.
lines() {
  e2e_field_focus $((dx + 283)) $((dy + 51))
  e2e_key End shift+Home
  e2e_type "$1"
  e2e_key Tab
}
lines 100
e2e_settle
e2e_region_shot "$dx" "$dy" "$dw" "$dh" "$E2E_WORK/hundred.png"
lines 20
e2e_wait_region "$dx" "$dy" "$dw" "$dh" "$E2E_WORK/hundred.png" changed \
  "20 lines look as 100 lines do"
lines 200
e2e_wait_region "$dx" "$dy" "$dw" "$dh" "$E2E_WORK/hundred.png" same \
  "200 typed into 線数 was not taken as 100 lines"
e2e_focus "$E2E_DIALOG"
e2e_key Escape
e2e_wait_closed 'トーンエディタ'
e2e_alive "after the tone editor closed"

e2e_pass
