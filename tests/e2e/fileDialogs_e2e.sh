#!/usr/bin/env bash
# End to end: the file dialogs and Qt's other dialogs, each case of the table from a fresh
# start:
#  - typing /proc/ into the name field of File > Open or of Save As leaves the dialog
#    answering (nothing reads the special files there);
#  - the whole path of a PNG file typed in File > Open, whose filter lists paper files, opens
#    it with the Open button;
#  - Qt's own dialogs (page setup, print) speak Japanese like the program.
# Usage: fileDialogs_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

mkdir -p "$E2E_WORK/pictures"
picture=$E2E_WORK/pictures/picture.png
"$E2E_CONVERT" -size 60x40 xc:'#c83c8a' PNG24:"$picture"

# In the file dialog titled TITLE, opened by KEYS: /proc/ typed into the name field, then
# Escape (its completion list) and Escape (the dialog) close it.
case_proc_answers() {
  local title=$1
  shift
  e2e_key "$@"
  e2e_wait_dialog "$title"
  e2e_key ctrl+a
  e2e_type /proc/
  e2e_key Escape Escape
  e2e_wait_closed "$title"
  e2e_alive "after /proc/ in $title"
}

case_open_answers_on_proc() {
  e2e_start
  case_proc_answers '^開く$' ctrl+o
  e2e_stop
}

case_save_as_answers_on_proc() {
  e2e_start "$picture"
  case_proc_answers '名前を付けて保存|Save As' alt+f a
  e2e_stop
}

# True when the main window's title ends with NAME.
main_title_ends() { [[ $(xdotool getwindowname "$E2E_WIN") == *"$1" ]]; }

case_typed_path_opens_by_button() {
  e2e_start
  e2e_key ctrl+o
  e2e_wait_dialog '^開く$'
  e2e_key ctrl+a
  e2e_type "$picture"
  # Alt+O presses the Open button, when it takes input.
  e2e_key alt+o
  e2e_until main_title_ends picture.png ||
    e2e_fail "the typed picture was not opened: '$(xdotool getwindowname "$E2E_WIN")'"
  e2e_stop
}

case_qt_dialogs_speak_japanese() {
  e2e_start
  # Without a paper R is the printer set-up's key and the grid settings' after it: the first
  # press of it picks the printer set-up.
  e2e_key alt+f r Return
  e2e_wait_dialog '^ページ設定$'
  e2e_key Escape
  e2e_wait_closed 'ページ設定'
  e2e_stop
  e2e_start "$picture"
  e2e_key ctrl+p
  e2e_wait_dialog '^印刷$'
  e2e_key Escape
  e2e_wait_closed '印刷'
  e2e_stop
}

while read -r name; do
  echo "case $name"
  "case_$name"
done <<EOF2
open_answers_on_proc
save_as_answers_on_proc
typed_path_opens_by_button
qt_dialogs_speak_japanese
EOF2
e2e_pass
