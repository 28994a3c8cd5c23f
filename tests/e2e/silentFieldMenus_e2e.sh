#!/usr/bin/env bash
# End to end: with another program holding the clipboard and never answering, the text fields'
# context menus and paste keys never hold the program up; with text on the clipboard their menu
# pastes it. Other programs are played by tests/e2e/selectionOwner.py; a window manager's ping
# (tests/e2e/wmPing.py) goes out all the time the silent owner holds the clipboard.
#  1. The blur dialog (ぼかし) is open: a right click in its number field opens the field's menu
#     and every ping is answered; Shift+Insert in the field too.
#  2. The text tool's window (文字入力) is open with "abc" in its text field: a right click in
#     the field opens its menu, Ctrl+V and Shift+Insert are pressed, every ping is answered,
#     and the text (its preview on the paper) is as it was.
#  3. Another program serves "XYZ": the text field's menu pastes it (its paste key P), and the
#     preview grows.
# The longest answer to a ping while each field was at work is printed.
# Usage: silentFieldMenus_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
here=$(dirname "$0")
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

pingPid=""
trap '[ -z "$pingPid" ] || kill "$pingPid" 2>/dev/null || true; e2e_cleanup' EXIT

pings() { grep -c '^answered' "$E2E_WORK/ping.txt" || true; }
# Waits until COUNT more pings have come back; fails as soon as one has not (while WHAT).
# Prints the longest of those answers.
answering() {
  local from=$(($(pings) + 1)) want=$(($(pings) + $1))
  until [ "$(pings)" -ge "$want" ]; do
    kill -0 "$pingPid" 2>/dev/null ||
      e2e_fail "the program stopped answering while $2: $(tail -n 1 "$E2E_WORK/ping.txt")"
    sleep 0.1
  done
  grep '^answered' "$E2E_WORK/ping.txt" | sed -n "$from,\$p" |
    awk -v what="$2" '$2 > m { m = $2 } END { print "longest answer while " what ": " m " ms" }'
}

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
  answering 5 "the menu of $1 opened"
  [ -n "$(e2e_open_menus "$shown")" ] || e2e_fail "no menu opened in $1"
  e2e_close_menus "$shown"
  answering 2 "the menu of $1 closed"
}

# Sets n to the number of the paper's pixels that are not blue: the text of the preview.
previewed() {
  e2e_shot "$E2E_WORK/paper.png"
  n=$("$E2E_CONVERT" "$E2E_WORK/paper.png" -crop "$paper" +repage -alpha off -fill black \
    +opaque "$blue" -fill white -opaque "$blue" -format '%[fx:round((1-mean)*w*h)]' info:)
}
more_than() { previewed && [ "$n" -gt "$1" ]; }

e2e_take_clipboard silent
exec {ping}> >(exec "$E2E_PYTHON" "$here/wmPing.py" "$E2E_WIN" "$pingLimit" >"$E2E_WORK/ping.txt")
pingPid=$!
e2e_poll grep -q answered "$E2E_WORK/ping.txt" || e2e_fail "the window takes no pings"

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
answering 3 "Shift+Insert in the number field"
e2e_key Escape
e2e_wait_closed 'ぼかし'

# 2. The text tool's field, beside the paper, "abc" in it and on the paper.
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
  answering 3 "$key in the text tool's field"
done
exec {ping}>&-
wait "$pingPid" || e2e_fail "the pings: $(tail -n 1 "$E2E_WORK/ping.txt")"
pingPid=""
previewed
[ "$n" = "$typed" ] || e2e_fail "the text changed with nothing to paste: $n, not $typed"

# 3. Text on the clipboard: the menu's paste inserts it, once the program has learnt that the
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

e2e_pass
