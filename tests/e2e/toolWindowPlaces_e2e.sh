#!/usr/bin/env bash
# End to end: where the floating tool windows and the main window are, under a window manager
# (openbox), on a screen of another size than the window table's 1280 x 1024.
#  - A first start shows the gradient and pattern lists where the window table puts them,
#    moved for this screen. The menus of their menu bars, and of the paper-tone list's, open
#    beside the title clicked, not at the screen's corner; also after a late report of a place
#    the window is not at, as is a docked tab's menu.
#  - Restoring the main window from its first, maximised start leaves its frame on the screen,
#    the title bar seen.
#  - Quitting stores the floating windows' places as the screen showed them, and the next
#    start shows every window there again: after a late report of a place the tool box is not
#    at, and after Tab twice and File > Exit at once.
# Usage: toolWindowPlaces_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
# e2e screen: 1600x1000
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
e2e_window_manager

settings=$XDG_CONFIG_HOME/Vestrel/Morvane.ini

# The place of window ID on the screen as the X server has it, as "X Y".
screen_place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    END {print x, y}'
}
# The id of the window shown with the title TITLE.
window_titled() {
  LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "^$1\$" | head -n 1
}
# The windows the program shows beside its main window, one a line as "TITLE X Y", sorted.
shown_places() {
  local id
  for id in $(e2e_tool_ids); do
    echo "$(xdotool getwindowname "$id") $(screen_place "$id")"
  done | sort
}
places_are() { [ "$(shown_places)" = "$(cat "$1")" ]; }
# Sends window ID a report that it lies at X,Y, as a window manager's late report of a place the
# window has left: the window stays where it is, and the program hears of a place it is not.
stale_report() {
  "$E2E_PYTHON" - "$@" <<'PY'
import sys
from Xlib import X, display, protocol
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1]))
g = w.get_geometry()
event = protocol.event.ConfigureNotify(event=w, window=w, above_sibling=X.NONE,
                                       x=int(sys.argv[2]), y=int(sys.argv[3]), width=g.width,
                                       height=g.height, border_width=0, override=False)
w.send_event(event, event_mask=X.StructureNotifyMask)
d.flush()
PY
  e2e_settle
}

picture=$E2E_WORK/picture.png
"$E2E_CONVERT" -size 800x600 xc:'#3c8ad2' PNG24:"$picture"
e2e_start_in_place "$picture"
# The tool box, the five docking bases and the two floating list windows.
e2e_wait_tool_count 8
e2e_settle

# The table's (920, 130) lies right of the reference screen's middle: 320 further right here.
for title in 'グラデーション' 'パターン'; do
  id=$(window_titled "$title")
  [ -n "$id" ] || e2e_fail "the $title list does not float at the start"
  at=$(screen_place "$id")
  [ "$at" = "1240 130" ] || e2e_fail "the $title list starts at $at, not at 1240 130"
done

# Each list window's first menu, opened by a click on its title in the menu bar (below the
# sizing frame and the caption), opens just below that title. The pattern list lies on the
# gradient list: it is put away before the gradient list's menu is opened.
# The last row comes after the gradient list heard a late report of a place it is not at.
menus=(
  "パターン||"
  "グラデーション|k|"
  "用紙トーン|t|"
  "グラデーション||100 100"
)
for row in "${menus[@]}"; do
  IFS='|' read -r title keys staleAt <<<"$row"
  # shellcheck disable=SC2086 # no keys for a window already shown
  [ -z "$keys" ] || e2e_window_menu $keys
  # The paper-tone list starts as a pop-up: the program asks to end that mode.
  if e2e_find_dialog '確認'; then
    e2e_focus "$E2E_DIALOG"
    e2e_key Return
  fi
  e2e_until eval 'id=$(window_titled "$title"); [ -n "$id" ]' || e2e_fail "no $title window"
  read -r wx wy < <(screen_place "$id")
  # The docking bases, shown after it, lie on it: it is brought forward first.
  xdotool windowraise "$id"
  e2e_until eval '[ "$(e2e_stacking | tail -n 1)" = "$id" ]' || e2e_fail "the $title list stays below"
  # shellcheck disable=SC2086 # X and Y
  [ -z "$staleAt" ] || stale_report "$id" $staleAt
  e2e_focus "$id"
  xdotool mousemove $((wx + 14)) $((wy + 30)) click 1
  e2e_wait_popup 1 "the $title list's menu did not open"
  popup=$(e2e_popups | head -n 1)
  read -r px py < <(screen_place "$popup")
  [ "$px" -ge "$wx" ] && [ "$px" -le $((wx + 14)) ] && [ "$py" -ge $((wy + 30)) ] &&
    [ "$py" -le $((wy + 60)) ] ||
    e2e_fail "the $title list's menu (title at $((wx + 14)),$((wy + 30))) opened at $px,$py"
  e2e_key Escape
  e2e_wait_popup 0 "the $title list's menu stayed open"
