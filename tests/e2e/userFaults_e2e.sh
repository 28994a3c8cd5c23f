#!/usr/bin/env bash
# End to end: what a new user meets first, each a case of the table below.
#  - A file named on the command line that cannot be opened (empty, missing, a folder) says
#    why in a box and ends the program with exit status 1.
#  - A player told to quit quits with exit status 1 when its file is no script or its script
#    does not play, and says so.
#  - A click beside the paper (zoomed out to 75 %) changes nothing and shows no error box.
#  - A new paper is named "Untitled1" in the main window's title.
#  - Ctrl+A draws the selection's marching ants along the paper's edge.
# Usage: userFaults_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

picture=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$picture"
: >"$E2E_WORK/empty.png"
mkdir "$E2E_WORK/folder.png"
printf 'MVS\n' >"$E2E_WORK/broken.mvs"

# Waits for the program to end by itself; its exit status goes to ended.
wait_end() {
  e2e_poll e2e_ended || e2e_fail "the program did not end: $*"
  ended=0
  wait "$E2E_PID" || ended=$?
  E2E_PID=""
}

# Where the picture is shown: sets px, py and the size pw x ph from the colour's bounding box.
picture_shown() {
  e2e_shot "$E2E_WORK/shot.png"
  box=$(e2e_box "$E2E_WORK/shot.png" '#3c8ad2')
  [ -n "$box" ] && [[ ${box%%+*} =~ ^$1$ ]]
}
find_picture() {
  box=""
  e2e_until picture_shown "$1" || e2e_fail "picture not shown at $1: $box"
  local pos=${box#*+}
  px=${pos%%+*}
  py=${pos#*+}
}

# No warning box came up, and none was written to the output.
no_warning() {
  e2e_settle
  local id
  for id in $(xdotool search --onlyvisible --pid "$E2E_PID" --name '.' 2>/dev/null || true); do
    [[ $(xdotool getwindowname "$id") == *警告メッセージ* ]] && e2e_fail "a warning box came up: $*"
  done
  if grep -q '失敗しました' "$E2E_WORK/out.txt"; then e2e_fail "a failure was reported: $*"; fi
}

case_open_fails() { # FILE TEXT: the box, then exit status 1
  e2e_start "$1"
  e2e_wait_dialog '警告メッセージ'
  e2e_key Return
  wait_end "after the open failed"
  [ "$ended" = 1 ] || e2e_fail "exit status $ended after $1 failed to open"
  grep -q -- "$2" "$E2E_WORK/out.txt" || e2e_fail "no '$2' said for $1"
}

case_player_quits() { # FILE TEXT: an unattended run that cannot play ends with status 1
  local code=0
  timeout "$E2E_LIMIT" "$E2E_PROGRAM" -player -quit "$1" >"$E2E_WORK/out.txt" 2>&1 || code=$?
  [ "$code" = 1 ] || e2e_fail "player run on $1 ended with $code"
  grep -q -- "$2" "$E2E_WORK/out.txt" || e2e_fail "no '$2' said for $1"
}

case_click_beside_paper() {
  e2e_start "$picture"
  find_picture 160x120
  e2e_key ctrl+minus
  find_picture '1[12][90]x[89][90]'
  # The paper shrank inside its window: this point is the window's, beside the paper.
  e2e_click $((px - 10)) $((py + 40))
  e2e_drag $((px - 15)) $((py + 10)) $((px - 5)) $((py + 80)) 5
  no_warning "after a click beside the paper"
  e2e_alive "after a click beside the paper"
  e2e_stop
}

case_untitled_name() {
  e2e_start
  # The new-paper dialog takes its defaults.
  e2e_key ctrl+n Return
  title=""
  untitled() {
    title=$(xdotool getwindowname "$E2E_WIN")
    [[ $title == *" - Untitled1" ]]
  }
  e2e_until untitled || e2e_fail "main window title '$title'"
  e2e_stop
}

case_select_all_ants() {
  e2e_start "$picture"
  find_picture 160x120
  e2e_key ctrl+a
  row=""
  ants() {
    e2e_shot "$E2E_WORK/ants.png"
    row=$("$E2E_CONVERT" "$E2E_WORK/ants.png" -alpha off -crop "160x1+$px+$py" +repage \
      -format %c histogram:info:)
    grep -q '#000000' <<<"$row" && grep -qi '#FFFFFF' <<<"$row"
  }
  e2e_until ants || e2e_fail "no ants on the paper's top edge: $row"
  e2e_stop
}

while read -r name args; do
  echo "case $name"
  eval "case_$name $args"
done <<EOF
open_fails "$E2E_WORK/empty.png" '(16)'
open_fails "$E2E_WORK/missing.png" 'missing.png'
open_fails "$E2E_WORK/folder.png" 'folder.png'
player_quits "$picture" 'スクリプトファイル以外は再生できません'
player_quits "$E2E_WORK/broken.mvs" 'broken.mvs'
click_beside_paper
untitled_name
select_all_ants
EOF
e2e_pass
