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
#
# Steps never wait a fixed time: each input step ends once the program has handled the input and
# gone idle (e2e_settle), and every wait is for a state that X shows (a window, a title, a
# pixel) or a file. A wait gives up only after E2E_LIMIT seconds, so a slow or loaded machine
# makes a test slower, never red.
set -euo pipefail

E2E_CONVERT=/usr/bin/convert
E2E_PYTHON=/usr/bin/python3
E2E_LIMIT=${E2E_LIMIT:-300}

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
  e2e_poll xdpyinfo || { echo "the display $DISPLAY does not answer"; exit 75; }
}

# Runs COMMAND until it succeeds, trying again every tenth of a second; false when it has not
# succeeded within E2E_LIMIT seconds. The tries are not counted: a slow try takes its time.
e2e_poll() {
  local start=$SECONDS
  until "$@" >/dev/null 2>&1; do
    [ $((SECONDS - start)) -lt "$E2E_LIMIT" ] || return 1
    sleep 0.1
  done
}

# Waits until the program has handled everything sent to it before and has gone idle: its X
# input, the events that input caused, and its idle work. It sets the property _MORVANE_SYNC on
# the main window; X reports that change to the program after the input sent before it, and
# the program copies the value into _MORVANE_SYNCED once it is idle. xprop -spy reports each
# change of the answer; since it may start watching only after it printed the value it found,
# the answer is also read afresh each second. Returns at once when the program or its main
# window is gone (the caller's checks say whether that is right). Each request's value is new,
# also in a subshell: its process id with a count.
E2E_SYNC=0
e2e_settle() {
  [ -n "${E2E_WIN:-}" ] && [ -n "${E2E_PID:-}" ] || return 0
  E2E_SYNC=$(((E2E_SYNC + 1) % 1000))
  local value=$((BASHPID * 1000 + E2E_SYNC))
  local want="_MORVANE_SYNCED = $value" spy spyPid line start=$SECONDS
  exec {spy}< <(exec xprop -spy -id "$E2E_WIN" -notype _MORVANE_SYNCED 2>/dev/null)
  spyPid=$!
  if read -r line <&"$spy" &&
    xprop -id "$E2E_WIN" -f _MORVANE_SYNC 32c -set _MORVANE_SYNC "$value" 2>/dev/null; then
    while :; do
      if read -r -t 1 line <&"$spy"; then
        [ "$line" = "$want" ] && break
        continue
      fi
      # No change within a second: the answer may have come before the spy watched, or the
      # window or the program may be gone.
      line=$(xprop -id "$E2E_WIN" -notype _MORVANE_SYNCED 2>/dev/null) || break
      [ "$line" = "$want" ] && break
      kill -0 "$E2E_PID" 2>/dev/null || break
      [ $((SECONDS - start)) -lt "$E2E_LIMIT" ] || {
        kill "$spyPid" 2>/dev/null || true
        e2e_fail "the program did not become idle"
      }
    done
  fi
  exec {spy}<&-
  kill "$spyPid" 2>/dev/null || true
}

# Runs COMMAND until it succeeds, letting the program settle before each try and polling again
# after a tenth of a second (a timer may still have to draw); false when it has not succeeded
# within E2E_LIMIT seconds. The command runs in this shell, so the variables it sets stay.
e2e_until() {
  local start=$SECONDS
  while :; do
    e2e_settle
    "$@" && return 0
    [ $((SECONDS - start)) -lt "$E2E_LIMIT" ] || return 1
    sleep 0.1
  done
}

e2e_cleanup() {
  if [ -n "${E2E_PID:-}" ]; then kill "$E2E_PID" 2>/dev/null || true; fi
  if [ -n "${E2E_OWNER_PID:-}" ]; then kill "$E2E_OWNER_PID" 2>/dev/null || true; fi
  if [ -n "${E2E_PING_PID:-}" ]; then kill "$E2E_PING_PID" 2>/dev/null || true; fi
  rm -rf "${E2E_WORK:?}"
}

# A window manager's ping (_NET_WM_PING, tests/e2e/wmPing.py) goes out to the main window all
# the time until e2e_ping_stop, each once the one before came back; one that has no answer
# within LIMIT seconds ends it, and the next e2e_answering, e2e_still_answering or e2e_ping_stop
# fails. Returns once the first ping came back.
e2e_ping_start() {
  exec {E2E_PING_FD}> >(exec "$E2E_PYTHON" "$(dirname "${BASH_SOURCE[0]}")/wmPing.py" "$E2E_WIN" \
    "$1" >"$E2E_WORK/ping.txt")
  E2E_PING_PID=$!
  e2e_poll grep -q answered "$E2E_WORK/ping.txt" || e2e_fail "the window takes no pings"
  e2e_ping_mark
}
e2e_pings() { grep -c '^answered' "$E2E_WORK/ping.txt" || true; }
# The pings from now on are those that e2e_still_answering looks at.
e2e_ping_mark() { E2E_PING_FROM=$(($(e2e_pings) + 1)); }
# Fails when a ping had no answer in time (while WHAT).
e2e_ping_alive() {
  kill -0 "$E2E_PING_PID" 2>/dev/null ||
    e2e_fail "the program stopped answering while $1: $(tail -n 1 "$E2E_WORK/ping.txt")"
}
# As e2e_ping_alive, then prints the longest answer since the mark.
e2e_still_answering() {
  e2e_ping_alive "$1"
  grep '^answered' "$E2E_WORK/ping.txt" | sed -n "$E2E_PING_FROM,\$p" |
    awk -v what="$1" '$2 > m { m = $2 } END { print "longest answer while " what ": " m " ms" }'
}
# Waits until COUNT more pings have come back; fails as soon as one has not (while WHAT). Prints
# the longest of those answers.
e2e_answering() {
  e2e_ping_mark
  local want=$((E2E_PING_FROM - 1 + $1))
  until [ "$(e2e_pings)" -ge "$want" ]; do
    e2e_ping_alive "$2"
    sleep 0.1
  done
  e2e_still_answering "$2"
}
# Ends the pings; fails when one had no answer in time (while WHAT).
e2e_ping_stop() {
  exec {E2E_PING_FD}>&-
  wait "$E2E_PING_PID" ||
    e2e_fail "the program stopped answering while $1: $(tail -n 1 "$E2E_WORK/ping.txt")"
  E2E_PING_PID=""
}