done
e2e_window_menu t

# The colour base hears such a report too. The menu of its palette tab, opened by the mark at
# the right end of the tab row (183,687 in the built-in layout on this screen), opens at the
# mark.
base=$(window_titled 'カラーパレット')
[ -n "$base" ] || e2e_fail "no colour base"
stale_report "$base" 100 100
xdotool mousemove 183 687 click 1
e2e_wait_popup 1 "the palette tab's menu did not open"
read -r px py < <(screen_place "$(e2e_popups | head -n 1)")
[ "$px" -ge 170 ] && [ "$px" -le 200 ] && [ "$py" -ge 670 ] && [ "$py" -le 700 ] ||
  e2e_fail "the palette tab's menu (mark at 183,687) opened at $px,$py"
e2e_key Escape
e2e_wait_popup 0 "the palette tab's menu stayed open"

# Restored from the first start's maximised state, as the title bar's button does: the frame
# lies on the screen, and the client area below its title bar.
main_frame=$(xwininfo -id "$E2E_WIN" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
[ -n "$main_frame" ] || e2e_fail "the main window has no frame"
e2e_unmaximise "$E2E_WIN"
restored() {
  read -r _ _ w _ < <(e2e_window_rect "$E2E_WIN")
  [ "$w" -lt 1500 ]
}
e2e_until restored || e2e_fail "the window manager did not restore the main window"
read -r fx fy < <(screen_place "$main_frame")
read -r _ cy < <(screen_place "$E2E_WIN")
fw=$(xwininfo -id "$main_frame" | awk '/^ *Width:/ {print $NF}')
fh=$(xwininfo -id "$main_frame" | awk '/^ *Height:/ {print $NF}')
[ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && [ $((fx + fw)) -le 1600 ] && [ $((fy + fh)) -le 1000 ] ||
  e2e_fail "the restored frame ($fx,$fy ${fw}x$fh) leaves the screen"
[ "$cy" -gt "$fy" ] || e2e_fail "the restored frame shows no title bar above the client area ($cy)"

# Ends the program with KEYS over the paper and checks that each floating window was stored
# where the screen showed it just before; then starts it again and waits until every window is
# shown there again. WHAT names the round.
quit_and_restart() {
  local what=$1
  shift
  e2e_focus "$E2E_WIN"
  xdotool mousemove 600 500
  e2e_settle
  shown_places >"$E2E_WORK/before.txt"
  xdotool key --clearmodifiers "$@"
  e2e_poll e2e_ended || e2e_fail "$what: the program did not end from File > Exit"
  wait "$E2E_PID" || true
  E2E_PID=""
  "$E2E_PYTHON" - "$settings" "$E2E_WORK/before.txt" <<'PY' || e2e_fail "$what: a window was stored elsewhere"
import sys
keys = {'ツール': 'toolbox', 'グラデーション': 'gradlistwnd', 'パターン': 'patlistwnd'}
values = {}
section = None
for line in open(sys.argv[1], encoding='utf-8'):
    line = line.strip()
    if line.startswith('['):
        section = line[1:-1].lower()
    elif section == 'window' and '=' in line:
        key, value = line.split('=', 1)
        values[key.lower().replace('\\\\', '\\')] = value
for line in open(sys.argv[2], encoding='utf-8'):
    title, x, y = line.split()
    if title not in keys:
        continue
    key = keys[title]
    stored = (values.get(key + '\\wndx'), values.get(key + '\\wndy'))
    if stored != (x, y):
        sys.exit(f'{title} stored at {stored}, shown at ({x}, {y})')
PY
  e2e_start_in_place "$picture"
  e2e_until places_are "$E2E_WORK/before.txt" || e2e_fail "$what: after a restart the windows are
$(shown_places)
not
$(cat "$E2E_WORK/before.txt")"
}

# The tool box hears a late report of a place it is not at, the pointer never over it.
toolbox=$(window_titled 'ツール')
[ -n "$toolbox" ] || e2e_fail "no tool box"
stale_report "$toolbox" 100 100
quit_and_restart "after a late report" alt+f x

# Tab twice over the paper, then File > Exit straight away: the windows are shown again while
# the window manager places them.
quit_and_restart "after Tab, Tab" Tab Tab alt+f x
e2e_alive "after the restart"
e2e_pass
