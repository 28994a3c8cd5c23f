#!/usr/bin/env bash
# End to end: files in and out through the File menu.
#  1. File > New with the preset "800 x 600" makes an 800 x 600 paper (saved and measured).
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

# Waits until a window of the program is titled like PATTERN (a document window's file name).
wait_title() {
  for _ in $(seq 1 40); do
    xdotool search --onlyvisible --pid "$E2E_PID" --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.25
  done
  e2e_fail "$2"
}

# 1. New from the preset list, which has the keyboard: typing picks a size by its name.
e2e_key alt+f n
e2e_wait_dialog '用紙の新規作成'
e2e_type 8
e2e_key Return
e2e_wait_closed '用紙の新規作成'
e2e_key alt+f s
e2e_wait_dialog 'Save|保存'
xdotool key --clearmodifiers ctrl+a
e2e_type "$E2E_WORK/new.bmp"
e2e_key Return
e2e_wait_file "$E2E_WORK/new.bmp"
size=$(identify -format '%wx%h' "$E2E_WORK/new.bmp")
[ "$size" = "800x600" ] || e2e_fail "File > New with the preset made a $size paper"

# 2. Open with the preview: the folder first, then the file, whose picture the pane shows.
e2e_key alt+f o
e2e_wait_dialog '開く'
xdotool key --clearmodifiers ctrl+a
e2e_type "$E2E_WORK/pictures/"
e2e_key Return
e2e_type picture.png
shown=""
for _ in $(seq 1 20); do
  e2e_shot "$E2E_WORK/dialog.png"
  shown=$(e2e_box "$E2E_WORK/dialog.png" '#12ab34')
  [ "${shown%%+*}" = "40x30" ] && break
  sleep 0.25
done
[ "${shown%%+*}" = "40x30" ] || e2e_fail "the preview pane does not show the picture: $shown"
e2e_key Return
e2e_wait_closed '^開く$'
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
timeout 60 "$E2E_PROGRAM" "$second" >"$E2E_WORK/second.txt" 2>&1 ||
  e2e_fail "the second start ended with $?: $(cat "$E2E_WORK/second.txt")"
wait_title 'second.png' "the running program did not open the file handed over"
e2e_alive "after the hand-over"
e2e_pass
