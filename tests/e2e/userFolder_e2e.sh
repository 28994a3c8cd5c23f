#!/usr/bin/env bash
# End to end: the user's folder under Documents stays safe, each a case of the table below.
#  - The Open dialog changes nothing on the disk: its Delete key removes neither a picture nor
#    a folder (a question that comes is answered yes, so a dialog that deletes would).
#  - The whole user folder removed while the program runs: at its end the program makes the
#    folders again and saves the pen radius and zoom lists and the ini settings into them,
#    with no failure in its log.
# Usage: userFolder_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

picture=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$picture"
user=$HOME/Documents/Morvane
profile=$user/profile

# A fresh home for the next case.
fresh_home() {
  rm -rf "$HOME"
  mkdir -p "$HOME/Documents"
}

# True while a question of Qt's file dialog (its title is the dialog's) is up; answers it yes.
answered_yes() {
  LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^開く$' 2>/dev/null |
    grep -c . | grep -q '^[2-9]' || return 1
  e2e_key alt+y
}

case_open_dialog_deletes_nothing() {
  local pick=$E2E_WORK/pick name
  mkdir -p "$pick/folder"
  cp "$picture" "$pick/victim.png"
  e2e_start
  e2e_key ctrl+o
  e2e_wait_dialog '^開く$'
  # Into the folder, then each entry chosen in the list and Delete pressed on it.
  e2e_type "$pick/"
  e2e_key Return
  for name in victim.png folder; do
    e2e_type "$name"
    e2e_key shift+Tab Delete
    answered_yes || true
    e2e_settle
    [ -e "$pick/$name" ] || e2e_fail "the Open dialog deleted $name"
    # Back to the name field for the next entry.
    e2e_key Tab ctrl+a BackSpace
  done
  e2e_key Escape
  e2e_wait_closed '^開く$'
  e2e_exit_from_menu
}

case_user_folder_removed() {
  e2e_start "$picture"
  e2e_poll test -f "$profile/extend64.ini" || e2e_fail "no ini file after the start"
  rm -rf "$user"
  e2e_exit_from_menu
  local file
  for file in default.prl default.pzl extend64.ini; do
    [ -s "$profile/$file" ] || e2e_fail "$file was not saved: $(ls -R "$HOME/Documents")"
  done
  grep -q '^saveTime=' "$profile/extend64.ini" || e2e_fail "the settings were not saved"
  if grep -qs '保存に失敗\|no file' "$E2E_WORK/out.txt" "$profile/logfile64.txt"; then
    e2e_fail "a save failed at the end: $(grep -hs '保存に失敗\|no file' "$E2E_WORK/out.txt" \
      "$profile/logfile64.txt")"
  fi
}

for case in case_open_dialog_deletes_nothing case_user_folder_removed; do
  fresh_home
  "$case"
done
e2e_pass
