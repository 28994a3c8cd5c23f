#!/usr/bin/env bash
# End to end: the menu bar reaches the document's commands, by mnemonic keys and by the mouse.
#  - Filter > negative changes the picture on the screen; Edit > undo takes it back.
#  - View > flip swaps the picture's halves on the screen, View > zoom in enlarges it and View >
#    100 % brings it back.
#  - Layer > new standard layer (by the mouse), duplicate and merge down change the layers that
#    File > save as writes to a PSD file; after Edit > undo the next save has the merged layer
#    back.
#  - Selection > select all and invert (of everything: nothing) leave nothing to copy to a new
#    layer; Edit > undo selects all again and the copy adds a layer.
# Usage: menuBar_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

green='#12ab34'
red='#c80a5a'
# Their negatives.
green_neg='#ed54cb'
red_neg='#37f5a5'
image=$E2E_WORK/picture.png
"$E2E_CONVERT" -size 40x30 xc:"$green" -fill "$red" -draw 'rectangle 20,0 39,29' PNG24:"$image"
e2e_start "$image"

shot=$E2E_WORK/shot.png
# Waits until CONDITION (a shell expression over $shot) holds on a fresh screenshot.
shot_holds() {
  e2e_shot "$shot"
  eval "$1"
}
until_shot() { e2e_until shot_holds "$1"; }
size_of() { local b; b=$(e2e_box "$shot" "$1"); echo "${b%%+*}"; }
x_of() { local b p; b=$(e2e_box "$shot" "$1"); p=${b#*+}; echo "${p%%+*}"; }

until_shot '[ "$(size_of $green)" = 20x30 ] && [ "$(size_of $red)" = 20x30 ]' ||
  e2e_fail "picture not shown at 100 %"
# Filter > negative (フィルタ(&T) > ネガポジ反転(&N)), then Edit > undo (編集(&E) > 元に戻す(&U)).
e2e_key alt+t n
until_shot '[ "$(size_of $green_neg)" = 20x30 ] && [ "$(size_of $red_neg)" = 20x30 ]' ||
  e2e_fail "the negative filter did not change the picture"
e2e_key alt+e u
until_shot '[ "$(size_of $green)" = 20x30 ] && [ "$(size_of $red)" = 20x30 ]' ||
  e2e_fail "undo did not take the filter back"

# View > flip (表示(&V) > 左右反転(&P)): red now left of green; again: back.
e2e_key alt+v p
until_shot '[ "$(x_of $red)" -lt "$(x_of $green)" ]' || e2e_fail "the view was not flipped"
e2e_key alt+v p
until_shot '[ "$(x_of $green)" -lt "$(x_of $red)" ]' || e2e_fail "the view was not flipped back"

# View > zoom in (拡大表示(&I)) enlarges the picture; View > 100 % (ピクセル等倍表示(&E)).
e2e_key alt+v i
until_shot 'w=$(size_of $green); [ -n "$w" ] && [ "${w%%x*}" -gt 20 ]' ||
  e2e_fail "zooming in did not enlarge the picture: $(size_of $green)"
e2e_key alt+v e
until_shot '[ "$(size_of $green)" = 20x30 ]' || e2e_fail "100 % did not come back"

layers_of() { identify "$1" 2>/dev/null | wc -l; }
# File > save as (ファイル(&F) > 名前を付けて保存(&A)).
save_as() {
  local dialog
  e2e_focus "$E2E_WIN"
  e2e_key alt+f a
  # The save dialog: the program's window that is not the main one.
  e2e_wait_dialog '.'
  dialog=$E2E_DIALOG
  e2e_key ctrl+a
  e2e_type "$1"
  e2e_key Return
  e2e_wait_file "$1"
  e2e_until eval '! xdotool search --onlyvisible --pid "$E2E_PID" --name . 2>/dev/null | grep -qx "$dialog"' ||
    e2e_fail "the save dialog did not close"
}
save_as "$E2E_WORK/opened.psd"
opened=$(layers_of "$E2E_WORK/opened.psd")

# The menus of the bar, found where the keys open them: the Layer menu's pop-up opens right
# below its title.
popup_found() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$E2E_PID" --class '' 2>/dev/null); do
    [ "$id" = "$E2E_WIN" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$id")"
    # A menu's pop-up: below the menu bar, smaller than the main window.
    if [ "$Y" -gt 0 ] && [ "$HEIGHT" -gt 100 ] && [ "$WIDTH" -gt 100 ] && [ "$WIDTH" -lt 900 ]; then
      echo "$X $Y $WIDTH $HEIGHT"
      return 0
    fi
  done
  return 1
}
popup_geometry() { e2e_until popup_found; }
e2e_key alt+l
read -r mx my mw mh < <(popup_geometry) || e2e_fail "the Layer menu did not open"
e2e_key Escape Escape
# The mouse: the Layer title, then its first item, new standard layer (標準レイヤの追加(&S)).
e2e_click $((mx + 12)) $((my - 10))
read -r mx2 my2 _ _ < <(popup_geometry) || e2e_fail "clicking the Layer title opened no menu"
[ "$mx2" = "$mx" ] || e2e_fail "the click opened another menu ($mx2, not $mx)"
e2e_click $((mx + 30)) $((my + 12))
# Layer > duplicate (レイヤの複製(&C)) by keys, then Layer > merge down > merge down.
e2e_key alt+l c
e2e_key alt+l b b

save_as "$E2E_WORK/merged.psd"
merged=$(layers_of "$E2E_WORK/merged.psd")
e2e_key alt+e u
save_as "$E2E_WORK/unmerged.psd"
unmerged=$(layers_of "$E2E_WORK/unmerged.psd")
# The new layer and its duplicate, merged into one; undone, two.
[ "$merged" -eq $((opened + 1)) ] ||
  e2e_fail "a new layer, its duplicate and a merge made $merged layers of $opened"
[ "$unmerged" -eq $((merged + 1)) ] ||
  e2e_fail "undoing the merge did not give the layer back ($merged, then $unmerged)"

# Selection > select all (選択範囲(&S) > すべて選択(&A)), then invert (選択範囲の反転(&I)):
# nothing is selected, so Selection > copy to a new layer (選択領域を新規レイヤにコピー(&C)) is
# off and adds nothing. Edit > undo selects all again, and the copy adds a layer.
e2e_key alt+s a alt+s i alt+s c Escape
e2e_key alt+e u alt+s c
save_as "$E2E_WORK/selected.psd"
selected=$(layers_of "$E2E_WORK/selected.psd")
[ "$selected" -eq $((unmerged + 1)) ] ||
  e2e_fail "select all, invert and undo did not leave one selection copied ($unmerged, then $selected)"
e2e_alive "after the menu commands"
e2e_stop
e2e_pass
