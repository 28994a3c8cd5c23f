#!/usr/bin/env bash
# End to end: the built program on a virtual X display, with its own home folder.
#  1. It opens a small image named on the command line; a screenshot of the display must show
#     that image, pixel for pixel, once the window is up.
#  2. Started as a script player told to quit with a script it cannot play, it ends by itself
#     with exit code 1 and leaves its settings written.
# Usage: startAndOpen_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
# Exit code 75 says the virtual display stopped answering, not that the program failed.
set -euo pipefail
program=$1
convert=/usr/bin/convert
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
# The X keyboard library reads a name with strndup beyond its terminator, which strict string
# checks of the sanitizer report inside the system library; our own code keeps the checks of
# the rest of the options.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"

# Two colours that nothing else on the display uses, side by side.
image=$work/picture.png
"$convert" -size 40x30 xc:'#12ab34' -fill '#c80a5a' -draw 'rectangle 20,0 39,29' PNG24:"$image"

# The display answers before the program is started, and still answers when no window came.
displayAnswers() {
  xdpyinfo >/dev/null 2>&1 && ! grep -q 'could not connect to display' "$work/out.txt" 2>/dev/null
}
for _ in $(seq 1 40); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.25; done
xdpyinfo >/dev/null 2>&1 || { echo "the display $DISPLAY does not answer"; exit 75; }

"$program" "$image" >"$work/out.txt" 2>&1 &
pid=$!
found=""
for _ in $(seq 1 240); do
  if xwininfo -root -tree 2>/dev/null | grep -q 'picture.png'; then found=yes; break; fi
  sleep 0.25
done
if [ -z "$found" ]; then
  displayAnswers || { echo "the display $DISPLAY was lost"; cat "$work/out.txt"; exit 75; }
  echo "no window"; cat "$work/out.txt"; exit 1
fi

# The tool windows (the preview among them shows the picture too) are hidden with Tab, so that
# only the view shows the two colours.
win=""
for _ in $(seq 1 40); do
  win=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$pid" --name 'モルバン' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  sleep 0.25
done
[ -n "$win" ] || { echo "no main window"; cat "$work/out.txt"; exit 1; }
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win" || true
sleep 0.5
xdotool key --clearmodifiers Tab

# The bounding box of each colour on the screen: the image's halves at 100 %.
box() { "$convert" "$work/shot.png" -fill black +opaque "$1" -format '%@' info: 2>/dev/null; }
ok=""
for _ in $(seq 1 40); do
  sleep 0.25
  import -window root "$work/shot.png"
  left=$(box '#12ab34'); right=$(box '#c80a5a')
  lw=${left%%+*}; rw=${right%%+*}
  lpos=${left#*+}; rpos=${right#*+}
  lx=${lpos%%+*}; ly=${lpos#*+}; rx=${rpos%%+*}; ry=${rpos#*+}
  if [ "$lw" = "20x30" ] && [ "$rw" = "20x30" ] && [ $((rx - lx)) -eq 20 ] && [ "$ly" = "$ry" ]; then
    ok=yes; break
  fi
done
kill "$pid"; wait "$pid" 2>/dev/null || true
[ -n "$ok" ] || { echo "image not found on screen: left=$left right=$right"; exit 1; }

# A script the program cannot play ends the player run with a failed status, its settings
# still written.
printf 'MVS\n' >"$work/script.mvs"
rm -rf "$XDG_CONFIG_HOME"
code=0
timeout 60 "$program" -player -QUIT "$work/script.mvs" >"$work/out2.txt" 2>&1 || code=$?
[ "$code" = 1 ] || { echo "player run ended with $code"; cat "$work/out2.txt"; exit 1; }
settings=$XDG_CONFIG_HOME/Vestrel/Morvane.ini
grep -qi '^prfflags=1795' "$settings" || { echo "settings not saved"; cat "$settings"; exit 1; }
grep -q '^saveTime=' "$HOME/Documents/Morvane/profile/extend64.ini" || {
  echo "ini file not saved"; exit 1; }
echo "passed"
