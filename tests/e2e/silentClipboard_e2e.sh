#!/usr/bin/env bash
# End to end: another program on the clipboard never holds this one up, and the Edit menu's
# paste as a new layer (新規レイヤとして貼り付け) follows what the clipboard holds. Other programs
# are played by tests/e2e/selectionOwner.py; the Edit menu's picture tells whether the paste is
# enabled.
#  1. An empty clipboard leaves the paste disabled; a copy of the whole picture enables it.
#  2. A program serving text only: the paste is disabled.
#  3. A program that takes the clipboard and never answers: while a window manager's ping
#     (tests/e2e/wmPing.py) goes out all the time, the pointer moves over the paper and the
#     File and Edit menus open; every ping is answered and the paste stays disabled.
#  4. A program serving a PNG picture in pieces: the paste is enabled and Ctrl+V pastes the
#     picture as a new layer.
#  5. A program that names a picture but never sends it: Ctrl+V gives up after a while and
#     says so (a warning), and the paper is as it was. Afterwards text from another program
#     disables the paste again and a copy enables it.
# Usage: silentClipboard_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
# Seconds a ping may go unanswered: a bound on a hang, far above a healthy answer and far below
# the many seconds a program waiting on a silent clipboard owner stays deaf.
pingLimit=${E2E_PING_LIMIT:-10}

blue='#3c8ad2'
green='#20c040'
"$E2E_CONVERT" -size 400x300 xc:"$blue" PNG24:"$E2E_WORK/p.png"
# Stored without compression, so that it takes many pieces.
"$E2E_CONVERT" -size 120x90 xc:"$green" -define png:compression-level=0 PNG24:"$E2E_WORK/g.png"
e2e_start "$E2E_WORK/p.png"
e2e_wait_box "$blue" 400x300
pos=${box#*+}
px=${pos%%+*}
py=${pos#*+}

# Opens the Edit menu with its keys, the pointer away from it, keeps its picture in FILE and
# closes it again.
edit_menu_shot() {
  local shown menu
  shown=$(e2e_all_windows)
  xdotool mousemove 1015 760
  e2e_focus "$E2E_WIN"
  e2e_key alt+e
  menu=$(e2e_open_menus "$shown" | head -n 1)
  [ -n "$menu" ] || e2e_fail "the Edit menu did not open"
  import -window "$menu" "$1"
  e2e_close_menus "$shown"
}
# True when the Edit menu looks as in FILE.
edit_menu_is() {
  edit_menu_shot "$E2E_WORK/menu.png"
  [ "$(e2e_diff_count "$1" "$E2E_WORK/menu.png")" -eq 0 ]
}


# 1. Disabled with an empty clipboard, enabled by a copy (全体のコピー).
edit_menu_shot "$E2E_WORK/disabled.png"
e2e_key alt+e c
edit_menu_shot "$E2E_WORK/enabled.png"
[ "$(e2e_diff_count "$E2E_WORK/disabled.png" "$E2E_WORK/enabled.png")" -gt 0 ] ||
  e2e_fail "a copy did not enable the paste"

# 2. Text only.
e2e_take_clipboard text "not a picture"
e2e_until edit_menu_is "$E2E_WORK/disabled.png" || e2e_fail "the paste is enabled for text"

# 3. A silent owner, and the window manager's pings all along.
e2e_take_clipboard silent
e2e_ping_start "$pingLimit"
# The pointer moves over the paper, each move handled before the pings that follow it.
for i in $(seq 0 19); do
  xdotool mousemove $((px + 20 + i * 15)) $((py + 40 + i * 10))
  e2e_answering 2 "the pointer moved over the paper"
done
shown=$(e2e_all_windows)
for keys in alt+f alt+e alt+l; do
  xdotool key --clearmodifiers "$keys"
  e2e_answering 5 "a menu opened ($keys)"
  e2e_close_menus "$shown"
done
edit_menu_is "$E2E_WORK/disabled.png" || e2e_fail "the paste is enabled for a silent clipboard"
e2e_answering 5 "the Edit menu was open"
e2e_ping_stop "the silent owner held the clipboard"

# 4. A picture in pieces, pasted as a new layer where the paper starts.
e2e_take_clipboard png "$E2E_WORK/g.png" 4096
e2e_until edit_menu_is "$E2E_WORK/enabled.png" || e2e_fail "the paste is not enabled for a picture"
e2e_key ctrl+v
e2e_wait_box "$green" 120x90
[ "${box#*+}" = "$px+$py" ] || e2e_fail "the picture was not pasted: $green at $box"

# 5. A picture named but never sent: the paste gives up with a warning, the paper unchanged.
e2e_take_clipboard formats
e2e_settle
e2e_shot "$E2E_WORK/before.png"
"$E2E_CONVERT" "$E2E_WORK/before.png" -crop "400x300+$px+$py" +repage "$E2E_WORK/paper0.png"
e2e_key ctrl+v
e2e_wait_dialog '警告'
e2e_key Return
e2e_wait_closed '警告'
e2e_shot "$E2E_WORK/after.png"
"$E2E_CONVERT" "$E2E_WORK/after.png" -crop "400x300+$px+$py" +repage "$E2E_WORK/paper1.png"
[ "$(e2e_diff_count "$E2E_WORK/paper0.png" "$E2E_WORK/paper1.png")" -eq 0 ] ||
  e2e_fail "the paper changed after a paste that got nothing"
# Text from another program disables the paste again, and a copy enables it.
e2e_take_clipboard text "not a picture"
edit_menu_shot "$E2E_WORK/disabled2.png"
e2e_key alt+e c
e2e_until eval '! edit_menu_is "$E2E_WORK/disabled2.png"' || e2e_fail "a copy after the warning failed"

e2e_pass
