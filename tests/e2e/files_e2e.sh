#!/usr/bin/env bash
# End to end: files in and out through the File menu.
#  1. File > New with the preset "800 x 600" shows an 800 x 600 paper.
#  2. File > Open shows the picture chosen in its preview pane and opens it.
#  3. File > Print prints the document to a PDF of one page.
#  4. A second start with a file hands it to the running program and ends.
# Usage: files_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

picture=$E2E_WORK/pictures/picture.png
mkdir -p "$E2E_WORK/pictures"
"$E2E_CONVERT" -size 40x30 xc:'#12ab34' PNG24:"$picture"
second=$E2E_WORK/second.png
"$E2E_CONVERT" -size 24x16 xc:'#a01070' PNG24:"$second"
e2e_start

# The visible windows of the program titled like PATTERN. xdotool's search matches any one of
# its conditions unless told --all, and answers 0 even when it finds nothing.
windows_titled() {
  xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$1" 2>/dev/null || true
}

# True when a window of the program is titled like PATTERN.
titled() { [ -n "$(windows_titled "$1")" ]; }

# Waits until a window of the program is titled like PATTERN (a document window's file name).
wait_title() { e2e_until titled "$1" || e2e_fail "$2"; }

# Waits until no window of the program is titled like PATTERN.
wait_gone() {
  e2e_until eval "! titled '$1'" || e2e_fail "the window titled like '$1' did not close"
}

# 1. New from the preset list, which has the keyboard: typing picks a size by its name.
e2e_key alt+f n
e2e_wait_dialog '用紙の新規作成'
e2e_type 8
e2e_key Return
wait_gone '用紙の新規作成'
# The new paper is shown white at 100 % in the client area below the tool bar.
white_paper() {
  e2e_shot "$E2E_WORK/new.png"
  "$E2E_CONVERT" "$E2E_WORK/new.png" -crop 980x640+0+60 +repage "$E2E_WORK/client.png"
  paper=$(e2e_box "$E2E_WORK/client.png" '#ffffff')
  [ "${paper%%+*}" = "800x600" ]
}
e2e_until white_paper || e2e_fail "File > New with the preset made no 800 x 600 paper: $paper"

# 2. Open with the preview: all files, the folder, then the file, which the pane shows.
e2e_key alt+f o
e2e_wait_dialog '開く'
# The dialog starts with the paper-file filter and the keyboard in the name field: the file
# types below it take "All files" first. Only then is anything typed into the name field, since
# its completion list, shown and hidden as a path is typed, takes the keyboard while it is open
# and gives the focus back to the name field a moment after it closes: a Tab that comes in
# between is undone and the next keys go astray.
e2e_key Tab
e2e_type A
e2e_key shift+Tab
# From here on every key goes to the name field, with or without the completion list.
e2e_key ctrl+a
e2e_type "$E2E_WORK/pictures/"
e2e_key Return
e2e_type picture.png
e2e_wait_box '#12ab34' 40x30
[ "${box%%+*}" = "40x30" ] || e2e_fail "the preview pane does not show the picture: $box"
e2e_key Return
wait_gone '^開く$'
wait_title 'picture.png' "File > Open did not open the picture"

# 3. Print: without a printer the page goes to print.pdf in the home folder.
e2e_focus "$E2E_WIN"
e2e_key alt+f p
e2e_wait_dialog 'Print|印刷'
e2e_key Return
e2e_wait_file "$HOME/print.pdf"
pdfinfo "$HOME/print.pdf" | grep -q '^Pages: *1$' || e2e_fail "the print is not one page"

# 4. A second start hands its file over and ends.
e2e_alive "before the second start"
timeout "$E2E_LIMIT" "$E2E_PROGRAM" "$second" >"$E2E_WORK/second.txt" 2>&1 ||
  e2e_fail "the second start ended with $?: $(cat "$E2E_WORK/second.txt")"
wait_title 'second.png' "the running program did not open the file handed over"
e2e_alive "after the hand-over"
e2e_pass
