#!/usr/bin/env bash
# End to end: the tool box follows what changes outside it.
#  - Tone 1 edited in the tone editor (opened by a double click in the paper-tone list) to 60
#    lines at 50 %: the tool box's paper-tone button shows the new tone.
#  - The key O steps the shape tools (矩形描画, 円形描画, 多角形描画 and round again): each
#    press writes the new tool's hint into the status line, the fourth the first one's again.
#  - A click in the radius list, which makes the brush the tool, writes the brush's hint.
# Usage: toolBoxFollows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

# --- the paper-tone button after a tone edit --------------------------------------------------
# The tool box has a dialog frame (3) and a caption (17); the paper-tone button is its part 18
# at (5, 233), 42 x 30.
e2e_tool_window '^ツール$' 260 120
e2e_geometry "$E2E_TOOL_ID"
tone_x=$((X + 3 + 5)); tone_y=$((Y + 3 + 17 + 233))
e2e_tool_window '^用紙トーン' 520 440 t
# Tone 1, the first cell of the list (part 0 at 5, 5), taken, then opened in the editor.
read -r cx cy < <(e2e_client_point "$E2E_TOOL_ID" 5 5 1)
e2e_click $((cx + 17)) $((cy + 16))
e2e_region_shot "$tone_x" "$tone_y" 42 30 "$E2E_WORK/tone-before.png"
e2e_click $((cx + 17)) $((cy + 16)) 1 2
e2e_wait_dialog 'トーンエディタ'
e2e_geometry "$E2E_DIALOG"
# 線数 and 濃さ, the number fields right of their sliders.
for field in "51 60" "80 50"; do
  read -r fy value <<<"$field"
  e2e_field_focus $((X + 283)) $((Y + fy))
  e2e_key End shift+Home
  e2e_type "$value"
  e2e_key Tab
done
e2e_focus "$E2E_DIALOG"
e2e_key Return
e2e_wait_closed 'トーンエディタ'
e2e_wait_region "$tone_x" "$tone_y" 42 30 "$E2E_WORK/tone-before.png" changed \
  "the paper-tone button still shows the tone as it was before the edit"
# What the button shows is the edited tone: tone 2 and tone 1 taken again show the same.
e2e_region_shot "$tone_x" "$tone_y" 42 30 "$E2E_WORK/tone-edited.png"
e2e_click $((cx + 17 + 31)) $((cy + 16))
e2e_click $((cx + 17)) $((cy + 16))
e2e_wait_region "$tone_x" "$tone_y" 42 30 "$E2E_WORK/tone-edited.png" same \
  "the paper-tone button showed another tone than the edited one"
e2e_alive "after the tone edit"

# --- the status line's hint after each tool change --------------------------------------------
e2e_focus "$E2E_WIN"
e2e_status_line "$E2E_WORK/hint0.png"
for press in 1 2 3; do
  e2e_focus "$E2E_WIN"
  e2e_key o
  e2e_until e2e_prompt_shown "$E2E_WORK/hint$((press - 1)).png" ||
    e2e_fail "O press $press shows no new hint"
  e2e_status_line "$E2E_WORK/hint$press.png"
done
e2e_focus "$E2E_WIN"
e2e_key o
e2e_wait_status_line "$E2E_WORK/hint1.png" same

# The radius list: the pointer over its first size shows that size's hint; the click makes the
# brush the tool and shows the brush's.
e2e_tool_window '^半径リスト$' 780 300 '0'
read -r rx ry < <(e2e_client_point "$E2E_TOOL_ID" 5 5 1)
xdotool mousemove $((rx + 17)) $((ry + 16))
e2e_settle
e2e_until e2e_prompt_shown "$E2E_WORK/hint1.png" || e2e_fail "the radius list shows no hint"
e2e_status_line "$E2E_WORK/size.png"
e2e_click $((rx + 17)) $((ry + 16))
e2e_until e2e_prompt_shown "$E2E_WORK/size.png" ||
  e2e_fail "the click in the radius list did not write the brush's hint"
e2e_status_line_is "$E2E_WORK/hint1.png" other || e2e_fail "the status line still shows 矩形描画's hint"
e2e_alive "after the hints"
e2e_pass
