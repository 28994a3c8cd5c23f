#!/usr/bin/env bash
# End to end: tool windows draw all of their area. The docking base holding the preview, the
# information and the options windows is moved to a known place; then
#  - the options pane shows no black, unpainted strip at its right;
#  - the information tab, chosen over the preview, shows nothing of the preview (its paper, its
#    red frame).
# Usage: toolWindowDrawing_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

"$E2E_CONVERT" -size 400x300 xc:'#3c8ad2' PNG24:"$E2E_WORK/paper.png"
E2E_TOOL_WINDOWS=1 e2e_start "$E2E_WORK/paper.png"
x=600
y=100
e2e_tool_window 'オプション' "$x" "$y"
base=$E2E_TOOL_ID
e2e_geometry "$base"
w=$WIDTH
h=$HEIGHT

# Counts the pixels of COLOUR in the screen region WxH+X+Y.
count_in() {
  local n
  e2e_shot "$E2E_WORK/now.png"
  n=$("$E2E_CONVERT" "$E2E_WORK/now.png" -crop "$2" +repage -alpha off -format %c histogram:info: |
    grep -i " $1 " | sed 's/:.*//' | tr -d ' ')
  echo "${n:-0}"
}

echo "case options pane strip"
# The lower half of the base is the options pane; its right edge lies beyond the window's
# parts. Waits until the preview above shows the paper, so that the base has painted.
e2e_wait_pixel $((x + w / 2)) $((y + h / 4)) '#3c8ad2'
black=$(count_in '#000000' "18x$((h / 4))+$((x + w - 26))+$((y + h * 5 / 8))")
[ "$black" -eq 0 ] || e2e_fail "$black black pixels in the right of the options pane"

echo "case information tab"
# The tabs of the upper pane: the preview's first, the information's right of it.
e2e_click $((x + 90)) $((y + 30))
e2e_wait_dialog '^情報$'
# Neither the preview's paper nor its red frame shows through the information window.
area="$((w - 20))x$((h / 2 - 30))+$((x + 10))+$((y + 40))"
for colour in '#3c8ad2' '#ff0000'; do
  n=$(count_in "$colour" "$area")
  [ "$n" -eq 0 ] || e2e_fail "$n pixels of the preview's $colour in the information tab"
done
e2e_pass
