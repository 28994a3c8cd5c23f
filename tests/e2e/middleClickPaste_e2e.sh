#!/usr/bin/env bash
# End to end: a middle click in a text field pastes the X selection when there is one and does
# nothing when there is none; the paste keys with an empty clipboard do nothing either; the
# program never ends from it. The text field's content is watched through the text tool's
# preview on the paper.
#  1. The text tool (T) and a click on the paper open the text input window (文字入力); "abc" is
#     typed into its text field and its preview (プレビュー(&P)) switched on. With no X
#     selection, a middle click on the text, Ctrl+V and Shift+Insert (the clipboard is empty)
#     leave the preview as it was.
#  2. With "XYZ" selected by another client, a middle click on the text inserts it: the preview
#     grows.
#  3. A number field (the new-paper dialog's width) takes a middle click without a selection
#     too.
# Usage: middleClickPaste_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

blue='#3c8ad2'
"$E2E_CONVERT" -size 400x300 xc:"$blue" PNG24:"$E2E_WORK/p.png"
e2e_start "$E2E_WORK/p.png"
e2e_wait_box "$blue" 400x300
pos=${box#*+}
px=${pos%%+*}
py=${pos#*+}
paper="400x300+$px+$py"

# Types TEXT into the focused field; fx, fy become the middle of what it drew.
type_into_field() {
  e2e_shot "$E2E_WORK/untyped.png"
  e2e_type "$1"
  e2e_shot "$E2E_WORK/typed.png"
  local changed size at
  changed=$("$E2E_CONVERT" "$E2E_WORK/untyped.png" "$E2E_WORK/typed.png" -compose difference \
    -composite -threshold 0 -format '%@' info:)
  size=${changed%%+*}
  at=${changed#*+}
  [ -n "$changed" ] && [ "${size%%x*}" -gt 0 ] || e2e_fail "typing $1 drew nothing"
  fx=$((${at%%+*} + ${size%%x*} / 2))
  fy=$((${at#*+} + ${size#*x} / 2))
}

# Middle-clicks at the field and lets the program handle it; fails when the program ended.
middle_click() {
  e2e_click "$fx" "$fy" 2
  e2e_alive "after a middle click in $1"
}

# Sets n to the number of the paper's pixels that are not blue: the text of the preview.
previewed() {
  e2e_shot "$E2E_WORK/paper.png"
  n=$("$E2E_CONVERT" "$E2E_WORK/paper.png" -crop "$paper" +repage -alpha off -fill black \
    +opaque "$blue" -fill white -opaque "$blue" -format '%[fx:round((1-mean)*w*h)]' info:)
}
more_than() { previewed && [ "$n" -gt "$1" ]; }

# 1. The text tool's window beside the paper, "abc" in its field and on the paper.
xdotool mousemove $((px + 20)) $((py + 20))
e2e_key t
e2e_click $((px + 20)) $((py + 20))
e2e_wait_dialog '文字入力'
xdotool windowmove "$E2E_DIALOG" 720 100
e2e_focus "$E2E_DIALOG"
type_into_field abc
e2e_key alt+p
n=0
e2e_until more_than 0 || e2e_fail "the preview shows no text"
typed=$n
# No selection, an empty clipboard.
middle_click "the text field without a selection"
for key in ctrl+v shift+Insert; do
  e2e_key "$key"
  e2e_alive "after $key with an empty clipboard"
done
previewed
[ "$n" = "$typed" ] || e2e_fail "the text changed without anything to paste: $n, not $typed"

# 2. With a selection, the middle click inserts it.
exec {owner}< <(exec "$E2E_PYTHON" "$(dirname "$0")/selectionOwner.py" primary text XYZ)
ownerPid=$!
read -r line <&"$owner" && [ "$line" = owned ] || e2e_fail "no client took the X selection"
middle_click "the text field with a selection"
e2e_until more_than "$typed" || e2e_fail "the selection was not pasted: $n"
kill "$ownerPid" 2>/dev/null || true
exec {owner}<&-
e2e_key Escape
e2e_wait_closed '文字入力'

# 3. A number field, without a selection: the new-paper dialog's width (幅(&W)).
e2e_focus "$E2E_WIN"
e2e_key ctrl+n
e2e_wait_dialog '用紙の新規作成'
e2e_key alt+w End
type_into_field 7
middle_click "the new-paper dialog"
e2e_key Escape
e2e_wait_closed '用紙の新規作成'

e2e_pass
