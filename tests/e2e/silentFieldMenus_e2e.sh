#!/usr/bin/env bash
# End to end: with another program holding the clipboard or the X selection and never
# answering, the text fields' context menus, paste keys and middle clicks never hold the program
# up, and a paste that waits for the data ends with a warning; with text on the clipboard their
# menu pastes it. Other programs are played by tests/e2e/selectionOwner.py; a window manager's
# ping (tests/e2e/wmPing.py) goes out all the time a silent owner holds the clipboard.
#  1. The blur dialog (ぼかし) is open: a right click in its number field opens the field's menu
#     and every ping is answered; Shift+Insert in the field too.
#  2. The new layer dialog (レイヤの新規作成) is open: a right click in its name field opens the
#     field's menu and every ping is answered; Ctrl+V in the field too. Another program takes
#     the X selection and never answers: a middle click in the field waits for it, every ping
#     answered, and ends with the warning that the clipboard does not answer.
#  3. The text tool's window (文字入力) is open with "abc" in its text field: a right click in
#     the text field and in its size field (a spin box) opens their menus, Ctrl+V and
#     Shift+Insert are pressed in both, a middle click in the text field waits for the silent
#     X selection as in 2, every ping is answered, and the text (its preview on the paper) is as
#     it was.
#  4. Another program serves "XYZ": the text field's menu pastes it (its paste key P), and the
#     preview grows.
#  5. Another program names text and a picture on the clipboard but never sends them: Ctrl+V in
#     the new layer dialog's name field, Ctrl+V on the paper (paste as a new layer) and Edit >
#     新規画像として貼り付け each wait for the data, every ping answered, and end with the warning.
# The longest answer to a ping while each field was at work is printed.
# Usage: silentFieldMenus_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
# Seconds a ping may go unanswered: a bound on a hang, far above a healthy answer and below the
# five seconds the desktop's clipboard waits for an owner on each question.
pingLimit=${E2E_PING_LIMIT:-3}

