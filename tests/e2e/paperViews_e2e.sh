#!/usr/bin/env bash
# End to end: the commands of the paper windows, each from its menu, as a table of steps with
# what the screen shows afterwards.
#  - View > new view (表示(&V) > 新規ビュー(&N)) shows the picture in a second window, and an
#    edit (Filter > negative) changes it in both.
#  - Window > paper window (ウインドウ(&W) > 用紙ウインドウ(&M)): side by side, one above the
#    other, cascaded (the grey client area shows), maximised (it does not), restored, and the
#    icons arranged; View > fill the window (ウインドウサイズの調整(&W)) covers the client area.
#  - Window > tool bar and status bar (ツールバーを表示(&B), ステータスバーを表示(&N)) hide
#    and show the bars: the paper window grows and shrinks.
#  - File > grid defaults (ファイル(&F) > グリッド・ガイド設定(&R)...) stores the dialog's values
#    as the settings; File > re-initialise the tablet (タブレットの再初期化(&T)) finds no
#    tablet and only sounds the warning: no box, and the menus answer at once.
# Usage: paperViews_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

blue='#3c8ad2'
negative='#c3752d'
grey='#909090'
picture=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 160x120 xc:"$blue" PNG24:"$picture"
e2e_start "$picture"

# The client area of the main window, below its menu and tool bars and above its status bar,
# and its halves.
client='980x600+10+90'
# The same below the title bar of a window at its top and left of the scroll bars.
inside='940x540+10+110'
left='480x600+10+90'
right='480x600+510+90'
top='980x300+10+85'
bottom='980x300+10+400'

# Waits until the bounding box of COLOUR on the screen has a size matching the pattern SIZE
# (WxH, a regular expression); sets box.
wait_box_like() {
  box=""
  e2e_until box_like "$1" "$2" || e2e_fail "$3: the $1 box is '$box', not $2"
}
# True when the bounding box of COLOUR on the screen has a size matching SIZE; sets box.
box_like() {
  e2e_shot "$E2E_WORK/now.png"
  box=$(e2e_box "$E2E_WORK/now.png" "$1")
  [[ ${box%%+*} =~ ^$2$ ]]
}
# Waits until the picture in COLOUR shows in both REGIONs (a view each) and nowhere in the
# other colour OLD.
in_both() {
  e2e_wait_colour_in "$1" "$3" 500 '' "$5: the first view"
  e2e_wait_colour_in "$1" "$4" 500 '' "$5: the second view"
  e2e_wait_colour_in "$2" "$client" 0 0 "$5: a view still shows $2"
}

wait_box_like "$blue" 160x120 "the picture at the start"

# keys|what the screen shows afterwards (a check, evaluated after the keys)
steps=(
  "alt+v n|true"
  "alt+w m v|in_both \$blue \$negative \$left \$right 'two views side by side'"
  "alt+t n|in_both \$negative \$blue \$left \$right 'the negative in both views'"
  "alt+w m h|in_both \$negative \$blue \$top \$bottom 'two views one above the other'"
  "alt+w m c|e2e_wait_colour_in \$grey \$client 200 '' 'the grey client area beside cascaded windows'"
  "alt+w m m|e2e_wait_colour_in \$grey \$inside 0 0 'grey beside the maximised window'"
  "alt+w m n|e2e_wait_colour_in \$grey \$client 200 '' 'the grey client area after restoring'"
  "alt+w m a|e2e_wait_colour_in \$grey \$client 200 '' 'the grey client area after arranging the icons'"
  "alt+v w|e2e_wait_colour_in \$grey \$inside 0 0 'grey beside the window that fills the client area'"
)
for step in "${steps[@]}"; do
  e2e_focus "$E2E_WIN"
  # shellcheck disable=SC2086 # the keys are separate words
  e2e_key ${step%%|*}
  eval "${step#*|}"
done

# The bars: hidden, the strip they took shows something else; shown again, it is as before.
# Waits until the strip REGION differs from the one taken before in more (OP -gt) or fewer
# (-lt) than LIMIT pixels.
wait_strip() { e2e_until strip_differs "$@"; }
strip_differs() {
  local changed
  e2e_shot "$E2E_WORK/now.png"
  "$E2E_CONVERT" "$E2E_WORK/now.png" -crop "$1" +repage "$E2E_WORK/strip.png"
  changed=$(e2e_diff_count "$E2E_WORK/before.png" "$E2E_WORK/strip.png")
  [ "$changed" "$2" "$3" ]
}
for bar in 'b|990x24+5+26|the tool bar' 'n|990x12+5+724|the status bar'; do
  IFS='|' read -r key region what <<<"$bar"
  e2e_shot "$E2E_WORK/now.png"
  "$E2E_CONVERT" "$E2E_WORK/now.png" -crop "$region" +repage "$E2E_WORK/before.png"
  e2e_window_menu "$key"
  wait_strip "$region" -gt 500 || e2e_fail "hiding $what left its strip as it was"
  e2e_window_menu "$key"
  wait_strip "$region" -lt 50 || e2e_fail "showing $what again did not bring it back"
done

# The grid defaults: the kind list (種類(&G)) one up, to vertical lines, and OK. Three items of
# the File menu share R, two share T: the key steps to the next of them.
e2e_focus "$E2E_WIN"
e2e_key alt+f r r r Return
e2e_wait_dialog 'グリッド・ガイド設定'
e2e_key alt+g Up Return
e2e_wait_closed 'グリッド・ガイド設定'

# No tablet on the virtual display: a beep, no box; the File menu opens again straight after.
e2e_focus "$E2E_WIN"
e2e_key alt+f t t Return
e2e_wait_popup 0 "the File menu stayed open"
e2e_key alt+f
e2e_wait_popup 1 "the File menu did not open after the tablet's re-initialisation"
e2e_key Escape Escape
e2e_wait_popup 0 "the File menu did not close"
e2e_no_warning_box "after the tablet's re-initialisation"

settings=$XDG_CONFIG_HOME/Vestrel/Morvane.ini
e2e_focus "$E2E_WIN"
e2e_key alt+f x
e2e_wait_dialog '.'
e2e_key n
e2e_poll e2e_ended || e2e_fail "the program did not end"
E2E_PID=""
grep -qi '^gridtype=2' "$settings" || e2e_fail "the grid kind was not stored: $(grep -i '^grid' "$settings")"
e2e_pass
