# Shared steps of the end-to-end tests: the built program on a virtual X display, with its own
# home folder, driven by real X input (xdotool, through the XTEST extension) and watched through
# screenshots (ImageMagick) and the files it writes.
#
# Usage, in a test `tests/e2e/NAME_e2e.sh PROGRAM` (run under onVirtualDisplay.sh by CTest):
#   source "$(dirname "$0")/lib.sh"
#   e2e_setup "$1"
#   e2e_start "$E2E_WORK/picture.png"     # waits for the main window and focuses it
#   e2e_key alt+l n                       # keys one after another, as a user presses them
#   e2e_wait_dialog '新規レイヤ'            # a window whose title matches appears
#   e2e_pass
# A step that fails calls e2e_fail, which prints the program's output and exits 1. Exit code 75
# tells onVirtualDisplay.sh that the display was lost, not that the program failed.
set -euo pipefail

E2E_CONVERT=/usr/bin/convert

# Makes the temporary home, checks the display, and remembers the program.
e2e_setup() {
  E2E_PROGRAM=$1
  E2E_WORK=$(mktemp -d)
  E2E_PID=""
  trap e2e_cleanup EXIT
  export HOME=$E2E_WORK/home XDG_CONFIG_HOME=$E2E_WORK/home/.config \
    XDG_DATA_HOME=$E2E_WORK/home/.local/share XDG_CACHE_HOME=$E2E_WORK/home/.cache \
    XDG_RUNTIME_DIR=$E2E_WORK/run XDG_DOCUMENTS_DIR=$E2E_WORK/home/Documents
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
  # The X keyboard library reads a name with strndup beyond its terminator, which strict string
  # checks of the sanitizer report inside the system library; our own code keeps the rest.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
  for _ in $(seq 1 40); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.25; done
  xdpyinfo >/dev/null 2>&1 || { echo "the display $DISPLAY does not answer"; exit 75; }
}

e2e_cleanup() {
  if [ -n "${E2E_PID:-}" ]; then kill "$E2E_PID" 2>/dev/null || true; fi
  rm -rf "${E2E_WORK:?}"
}

# Prints why, with the program's output, and fails; a lost display exits 75 instead.
e2e_fail() {
  if ! xdpyinfo >/dev/null 2>&1; then echo "the display $DISPLAY was lost"; exit 75; fi
  # xvfb-run -a can hand two tests started together the same display; the one that lost it
  # cannot connect, which says nothing about the program.
  if grep -q "could not connect to display" "$E2E_WORK/out.txt" 2>/dev/null; then
    echo "the program could not connect to $DISPLAY"
    exit 75
  fi
  echo "FAILED: $*"
  if [ -f "$E2E_WORK/out.txt" ]; then echo "--- program output"; tail -n 120 "$E2E_WORK/out.txt"; fi
  exit 1
}

e2e_pass() { echo "passed"; }

# Starts the program with ARGS, waits for its main window, focuses it and moves it to the
# top-left corner at a known size, so that coordinates in the tests are stable.
e2e_start() {
  "$E2E_PROGRAM" "$@" >"$E2E_WORK/out.txt" 2>&1 &
  E2E_PID=$!
  E2E_WIN=""
  for _ in $(seq 1 240); do
    E2E_WIN=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name 'モルバン' 2>/dev/null | head -n 1 || true)
    [ -n "$E2E_WIN" ] && break
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended before its window came"
    sleep 0.25
  done
  [ -n "$E2E_WIN" ] || e2e_fail "no main window"
  xdotool windowmove "$E2E_WIN" 0 0 windowsize "$E2E_WIN" 1000 740 2>/dev/null || true
  e2e_focus "$E2E_WIN"
  sleep 0.5
  # The tool windows float over the paper; tests that watch the paper hide them all (Tab).
  # A test of the tool windows sets E2E_TOOL_WINDOWS=1 to keep them.
  if [ -z "${E2E_TOOL_WINDOWS:-}" ]; then
    xdotool key --clearmodifiers Tab
    sleep 0.5
  fi
}

