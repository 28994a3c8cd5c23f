#!/usr/bin/env bash
# End to end: the area tools in the running program. On a flat picture the rectangle selection
# tool, chosen by its key (M), selects a dragged rectangle; the bucket, chosen by its key (K),
# fills inside it with the foreground colour, which must cover exactly that rectangle on the
# paper shown at 100 %. Then the text tool, chosen by its key (T), opens the text window at a
# click, and the window takes the keyboard; the typed text with プレビュー on shows on the paper
# before anything is sent, and leaves it again when the window is cancelled.
# Usage: areaTools_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_start "$image"

e2e_wait_box '#12ab34' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}

# The rectangle selection by its key, a drag from paper (20, 20) to (80, 60), then the bucket.
xdotool mousemove $((x + 100)) $((y + 100))
e2e_key m
e2e_drag $((x + 20)) $((y + 20)) $((x + 80)) $((y + 60)) 12
e2e_key k
e2e_click $((x + 40)) $((y + 40))

# The bounding box of the black pixels of an image (e2e_box blackens everything else).
black_box() {
  "$E2E_CONVERT" "$1" -alpha off -fill white +opaque '#000000' -format '%@' info: 2>/dev/null
}

# Black exactly over the rectangle.
filled_rectangle() {
  e2e_shot "$E2E_WORK/after.png"
  "$E2E_CONVERT" "$E2E_WORK/after.png" -crop "200x150+$x+$y" +repage "$E2E_WORK/paper.png"
  filled=$(black_box "$E2E_WORK/paper.png")
  [ "$filled" = "60x40+20+20" ]
}
e2e_until filled_rectangle || e2e_fail "filled area on the screen: $filled"

e2e_alive "after the fill"

# The box of the dark pixels of the paper's lower right part, where the text goes: sets text
# and is true when there are some.
text_shown() {
  e2e_shot "$E2E_WORK/text.png"
  text=$("$E2E_CONVERT" "$E2E_WORK/text.png" -crop "80x70+$((x + 110))+$((y + 70))" +repage \
    -alpha off -fuzz 40% -fill white +opaque '#000000' -format '%@' info: 2>/dev/null)
  case "$text" in 0x0* | "") return 1 ;; esac
}
text_gone() { ! text_shown && case "$text" in 0x0*) true ;; *) false ;; esac; }
e2e_focus "$E2E_WIN"
xdotool mousemove $((x + 120)) $((y + 110))
e2e_key t
e2e_click $((x + 120)) $((y + 110))
e2e_wait_dialog '^文字入力$'
# The window opens over the view: out of the way of the paper.
xdotool windowmove "$E2E_DIALOG" 500 400
# It takes the keyboard itself (there is no window manager to hand it over), and keeps it while
# the pointer passes over the paper, which otherwise takes the keyboard back.
xdotool mousemove $((x + 10)) $((y + 10)) mousemove $((x + 14)) $((y + 12))
e2e_settle
e2e_type "WM"
e2e_key alt+p
e2e_until text_shown || e2e_fail "the typed text is not previewed on the paper"
e2e_focus "$E2E_DIALOG"
e2e_key Escape
e2e_wait_closed '文字入力'
e2e_until text_gone || e2e_fail "the preview stayed after the text window closed: $text"
e2e_alive "after the text preview"
e2e_pass
