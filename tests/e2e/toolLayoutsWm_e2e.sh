#!/usr/bin/env bash
# End to end: the tool layouts under a window manager (openbox), from a first start.
#  - すべてのツール配置を初期化 (Window > ツール配置 > reset) builds the bases as a start does: each at
#    its place, the colour base with the colour wheel and the swatches as at the start; a
#    floating window the user moved stays where it was put.
#  - Quitting then stores each docking base's own rectangle as the screen shows it, never a
#    place the window system's late reports left behind (such as the screen's corner).
#  - The next start shows every window where it was, none more and none less.
# Usage: toolLayoutsWm_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_window_manager

settings=$XDG_CONFIG_HOME/Vestrel/Morvane.ini

# The windows the program shows beside its main window, one a line as "TITLE X Y W H", sorted.
shown_windows() {
  local id
  for id in $(e2e_tool_ids); do
    echo "$(xdotool getwindowname "$id") $(e2e_window_rect "$id")"
  done | sort
}
# True when the windows shown are those of FILE (as shown_windows wrote it).
windows_are() { [ "$(shown_windows)" = "$(cat "$1")" ]; }
# Waits until the windows are shown as in FILE; fails saying WHEN otherwise.
wait_windows() {
  e2e_until windows_are "$1" ||
    e2e_fail "$2: the windows are
$(shown_windows)
not
$(cat "$1")"
}
# The id of the window shown with the title TITLE.
window_titled() {
  LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "^$1\$" | head -n 1
}
# Saves the picture of the window shown as the line LINE of shown_windows into FILE.
shot_of() {
  local x y w h
  read -r _ x y w h <<<"$1"
  e2e_region_shot "$x" "$y" "$w" "$h" "$2"
}

e2e_start_in_place
# The tool box, the five docking bases and the two floating list windows.
e2e_wait_tool_count 8
e2e_settle
shown_windows >"$E2E_WORK/start.txt"
# The colour base is the one furthest left of those below the tool box.
colour=$(grep -v '^ツール \|^グラデーション \|^パターン ' "$E2E_WORK/start.txt" | sort -n -k2 | head -n 1)
[ -n "$colour" ] || e2e_fail "no docking base at the start"
shot_of "$colour" "$E2E_WORK/colour-start.png"

# The pattern list moved by the user, then the reset.
pattern=$(window_titled 'パターン')
[ -n "$pattern" ] || e2e_fail "the pattern list does not float at the start"
xdotool windowmove "$pattern" 300 200
moved() { [ "$(e2e_window_rect "$pattern" | cut -d' ' -f1,2)" = "300 200" ]; }
e2e_until moved || e2e_fail "the window manager did not move the pattern list"
shown_windows >"$E2E_WORK/moved.txt"
e2e_window_menu y i
wait_windows "$E2E_WORK/moved.txt" "after the reset"
colour_as_at_start() {
  shot_of "$colour" "$E2E_WORK/colour-now.png"
  [ "$(e2e_diff_count "$E2E_WORK/colour-start.png" "$E2E_WORK/colour-now.png")" = 0 ]
}
e2e_until colour_as_at_start || e2e_fail "the colour base looks otherwise after the reset"

# Quit: every stored base is one of the windows on the screen, at its place and size.
e2e_exit_from_menu
"$E2E_PYTHON" - "$settings" "$E2E_WORK/moved.txt" <<'PY' || e2e_fail "the bases were stored elsewhere"
import re, sys
values = {}
section = None
for line in open(sys.argv[1], encoding='utf-8'):
    line = line.strip()
    if line.startswith('['):
        section = line[1:-1]
    elif section == 'docking' and '=' in line:
        key, value = line.split('=', 1)
        values[key.replace('\\\\', '\\')] = value
shown = {tuple(int(v) for v in line.split()[-4:]) for line in open(sys.argv[2], encoding='utf-8')}
count = int(values.get('basecount', '0'))
if count != 5:
    sys.exit(f'{count} bases stored')
for i in range(count):
    rect = tuple(int(values[f'base{i}\\wnd{k}']) for k in 'xywh')
    if rect not in shown:
        sys.exit(f'base {i} stored at {rect}, which no window on the screen was')
PY

# The next start shows the same windows at the same places.
e2e_start_in_place
wait_windows "$E2E_WORK/moved.txt" "after a restart"

e2e_alive "after the restart"
e2e_pass