# Before e2e_start: settings that keep every tool window floating at its usual place (a stored
# docking layout of no base), for tests that drive a tool window by its own window.
e2e_float_tools() {
  mkdir -p "$XDG_CONFIG_HOME/Vestrel"
  printf '[docking]\nbasecount=0\n' >>"$XDG_CONFIG_HOME/Vestrel/Morvane.ini"
}

# Gives WINDOW the keyboard focus (there is no window manager to do it).
e2e_focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" || true
}

# Presses each key (xdotool names: ctrl+z, alt+f, Return, Escape, a) in turn, with a pause
# after each so that menus and dialogs can open.
e2e_key() {
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep "${E2E_KEY_PAUSE:-0.3}"
  done
}

# Types TEXT into the focused widget.
e2e_type() { xdotool type --delay 20 -- "$1"; sleep 0.2; }

# Coordinates are those of the display (as in e2e_shot's screenshots).
# Moves the pointer to X,Y and clicks BUTTON (default 1).
e2e_click() {
  xdotool mousemove "$1" "$2" sleep 0.1 click "${3:-1}"
  sleep 0.3
}

# Drags with the left button from X1,Y1 to X2,Y2 in STEPS moves.
e2e_drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 steps=${5:-10} i
  xdotool mousemove "$x1" "$y1" sleep 0.1 mousedown 1
  for i in $(seq 1 "$steps"); do
    xdotool mousemove $((x1 + (x2 - x1) * i / steps)) \
      $((y1 + (y2 - y1) * i / steps)) sleep 0.02
  done
  xdotool mouseup 1
  sleep 0.3
}

# Waits until a visible window of the program whose title matches the regular expression
# PATTERN exists, focuses it and sets E2E_DIALOG to its id.
e2e_wait_dialog() {
  E2E_DIALOG=""
  for _ in $(seq 1 80); do
    E2E_DIALOG=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$1" 2>/dev/null \
      | grep -v "^$E2E_WIN\$" | tail -n 1 || true)
    [ -n "$E2E_DIALOG" ] && break
    sleep 0.25
  done
  [ -n "$E2E_DIALOG" ] || e2e_fail "no window titled like '$1'"
  e2e_focus "$E2E_DIALOG"
  sleep 0.3
}

# Prints the ids of the program's visible windows, one a line.
e2e_windows() {
  xdotool search --all --onlyvisible --pid "$E2E_PID" --name '.' 2>/dev/null | sort || true
}

# Waits until a visible window of the program that is not among BEFORE (as e2e_windows printed
# it) exists, focuses it and sets E2E_DIALOG to its id: a dialog whose title is not known, while
# tool windows are shown too.
e2e_wait_new_window() {
  E2E_DIALOG=""
  for _ in $(seq 1 80); do
    E2E_DIALOG=$(e2e_windows | comm -13 <(echo "$1") - | tail -n 1)
    [ -n "$E2E_DIALOG" ] && break
    sleep 0.25
  done
  [ -n "$E2E_DIALOG" ] || e2e_fail "no new window came"
  e2e_focus "$E2E_DIALOG"
  sleep 0.3
}

# Waits until the window found by the last e2e_wait_dialog (titled like PATTERN, for the
# message) is no longer shown. It watches that window itself: a title pattern can also match
# the main window, whose title names the document.
e2e_wait_closed() {
  for _ in $(seq 1 80); do
    xwininfo -id "$E2E_DIALOG" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.25
  done
  e2e_fail "the window titled like '$1' did not close"
}

# In a file dialog that has just opened (titled like PATTERN), enters PATH as the file name and
# accepts it.
e2e_file_dialog() {
  e2e_wait_dialog "$1"
  xdotool key --clearmodifiers ctrl+a
  e2e_type "$2"
  e2e_key Return
  e2e_wait_closed "$1"
}

