#!/usr/bin/env bash
# End to end: a recording survives to a replay. A new paper made with "record script" is painted
# on, gets a layer and a second stroke; File > save script writes the recording, File > save as
# the picture; File > open script plays the script into a new paper, though the paper that
# recorded it is open. Started again with the script and -player, the program replays it into a
# new paper whose picture is the same, pixel for pixel, and ends without a save question; with
# -player -quit it replays and ends with 0.
# Usage: scriptRecording_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

script=$E2E_WORK/strokes.mvs
recorded=$E2E_WORK/recorded.png
replayed=$E2E_WORK/replayed.png

# Sets x and y to where the white 800 x 600 paper is shown on the display; fails when it is not.
white_paper() {
  e2e_shot "$E2E_WORK/screen.png"
  "$E2E_CONVERT" "$E2E_WORK/screen.png" -crop 980x640+0+60 +repage "$E2E_WORK/client.png"
  box=$(e2e_box "$E2E_WORK/client.png" '#ffffff')
  [ "${box%%+*}" = "800x600" ]
}
paper_origin() {
  box=""
  e2e_until white_paper || e2e_fail "no 800 x 600 paper on the screen: $box"
  local pos=${box#*+}
  x=${pos%%+*}
  y=$((${pos#*+} + 60))
}

# The File menu's item with the mnemonic KEY (two items share R: the first is taken), then a
# file dialog that gets PATH.
file_command() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f "$1"
  [ "$1" = r ] && e2e_key Return
  e2e_wait_dialog '.'
  e2e_key ctrl+a
  e2e_type "$2"
  e2e_key Return
  e2e_wait_file "$2"
  e2e_wait_closed "the file dialog"
}

# 1. Record: File > New with the preset "800 x 600" and "スクリプトを記録する" ticked.
e2e_start
e2e_key alt+f n
e2e_wait_dialog '用紙の新規作成'
e2e_type 8
e2e_key alt+s Return
e2e_wait_closed '用紙の新規作成'
paper_origin
e2e_drag $((x + 100)) $((y + 100)) $((x + 500)) $((y + 300)) 20
# Layer > add a standard layer, and a second stroke on it.
e2e_key alt+l s
e2e_drag $((x + 100)) $((y + 400)) $((x + 600)) $((y + 150)) 20
file_command r "$script"
file_command a "$recorded"
# Saved once more, the recording paper holds the script's file as its last save; File > open
# script still plays it into a new paper of its own, named after the script.
rm -f "$script"
file_command r "$script"
file_command e "$script"
e2e_until e2e_title_has strokes || e2e_fail "the opened script made no paper: $(xdotool getwindowname "$E2E_WIN")"
e2e_stop

# 2. Replay with -player: the program stays open on the replayed paper, which is saved as well
# once the script has played (the program is idle only then).
e2e_start "$script" -player
e2e_settle
file_command a "$replayed"
# A player never asks whether to save: File > Exit ends it at once.
e2e_exit_from_menu
[ "$(identify -format '%wx%h' "$replayed")" = 800x600 ] || e2e_fail "the replay is not 800 x 600"
changed=$(e2e_diff_count "$recorded" "$replayed")
[ "$changed" = 0 ] || e2e_fail "the replay differs from the recording in $changed pixels"
# The strokes are there at all: the picture is not plain white.
[ "$("$E2E_CONVERT" "$recorded" -alpha off -fill black +opaque '#ffffff' -format '%[fx:round(mean*w*h)]' info:)" -lt 480000 ] ||
  e2e_fail "the recorded picture has no strokes"

# 3. -player -quit replays and ends by itself, with success.
status=0
timeout "$E2E_LIMIT" "$E2E_PROGRAM" "$script" -player -quit >"$E2E_WORK/quit.txt" 2>&1 || status=$?
[ "$status" = 0 ] || e2e_fail "-player -quit ended with $status: $(tail -n 20 "$E2E_WORK/quit.txt")"
e2e_pass
