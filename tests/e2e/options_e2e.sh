#!/usr/bin/env bash
# End to end: File > Options turns on auto scroll and the setting is in the settings file the
# program writes when it ends; File > Shortcut keys binds F12 to the About box by pressing the
# key, and F12 then opens it; Help > About opens it from the menu too. After File > Exit the
# shortcut set file holds F12, and on the next start F12 still opens the About box and the
# shortcut editor shows the binding as it did before the restart.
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

# Takes the key-entry button's F12 for the editor's first command (not bound) and saves the
# editor's picture into FILE: the conflict list (重複) names the command F12 is bound to, and
# the list of commands shows F12 beside it.
editor_on_f12() {
  e2e_key alt+i F12
  xdotool mousemove 1015 760
  e2e_settle
  e2e_window_shot "$E2E_DIALOG" "$1"
}

# File > Shortcut keys...: the first group is the application's; its second command is the
# About box. The key-entry button takes F12, "変更" binds it; the editor is looked at with F12
# taken for the first command, and OK keeps the binding.
e2e_focus "$E2E_WIN"
e2e_key alt+f u
e2e_wait_dialog 'ショートカットキー設定'
e2e_key Down alt+i F12 alt+x alt+d Up
editor_on_f12 "$E2E_WORK/editor-bound.png"
e2e_key Return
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
# The shortcut set the program wrote as it ended: a record of F12 (key code 0x7B) without
# modifiers.
set_file=$(find "$HOME" -name default.scs)
[ -n "$set_file" ] || e2e_fail "no shortcut set file was written"
"$E2E_PYTHON" - "$set_file" <<'PY' || e2e_fail "F12 is not in the shortcut set $set_file"
import struct, sys
data = open(sys.argv[1], 'rb').read()
count, = struct.unpack_from('<H', data, 8)
keys = [struct.unpack_from('<HH', data, 16 + 16 * i) for i in range(count)]
sys.exit(0 if data[:4] == b'SCTS' and (0x7B, 0) in keys else 1)
PY

# The next start reads the set back: F12 opens the About box, and the editor shows F12 bound.
e2e_start
e2e_key F12
e2e_wait_dialog 'バージョン情報'
e2e_key Return
e2e_wait_closed 'バージョン情報'
e2e_focus "$E2E_WIN"
e2e_key alt+f u
e2e_wait_dialog 'ショートカットキー設定'
editor_on_f12 "$E2E_WORK/editor-read.png"
n=$(e2e_diff_count "$E2E_WORK/editor-bound.png" "$E2E_WORK/editor-read.png")
[ "$n" = 0 ] || e2e_fail "the editor does not show the binding after the restart: $n pixels differ"
e2e_key Escape
e2e_wait_closed 'ショートカットキー設定'
e2e_alive "after the restart"
e2e_pass