# Waits until FILE exists with a size that has stopped changing.
e2e_wait_file() {
  local last=-1 size
  for _ in $(seq 1 120); do
    if [ -f "$1" ]; then
      size=$(stat -c %s "$1")
      [ "$size" -gt 0 ] && [ "$size" = "$last" ] && return 0
      last=$size
    fi
    sleep 0.25
  done
  e2e_fail "the file $1 was not written"
}

# Takes a screenshot of the whole display into FILE (PNG).
e2e_shot() { import -window root "$1"; }

# Prints the colour of pixel X,Y of the image FILE as #rrggbb (alpha dropped).
e2e_pixel() {
  "$E2E_CONVERT" "$1" -alpha off -format "#%[hex:p{$2,$3}]" info: | cut -c1-7 | tr 'A-F' 'a-f'
}

# Prints the bounding box WxH+X+Y of the pixels of colour COLOUR in the image FILE, or nothing.
e2e_box() {
  "$E2E_CONVERT" "$1" -alpha off -fill black +opaque "$2" -format '%@' info: 2>/dev/null
}

# Sets box to the bounding box of the pixels of COLOUR on the screen once it is WxH, waiting up
# to ten seconds; box is left as last seen when it never is.
e2e_wait_box() {
  local shot=$E2E_WORK/box.png
  box=""
  for _ in $(seq 1 40); do
    e2e_shot "$shot"
    box=$(e2e_box "$shot" "$1")
    [ "${box%%+*}" = "$2" ] && return 0
    sleep 0.25
  done
}

# Sets box to the bounding box of the paper shown at 100 % in COLOUR at WxH. The tool windows
# (the preview among them shows the paper too) are hidden with Tab while it looks, then shown.
e2e_paper_box() {
  xdotool key --clearmodifiers Tab
  sleep 0.25
  e2e_wait_box "$1" "$2"
  xdotool key --clearmodifiers Tab
  sleep 0.5
}

# Waits until the screen's pixel X,Y shows COLOUR (#rrggbb, each channel within 3); fails the
# test after ten seconds.
e2e_wait_pixel() {
  local x=$1 y=$2 want=$3 got=""
  for _ in $(seq 1 40); do
    e2e_shot "$E2E_WORK/now.png"
    got=$(e2e_pixel "$E2E_WORK/now.png" "$x" "$y")
    if [ -n "$got" ] && python3 - "$want" "$got" <<'PY'
import sys
a, b = (bytes.fromhex(s.lstrip('#')) for s in sys.argv[1:3])
sys.exit(0 if all(abs(p - q) <= 3 for p, q in zip(a, b)) else 1)
PY
    then return 0; fi
    sleep 0.25
  done
  e2e_fail "pixel $x,$y shows $got, not $want"
}

# A visible tool window whose title matches the pattern TITLE, moved to X,Y; E2E_TOOL_ID is its
# id. With the keys of its show command in the Window menu (SHOWKEYS, e.g. 'a Return') it is
# shown first when it is not there; a list window in pop-up mode asks to leave that mode: yes.
E2E_TOOL_ID=""
e2e_tool_window() {
  local title=$1 x=$2 y=$3 showKeys=${4:-}
  E2E_TOOL_ID=""
  for i in $(seq 1 60); do
    E2E_TOOL_ID=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$title" 2>/dev/null | head -n 1 || true)
    [ -n "$E2E_TOOL_ID" ] && break
    if [ "$i" = 4 ] && [ -n "$showKeys" ]; then
      e2e_focus "$E2E_WIN"
      # shellcheck disable=SC2086 # a key may be followed by Return
      e2e_key alt+w $showKeys
      sleep 0.5
      if LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '確認' >/dev/null 2>&1; then
        e2e_key Return
      fi
    fi
    sleep 0.25
  done
  [ -n "$E2E_TOOL_ID" ] || e2e_fail "no tool window titled '$title'"
  xdotool windowmove "$E2E_TOOL_ID" "$x" "$y" windowraise "$E2E_TOOL_ID" 2>/dev/null || true
  sleep 0.4
}