# Another program takes the clipboard, played by tests/e2e/selectionOwner.py ARGS, in place of
# the one an earlier call started; E2E_OWNER_PID is its process.
e2e_take_clipboard() {
  [ -z "${E2E_OWNER_PID:-}" ] || kill "$E2E_OWNER_PID" 2>/dev/null || true
  local owner line
  exec {owner}< <(exec "$E2E_PYTHON" "$(dirname "${BASH_SOURCE[0]}")/selectionOwner.py" "$@")
  E2E_OWNER_PID=$!
  read -r line <&"$owner" && [ "$line" = owned ] || e2e_fail "no client took the clipboard"
}

# Prints why, with the program's output, and fails; a lost display exits 75 instead.
e2e_fail() {
  if ! xdpyinfo >/dev/null 2>&1; then echo "the display $DISPLAY was lost"; exit 75; fi
  # A program that could not connect to its display says nothing about the program: the test
  # runs again on a fresh one.
  if grep -q "could not connect to display" "$E2E_WORK/out.txt" 2>/dev/null; then
    echo "the program could not connect to $DISPLAY"
    exit 75
  fi
  echo "FAILED: $*"
  if [ -n "${E2E_PID:-}" ]; then
    echo "--- the program's windows"
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$E2E_PID" --name '' 2>/dev/null); do
      echo "$id $(xdotool getwindowname "$id" 2>/dev/null)"
    done
  fi
  if [ -f "$E2E_WORK/out.txt" ]; then echo "--- program output"; tail -n 120 "$E2E_WORK/out.txt"; fi
  exit 1
}

e2e_pass() { echo "passed"; }

# Sets E2E_WIN to the program's visible main window; false while there is none. Its title is
# matched from the start: a message box shown before the main window (a file on the command line
# that cannot be opened) names the program too ("モルバン v1.6.1 : 警告メッセージ").
e2e_find_main() {
  E2E_WIN=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^モルバンx64 v' 2>/dev/null | head -n 1 || true)
  [ -n "$E2E_WIN" ] && return 0
  kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended before its window came"
  return 1
}

# Starts the program with ARGS, waits for its main window, focuses it and moves it to the
# top-left corner at a known size, so that coordinates in the tests are stable.
e2e_start() {
  "$E2E_PROGRAM" "$@" >"$E2E_WORK/out.txt" 2>&1 &
  E2E_PID=$!
  E2E_WIN=""
  local start=$SECONDS
  until e2e_find_main; do
    [ $((SECONDS - start)) -lt "$E2E_LIMIT" ] || e2e_fail "no main window"
    sleep 0.1
  done
  xdotool windowmove "$E2E_WIN" 0 0 windowsize "$E2E_WIN" 1000 740 2>/dev/null || true
  e2e_focus "$E2E_WIN"
  # The tool windows float over the paper; tests that watch the paper hide them all (Tab).
  # A test of the tool windows sets E2E_TOOL_WINDOWS=1 to keep them.
  if [ -z "${E2E_TOOL_WINDOWS:-}" ]; then
    e2e_key Tab
  fi
}

# Before e2e_start: settings that keep every tool window floating at its usual place (a stored
# docking layout of no base), for tests that drive a tool window by its own window.
e2e_float_tools() {
  mkdir -p "$XDG_CONFIG_HOME/Vestrel"
  printf '[docking]\nbasecount=0\n' >>"$XDG_CONFIG_HOME/Vestrel/Morvane.ini"
}

# Gives WINDOW the keyboard focus (there is no window manager to do it) and lets the program
# take the activation.
e2e_focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" || true
  e2e_settle
}

# Presses each key (xdotool names: ctrl+z, alt+f, Return, Escape, a) in turn, each once the
# program has handled the one before, so that menus and dialogs are open for the next.
e2e_key() {
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    e2e_settle
  done
}

# Types TEXT into the focused widget.
e2e_type() {
  xdotool type --delay 20 -- "$1"
  e2e_settle
}

# Coordinates are those of the display (as in e2e_shot's screenshots).
# Moves the pointer to X,Y and clicks BUTTON (default 1); with REPEAT, clicks that many times
# as one multiple click.
e2e_click() {
  xdotool mousemove "$1" "$2"
  e2e_settle
  xdotool click --repeat "${4:-1}" --delay 60 "${3:-1}"
  e2e_settle
}

# Drags with the left button from X1,Y1 to X2,Y2 in STEPS moves, each handled before the next.
e2e_drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 steps=${5:-10} i
  xdotool mousemove "$x1" "$y1"
  e2e_settle
  xdotool mousedown 1
  e2e_settle
  for i in $(seq 1 "$steps"); do
    xdotool mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
    e2e_settle
  done
  xdotool mouseup 1
  e2e_settle
}

# Sets E2E_DIALOG to the last visible window of the program, other than the main window, whose
# title matches the regular expression PATTERN; false when there is none.
e2e_find_dialog() {
  E2E_DIALOG=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$1" 2>/dev/null \
    | grep -v "^$E2E_WIN\$" | tail -n 1 || true)
  [ -n "$E2E_DIALOG" ]
}

# Waits until a visible window of the program whose title matches the regular expression
# PATTERN exists, focuses it and sets E2E_DIALOG to its id.
e2e_wait_dialog() {
  e2e_until e2e_find_dialog "$1" || e2e_fail "no window titled like '$1'"
  e2e_focus "$E2E_DIALOG"
}

