#!/usr/bin/env bash
# End to end: the HSV window, the pen-tip set window and the file dialogs' favourite folders in
# the running program:
#  - a drag on the HSV window's hue slider and saturation and value typed into its fields make
#    the foreground (its chip and the RGB window's) a green, and the brush paints it;
#  - a click on a tip of the pen-tip set makes it the pen-tip window's; the tip is appended,
#    renamed through the name dialog (its field starts with the name; Cancel keeps it), the set
#    saved, the tip deleted, and the saved set opened again brings it back by its name;
#  - File > Open's favourite-folder button registers the dialog's folder, and choosing it from
#    the menu, which hangs inside the dialog, takes the dialog back there.
# Usage: materialSets_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
export E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

e2e_paper_box '#3c8ad2' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; px=${pos%%+*}; py=${pos#*+}

# True when the screen's pixel X,Y passes CHECK; sets got to its colour.
pixel_passes() {
  e2e_shot "$E2E_WORK/pixel.png"
  got=$(e2e_pixel "$E2E_WORK/pixel.png" "$1" "$2")
  e2e_colour_passes "$got" "$3"
}

# --- the HSV window -------------------------------------------------------------------------
# Client areas start 3 pixels in and below the 17-pixel caption.
e2e_tool_window '^HSVカラー$' 760 440
hsv_x=763; hsv_y=460
e2e_tool_window '^RGBカラー$' 800 590
rgb_x=803; rgb_y=610
# The hue slider (part 1 at 24, 10, 100 x 15) dragged to a third of its track: about 120
# degrees. Saturation and value (fields 5 and 8 at 130, 29 and 130, 49) typed.
e2e_drag $((hsv_x + 26)) $((hsv_y + 17)) $((hsv_x + 24 + 33)) $((hsv_y + 17)) 6
e2e_field_enter $((hsv_x + 142)) $((hsv_y + 37)) 255
e2e_field_enter $((hsv_x + 142)) $((hsv_y + 57)) 200
# A green of value 200 with a hue between 90 and 150 degrees.
green='g > 190 and r < 110 and b < 110'
e2e_until pixel_passes $((hsv_x + 24)) $((hsv_y + 78)) "$green" ||
  e2e_fail "the HSV window's chip shows $got"
e2e_until pixel_passes $((rgb_x + 24)) $((rgb_y + 78)) "$green" ||
  e2e_fail "the RGB window's chip shows $got"
chip=$got
# The brush paints the colour.
e2e_focus "$E2E_WIN"
e2e_drag $((px + 30)) $((py + 75)) $((px + 170)) $((py + 75)) 20
like_chip="abs(r - $((16#${chip:1:2}))) <= 12 and abs(g - $((16#${chip:3:2}))) <= 12"
like_chip+=" and abs(b - $((16#${chip:5:2}))) <= 12"
e2e_until pixel_passes $((px + 100)) $((py + 75)) "$like_chip" ||
  e2e_fail "the stroke shows $got, not the HSV window's $chip"
e2e_alive "after the HSV window"

# --- the pen-tip set --------------------------------------------------------------------------
e2e_tool_window '^ペン先$' 300 600
e2e_tool_window '^ペン先集$' 520 440
tips=$E2E_TOOL_ID
# The menu bar's first menu, ペン先(N), and the selector (part 0 at 12, 6, 166 x 16 below the
# menu bar) that names the current tip.
tips_menu() { e2e_menu_at "$tips" 555 470 "$@"; }
read -r sel_x sel_y < <(e2e_client_point "$tips" 12 6 1)
selector_shot() { e2e_region_shot "$sel_x" "$sel_y" 166 16 "$1"; }
# The pen-tip window's preview at its left.
e2e_region_shot 300 600 110 95 "$E2E_WORK/pen-before.png"
selector_shot "$E2E_WORK/first-tip.png"
# The third tip of the icon list (part 1 at 5, 25; cells 31 pixels apart).
read -r list_x list_y < <(e2e_client_point "$tips" 5 25 1)
e2e_click $((list_x + 2 + 2 * 31 + 15)) $((list_y + 16))
e2e_wait_region 300 600 110 95 "$E2E_WORK/pen-before.png" changed \
  "the pen-tip window did not take the chosen tip"
e2e_wait_region "$sel_x" "$sel_y" 166 16 "$E2E_WORK/first-tip.png" changed \
  "the selector does not name the chosen tip"

# 追加 appends the pen's tip under its name; 名前 renames it: the dialog's field holds that name.
tips_menu a
selector_shot "$E2E_WORK/appended.png"
tips_menu n
e2e_wait_dialog '^名前の変更$'
e2e_key End
e2e_type x
e2e_key Return
e2e_wait_closed '名前の変更'
e2e_wait_region "$sel_x" "$sel_y" 166 16 "$E2E_WORK/appended.png" changed \
  "the selector does not show the new name"
selector_shot "$E2E_WORK/renamed.png"
# Cancel keeps the name.
tips_menu n
e2e_wait_dialog '^名前の変更$'
e2e_key ctrl+a
e2e_type zz
e2e_key Escape
e2e_wait_closed '名前の変更'
e2e_wait_region "$sel_x" "$sel_y" 166 16 "$E2E_WORK/renamed.png" same \
  "a cancelled rename changed the tip's name"

# ペン先集の保存: the set of eight tips, the appended one under its new name.
set_file=$E2E_WORK/tips.pns
tips_menu v
e2e_file_dialog 'ペン先集の保存' "$set_file"
e2e_wait_file "$set_file"
[ "$(head -c 4 "$set_file")" = PSPK ] || e2e_fail "the saved set is no pen-tip set"
count=$(od -An -tu2 -j16 -N2 "$set_file" | tr -d ' ')
[ "$count" = 8 ] || e2e_fail "the saved set holds $count tips, not the seven built-in and one more"
holds() { grep -qaF "$(printf '%s' "$1" | iconv -f UTF-8 -t CP932)" "$set_file"; }
holds 'ブラシ2x' || e2e_fail "the saved set does not hold the renamed tip"
! holds zz || e2e_fail "the saved set holds the cancelled name"

# 削除 takes the tip out; ペン先集を開く (not saving the change) brings it back: chosen from the
# selector's menu, last item, it is named as renamed.
tips_menu d
e2e_wait_region "$sel_x" "$sel_y" 166 16 "$E2E_WORK/renamed.png" changed \
  "the deleted tip is still current"
tips_menu o
e2e_wait_dialog '実行確認'
e2e_key n
e2e_file_dialog 'ペン先集を開く' "$set_file"
e2e_click $((sel_x + 83)) $((sel_y + 8))
e2e_wait_popup 1 "the selector's menu did not open"
e2e_key Up Return
e2e_wait_popup 0 "the selector's menu stayed open"
e2e_wait_region "$sel_x" "$sel_y" 166 16 "$E2E_WORK/renamed.png" same \
  "the opened set's last tip is not the renamed one"
e2e_no_warning_box "after the pen-tip set"

# --- favourite folders of the file dialogs ----------------------------------------------------
mkdir -p "$E2E_WORK/fav" "$E2E_WORK/elsewhere"
"$E2E_CONVERT" -size 60x40 xc:'#c83c8a' PNG24:"$E2E_WORK/fav/fav.png"
e2e_focus "$E2E_WIN"
e2e_key ctrl+o
e2e_wait_dialog '^開く$'
open_dialog=$E2E_DIALOG
# Goes to FOLDER by its path typed into the name field.
dialog_to() {
  e2e_key ctrl+a
  e2e_type "$1/"
  e2e_key Return
}
# The folder button sits at the right end of the dialog's top row; its menu opens with its
# right edge at the button's bottom-right corner, inside the dialog and on the screen. Sets
# menu to the menu's "X Y W H".
folder_menu() {
  local dx dy dw dh
  read -r dx dy dw dh < <(e2e_window_rect "$open_dialog")
  local bx=$((dx + dw - 23)) by=$((dy + 23))
  e2e_click "$bx" "$by"
  e2e_wait_popup 1 "the favourite-folder button opened no menu"
  local mx my mw mh
  read -r mx my mw mh < <(e2e_window_rect "$(e2e_popups | head -n 1)")
  menu="$mx $my $mw $mh"
  [ "$mx" -ge "$dx" ] && [ $((mx + mw)) -le $((dx + dw)) ] && [ "$mx" -ge 0 ] &&
    [ $((mx + mw)) -le 1024 ] && [ $((my + mh)) -le 768 ] ||
    e2e_fail "the folder menu ($menu) leaves the dialog ($dx $dy $dw $dh) or the screen"
  [ $((mx + mw)) -gt "$bx" ] && [ "$my" -gt "$by" ] && [ "$my" -le $((by + 20)) ] ||
    e2e_fail "the folder menu ($menu) does not hang from the button at $bx,$by"
}
dialog_to "$E2E_WORK/fav"
# フォルダを登録, then elsewhere, then the favourite: a name typed there is read from it.
folder_menu
e2e_key Down Return
e2e_wait_popup 0 "the folder menu stayed open"
dialog_to "$E2E_WORK/elsewhere"
folder_menu
e2e_key Down Down Return
e2e_wait_popup 0 "the folder menu stayed open"
e2e_focus "$open_dialog"
e2e_key ctrl+a
e2e_type fav.png
e2e_key Return
e2e_until e2e_title_has fav.png ||
  e2e_fail "the favourite folder was not the dialog's: '$(xdotool getwindowname "$E2E_WIN")'"
e2e_alive "after the favourite folders"
e2e_pass