# Focuses the tool window WIN, opens the first menu of its menu bar with a click at X,Y and
# presses KEYS in it.
e2e_menu_at() {
  local win=$1 x=$2 y=$3
  shift 3
  e2e_focus "$win"
  e2e_click "$x" "$y"
  e2e_key "$@"
}

# Prints how many pixels of two images of the same size differ.
e2e_diff_count() {
  "$E2E_CONVERT" "$1" "$2" -alpha off -compose difference -composite -threshold 0 \
    -format '%[fx:round(mean*w*h)]' info:
}

# Fails unless the program is still running.
e2e_alive() { kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended: $*"; }

# Ends the program (as a close would not wait on save prompts) and forgets it.
# Ends the program by File > Exit, as a user does (the settings are written as it ends); fails
# the test when it is still running twenty seconds later.
e2e_exit_from_menu() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f x
  for _ in $(seq 1 80); do
    kill -0 "$E2E_PID" 2>/dev/null || break
    sleep 0.25
  done
  kill -0 "$E2E_PID" 2>/dev/null && e2e_fail "the program did not end from File > Exit"
  wait "$E2E_PID" || true
  E2E_PID=""
}

e2e_stop() {
  if [ -n "${E2E_PID:-}" ]; then
    kill "$E2E_PID" 2>/dev/null || true
    wait "$E2E_PID" 2>/dev/null || true
    E2E_PID=""
  fi
}

# --- Steps of the document and tool tests: pictures, boxes of a colour, the status line, the
# options window's fields, windows that come and go, PSD thumbnails. ----------------------

# Writes a transparent W x H PNG with a red 40 x 30 block at (20, 20) to FILE.
e2e_block_picture() {
  "$E2E_CONVERT" -size "$2x$3" xc:none -fill '#ff0000' -draw 'rectangle 20,20 59,49' \
    PNG32:"$1"
}

# Prints the bounding box (WxH+X+Y) of the screen's pixels of COLOUR once it is WANT (a size
# WxH, or a size and place WxH+X+Y), waiting up to ten seconds; else what it saw last.
e2e_colour_box() {
  local colour=$1 want=$2 box=""
  for _ in $(seq 1 40); do
    e2e_shot "$E2E_WORK/colour.png"
    box=$(e2e_box "$E2E_WORK/colour.png" "$colour")
    case $want in
      *+*) [ "$box" = "$want" ] && break ;;
      *) [ "${box%%+*}" = "$want" ] && break ;;
    esac
    sleep 0.25
  done
  echo "$box"
}

# Saves the status bar's prompt and hint line (pane 4) of the main window into FILE.
e2e_status_line() {
  local W H
  eval "$(xdotool getwindowgeometry --shell "$E2E_WIN" | grep -E '^(WIDTH|HEIGHT)=' |
    sed 's/WIDTH/W/;s/HEIGHT/H/')"
  e2e_shot "$E2E_WORK/line.png"
  "$E2E_CONVERT" "$E2E_WORK/line.png" -crop "$((W - 320))x16+300+$((H - 19))" +repage "$1"
}

# Waits until the status line shows what FILE holds (as e2e_status_line saved it) when the
# second argument is "same", or something else when it is "other"; fails after ten seconds.
e2e_wait_status_line() {
  local want=$1 how=$2 n
  for _ in $(seq 1 40); do
    e2e_status_line "$E2E_WORK/line-now.png"
    n=$(e2e_diff_count "$want" "$E2E_WORK/line-now.png")
    if [ "$how" = same ]; then [ "$n" = 0 ] && return 0; else [ "$n" != 0 ] && return 0; fi
    sleep 0.25
  done
  e2e_fail "the status line does not show the $how text as $want"
}

# Shows or hides the tool windows (Tab in the main window).
e2e_toggle_tools() {
  e2e_focus "$E2E_WIN"
  xdotool key --clearmodifiers Tab
  sleep 0.5
}