# Prints the ids of the program's visible windows, one a line.
e2e_windows() {
  xdotool search --all --onlyvisible --pid "$E2E_PID" --name '.' 2>/dev/null | sort || true
}

# Sets E2E_DIALOG to the last visible window of the program that is not among BEFORE (as
# e2e_windows printed it); false when there is none.
e2e_find_new_window() {
  E2E_DIALOG=$(e2e_windows | comm -13 <(echo "$1") - | tail -n 1)
  [ -n "$E2E_DIALOG" ]
}

# Waits until a visible window of the program that is not among BEFORE (as e2e_windows printed
# it) exists, focuses it and sets E2E_DIALOG to its id: a dialog whose title is not known, while
# tool windows are shown too.
e2e_wait_new_window() {
  e2e_until e2e_find_new_window "$1" || e2e_fail "no new window came"
  e2e_focus "$E2E_DIALOG"
}

# True when the window found by the last e2e_wait_dialog is no longer shown.
e2e_dialog_gone() { ! xwininfo -id "$E2E_DIALOG" 2>/dev/null | grep -q 'IsViewable'; }

# Waits until the window found by the last e2e_wait_dialog (titled like PATTERN, for the
# message) is no longer shown. It watches that window itself: a title pattern can also match
# the main window, whose title names the document.
e2e_wait_closed() {
  e2e_until e2e_dialog_gone || e2e_fail "the window titled like '$1' did not close"
}

# In a file dialog that has just opened (titled like PATTERN), enters PATH as the file name and
# accepts it.
e2e_file_dialog() {
  e2e_wait_dialog "$1"
  e2e_key ctrl+a
  e2e_type "$2"
  e2e_key Return
  e2e_wait_closed "$1"
}

# Waits until FILE exists, not empty, and the program that writes it is idle (it writes on its
# event thread, so it has written all of it then).
e2e_wait_file() {
  e2e_until test -s "$1" || e2e_fail "the file $1 was not written"
  e2e_settle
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

# Prints the bounding box WxH+X+Y, relative to the region REGION (WxH+X+Y) of the image FILE,
# of the region's pixels that are not COLOUR (the ink on a plain background); nothing when there
# are none.
e2e_ink_box() {
  local ink
  ink=$("$E2E_CONVERT" "$1" -crop "$2" +repage -alpha off -fill white -opaque "$3" \
    -fill black +opaque white -format '%@' info: 2>/dev/null)
  case $ink in 0x0* | "${2%%+*}+0+0") ;; *) echo "$ink" ;; esac
}

# True when the colour COLOUR (#rrggbb) passes CHECK, a Python expression over r, g, b.
e2e_colour_passes() {
  "$E2E_PYTHON" - "$1" "$2" <<'PY'
import sys
r, g, b = bytes.fromhex(sys.argv[1].lstrip('#'))
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
}

# True when the screen's bounding box of the pixels of COLOUR is WxH; sets box to it.
e2e_box_is() {
  e2e_shot "$E2E_WORK/box.png"
  box=$(e2e_box "$E2E_WORK/box.png" "$1")
  [ "${box%%+*}" = "$2" ]
}

# Sets box to the bounding box of the pixels of COLOUR on the screen once it is WxH; box is left
# as last seen when it never is.
e2e_wait_box() {
  box=""
  e2e_until e2e_box_is "$1" "$2" || true
}

# Sets box to the bounding box of the paper shown at 100 % in COLOUR at WxH. The tool windows
# (the preview among them shows the paper too) are hidden with Tab while it looks, then shown.
e2e_paper_box() {
  e2e_key Tab
  e2e_wait_box "$1" "$2"
  e2e_key Tab
}

# True when the screen's pixel X,Y shows COLOUR (#rrggbb, each channel within 3); sets got to
# the colour shown.
e2e_pixel_is() {
  e2e_shot "$E2E_WORK/now.png"
  got=$(e2e_pixel "$E2E_WORK/now.png" "$1" "$2")
  [ -n "$got" ] && "$E2E_PYTHON" - "$3" "$got" <<'PY'
import sys
a, b = (bytes.fromhex(s.lstrip('#')) for s in sys.argv[1:3])
sys.exit(0 if all(abs(p - q) <= 3 for p, q in zip(a, b)) else 1)
PY
}

# Waits until the screen's pixel X,Y shows COLOUR (#rrggbb, each channel within 3).
e2e_wait_pixel() {
  got=""
  e2e_until e2e_pixel_is "$1" "$2" "$3" || e2e_fail "pixel $1,$2 shows $got, not $3"
}

# A visible tool window whose title matches the pattern TITLE, moved to X,Y; E2E_TOOL_ID is its
# id. With the keys of its show command in the Window menu (SHOWKEYS, e.g. 'a Return') it is
# shown first when it is not there; a list window in pop-up mode asks to leave that mode: yes.
E2E_TOOL_ID=""
e2e_find_tool() {
  E2E_TOOL_ID=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$1" 2>/dev/null | head -n 1 || true)
  [ -n "$E2E_TOOL_ID" ]
}
e2e_tool_window() {
  local title=$1 x=$2 y=$3 showKeys=${4:-}
  e2e_settle
  if ! e2e_find_tool "$title" && [ -n "$showKeys" ]; then
    e2e_focus "$E2E_WIN"
    # shellcheck disable=SC2086 # a key may be followed by Return
    e2e_key alt+w $showKeys
    if LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '確認' >/dev/null 2>&1; then
      e2e_key Return
    fi
  fi
  e2e_until e2e_find_tool "$title" || e2e_fail "no tool window titled '$title'"
  xdotool windowmove "$E2E_TOOL_ID" "$x" "$y" windowraise "$E2E_TOOL_ID" 2>/dev/null || true
  e2e_settle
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

# True once the program has ended.
e2e_ended() { ! kill -0 "$E2E_PID" 2>/dev/null; }

# Ends the program by File > Exit, as a user does (the settings are written as it ends); fails
# the test when it does not end.
e2e_exit_from_menu() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f x
  e2e_poll e2e_ended || e2e_fail "the program did not end from File > Exit"
  wait "$E2E_PID" || true
  E2E_PID=""
}

