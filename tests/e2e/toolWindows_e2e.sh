#!/usr/bin/env bash
# End to end: the tool windows of the running program.
#  - Window > show tool box (ウインドウ(&W) > ツールボックスを表示(&X)) hides the floating tool box
#    and shows it again.
#  - Tab hides every tool window and brings them back.
#  - At a first start the layer and selection windows sit in a docking base of the built-in
#    layout, not in windows of their own.
#  - Dragging the gradient window by its caption onto the pattern window docks both into a new
#    docking base: the two stop being windows of their own and one base shows them as tabs.
#  - Window > tool layouts > save (ツール配置(&Y) > ツール配置の保存(&W)...) saves the arrangement
#    as "e2e"; after a base was dragged away, Window > tool layouts > load > &1 e2e puts it back.
#  - Window > hide some > settings (一部のツールの非表示(&V) > 一部隠すツールの設定(&R)...): the
#    tool box's state is set to "閉じる" in its list; Window > hide some > hide some tools
#    (一部のツールを隠す(&H)) then hides the tool box, and again brings it back.
#  - Window > tool layouts > delete > &1 e2e, confirmed, empties the list the program writes at
#    its end; the saved layout's own values stay.
# Usage: toolWindows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
E2E_TOOL_WINDOWS=1
e2e_start

# The ids of the program's visible windows titled exactly TITLE.
visible() { LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "^$1\$" 2>/dev/null || true; }
# True when the number of visible windows titled TITLE is COUNT.
counted() { [ "$(visible "$1" | grep -c .)" = "$2" ]; }
# Waits until the number of visible windows titled TITLE is COUNT.
until_count() { e2e_until counted "$1" "$2"; }

until_count 'ツール' 1 || e2e_fail "the tool box is not shown at start"
until_count '選択範囲' 1 || e2e_fail "no docking base holds the selection window at start"
until_count 'レイヤ' 0 || e2e_fail "the layer window is not docked at start"
e2e_focus "$E2E_WIN"
e2e_key alt+w x
until_count 'ツール' 0 || e2e_fail "the Window menu did not hide the tool box"
e2e_focus "$E2E_WIN"
e2e_key alt+w x
until_count 'ツール' 1 || e2e_fail "the Window menu did not show the tool box again"

e2e_focus "$E2E_WIN"
e2e_key Tab
until_count 'ツール' 0 || e2e_fail "Tab did not hide the tool windows"
until_count '選択範囲' 0 || e2e_fail "Tab did not hide the docking bases"
e2e_focus "$E2E_WIN"
e2e_key Tab
until_count 'ツール' 1 || e2e_fail "Tab did not bring the tool windows back"

# The pattern and gradient windows float at the start; put them apart and drag one onto the
# other by its caption.
pattern=$(visible 'パターン' | head -n 1)
gradient=$(visible 'グラデーション' | head -n 1)
[ -n "$pattern" ] && [ -n "$gradient" ] || e2e_fail "the list windows are not floating"
xdotool windowmove "$pattern" 100 420
xdotool windowmove "$gradient" 500 420
e2e_settle
e2e_drag 520 428 160 520 12
until_count 'パターン' 0 || e2e_fail "the pattern window is still a window of its own"
base=$(visible 'グラデーション' | head -n 1)
[ -n "$base" ] && [ "$base" != "$gradient" ] || e2e_fail "no docking base holds the two windows"
e2e_alive "after docking"

# The screen place of a window: sets X and Y.
place() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

selection=$(visible '選択範囲' | head -n 1)
place "$selection"
saved_x=$X
saved_y=$Y
e2e_window_menu y w
e2e_wait_dialog 'ツール配置の保存'
e2e_type e2e
e2e_key Return
e2e_wait_closed 'ツール配置の保存'
# Away by its caption.
e2e_drag $((saved_x + 30)) $((saved_y + 8)) $((saved_x - 170)) $((saved_y + 58)) 10
place "$selection"
[ "$X" -ne "$saved_x" ] || e2e_fail "the docking base did not move"
e2e_window_menu y a 1
# The bases are built anew: the selection's base is another window now.
base_back() {
  selection=$(visible '選択範囲' | head -n 1)
  [ -n "$selection" ] && place "$selection" 2>/dev/null &&
    [ "$X" -eq "$saved_x" ] && [ "$Y" -eq "$saved_y" ]
}
e2e_until base_back || e2e_fail "loading the layout did not put the base back ($X,$Y, saved $saved_x,$saved_y)"

# The display states: row 0 (the tool box), the state column, "閉じる" from the dropped list.
e2e_window_menu v r
e2e_wait_dialog '表示状態の選択'
place "$E2E_DIALOG"
e2e_click $((X + 180)) $((Y + 39))
e2e_key Up Return
e2e_key Return
e2e_wait_closed '表示状態の選択'
e2e_window_menu v h
until_count 'ツール' 0 || e2e_fail "hiding some tools did not hide the tool box set to 閉じる"
until_count '選択範囲' 1 || e2e_fail "hiding some tools hid a base whose windows stay shown"
e2e_window_menu v h
until_count 'ツール' 1 || e2e_fail "the tool box did not come back"

e2e_window_menu y e 1
e2e_wait_dialog 'モルバン'
e2e_key Return
e2e_wait_closed 'モルバン'
settings=$XDG_CONFIG_HOME/Vestrel/Morvane.ini
e2e_exit_from_menu
grep -qi '^countmru=0' "$settings" || e2e_fail "the deleted layout is still listed: $(grep -i -A3 '^\[layout\]' "$settings")"
grep -qF 'e2e\screenw=' "$settings" || e2e_fail "the saved layout's values are gone"
e2e_pass
