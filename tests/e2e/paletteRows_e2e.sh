#!/usr/bin/env bash
# End to end: the palette window's display mode is kept. Its View menu, shown in the menu bar
# at the window's default width, switches the swatches to rows (each swatch twice as wide, a
# name or the values beside it); File > Exit writes the mode with the window's placement, and
# the next start shows rows again.
# Usage: paletteRows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
E2E_TOOL_WINDOWS=1
settings=$XDG_CONFIG_HOME/Vestrel/Morvane.ini

# The palette window by its title, moved to 560, 400; sets PAL_X, PAL_Y and PAL_ID.
palette_window() {
  e2e_until e2e_find_tool '^カラーパレット$' || e2e_fail "no palette window"
  xdotool windowmove "$E2E_TOOL_ID" 560 400 2>/dev/null || true
  e2e_settle
  PAL_X=560
  PAL_Y=400
  PAL_ID=$E2E_TOOL_ID
}

# The width of the default swatch #3f0000 on the screen, once it is shown wider than MIN.
swatch_shown_wider() {
  e2e_shot "$E2E_WORK/pal.png"
  "$E2E_CONVERT" "$E2E_WORK/pal.png" -crop "188x124+$PAL_X+$PAL_Y" +repage "$E2E_WORK/palcrop.png"
  w=$(e2e_box "$E2E_WORK/palcrop.png" '#3f0000')
  w=${w%%x*}
  [ -n "$w" ] && [ "$w" -gt "$1" ]
}
swatch_wider_than() {
  w=0
  e2e_until swatch_shown_wider "$1" || { echo "${w:-0}"; return 1; }
  echo "$w"
}

# Ends the program by File > Exit, answering No to a question about the palette.
ended_answering_no() {
  e2e_ended && return 0
  if e2e_find_dialog '^モルバン$'; then
    e2e_focus "$E2E_DIALOG"
    e2e_key alt+n
  fi
  return 1
}
exit_program() {
  e2e_focus "$E2E_WIN"
  e2e_key alt+f x
  e2e_until ended_answering_no || e2e_fail "the program did not end from File > Exit"
  wait "$E2E_PID" || true
  E2E_PID=""
}

e2e_float_tools
e2e_start
palette_window
swatches=$(swatch_wider_than 3) || e2e_fail "no swatch #3f0000 in the palette window"

# View > rows: the third menu shows in the menu bar at the window's own width, right of File
# and Edit, not folded behind the bar's overflow button.
e2e_focus "$PAL_ID"
below="$((PAL_X + 140)) $((PAL_Y + 45)) 100 50"
# shellcheck disable=SC2086 # the box's four numbers
e2e_region_shot $below "$E2E_WORK/below.png"
e2e_click $((PAL_X + 150)) $((PAL_Y + 4 + 17 + 10))
# shellcheck disable=SC2086
e2e_wait_region $below "$E2E_WORK/below.png" changed "no menu opened from the View title"
e2e_key d
rows=$(swatch_wider_than $((swatches * 3 / 2))) ||
  e2e_fail "the rows do not show the swatch wider ($swatches, then $rows)"

exit_program
[ -f "$settings" ] || e2e_fail "no settings file at $settings"
grep -qiF 'palWnd\param0=1' "$settings" ||
  e2e_fail "the rows are not kept with the placement: $(grep -iF 'palWnd\' "$settings")"

e2e_start
palette_window
again=$(swatch_wider_than $((swatches * 3 / 2))) ||
  e2e_fail "the next start shows swatches ($again), not rows"
e2e_pass