# Ends the program (as a close would not wait on save prompts) and forgets it.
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

# True when the bounding box of the screen's pixels of COLOUR is WANT (a size WxH, or a size
# and place WxH+X+Y); sets box to it.
e2e_colour_is() {
  e2e_shot "$E2E_WORK/colour.png"
  box=$(e2e_box "$E2E_WORK/colour.png" "$1")
  case $2 in
    *+*) [ "$box" = "$2" ] ;;
    *) [ "${box%%+*}" = "$2" ] ;;
  esac
}

# Prints the bounding box (WxH+X+Y) of the screen's pixels of COLOUR once it is WANT (as for
# e2e_colour_is); else what it saw last.
e2e_colour_box() {
  box=""
  e2e_until e2e_colour_is "$1" "$2" || true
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

# True when the status line shows what FILE holds (as e2e_status_line saved it) for HOW
# "same", or something else for "other".
e2e_status_line_is() {
  local n
  e2e_status_line "$E2E_WORK/line-now.png"
  n=$(e2e_diff_count "$1" "$E2E_WORK/line-now.png")
  if [ "$2" = same ]; then [ "$n" = 0 ]; else [ "$n" != 0 ]; fi
}

# True when the status line shows some text (a prompt), and not what FILE holds; the line as
# seen stays in $E2E_WORK/line-now.png.
e2e_prompt_shown() {
  e2e_status_line_is "$1" other || return 1
  [ "$("$E2E_CONVERT" "$E2E_WORK/line-now.png" -colorspace gray \
    -format '%[fx:maxima-minima]' info:)" != 0 ]
}

# Waits until the status line shows what FILE holds (HOW "same") or something else ("other").
e2e_wait_status_line() {
  e2e_until e2e_status_line_is "$1" "$2" ||
    e2e_fail "the status line does not show the $2 text as $1"
}

# True when the main window's title holds TEXT.
e2e_title_has() { xdotool getwindowname "$E2E_WIN" 2>/dev/null | grep -qF "$1"; }

# Opens NAME from the folder E2E_WORK by File > open, all files listed (as files_e2e.sh does),
# and waits until the main window's title names it.
e2e_open_file() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f o
  e2e_wait_dialog '開く'
  e2e_key Tab
  e2e_type A
  e2e_key shift+Tab ctrl+a
  e2e_type "$E2E_WORK/"
  e2e_key Return
  e2e_type "$1"
  e2e_key Return
  e2e_wait_closed '開く'
  e2e_until e2e_title_has "$1" || e2e_fail "File > open did not open $1"
  e2e_focus "$E2E_WIN"
}

# Shows or hides the tool windows (Tab in the main window).
e2e_toggle_tools() {
  e2e_focus "$E2E_WIN"
  e2e_key Tab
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

# Opens File > 環境設定 on page N (0 to 5) and sets E2E_DIALOG to it. The sheet opens on the
# page it last closed on, which E2E_SHEET_PAGE follows: 0 at a start.
E2E_SHEET_PAGE=0
e2e_options_sheet() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f f
  e2e_wait_dialog '環境設定'
  while [ "$E2E_SHEET_PAGE" != "$1" ]; do
    e2e_key ctrl+Tab
    E2E_SHEET_PAGE=$(((E2E_SHEET_PAGE + 1) % 6))
  done
}

# Gives the keyboard to the text field at X,Y: its window focused (there is no window manager
# to do it on a click), then a click in the field.
e2e_field_focus() {
  local WINDOW
  xdotool mousemove "$1" "$2"
  e2e_settle
  eval "$(xdotool getmouselocation --shell | grep '^WINDOW=')"
  e2e_focus "$WINDOW"
  e2e_click "$1" "$2"
}

# Types TEXT into the text field at X,Y in place of what it held, and enters it.
e2e_field_enter() {
  e2e_field_focus "$1" "$2"
  e2e_key End shift+Home
  e2e_type "$3"
  e2e_key Return
}

# Whether the W x H text field centred at X,Y shows TEXT: its picture stays the same when TEXT
# is entered into it (the main window has the keyboard for both pictures).
e2e_field_shows() {
  local crop="$3x$4+$(($1 - $3 / 2))+$(($2 - $4 / 2))"
  e2e_focus "$E2E_WIN"
  e2e_shot "$E2E_WORK/field.png"
  "$E2E_CONVERT" "$E2E_WORK/field.png" -crop "$crop" +repage "$E2E_WORK/field-shown.png"
  e2e_field_enter "$1" "$2" "$5"
  e2e_focus "$E2E_WIN"
  e2e_shot "$E2E_WORK/field.png"
  "$E2E_CONVERT" "$E2E_WORK/field.png" -crop "$crop" +repage "$E2E_WORK/field-typed.png"
  [ "$(e2e_diff_count "$E2E_WORK/field-shown.png" "$E2E_WORK/field-typed.png")" = 0 ]
}

# Writes a 200 x 150 PNG picture to FILE: red (#cc2211) in its top half, blue (#1144cc) below.
e2e_red_over_blue() {
  "$E2E_CONVERT" -size 200x150 xc:'#cc2211' \( -size 200x75 xc:'#1144cc' \) -gravity south \
    -composite PNG24:"$1"
}

