#!/usr/bin/env bash
# End to end, without a window manager: a dialog that closes gives the keyboard back to the
# window that opened it, so the main window's menu keys work at once, without a click. Each
# dialog is closed with a key and Alt+S must then open the Selection menu: the selection's save
# and load dialogs, the open-file dialog and the About box from the main window, and a question
# asked from the options sheet, after which the sheet itself must take Escape.
# Usage: dialogFocusBack_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
"$E2E_CONVERT" -size 120x90 xc:'#20c040' PNG24:"$E2E_WORK/pic.png"
e2e_start "$E2E_WORK/pic.png"
# The keys go to the window under the pointer when no window has the focus: the pointer rests on
# the main window, as a user's would, so only an active main window opens its menus.
xdotool mousemove 500 400
e2e_key ctrl+a

# Alt+S opens the Selection menu, with nothing focused by the test since the dialog closed.
menu_keys_work() {
  local shown
  shown=$(e2e_all_windows)
  e2e_key alt+s
  e2e_wait_popup 1 "after $1 closed, Alt+S opened no menu"
  e2e_close_menus "$shown"
  e2e_wait_popup 0 "the Selection menu stayed open"
}

# Opens a dialog titled like TITLE with KEYS from the main window, closes it with CLOSE and
# checks the menu keys.
closes_back() {
  local keys=$1 title=$2 close=$3
  # shellcheck disable=SC2086 # several keys
  e2e_key $keys
  e2e_wait_dialog "$title"
  e2e_key "$close"
  e2e_wait_closed "$title"
  menu_keys_work "$title"
}

closes_back "alt+s s" '選択範囲の保存' Return
closes_back "alt+s l" '選択範囲の読み込み' Escape
closes_back "alt+f o" '^開く$' Escape
closes_back "alt+h a" 'バージョン情報' Return

# A question of the options sheet gives the keyboard back to the sheet, and the sheet to the
# main window.
e2e_key ctrl+k
e2e_wait_dialog '環境設定'
sheet=$E2E_DIALOG
e2e_key ctrl+Tab alt+a
e2e_wait_dialog '確認メッセージ'
e2e_key Escape
e2e_wait_closed '確認メッセージ'
E2E_DIALOG=$sheet
e2e_key Escape
e2e_wait_closed '環境設定'
menu_keys_work '環境設定'
e2e_alive "after the dialogs"
e2e_pass
