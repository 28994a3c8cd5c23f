#!/usr/bin/env bash
# End to end: the layer and mask windows' own menus in the running program. Each menu is opened
# where a user opens it (the floating window's menu bar, a row's right click, the docked tab's
# menu mark) and one of its items, chosen by its key, changes the window's rows:
#   menu                         item                       effect
#   layer bar 編集(E)             変型 > 上下反転             the picture's thumbnail turns over
#   layer bar レイヤ(L)           標準レイヤの追加            a row more
#   colour layer's row           レイヤフォルダの作成        a folder row
#   folder's row                 レイヤフォルダの解除        the folder row goes
#   colour layer's row           単色レイヤの追加            a single-colour row
#   single-colour layer's row    カラーレイヤに変換          the row shows a thumbnail
#   selection's row              すべて選択                  the selection's preview fills
#   below the mask rows          選択範囲 => 新規マスク      a mask row
#   mask's row                   マスクの反転                the mask's preview inverts
#   mask bar マスク(M)            マスクの削除                the mask row goes
#   docked layer tab             レイヤの複製                a row more
#   docked mask tab              選択範囲 => 新規マスク      a mask row
# Usage: listWndMenus_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/two.png
e2e_red_over_blue "$image"
e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start "$image"

# The two windows side by side at the right, above the other tool windows.
e2e_tool_window '^レイヤ$' 790 30
LW=$E2E_TOOL_ID
e2e_tool_window '^選択範囲$' 790 340
MW=$E2E_TOOL_ID
xdotool windowraise "$LW" windowraise "$MW"

# The screen point of the layer list's row R (0 at the top), at its name; of the mask list's.
layer_row() { e2e_client_point "$LW" 102 $((51 + 34 * $1 + 17)) 1; }
mask_row() { e2e_client_point "$MW" 102 $((3 + 34 * $1 + 17)) 1; }
# The titles of a floating window's menu bar: the first and the second menu.
e2e_geometry "$LW"
layer_bar1="$((X + 35)) $((Y + 30))"
layer_bar2="$((X + 98)) $((Y + 30))"

# shellcheck disable=SC2086 # the points are two words
{
  e2e_menu_changes "$LW" $layer_bar2 1 "編集 > 変型 > 上下反転" h t
  e2e_menu_changes "$LW" $layer_bar1 1 "レイヤ > 標準レイヤの追加" s
  e2e_menu_changes "$LW" $(layer_row 0) 3 "layer row > レイヤフォルダの作成" j
  e2e_menu_changes "$LW" $(layer_row 0) 3 "folder row > レイヤフォルダの解除" u
  e2e_menu_changes "$LW" $(layer_row 0) 3 "layer row > 単色レイヤの追加" 1
  e2e_menu_changes "$LW" $(layer_row 0) 3 "single-colour row > カラーレイヤに変換" 3
  e2e_menu_changes "$MW" $(mask_row 0) 3 "selection row > すべて選択" a
  read -r bx by <<<"$(e2e_client_point "$MW" 102 $((3 + 34 + 10)) 1)"
  e2e_menu_changes "$MW" "$bx" "$by" 3 "below the rows > 選択範囲 => 新規マスク" s
  e2e_menu_changes "$MW" $(mask_row 1) 3 "mask row > マスクの反転" i
  e2e_geometry "$MW"
  e2e_menu_changes "$MW" $((X + 35)) $((Y + 30)) 1 "マスク > マスクの削除" d
}
e2e_alive "after the floating windows' menus"
e2e_stop

# Again with the tool windows docked as they start (no stored layout): the layer and mask
# windows are tabs of one docking base, each with its menu mark.
rm -f "$XDG_CONFIG_HOME/Vestrel/Morvane.ini"
E2E_TOOL_WINDOWS=1 e2e_start "$image"
e2e_docked_menu_marks
e2e_menu_changes "$E2E_BASE" "$E2E_MARK_X" "${E2E_MARKS[0]}" 1 "layer tab > レイヤの複製" c
# A selection for the mask tab's first item.
e2e_focus "$E2E_WIN"
e2e_key ctrl+a
e2e_menu_changes "$E2E_BASE" "$E2E_MARK_X" "${E2E_MARKS[1]}" 1 \
  "mask tab > 選択範囲 => 新規マスク" Down Return

e2e_alive "after the docked tabs' menus"
e2e_pass