# Watches in the background every top-level window that X maps or unmaps and writes each event
# to FILE in the server's order ("map ID TITLE", "unmap ID"; see xmaps.py) until e2e_unwatch;
# returns once the watch has begun.
e2e_watch_maps() {
  : >"$1"
  "$E2E_PYTHON" "$(dirname "${BASH_SOURCE[0]}")/xmaps.py" "$1" 2>>"$E2E_WORK/xmaps.txt" &
  E2E_WATCH_PID=$!
  e2e_until grep -qx ready "$1" || e2e_fail "the map watch did not begin: $(cat "$E2E_WORK/xmaps.txt")"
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

# --- A window manager, first starts and paper windows ---------------------------------------
# Each waits on what the display or the program shows, never on the clock.

# Starts openbox on the display (it keeps owned windows above their owner, as desktops do) and
# waits until it manages windows; it ends with the test.
E2E_WM_PID=""
e2e_window_manager() {
  openbox --sm-disable >"$E2E_WORK/wm.txt" 2>&1 &
  E2E_WM_PID=$!
  trap 'kill "$E2E_WM_PID" 2>/dev/null || true; e2e_cleanup' EXIT
  # Waits until it announces itself, or has ended.
  e2e_until eval 'e2e_wm_running || ! kill -0 "$E2E_WM_PID" 2>/dev/null' || true
  if ! e2e_wm_running; then
    # A window manager that could not open the display says nothing about the program: the
    # test runs on a fresh one.
    if grep -q "Failed to open the display" "$E2E_WORK/wm.txt" 2>/dev/null; then
      echo "openbox could not open $DISPLAY"
      exit 75
    fi
    e2e_fail "openbox did not start: $(cat "$E2E_WORK/wm.txt")"
  fi
}

# True when a window manager announces itself on the root window.
e2e_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Asks the window manager to restore the maximised window WIN, as its title bar's button does.
e2e_unmaximise() {
  "$E2E_PYTHON" - "$1" <<'PY'
import sys
from Xlib import X, display, protocol
d = display.Display()
root = d.screen().root
state = d.intern_atom('_NET_WM_STATE')
event = protocol.event.ClientMessage(
    window=d.create_resource_object('window', int(sys.argv[1])), client_type=state,
    data=(32, [0, d.intern_atom('_NET_WM_STATE_MAXIMIZED_VERT'),
               d.intern_atom('_NET_WM_STATE_MAXIMIZED_HORZ'), 1, 0]))
root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
d.flush()
PY
}

# Starts the program with ARGS and waits for its main window, leaving it where and as large as
# it opened itself (E2E_WIN).
e2e_start_in_place() {
  "$E2E_PROGRAM" "$@" >"$E2E_WORK/out.txt" 2>&1 &
  E2E_PID=$!
  E2E_WIN=""
  e2e_until e2e_find_main || e2e_fail "no main window"
}

# Prints the ids of the program's visible windows other than the main window, one a line.
e2e_tool_ids() {
  e2e_windows | grep -v "^$E2E_WIN\$" || true
}

# Waits until the program shows COUNT or more windows beside its main window.
e2e_wait_tool_count() {
  e2e_until e2e_has_tool_count "$1" ||
    e2e_fail "fewer than $1 tool windows came: $(e2e_tool_ids | tr '\n' ' ')"
}

# True when the program shows COUNT or more windows beside its main window.
e2e_has_tool_count() { [ "$(e2e_tool_ids | grep -c .)" -ge "$1" ]; }

# Prints the screen rectangle of window ID as "X Y W H".
e2e_window_rect() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Prints the window manager's stacking order of the managed windows, bottom first, as decimal
# ids one a line.
e2e_stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//' | tr ',' '\n' |
    while read -r id; do [ -n "$id" ] && printf '%d\n' "$id"; done
}

# Waits until the main window is active and every window of the program is stacked above it.
e2e_wait_tools_above() {
  local bad=""
  e2e_until e2e_tools_above || e2e_fail "tool windows under the main window ($*):$bad"
}

# True when every window of the program is stacked above the main window; the caller's bad
# gets the ids of those below it.
e2e_tools_above() {
  local order main tool position
  bad=""
  order=$(e2e_stacking)
  main=$(echo "$order" | grep -n "^$E2E_WIN\$" | cut -d: -f1)
  [ -n "$main" ] || return 1
  for tool in $(e2e_tool_ids); do
    position=$(echo "$order" | grep -n "^$tool\$" | cut -d: -f1)
    [ -n "$position" ] && [ "$position" -lt "$main" ] && bad="$bad $tool"
  done
  [ -z "$bad" ]
}

# Presses KEYS in the main window's Window menu (ウインドウ(&W)).
e2e_window_menu() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+w "$@"
}

# Counts the pixels of COLOUR in the image FILE.
e2e_colour_count() {
  # The pixels of the colour are made transparent and counted in the alpha channel, which
  # holds for every colour, black too.
  "$E2E_CONVERT" "$1" -alpha off -transparent "$2" -alpha extract -negate \
    -format '%[fx:round(mean*w*h)]' info:
}

# Waits until the screen shows at least MIN pixels of COLOUR inside the region WxH+X+Y (at most
# MAX when given); fails the test with MESSAGE when it does not come.
e2e_wait_colour_in() {
  local message=${5:-} n=0
  e2e_until e2e_colour_in "$@" || e2e_fail "${message:-$1 in $2}: $n pixels"
}

