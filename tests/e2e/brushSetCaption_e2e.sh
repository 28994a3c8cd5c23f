#!/usr/bin/env bash
# End to end: the brush set's caption ("ペン (30.0)": the current brush's name and size) follows
# every way the brush's size is changed, with the brush set storing each edit at once (its
# default):
#   a tip picked in the pen-tip set, the key ], a size picked in the radius list, a radius typed
#   into the pen-tip window, and a pen-tip set opened (its current tip the brush's again).
# After each, the caption differs from the one before, and another brush picked and this one
# picked again shows that very caption: it names what the set holds.
# Usage: brushSetCaption_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

# The windows below and right of the paper. The pen-tip window has a dialog frame (3) and a
# caption (17); the list windows a sizing frame and a menu bar (e2e_client_point).
e2e_tool_window '^ブラシ集$' 300 560
brushes=$E2E_TOOL_ID
read -r cap_x cap_y < <(e2e_client_point "$brushes" 12 6 1)
read -r bl_x bl_y < <(e2e_client_point "$brushes" 5 25 1)
e2e_tool_window '^ペン先集$' 560 560
tips=$E2E_TOOL_ID
read -r tl_x tl_y < <(e2e_client_point "$tips" 5 25 1)
e2e_tool_window '^半径リスト$' 780 300 '0'
read -r rl_x rl_y < <(e2e_client_point "$E2E_TOOL_ID" 5 5 1)
e2e_tool_window '^ペン先$' 300 680
e2e_geometry "$E2E_TOOL_ID"
pen_x=$((X + 3)); pen_y=$((Y + 3 + 17))

# The caption: part 0 (12, 6, 137 x 16) of the brush set, its kind icon left out.
caption_shot() { e2e_region_shot $((cap_x + 16)) $((cap_y + 2)) 118 12 "$1"; }
wait_caption() { e2e_wait_region $((cap_x + 16)) $((cap_y + 2)) 118 12 "$1" "$2" "$3"; }
# Cell N of an icon list whose cells (32 pixels) start at X,Y, 31 pixels apart.
cell() { e2e_click $(($2 + 2 + 31 * $1 + 15)) $(($3 + 16)); }
tips_menu() {
  e2e_focus "$tips"
  read -r mx my < <(e2e_client_point "$tips" 31 9 0)
  e2e_click "$mx" "$my"
  e2e_key "$@"
}

# The size changes, one a row: what is done, and what it is called in a failure.
tip_pick() { cell 2 "$tl_x" "$tl_y"; }
larger_key() {
  e2e_focus "$E2E_WIN"
  e2e_key bracketright
}
radius_pick() { cell 0 "$rl_x" "$rl_y"; }
radius_typed() { e2e_field_enter $((pen_x + 115)) $((pen_y + 18)) 42.5; }
set_opened() {
  tips_menu o
  e2e_file_dialog 'ペン先集を開く' "$E2E_WORK/tips.pns"
}

# The brush ペン (cell 0) in hand.
cell 0 "$bl_x" "$bl_y"
for path in tip_pick larger_key radius_pick radius_typed set_opened; do
  caption_shot "$E2E_WORK/before.png"
  "$path"
  wait_caption "$E2E_WORK/before.png" changed "$path left the brush set's caption as it was"
  caption_shot "$E2E_WORK/after.png"
  # Another brush and back: the caption names what the set holds for ペン.
  cell 1 "$bl_x" "$bl_y"
  wait_caption "$E2E_WORK/after.png" changed "another brush shows ペン's caption"
  cell 0 "$bl_x" "$bl_y"
  wait_caption "$E2E_WORK/after.png" same "after $path the set holds another size than shown"
  if [ "$path" = tip_pick ]; then
    # The set with the picked tip current, opened again last.
    cp "$E2E_WORK/after.png" "$E2E_WORK/picked.png"
    tips_menu v
    e2e_file_dialog 'ペン先集の保存' "$E2E_WORK/tips.pns"
    e2e_wait_file "$E2E_WORK/tips.pns"
  fi
done
# The opened set's current tip is the one picked first.
wait_caption "$E2E_WORK/picked.png" same "the opened set did not give the brush its tip"
e2e_alive "after the sizes"
e2e_pass
