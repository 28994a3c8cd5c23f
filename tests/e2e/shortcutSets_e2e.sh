#!/usr/bin/env bash
# End to end: a shortcut set opened in the shortcut editor shows its keys in the command list
# at once, also when the category it binds is the one on show. F7 is bound to the About box
# (the second row of the first category) and the set saved as my.scs; opened again, the row
# with the key is the reference picture. Then the key is deleted (the row shows "--") and the
# set opened once more: the editor must look as in the reference, and again after another
# category was shown and the first one chosen back.
# Usage: shortcutSets_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

set_file=$E2E_WORK/my.scs
e2e_start
e2e_key alt+f u
e2e_wait_dialog 'ショートカットキー設定'
editor=$E2E_DIALOG
e2e_key Down alt+i F7 alt+x
e2e_key alt+f s
e2e_file_dialog 'ショートカット設定の保存' "$set_file"
e2e_wait_file "$set_file"

# Opens my.scs in the editor and selects the About box's row (the first row is selected then).
open_set() {
  E2E_DIALOG=$editor
  e2e_focus "$editor"
  e2e_key alt+f l
  e2e_file_dialog 'ショートカット設定を開く' "$set_file"
  E2E_DIALOG=$editor
  e2e_focus "$editor"
  e2e_key Down
}
open_set
e2e_window_shot "$editor" "$E2E_WORK/bound.png"

# Deleted, the key leaves the row.
e2e_key alt+e
e2e_window_shot "$editor" "$E2E_WORK/deleted.png"
[ "$(e2e_diff_count "$E2E_WORK/bound.png" "$E2E_WORK/deleted.png")" -gt 0 ] ||
  e2e_fail "deleting the key changed nothing in the editor"

open_set
e2e_window_shot "$editor" "$E2E_WORK/reopened.png"
changed=$(e2e_diff_count "$E2E_WORK/bound.png" "$E2E_WORK/reopened.png")
[ "$changed" = 0 ] || e2e_fail "opened again, the set's key is not shown ($changed pixels differ)"

# Another category and back: the first row is chosen with the key on the list.
e2e_key alt+g Down Up alt+d Down
e2e_window_shot "$editor" "$E2E_WORK/back.png"
changed=$(e2e_diff_count "$E2E_WORK/bound.png" "$E2E_WORK/back.png")
[ "$changed" = 0 ] || e2e_fail "after another category, the set's key is not shown ($changed pixels differ)"

e2e_key Escape
e2e_wait_closed 'ショートカットキー設定'
e2e_alive "after the shortcut editor"
e2e_pass