# True when the screen shows at least MIN pixels of COLOUR inside the region WxH+X+Y (at most
# MAX when given); the caller's n gets the count.
e2e_colour_in() {
  local colour=$1 region=$2 min=$3 max=${4:-}
  e2e_shot "$E2E_WORK/colours.png"
  "$E2E_CONVERT" "$E2E_WORK/colours.png" -crop "$region" +repage "$E2E_WORK/crop.png"
  n=$(e2e_colour_count "$E2E_WORK/crop.png" "$colour")
  [ "$n" -ge "$min" ] && { [ -z "$max" ] || [ "$n" -le "$max" ]; }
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

# Waits until window WIN no longer looks as FILE (from e2e_window_shot); fails, saying that
# WHAT changed nothing, when it keeps that look.
e2e_wait_window_changed() {
  e2e_until e2e_window_differs "$1" "$2" || e2e_fail "$3 changed nothing in the window"
}

# True when window WIN no longer looks as FILE.
e2e_window_differs() {
  local now=$E2E_WORK/changed.png
  e2e_window_shot "$1" "$now"
  [ "$(e2e_diff_count "$2" "$now")" -gt 0 ]
}

# Prints the ids of the program's pop-up menus and strips on the screen (they have no title).
e2e_popups() {
  LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^$' 2>/dev/null || true
}

# Waits until a pop-up menu or strip of the program is on the screen (SHOWN 1) or none is (0);
# fails with WHY when that does not come.
e2e_wait_popup() {
  e2e_until e2e_popup_is "$1" && return 0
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
  # Once the program has answered a few times after the click it has handled the click, and
  # a menu it opened is on the screen. On the loaded test machine a click has, rarely, opened
  # nothing (seen three times in hundreds of runs, never alone): a user clicks again, and so
  # does this.
  local answers=0
  while ! e2e_popup_is 1 && [ "$answers" -lt 3 ]; do
    e2e_settle
    answers=$((answers + 1))
  done
  if ! e2e_popup_is 1; then
    echo "no menu after the first click for $name: under the pointer" \
      "$(xdotool getmouselocation 2>/dev/null); clicking again"
    xdotool mousemove "$x" "$y" click "$button"
  fi
  e2e_wait_popup 1 "no menu opened for $name"
  e2e_key "$@"
  e2e_wait_popup 0 "the menu stayed open after $name (the item is disabled?)"
  e2e_wait_window_changed "$win" "$before" "$name"
}

# True when a pop-up menu or strip of the program is on the screen (SHOWN 1) or none is (0).
e2e_popup_is() {
  if [ "$1" = 1 ]; then [ -n "$(e2e_popups)" ]; else [ -z "$(e2e_popups)" ]; fi
}

# Saves the screen's box W x H at X,Y into FILE.
e2e_region_shot() { import -window root -crop "$3x$4+$1+$2" +repage "$5"; }

# Waits until the screen's box W x H at X,Y looks different from FILE (HOW "changed") or the
# same as it (HOW "same"); fails with WHY when it does not come.
e2e_wait_region() {
  e2e_until e2e_region_is "$@" || e2e_fail "$7"
}

# True when the screen's box W x H at X,Y looks different from FILE (HOW "changed") or the
# same as it (HOW "same").
e2e_region_is() {
  local now=$E2E_WORK/region.png n
  e2e_region_shot "$1" "$2" "$3" "$4" "$now"
  n=$(e2e_diff_count "$5" "$now")
  if [ "$6" = changed ]; then [ "$n" -gt 0 ]; else [ "$n" -eq 0 ]; fi
}

# --- The menu item table ------------------------------------------------------------------
# tests/e2e/menuItems.table lists every item of the menu bar as rows "ID | KEYS | ANSWER |
# CHECK", in sections "[name]" that each start from a fresh program. A row chooses its item
# with KEYS from the main window ("-": none, for a row that makes a state by ANSWER alone),
# answers what it opens with ANSWER and then asserts CHECK; the rows of a section run in
# order, so each leaves the state the next ones need. A row whose item is disabled leaves its
# menu open, and a row that leaves a dialog open has not answered it: both fail the row. In a
# section "[name outline]" the selection's moving outline is shown: its black and white dashes
# (and the screen's other black and white pixels) count as one colour in every comparison.
#   ANSWER, tokens in order ("-" for none): @REGEX waits for a window titled like REGEX and
#     focuses it; =TEXT replaces the focused one-line field's text by TEXT; ~ waits until that
#     window has closed; *KEY answers KEY to every question that comes, until none comes;
#     click:X,Y clicks the display there; drag:X1,Y1,X2,Y2,STEPS drags the mouse;
#     tool:TITLE,X,Y moves the visible tool window titled like TITLE to X,Y; down:KEY,KEY and
#     up:KEY,KEY hold and release keys (xdotool names); any other token is a key.
#   CHECK: screen (the display changes), menu (the item's menu, opened again, changes: a
#     check mark or what is enabled), menu:KEYS (the same for the menu KEYS open),
#     file:PATH (PATH is written anew), title:REGEX (the main window's title matches), window
#     (ANSWER's windows came), gone (the program ended), cmd:COMMAND (a shell command holds),
#     disabled (the item is greyed: its key leaves the menu open),
#     then TOKENS (ANSWER tokens that must succeed afterwards), or - (none: a row that only
#     makes a state).
#   $WORK in ANSWER and CHECK stands for the test's work folder, $HOME for its home.

# Every visible window of the program, untitled ones (menus) too, one id a line.
e2e_all_windows() {
  xdotool search --onlyvisible --pid "$E2E_PID" --name '' 2>/dev/null | sort || true
}

# The program's visible windows of a kind (DIALOG) that are not among BEFORE (as
# e2e_all_windows printed it), one id a line.
e2e_windows_of_type() {
  local id
  for id in $(e2e_all_windows | comm -13 <(echo "${2:-}") -); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_$1" &&
      echo "$id"
  done
  return 0
}
# The open menus not among BEFORE: the pop-up windows that the window manager does not place
# (a shown menu's type property is not always set again when it is shown once more).
e2e_open_menus() {
  local id
  for id in $(e2e_all_windows | comm -13 <(echo "${1:-}") -); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$id"
  done
  return 0
}

# Presses Escape until no menu is open that was not among BEFORE (as e2e_all_windows printed it).
e2e_close_menus() {
  for _ in 1 2 3 4; do
    [ -z "$(e2e_open_menus "${1:-}")" ] && return 0
    e2e_key Escape
  done
}

# True when no dialog of the program is shown that was not among SHOWN (as e2e_windows printed
# it).
e2e_no_dialog_since() { [ -z "$(e2e_windows_of_type DIALOG "$1")" ]; }

# Runs ANSWER tokens (see above); false when a wait ends without what it waited for.
e2e_menu_answer() {
  local token
  for token in "$@"; do
    case $token in
      -) ;;
      @*) e2e_wait_dialog "${token#@}" ;;
      =*)
        xdotool key --clearmodifiers End shift+Home
        e2e_type "${token#=}"
        ;;
      '~') e2e_wait_closed "the dialog" ;;
      click:*)
        local xy=${token#click:}
        e2e_click "${xy%,*}" "${xy#*,}"
        ;;
      down:*)
        local held=${token#down:}
        xdotool keydown ${held//,/ }
        ;;
      up:*)
        local held=${token#up:}
        xdotool keyup ${held//,/ }
        ;;
      tool:*)
        local -a t
        IFS=, read -r -a t <<<"${token#tool:}"
        e2e_tool_window "${t[@]}"
        ;;
      drag:*)
        local -a d
        IFS=, read -r -a d <<<"${token#drag:}"
        e2e_drag "${d[@]}"
        ;;
      '*'*)
        # Every question shown once the program is idle takes the key (a modal question
        # keeps the program waiting in it, idle). A letter presses its button only a moment
        # later, on a timer the idle sync does not wait for: the question is watched until it
        # has gone, so the key is not sent again to whatever is under it then.
        local q
        while :; do
          e2e_settle
          q=$(e2e_windows_of_type DIALOG | head -n 1)
          [ -n "$q" ] || break
          e2e_focus "$q"
          e2e_key "${token#\*}"
          e2e_until eval '! xwininfo -id "$q" 2>/dev/null | grep -q IsViewable' || return 1
        done
        ;;
      *) e2e_key "$token" ;;
    esac
  done
}