# With the tool windows hidden (as e2e_start leaves them) and floating (e2e_float_tools): the
# tool options window moved to X,Y; E2E_OPT_X and E2E_OPT_Y are its client area's origin, below
# the caption (17) inside the sizing frame (4). The tool windows are hidden again.
e2e_options_window() {
  local X Y
  e2e_toggle_tools
  e2e_tool_window '^オプション$' "$1" "$2"
  eval "$(xdotool getwindowgeometry --shell "$E2E_TOOL_ID" | grep -E '^(X|Y)=')"
  E2E_OPT_X=$((X + 4))
  E2E_OPT_Y=$((Y + 4 + 17))
  e2e_toggle_tools
}

# Gives the keyboard to the text field at X,Y: its window focused (there is no window manager
# to do it on a click), then a click in the field.
e2e_field_focus() {
  local WINDOW
  xdotool mousemove "$1" "$2"
  sleep 0.1
  eval "$(xdotool getmouselocation --shell | grep '^WINDOW=')"
  e2e_focus "$WINDOW"
  e2e_click "$1" "$2"
}

# Types TEXT into the text field at X,Y in place of what it held, and enters it.
e2e_field_enter() {
  e2e_field_focus "$1" "$2"
  xdotool key --clearmodifiers End shift+Home
  e2e_type "$3"
  e2e_key Return
}

# Whether the W x H text field centred at X,Y shows TEXT: its picture stays the same when TEXT
# is entered into it (the main window has the keyboard for both pictures).
e2e_field_shows() {
  local crop="$3x$4+$(($1 - $3 / 2))+$(($2 - $4 / 2))"
  e2e_focus "$E2E_WIN"
  sleep 0.3
  e2e_shot "$E2E_WORK/field.png"
  "$E2E_CONVERT" "$E2E_WORK/field.png" -crop "$crop" +repage "$E2E_WORK/field-shown.png"
  e2e_field_enter "$1" "$2" "$5"
  e2e_focus "$E2E_WIN"
  sleep 0.3
  e2e_shot "$E2E_WORK/field.png"
  "$E2E_CONVERT" "$E2E_WORK/field.png" -crop "$crop" +repage "$E2E_WORK/field-typed.png"
  [ "$(e2e_diff_count "$E2E_WORK/field-shown.png" "$E2E_WORK/field-typed.png")" = 0 ]
}