blue='#3c8ad2'
"$E2E_CONVERT" -size 400x300 xc:"$blue" PNG24:"$E2E_WORK/p.png"
e2e_start "$E2E_WORK/p.png"
e2e_wait_box "$blue" 400x300
pos=${box#*+}
px=${pos%%+*}
py=${pos#*+}
paper="400x300+$px+$py"

# The middle of what changed in WINDOW between the pictures FILE1 and FILE2 of it, in screen
# coordinates: fx, fy.
changed_middle() {
  local changed size at
  changed=$("$E2E_CONVERT" "$2" "$3" -compose difference -composite -threshold 0 -format '%@' info:)
  size=${changed%%+*}
  at=${changed#*+}
  [ -n "$changed" ] && [ "${size%%x*}" -gt 0 ] || e2e_fail "nothing changed in the window"
  e2e_geometry "$1"
  fx=$((X + ${at%%+*} + ${size%%x*} / 2))
  fy=$((Y + ${at#*+} + ${size#*x} / 2))
}

# Right-clicks at fx, fy: the field's menu opens while the pings go on; it is closed again.
menu_answers() {
  local shown
  shown=$(e2e_all_windows)
  xdotool mousemove "$fx" "$fy"
  e2e_settle
  xdotool click 3
  e2e_answering 5 "the menu of $1 opened"
  [ -n "$(e2e_open_menus "$shown")" ] || e2e_fail "no menu opened in $1"
  e2e_close_menus "$shown"
  e2e_answering 2 "the menu of $1 closed"
}

# Another program takes the X selection and never answers: a middle click at fx, fy in FIELD of
# the window E2E_DIALOG waits for it while the pings go on and ends with the warning, which is
# answered; the window has the focus again.
middle_click_waits() {
  local owner line window=$E2E_DIALOG
  exec {owner}< <(exec "$E2E_PYTHON" "$(dirname "$0")/selectionOwner.py" primary silent)
  primaryPid=$!
  read -r line <&"$owner" && [ "$line" = owned ] || e2e_fail "no client took the X selection"
  e2e_ping_mark
  xdotool mousemove "$fx" "$fy" click 2
  e2e_wait_dialog '警告'
  e2e_still_answering "a middle click in $1 waited"
  e2e_key Return
  e2e_wait_closed '警告'
  kill "$primaryPid" 2>/dev/null || true
  exec {owner}<&-
  E2E_DIALOG=$window
  e2e_focus "$E2E_DIALOG"
}
primaryPid=""
trap '[ -z "$primaryPid" ] || kill "$primaryPid" 2>/dev/null || true; e2e_cleanup' EXIT

# Sets n to the number of the paper's pixels that are not blue: the text of the preview.
previewed() {
  e2e_shot "$E2E_WORK/paper.png"
  n=$("$E2E_CONVERT" "$E2E_WORK/paper.png" -crop "$paper" +repage -alpha off -fill black \
    +opaque "$blue" -fill white -opaque "$blue" -format '%[fx:round((1-mean)*w*h)]' info:)
}
more_than() { previewed && [ "$n" -gt "$1" ]; }

e2e_take_clipboard silent
e2e_ping_start "$pingLimit"

# 1. The blur dialog's number field (広さ(&V)), found where selecting its text changes the
#    dialog.
e2e_focus "$E2E_WIN"
e2e_key alt+t v
e2e_wait_dialog 'ぼかし'
e2e_key alt+v End shift+Home
import -window "$E2E_DIALOG" "$E2E_WORK/selected.png"
e2e_key End
import -window "$E2E_DIALOG" "$E2E_WORK/caret.png"
changed_middle "$E2E_DIALOG" "$E2E_WORK/selected.png" "$E2E_WORK/caret.png"
menu_answers "the blur dialog's number field"
e2e_focus "$E2E_DIALOG"
e2e_key shift+Insert
e2e_answering 3 "Shift+Insert in the number field"
e2e_key Escape
e2e_wait_closed 'ぼかし'

# 2. The new layer dialog's name field, found where typing into it changes the dialog.
e2e_focus "$E2E_WIN"
e2e_key ctrl+shift+n
e2e_wait_dialog 'レイヤの新規作成'
e2e_key alt+n
import -window "$E2E_DIALOG" "$E2E_WORK/unnamed.png"
e2e_type abc
import -window "$E2E_DIALOG" "$E2E_WORK/named.png"
changed_middle "$E2E_DIALOG" "$E2E_WORK/unnamed.png" "$E2E_WORK/named.png"
menu_answers "the new layer dialog's name field"
e2e_focus "$E2E_DIALOG"
xdotool key --clearmodifiers ctrl+v
e2e_answering 3 "ctrl+v in the name field"
middle_click_waits "the new layer dialog's name field"
e2e_key Escape
e2e_wait_closed 'レイヤの新規作成'

# 3. The text tool's window beside the paper: its text field with "abc" in it and on the
#    paper, then its size field.
xdotool mousemove $((px + 20)) $((py + 20))
e2e_focus "$E2E_WIN"
e2e_key t
e2e_click $((px + 20)) $((py + 20))
e2e_wait_dialog '文字入力'
xdotool windowmove "$E2E_DIALOG" 720 100
e2e_focus "$E2E_DIALOG"
import -window "$E2E_DIALOG" "$E2E_WORK/untyped.png"
e2e_type abc
import -window "$E2E_DIALOG" "$E2E_WORK/typed.png"
changed_middle "$E2E_DIALOG" "$E2E_WORK/untyped.png" "$E2E_WORK/typed.png"
e2e_key alt+p
n=0
e2e_until more_than 0 || e2e_fail "the preview shows no text"
typed=$n
menu_answers "the text tool's field"
e2e_focus "$E2E_DIALOG"
xdotool mousemove "$fx" "$fy"
e2e_click "$fx" "$fy"
for key in ctrl+v shift+Insert; do
  xdotool key --clearmodifiers "$key"
  e2e_answering 3 "$key in the text tool's field"
done
middle_click_waits "the text tool's field"
textX=$fx
textY=$fy
e2e_focus "$E2E_DIALOG"
e2e_key alt+s End shift+Home
import -window "$E2E_DIALOG" "$E2E_WORK/sizeSelected.png"
e2e_key End
import -window "$E2E_DIALOG" "$E2E_WORK/sizeCaret.png"
changed_middle "$E2E_DIALOG" "$E2E_WORK/sizeSelected.png" "$E2E_WORK/sizeCaret.png"
menu_answers "the text tool's size field"
e2e_focus "$E2E_DIALOG"
for key in ctrl+v shift+Insert; do
  xdotool key --clearmodifiers "$key"
  e2e_answering 3 "$key in the size field"
done
fx=$textX
fy=$textY
e2e_ping_stop "the fields were at work"
previewed
[ "$n" = "$typed" ] || e2e_fail "the text changed with nothing to paste: $n, not $typed"

# 4. Text on the clipboard: the menu's paste inserts it, once the program has learnt that the
#    clipboard holds text.
e2e_take_clipboard text XYZ
menu_pastes() {
  local shown
  shown=$(e2e_all_windows)
  e2e_click "$fx" "$fy" 3
  [ -n "$(e2e_open_menus "$shown")" ] || e2e_fail "the text field's menu did not open"
  e2e_key p
  e2e_close_menus "$shown"
  more_than "$typed"
}
e2e_until menu_pastes || e2e_fail "the menu did not paste the clipboard's text: $n"
e2e_focus "$E2E_DIALOG"
e2e_key Escape
e2e_wait_closed '文字入力'

# 5. A program that names text and a picture but never sends them: a paste in the new layer
#    dialog's name field and on the paper waits for the data, then says it did not answer.
e2e_take_clipboard formats
e2e_ping_start "$pingLimit"
# Presses KEY in the focused window: the paste waits while the pings go on and ends with the
# warning, which is answered.
paste_waits() {
  e2e_ping_mark
  xdotool key --clearmodifiers "$1"
  e2e_wait_dialog '警告'
  e2e_still_answering "$1 in $2 waited"
  e2e_key Return
  e2e_wait_closed '警告'
}
e2e_focus "$E2E_WIN"
e2e_key ctrl+shift+n
e2e_wait_dialog 'レイヤの新規作成'
dialog=$E2E_DIALOG
e2e_key alt+n
paste_waits ctrl+v "the new layer dialog's name field"
E2E_DIALOG=$dialog
e2e_focus "$E2E_DIALOG"
e2e_key Escape
e2e_wait_closed 'レイヤの新規作成'
e2e_focus "$E2E_WIN"
paste_waits ctrl+v "the paper"
# Edit > 新規画像として貼り付け: the new picture's ways to read the clipboard wait once.
xdotool key --clearmodifiers alt+e
e2e_settle
paste_waits i "a new picture"
e2e_ping_stop "pastes waited for data never sent"

e2e_pass
