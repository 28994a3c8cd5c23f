#!/usr/bin/env bash
# End to end: a question the user can decline is declined. Ctrl+K, the file page, "画像(*.mvp)
# の関連付け": the question offers Cancel, and Escape leaves the desktop's file types alone;
# asked again and answered with Return, the type is registered.
# Usage: declinedQuestions_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

package=$XDG_DATA_HOME/mime/packages/morvane-tolvek.pict.xml
e2e_start

e2e_key ctrl+k
e2e_wait_dialog '環境設定'
sheet=$E2E_DIALOG
# The second page is the file page.
e2e_key ctrl+Tab
e2e_key alt+a
e2e_wait_dialog '確認メッセージ'
e2e_key Escape
e2e_wait_closed '確認メッセージ'
e2e_settle
[ ! -e "$package" ] || e2e_fail "the declined association was written"

e2e_focus "$sheet"
e2e_key alt+a
e2e_wait_dialog '確認メッセージ'
e2e_key Return
e2e_wait_closed '確認メッセージ'
e2e_wait_file "$package"

e2e_focus "$sheet"
E2E_DIALOG=$sheet
e2e_key Escape
e2e_wait_closed '環境設定'
e2e_alive "after the options sheet"
e2e_pass
