#!/usr/bin/env bash
# End to end: the main tool bar follows a command by itself, with no input after it. Each
# command comes right after the program went idle (so within the command updates' throttle of
# the update that idle pass made), and each wait after it looks at the screen alone (no
# request that the program settles, which is an event of its own): after a click on the paper,
# an undo or a redo, and after the last paper closed, the tool bar's buttons must come to their
# new states while the mouse and the keys stay still.
#  1. With no paper, the bar shows its no-paper states.
#  2. A dot clicked on a picture: undo can be used (the bar changes); undone: redo can, undo
#     cannot (it changes again); redone: as after the dot.
#  3. The paper closed (its changes dropped): 自由変型, 左右反転表示, アンチエイリアス表示, undo and
#     save grey out, and the bar is as it was with no paper.
# Usage: idleCatchUp_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$image"
e2e_start

# The tool bar's buttons, below the menu bar of the main window at the top-left corner.
bar_shot() { e2e_region_shot 0 24 400 26 "$1"; }
# True when the bar looks as FILE (HOW "same") or not ("other").
bar_is() {
  bar_shot "$E2E_WORK/bar-now.png"
  local n
  n=$(e2e_diff_count "$1" "$E2E_WORK/bar-now.png")
  if [ "$2" = same ]; then [ "$n" = 0 ]; else [ "$n" != 0 ]; fi
}
# Waits, without any input to the program, until the bar looks as FILE or not (HOW).
bar_becomes() {
  e2e_poll bar_is "$1" "$2" || e2e_fail "$3"
}
# Sends the key KEY once the program is idle, and nothing after it.
key_after_idle() {
  e2e_settle
  xdotool key --clearmodifiers "$1"
}

# 1. No paper: the states the program starts with, which several settled passes have shown.
e2e_settle
e2e_settle
bar_shot "$E2E_WORK/none.png"

e2e_open_file flat.png
e2e_wait_box '#3c8ad2' 160x120
pos=${box#*+}
x=${pos%%+*}
y=${pos#*+}
e2e_until bar_is "$E2E_WORK/none.png" other || e2e_fail "the bar did not change for the paper"
e2e_settle
bar_shot "$E2E_WORK/opened.png"

# 2. A dot, then undo and redo, each followed by no input at all.
xdotool mousemove $((x + 80)) $((y + 60))
e2e_settle
xdotool click 1
bar_becomes "$E2E_WORK/opened.png" other "the bar did not show undo after the dot"
e2e_settle
bar_shot "$E2E_WORK/dot.png"
key_after_idle ctrl+z
bar_becomes "$E2E_WORK/dot.png" other "the bar did not follow the undo"
e2e_settle
bar_shot "$E2E_WORK/undone.png"
bar_is "$E2E_WORK/opened.png" other || e2e_fail "after undo the bar does not offer redo"
key_after_idle ctrl+y
bar_becomes "$E2E_WORK/dot.png" same "the bar did not follow the redo"

# 3. The last paper closed, its changes dropped: the bar is as with no paper.
e2e_key alt+f c
e2e_wait_dialog '実行確認'
key_after_idle n
bar_becomes "$E2E_WORK/none.png" same "the paper's buttons stayed enabled after it closed"

e2e_alive "after the last paper closed"
e2e_pass
