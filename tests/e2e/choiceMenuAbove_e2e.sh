#!/usr/bin/env bash
# e2e screen: 1280x1200
# End to end: the menu of a choice field low on the screen. The layer window's blend field
# opens its menu below itself where there is room; moved down until the menu would run off the
# screen's bottom below the field (though the field's top still leaves room for it), the menu
# opens above the field and leaves it uncovered.
# Usage: choiceMenuAbove_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
E2E_TOOL_WINDOWS=1 e2e_start "$image"

screen_h=1200
win_y=200
e2e_tool_window '^レイヤ$' 600 "$win_y"
layers=$E2E_TOOL_ID

# Clicks the blend field (part 1 at 34,8, 69 x 17, below the window's menu bar) and sets
# menu_y and menu_h to the place of the menu it opens.
open_blend_menu() {
  local cx cy
  read -r cx cy < <(e2e_client_point "$layers" 68 16 1)
  e2e_click "$cx" "$cy"
  e2e_wait_popup 1 "no blend menu opened from the layer window's field"
  e2e_geometry "$(e2e_popups | head -n 1)"
  menu_y=$Y menu_h=$HEIGHT
  e2e_key Escape
  e2e_wait_popup 0 "the blend menu stayed open after Escape"
}

# High on the screen the menu opens right below the field: its top is the field's bottom.
open_blend_menu
field_top=$((menu_y - 17))
# The field's top where the menu would just fit below it, were the field no higher than a line.
low_top=$((screen_h - menu_h - 5))
[ "$low_top" -ge "$menu_h" ] || e2e_fail "the screen is too low for the test: the menu is $menu_h high"
xdotool windowmove "$layers" 600 $((win_y + low_top - field_top))
e2e_settle
open_blend_menu
[ $((menu_y + menu_h)) -le "$low_top" ] ||
  e2e_fail "the blend menu low on the screen covers its field: $menu_y + $menu_h, the field at $low_top"

e2e_alive "after the blend menus"
e2e_pass
