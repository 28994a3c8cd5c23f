#!/usr/bin/env bash
# End to end: settings changed in the running program are there after a restart. Each row of
# the table below changes one setting as a user does, and shows what the window then shows of
# it; the program is ended from File > Exit, started again, and each setting must show as it
# was left: the View menu's antialiasing and high-quality marks, the pen-tone window's combine
# mode ("全体"), and the folders File > Save As and File > Open start in (a bare file name is
# saved into, or opened from, the folder last used).
# Usage: settingsRestart_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

picture=$E2E_WORK/pic.png
"$E2E_CONVERT" -size 160x120 xc:'#3c8ad2' PNG24:"$picture"
mkdir -p "$E2E_WORK/other" "$E2E_WORK/saves"
"$E2E_CONVERT" -size 80x60 xc:'#c04020' PNG24:"$E2E_WORK/other/first.png"
"$E2E_CONVERT" -size 80x60 xc:'#20c040' PNG24:"$E2E_WORK/other/only.png"

# The View menu as it opens, into FILE.
see_view_menu() {
  e2e_focus "$E2E_WIN"
  local before
  before=$(e2e_all_windows)
  e2e_key alt+v
  local menu
  menu=$(e2e_open_menus "$before" | head -n 1)
  [ -n "$menu" ] || e2e_fail "the View menu did not open"
  e2e_window_shot "$menu" "$1"
  e2e_close_menus "$before"
}
change_antialias() { e2e_focus "$E2E_WIN" && e2e_key alt+v a; }
change_quality() { e2e_focus "$E2E_WIN" && e2e_key alt+v q; }

# The pen-tone window at a fixed place; its combine-mode choice is the 60 x 16 part at 56, 10
# of its client area (3 in from the left, below the 17-pixel caption).
PEN_X=600
PEN_Y=480
pen_tone_window() { e2e_tool_window '^マチエール$' "$PEN_X" "$PEN_Y" 6; }
see_combine() {
  pen_tone_window
  e2e_geometry "$E2E_TOOL_ID"
  import -window root -crop "60x16+$((X + 3 + 56))+$((Y + 20 + 10))" +repage "$1"
}
change_combine() {
  pen_tone_window
  e2e_menu_changes "$E2E_TOOL_ID" $((PEN_X + 3 + 56 + 30)) $((PEN_Y + 20 + 10 + 8)) 1 \
    "the combine mode 全体" Down Down Return
}

# File > Open with all files listed and NAME typed (a bare name opens from the folder the
# dialog starts in); the main window's title must name it then.
open_named() {
  e2e_focus "$E2E_WIN"
  e2e_key ctrl+o
  e2e_wait_dialog '^開く$'
  e2e_key Tab
  e2e_type A
  e2e_key shift+Tab ctrl+a
  e2e_type "$1"
  e2e_key Return
  e2e_wait_closed '開く'
  e2e_until e2e_title_has "$(basename "$1")" || e2e_fail "File > Open did not open $1"
}
change_folder() { open_named "$E2E_WORK/other/first.png"; }
# The check is that the file opened; the picture it leaves is the same each time.
see_folder() {
  open_named only.png
  "$E2E_CONVERT" -size 1x1 xc:white PNG24:"$1"
}

# File > Save As with NAME typed (a bare name is saved into the folder the dialog starts in);
# FILE must then be written.
save_named() {
  rm -f "$2"
  e2e_focus "$E2E_WIN"
  e2e_key alt+f a
  e2e_wait_dialog '名前を付けて保存'
  e2e_key ctrl+a
  e2e_type "$1"
  e2e_key Return
  e2e_wait_closed '名前を付けて保存'
  e2e_wait_file "$2"
}
change_save_folder() { save_named "$E2E_WORK/saves/kept.png" "$E2E_WORK/saves/kept.png"; }
see_save_folder() {
  save_named probe.png "$E2E_WORK/saves/probe.png"
  "$E2E_CONVERT" -size 1x1 xc:white PNG24:"$1"
}

# name | change | see (writes what the window shows into a file) | whether the window shows
# the setting before the change. High quality is changed before antialiasing, which it needs;
# the folders come last: they save and open papers of their own.
rows=(
  "quality|change_quality|see_view_menu|yes"
  "antialias|change_antialias|see_view_menu|yes"
  "combine|change_combine|see_combine|yes"
  "save-folder|change_save_folder|see_save_folder|no"
  "folder|change_folder|see_folder|no"
)

# The tool windows float, so that the pen-tone window is a window of its own.
e2e_float_tools
e2e_start "$picture"
for row in "${rows[@]}"; do
  IFS='|' read -r name change see before <<<"$row"
  [ "$before" = no ] || "$see" "$E2E_WORK/$name-before.png"
  "$change"
  "$see" "$E2E_WORK/$name-after.png"
  [ "$before" = no ] || [ "$(e2e_diff_count "$E2E_WORK/$name-before.png" "$E2E_WORK/$name-after.png")" -gt 0 ] ||
    e2e_fail "$name: the change shows nothing"
done
# What each shows once all are changed (two share the View menu) is what the next run must show.
for row in "${rows[@]}"; do
  IFS='|' read -r name change see _ <<<"$row"
  "$see" "$E2E_WORK/$name-after.png"
done
e2e_exit_from_menu

e2e_start "$picture"
for row in "${rows[@]}"; do
  IFS='|' read -r name change see _ <<<"$row"
  "$see" "$E2E_WORK/$name-restarted.png"
  changed=$(e2e_diff_count "$E2E_WORK/$name-after.png" "$E2E_WORK/$name-restarted.png")
  [ "$changed" = 0 ] || e2e_fail "$name: after the restart the window shows it otherwise ($changed pixels)"
done
e2e_exit_from_menu
e2e_pass
