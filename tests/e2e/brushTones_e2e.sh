#!/usr/bin/env bash
# End to end: the brush tones keep a library of their own ("eachToneFile" in the extended
# settings). The brush-tone list, opened from the Window menu, creates a tone in the tone
# editor and saves its set with the new tone, while the paper tones' set keeps the built-in
# three; a double click on the pen-tone window's tone button shows the brush-tone list.
# Started again with the library shared, the brush-tone list's "set as start-up" makes the
# paper-tone window's set the start-up set, kept in the settings at exit.
# Usage: brushTones_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
export E2E_TOOL_WINDOWS=1
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#3c8ad2' PNG24:"$image"
profile=$HOME/Documents/Morvane/profile
mkdir -p "$profile"
printf '[config]\nfileVersion=99.0.0\neachToneFile=1\n' >"$profile/extend64.ini"
e2e_float_tools
e2e_start "$image"


# The number of items a set file says it holds.
set_count() { od -An -tu2 -j16 -N2 "$1" | tr -d ' '; }

# --- the brush-tone list: a new tone in its own library ---------------------------------------
# Two items of the Window menu have the mnemonic A: the first is highlighted, Return takes it.
e2e_tool_window '^マチエールトーン' 520 440 a
brush_id=$E2E_TOOL_ID
e2e_menu_at "$brush_id" 555 469 n
e2e_wait_dialog 'トーンエディタ'
e2e_key Return
e2e_wait_closed 'トーンエディタ'
brush_set=$E2E_WORK/brush.tns
e2e_menu_at "$brush_id" 555 469 v
e2e_file_dialog 'マチエールトーン集の保存' "$brush_set"
e2e_wait_file "$brush_set"
[ "$(head -c 4 "$brush_set")" = "PTXR" ] || e2e_fail "the brush-tone set is no set file"
[ "$(set_count "$brush_set")" = "4" ] ||
  e2e_fail "the brush-tone set holds $(set_count "$brush_set") tones, not the built-in three and the new one"
e2e_alive "after the brush-tone set"

# --- the paper tones stay as they were --------------------------------------------------------
e2e_tool_window '^用紙トーン' 300 440 t
paper_set=$E2E_WORK/paper.tns
e2e_menu_at "$E2E_TOOL_ID" 335 469 v
e2e_file_dialog '用紙トーン集の保存' "$paper_set"
e2e_wait_file "$paper_set"
[ "$(set_count "$paper_set")" = "3" ] ||
  e2e_fail "the paper-tone set holds $(set_count "$paper_set") tones: the brush tone reached it"

# --- the pen-tone window's button shows the brush-tone list ------------------------------------
# The Window menu's command hides the shown list.
e2e_focus "$E2E_WIN"
e2e_key alt+w a
e2e_until eval '! e2e_find_tool "^マチエールトーン"' || e2e_fail "the Window menu did not hide the brush-tone list"
e2e_tool_window '^マチエール$' 740 560 6
# The tone button lies at 10,10 of the client area (38 x 32), below the title bar; a double
# click beside its check box shows the list window.
e2e_click $((740 + 35)) $((560 + 20 + 26)) 1 2
e2e_until e2e_find_tool '^マチエールトーン' || e2e_fail "a double click on the pen-tone button did not show the brush-tone list"
e2e_stop

# --- a shared library: the brush-tone list's start-up set is the paper-tone window's --------
printf '[config]\nfileVersion=99.0.0\neachToneFile=0\n' >"$profile/extend64.ini"
e2e_start "$image"
e2e_tool_window '^用紙トーン' 300 440 t
shared_set=$E2E_WORK/shared.tns
e2e_menu_at "$E2E_TOOL_ID" 335 469 v
e2e_file_dialog 'トーン集の保存' "$shared_set"
e2e_wait_file "$shared_set"
e2e_tool_window '^マチエールトーン' 520 440 a
e2e_menu_at "$E2E_TOOL_ID" 555 469 t
e2e_wait_dialog '確認'
e2e_key Return
e2e_wait_closed '確認'
settings=$XDG_CONFIG_HOME/Vestrel/Morvane.ini
e2e_exit_from_menu
grep -qiF "tonefile=$shared_set" "$settings" ||
  e2e_fail "the start-up tone set is not the paper-tone set: $(grep -i 'tonefile=' "$settings")"
e2e_pass
