#!/usr/bin/env bash
# End to end: File > Options turns on auto scroll and the setting is in the settings file the
# program writes when it ends; File > Shortcut keys binds F12 to the About box by pressing the
# key, and F12 then opens it; Help > About opens it from the menu too.
# Usage: options_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

settings=$HOME/.config/Vestrel/Morvane.ini
e2e_start

# File > Options..., the general page: "自動スクロール機能を使用する(&S)", then OK.
e2e_key alt+f f
e2e_wait_dialog '環境設定'
e2e_key alt+s Return
e2e_wait_closed '環境設定'
e2e_alive "after the options sheet"

# File > Shortcut keys...: the first group is the application's; its second command is the
# About box. The key-entry button takes F12, "変更" binds it, OK keeps it.
e2e_focus "$E2E_WIN"
e2e_key alt+f u
e2e_wait_dialog 'ショートカットキー設定'
e2e_key Down alt+i F12 alt+x Return
e2e_wait_closed 'ショートカットキー設定'

e2e_focus "$E2E_WIN"
e2e_key F12
e2e_wait_dialog 'バージョン情報'
e2e_key Return
e2e_wait_closed 'バージョン情報'

# Help > About..., from the menu.
e2e_focus "$E2E_WIN"
e2e_key alt+h a
e2e_wait_dialog 'バージョン情報'
e2e_key Return
e2e_wait_closed 'バージョン情報'

# File > Exit: the settings are written as the program ends.
e2e_exit_from_menu
[ -f "$settings" ] || e2e_fail "no settings file at $settings"
grep -qi '^useAutoScroll=1' "$settings" || e2e_fail "auto scroll is not on in the settings: $(grep -i autoscroll "$settings")"
e2e_pass