# Watches in the background for windows of the program whose title matches PATTERN and adds
# each title it sees to FILE (one a line) until e2e_unwatch or the program's end; polls every
# 50 ms.
e2e_watch_titles() {
  local pattern=$1 out=$2 pid=$E2E_PID
  : >"$out"
  (
    while kill -0 "$pid" 2>/dev/null; do
      for id in $(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" \
        --name "$pattern" 2>/dev/null); do
        xdotool getwindowname "$id" 2>/dev/null >>"$out" || true
      done
      sleep 0.05
    done
  ) &
  E2E_WATCH_PID=$!
}

e2e_unwatch() {
  if [ -n "${E2E_WATCH_PID:-}" ]; then
    kill "$E2E_WATCH_PID" 2>/dev/null || true
    wait "$E2E_WATCH_PID" 2>/dev/null || true
    E2E_WATCH_PID=""
  fi
}

# Writes the JPEG thumbnail of the PSD file PSD (image resource 1036, or 1033) to OUT: the
# image resources as ImageMagick extracts them, the thumbnail's 28-byte head skipped.
e2e_psd_thumbnail() {
  "$E2E_CONVERT" "$1[0]" "8BIM:$E2E_WORK/resources.8bim" 2>/dev/null ||
    e2e_fail "ImageMagick read no image resources from $1"
  python3 - "$E2E_WORK/resources.8bim" "$2" <<'PY' || e2e_fail "no thumbnail resource in $1"
import struct, sys
data = open(sys.argv[1], 'rb').read()
found = {}
at = 0
while at + 12 <= len(data) and data[at:at + 4] == b'8BIM':
    rid, = struct.unpack('>H', data[at + 4:at + 6])
    name = data[at + 6]
    at += 6 + ((name + 2) & ~1)
    size, = struct.unpack('>I', data[at:at + 4])
    found[rid] = data[at + 4:at + 4 + size]
    at += 4 + size + (size & 1)
thumb = found.get(1036) or found.get(1033)
if thumb is None or len(thumb) <= 28:
    sys.exit(1)
open(sys.argv[2], 'wb').write(thumb[28:])
PY
}

# --- Tool windows: their menus, pop-ups and drags -------------------------------------------

# Sets X, Y, WIDTH and HEIGHT to the place of window WIN on the screen.
e2e_geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# The screen point of the client point CX,CY of a floating tool window WIN with a sizing frame
# (4), a caption (17) and, when MENU is 1, a menu bar (19).
e2e_client_point() {
  e2e_geometry "$1"
  echo $((X + 4 + $2)) $((Y + 4 + 17 + ${4:-0} * 19 + $3))
}

# Saves the picture of window WIN as the screen shows it into FILE.
e2e_window_shot() {
  e2e_geometry "$1"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

# Waits until window WIN no longer looks as FILE (from e2e_window_shot); fails after ten
# seconds, saying that WHAT changed nothing.
e2e_wait_window_changed() {
  local now=$E2E_WORK/changed.png
  for _ in $(seq 1 40); do
    e2e_window_shot "$1" "$now"
    [ "$(e2e_diff_count "$2" "$now")" -gt 0 ] && return 0
    sleep 0.25
  done
  e2e_fail "$3 changed nothing in the window"
}

# Prints the ids of the program's pop-up menus and strips on the screen (they have no title).
e2e_popups() {
  LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^$' 2>/dev/null || true
}

# Waits until a pop-up menu or strip of the program is on the screen (SHOWN 1) or none is (0);
# fails after ten seconds with WHY.
e2e_wait_popup() {
  for _ in $(seq 1 40); do
    if [ "$1" = 1 ]; then [ -n "$(e2e_popups)" ] && return 0
    else [ -z "$(e2e_popups)" ] && return 0; fi
    sleep 0.25
  done
  local w shown=""
  for w in $(e2e_popups); do shown+=" $(xdotool getwindowgeometry "$w" | tr -s '\n ' ' ')"; done
  e2e_fail "$2 (pop-ups:${shown:- none})"
}

# Opens a menu with a click of BUTTON at X,Y (a menu bar's title, a tab's menu mark, a list
# row), chooses its item by KEYS and waits until the menu has gone; window WIN must then look
# different than before. NAME says which item for a failure.
e2e_menu_changes() {
  local win=$1 x=$2 y=$3 button=$4 name=$5
  shift 5
  local before=$E2E_WORK/before.png
  e2e_window_shot "$win" "$before"
  xdotool mousemove "$x" "$y" click "$button"
  e2e_wait_popup 1 "no menu opened for $name"
  e2e_key "$@"
  e2e_wait_popup 0 "the menu stayed open after $name (the item is disabled?)"
  e2e_wait_window_changed "$win" "$before" "$name"
}

# Saves the screen's box W x H at X,Y into FILE.
e2e_region_shot() { import -window root -crop "$3x$4+$1+$2" +repage "$5"; }

# Waits until the screen's box W x H at X,Y looks different from FILE (HOW "changed") or the
# same as it (HOW "same"); fails after ten seconds with WHY.
e2e_wait_region() {
  local x=$1 y=$2 w=$3 h=$4 file=$5 how=$6 why=$7 now=$E2E_WORK/region.png n
  for _ in $(seq 1 40); do
    e2e_region_shot "$x" "$y" "$w" "$h" "$now"
    n=$(e2e_diff_count "$file" "$now")
    if [ "$how" = changed ]; then [ "$n" -gt 0 ] && return 0
    else [ "$n" -eq 0 ] && return 0; fi
    sleep 0.25
  done
  e2e_fail "$why"
}
