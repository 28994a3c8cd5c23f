#!/usr/bin/env bash
# End to end: the material list windows in the running program. A click on the first entry of
# the pen radius list changes the pen-tip window's tip; the paper-tone list's menu creates a
# tone in the tone editor, saves the set, and after a delete opens it again; a pattern imported
# from an image file through the pattern list's menu, switched on in the tool box, fills the
# paper with its colour.
# Usage: materialWindows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
export E2E_TOOL_WINDOWS=1
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
red=$E2E_WORK/red.png
"$E2E_CONVERT" -size 8x8 xc:'#e01010' PNG24:"$red"
e2e_float_tools
e2e_start "$image"


# A crop W x H at X,Y of the display into FILE.
crop() { e2e_shot "$E2E_WORK/full.png"; "$E2E_CONVERT" "$E2E_WORK/full.png" -crop "$3x$4+$1+$2" +repage "$5"; }

e2e_paper_box '#3c8ad2' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; px=${pos%%+*}; py=${pos#*+}

# --- the pen radius list --------------------------------------------------------------------
e2e_tool_window '^ペン先$' 740 560
pen_x=740; pen_y=560
# The windows are placed where they cover neither the picture nor each other.
e2e_tool_window '^半径リスト' 300 440 0
crop 300 440 190 200 "$E2E_WORK/radius.png"
# The icons are drawn on #f8f8f8: their box starts at the first cell.
list=$(e2e_box "$E2E_WORK/radius.png" '#f8f8f8')
[ -n "$list" ] || e2e_fail "the radius list shows no icon list"
lpos=${list#*+}; lx=$((300 + ${lpos%%+*})); ly=$((440 + ${lpos#*+}))
crop "$pen_x" "$pen_y" 240 100 "$E2E_WORK/pen-before.png"
e2e_click $((lx + 14)) $((ly + 14))
pen_changed() {
  crop "$pen_x" "$pen_y" 240 100 "$E2E_WORK/pen-after.png"
  [ "$(e2e_diff_count "$E2E_WORK/pen-before.png" "$E2E_WORK/pen-after.png")" -gt 20 ]
}
e2e_until pen_changed || e2e_fail "a click on the radius list left the pen tip as it was"
e2e_alive "after the radius click"

# --- the paper-tone list: the tone editor and the set file ----------------------------------
e2e_tool_window '^用紙トーン' 520 440 t
tone_id=$E2E_TOOL_ID
# The menu bar of a window placed at X,Y: its first menu at X+35,Y+29.
e2e_menu_at "$tone_id" 555 469 n
e2e_wait_dialog 'トーンエディタ'
e2e_key Return
e2e_wait_closed 'トーンエディタ'
set=$E2E_WORK/tones.tns
e2e_menu_at "$tone_id" 555 469 v
e2e_file_dialog 'トーン集の保存' "$set"
e2e_wait_file "$set"
[ "$(head -c 4 "$set")" = "PTXR" ] || e2e_fail "the tone set is no set file"
count=$(od -An -tu2 -j16 -N2 "$set" | tr -d ' ')
[ "$count" = "4" ] || e2e_fail "the saved set holds $count tones, not the built-in three and the new one"
# Delete one tone, then open the saved set again (without saving the change).
e2e_menu_at "$tone_id" 555 469 d
crop 520 440 190 200 "$E2E_WORK/tones-deleted.png"
e2e_menu_at "$tone_id" 555 469 o
e2e_wait_dialog '実行確認'
e2e_key n
e2e_file_dialog 'トーン集を開く' "$set"
tones_reloaded() {
  crop 520 440 190 200 "$E2E_WORK/tones-reloaded.png"
  [ "$(e2e_diff_count "$E2E_WORK/tones-deleted.png" "$E2E_WORK/tones-reloaded.png")" -gt 20 ]
}
e2e_until tones_reloaded || e2e_fail "opening the saved tone set changed nothing"
e2e_alive "after the tone set"

# --- the pattern list: import, switch on, fill -----------------------------------------------
e2e_tool_window '^パターン' 560 180 k
e2e_menu_at "$E2E_TOOL_ID" 595 209 i
e2e_file_dialog 'パターン画像の取り込み' "$red"
e2e_tool_window '^ツール' 485 60
box_x=$((485 + 3)); box_y=$((60 + 20))
e2e_click $((box_x + 13)) $((box_y + 281))
# The bucket (row 6) fills the paper with the pattern.
e2e_click $((box_x + 14)) $((box_y + 2 + 75 + 12))
e2e_click $((px + 100)) $((py + 75))
e2e_wait_pixel $((px + 100)) $((py + 75)) '#e01010'

e2e_stop
e2e_pass
