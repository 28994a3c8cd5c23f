#!/usr/bin/env bash
# End to end: the program asks only what a change or its windows call for. Each case of the
# table starts the program anew:
#  - choosing brushes in the brush set (plain clicks on its cells) changes nothing of the set,
#    so File > Exit ends the program without asking to save the brush set;
#  - the paper-tone window starts in pop-up mode: showing it from the Window menu asks whether
#    to end that mode; OK shows it as a tool window, and hiding and showing it again asks
#    nothing.
# Usage: prompts_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

case_choosing_brushes_saves_nothing() {
  E2E_TOOL_WINDOWS=1 e2e_start
  # The brush set is the first tab of the base titled after its selected tab.
  e2e_tool_window 'ブラシ集|半径リスト' 600 100
  e2e_geometry "$E2E_TOOL_ID"
  local x=$X y=$Y cell
  # Its first row of cells lies below the tab bar and the chooser.
  for cell in 1 2; do
    e2e_click $((x + 24 + 32 * cell)) $((y + 70))
  done
  e2e_exit_from_menu
}

case_pop_up_mode_is_ended_once() {
  E2E_TOOL_WINDOWS=1 e2e_start
  e2e_find_tool '^用紙トーン' && e2e_fail "the paper-tone window shows at start, not in pop-up mode"
  e2e_focus "$E2E_WIN"
  e2e_key alt+w t
  e2e_wait_dialog '確認ウインドウ$'
  # The program writes the question to its output as it asks.
  grep -q "用紙トーン集ウインドウ のポップアップモードを解除しますか？" "$E2E_WORK/out.txt" ||
    e2e_fail "the question is not the pop-up mode's"
  e2e_key Return
  e2e_wait_closed '確認ウインドウ'
  e2e_until e2e_find_tool '^用紙トーン' || e2e_fail "OK did not show the paper-tone window"
  # Hidden and shown again from the Window menu: no question either time.
  local shown
  for shown in 0 1; do
    e2e_focus "$E2E_WIN"
    e2e_key alt+w t
    if [ "$shown" = 0 ]; then
      e2e_until eval '! e2e_find_tool "^用紙トーン"' || e2e_fail "the paper-tone window did not hide"
    else
      e2e_until e2e_find_tool '^用紙トーン' || e2e_fail "the paper-tone window did not show again"
    fi
    e2e_find_dialog '確認ウインドウ$' && e2e_fail "showing the paper-tone window asked again"
  done
  e2e_stop
}

while read -r name; do
  echo "case $name"
  "case_$name"
done <<EOF2
choosing_brushes_saves_nothing
pop_up_mode_is_ended_once
EOF2
e2e_pass