# True when the screen differs from the image FILE; with a second argument the screen is
# first taken through e2e_outline_only, as FILE was.
e2e_screen_differs() {
  e2e_shot "$E2E_WORK/after.png"
  [ -z "${2:-}" ] || e2e_outline_only "$E2E_WORK/after.png"
  ! cmp -s "$1" "$E2E_WORK/after.png"
}
# Waits until the screen differs from the image FILE (see e2e_screen_differs).
e2e_screen_changes() { e2e_until e2e_screen_differs "$@"; }

# The screenshot FILE with the selection's outline standing still: its moving black and white
# dashes become one colour (so do the screen's other black and white pixels).
e2e_outline_only() {
  "$E2E_CONVERT" "$1" -fill '#ff00ff' -opaque white -opaque black ppm:"$1.ppm"
  mv "$1.ppm" "$1"
}

# True when the main window's title matches the extended regular expression REGEX.
e2e_title_is() { xdotool getwindowname "$E2E_WIN" 2>/dev/null | grep -Eq "$1"; }

# Runs the rows of SECTION of the table; fails at the first row that does not hold.
e2e_menu_table() {
  local section=$1 table
  table="$(dirname "${BASH_SOURCE[0]}")/menuItems.table"
  local in=0 line id keys answer check shown outline="" before=$E2E_WORK/before.png
  local menu_before=$E2E_WORK/menu.png
  while IFS= read -r -u 3 line; do
    case $line in
      '' | '#'*) continue ;;
      '['*']')
        local head=${line#[}
        head=${head%]}
        [ "${head%% *}" = "$section" ] && in=1 || in=0
        [ "$in" = 0 ] || case " $head " in *" outline "*) outline=1 ;; *) outline="" ;; esac
        continue
        ;;
    esac
    [ "$in" = 1 ] || continue
    IFS='|' read -r id keys answer check <<<"$line"
    # Trimmed by read, never through an unquoted expansion: "*n" is a token, not a file pattern.
    read -r id <<<"$id"
    read -r keys <<<"$keys"
    read -r answer <<<"$answer"
    read -r check <<<"$check"
    answer=${answer//\$WORK/$E2E_WORK} check=${check//\$WORK/$E2E_WORK}
    answer=${answer//\$HOME/$HOME} check=${check//\$HOME/$HOME}
    echo "row $id: $keys | $answer | $check $(date +%s.%N)"
    e2e_alive "before row $id"
    # The pointer rests where no tool tip comes.
    xdotool mousemove 1015 760
    e2e_focus "$E2E_WIN"
    shown=$(e2e_all_windows)
    local -a k=()
    [ "$keys" = - ] || read -r -a k <<<"$keys"
    # The menu a menu check looks at: the item's own, or the one its keys open.
    local -a m=("${k[@]:0:${#k[@]}-1}")
    case $check in menu:*) read -r -a m <<<"${check#menu:}" ;; esac
    case $check in
      menu | menu:*)
        e2e_key "${m[@]}"
        e2e_shot "$menu_before"
        [ -z "$outline" ] || e2e_outline_only "$menu_before"
        e2e_close_menus "$shown"
        ;;
    esac
    touch "$E2E_WORK/row.mark"
    e2e_shot "$before"
    [ -z "$outline" ] || e2e_outline_only "$before"
    [ ${#k[@]} = 0 ] || e2e_key "${k[@]}"
    local -a tokens
    read -r -a tokens <<<"$answer"
    e2e_menu_answer "${tokens[@]}"
    if [ "$check" = disabled ]; then
      [ -n "$(e2e_open_menus "$shown")" ] || e2e_fail "row $id: the item was chosen, not greyed: $keys"
      e2e_close_menus "$shown"
      continue
    fi
    [ -z "$(e2e_open_menus "$shown")" ] ||
      e2e_fail "row $id: the item was not chosen (disabled?): $keys"
    # A question's button chosen by its key clicks a moment later (the button shows the click
    # first): wait for the dialogs to close rather than look once.
    e2e_until e2e_no_dialog_since "$shown" || e2e_fail "row $id: a dialog was left open"
    case $check in
      screen) e2e_screen_changes "$before" $outline || e2e_fail "row $id: nothing changed on the screen" ;;
      menu | menu:*)
        e2e_focus "$E2E_WIN"
        e2e_key "${m[@]}"
        e2e_screen_changes "$menu_before" $outline || e2e_fail "row $id: the menu shows no change"
        e2e_close_menus "$shown"
        ;;
      file:*)
        local f=${check#file:}
        e2e_until test "$f" -nt "$E2E_WORK/row.mark" || e2e_fail "row $id: $f was not written"
        ;;
      title:*)
        local t=${check#title:}
        e2e_until e2e_title_is "$t" ||
          e2e_fail "row $id: the title is '$(xdotool getwindowname "$E2E_WIN")', not like '$t'"
        ;;
      window | -) ;;
      cmd:*)
        local c=${check#cmd:}
        e2e_until eval "$c" || e2e_fail "row $id: $c does not hold"
        ;;
      gone)
        e2e_poll e2e_ended || e2e_fail "row $id: the program did not end"
        wait "$E2E_PID" || true
        E2E_PID=""
        ;;
      then*)
        e2e_focus "$E2E_WIN"
        local -a then_tokens
        read -r -a then_tokens <<<"${check#then}"
        e2e_menu_answer "${then_tokens[@]}"
        ;;
      *) e2e_fail "row $id: unknown check '$check'" ;;
    esac
  done 3<"$table"
}

# Runs SECTION of the menu item table on a fresh program with a fresh picture, $WORK/pic.png
# (a red to blue gradient of 120 x 90 pixels with a green box), and every tool window shown
# where it starts (docked, or floating with a second argument "float"); it has a SANE test
# scanner and a desktop opener that only notes in $WORK/opened.txt what it was asked to open.
e2e_menu_section() {
  local section=$1 float=${2:-} picture=$E2E_WORK/pic.png
  "$E2E_CONVERT" -size 120x90 gradient:'#ff2020-#2040ff' -fill '#20c040' \
    -draw 'rectangle 30,20 80,60' PNG24:"$picture"
  mkdir -p "$E2E_WORK/sane" "$E2E_WORK/bin"
  printf 'test\n' >"$E2E_WORK/sane/dll.conf"
  printf 'number_of_devices 1\n' >"$E2E_WORK/sane/test.conf"
  printf '#!/bin/sh\necho "$*" >>"%s/opened.txt"\n' "$E2E_WORK" >"$E2E_WORK/bin/xdg-open"
  chmod +x "$E2E_WORK/bin/xdg-open"
  rm -rf "$XDG_CONFIG_HOME/Vestrel"
  [ -z "$float" ] || e2e_float_tools
  SANE_CONFIG_DIR=$E2E_WORK/sane PATH=$E2E_WORK/bin:$PATH E2E_TOOL_WINDOWS=1 e2e_start "$picture"
  e2e_menu_table "$section"
  e2e_stop
}

# With the tool windows docked as they start (no stored layout), the layer and mask windows are
# tabs of one docking base; each tab's menu mark is a white triangle at the right of its tab
# bar. Sets E2E_BASE to the base (raised), E2E_MARK_X to the marks' column and E2E_MARKS to the
# marks' rows, top first; fails when they are not found.
e2e_docked_menu_marks() {
  E2E_BASE=""
  e2e_until e2e_docking_base || e2e_fail "no docking base with the layer and mask tabs"
  xdotool windowraise "$E2E_BASE"
  e2e_geometry "$E2E_BASE"
  E2E_MARK_X=$((X + WIDTH - 11))
  # The tops of the runs of white pixels down the marks' column: one per tab bar with a menu.
  E2E_MARKS=()
  while read -r dy; do E2E_MARKS+=("$((Y + dy + 1))"); done < <(
    e2e_shot "$E2E_WORK/base.png"
    "$E2E_CONVERT" "$E2E_WORK/base.png" -crop "1x${HEIGHT}+${E2E_MARK_X}+${Y}" -depth 8 txt:- |
      awk -F'[,:]' '/#FFFFFF/ { y = $2; if (y != last + 1) { if (run >= 3) print start; start = y; run = 0 } run++; last = y }
                    END { if (run >= 3) print start }')
  [ "${#E2E_MARKS[@]}" -ge 2 ] ||
    e2e_fail "the tab bars' menu marks were not found: ${E2E_MARKS[*]:-none}"
}

# True when a window titled as the mask tab is as high as a docking base of both tabs; sets
# E2E_BASE to it.
e2e_docking_base() {
  local w
  for w in $(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^選択範囲$' 2>/dev/null); do
    e2e_geometry "$w"
    [ "$HEIGHT" -gt 300 ] && E2E_BASE=$w
  done
  [ -n "$E2E_BASE" ]
}

# --- Error boxes and drawn marks ------------------------------------------------------------

# Fails when a warning box of the program is on the screen or a failure was written to its
# output. Call it after waiting on a state that the events before it had to pass through.
e2e_no_warning_box() {
  local id
  for id in $(e2e_windows); do
    [[ $(xdotool getwindowname "$id" 2>/dev/null) == *警告メッセージ* ]] &&
      e2e_fail "a warning box came up: $*"
  done
  if grep -q '失敗しました\|invalid parameter' "$E2E_WORK/out.txt"; then
    e2e_fail "a failure was reported: $*"
  fi
  return 0
}

# True when the screen region WxH+X+Y holds a pixel of another colour than COLOUR.
e2e_is_marked() {
  local n
  e2e_shot "$E2E_WORK/marked.png"
  n=$("$E2E_CONVERT" "$E2E_WORK/marked.png" -crop "$1" +repage -alpha off \
    -fill white +opaque "$2" -fill black -opaque "$2" -format '%[fx:round(mean*w*h)]' info:)
  [ "$n" -gt 0 ]
}

# Waits until the screen region WxH+X+Y holds a pixel of another colour than COLOUR (something
# was drawn there); fails the test with MESSAGE when nothing comes.
e2e_wait_marked() {
  e2e_until e2e_is_marked "$1" "$2" || e2e_fail "${3:-nothing was drawn in $1}"
}
