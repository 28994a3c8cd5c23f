#!/usr/bin/env bash
# End to end: the colour windows in the running program. A click at the right end of the RGB
# window's red slider makes the colour red; a click on the hue ring straight below its centre
# turns the hue to 90 degrees; a click on a swatch of the palette window takes its colour, and
# the brush paints with it; the information window shows the colour under the cursor and goes
# idle over a tool window's caption. The
# palette window's menu saves the palette to a file, makes a new empty palette and opens the
# saved file again, which brings the swatches back; its options widen the cells. Saving the
# paper as a JPEG asks for the JPEG options, whose preset is used.
# Usage: colourWindows_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"
E2E_TOOL_WINDOWS=1

image=$E2E_WORK/flat.png
"$E2E_CONVERT" -size 200x150 xc:'#12ab34' PNG24:"$image"
e2e_float_tools
e2e_start "$image"

e2e_paper_box '#12ab34' 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; px=${pos%%+*}; py=${pos#*+}

# A tool window by its exact title, moved to X,Y; sets WX, WY to its outer corner and WID to
# its id.
tool_window() {
  local id=""
  for _ in $(seq 1 80); do
    id=$(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$E2E_PID" --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.25
  done
  [ -n "$id" ] || e2e_fail "no tool window titled '$1'"
  xdotool windowmove "$id" "$2" "$3" 2>/dev/null || true
  sleep 0.3
  WX=$2
  WY=$3
  WID=$id
}

# Out of the paper's way; the client areas start 3 pixels in and below the 17-pixel caption.
tool_window 'RGBカラー' 560 400
rgb_x=$((WX + 3)); rgb_y=$((WY + 20))
tool_window '色相カラー' 780 400
hue_x=$((WX + 3)); hue_y=$((WY + 20))
tool_window 'カラーパレット' 560 560
pal_x=$WX; pal_y=$WY; pal_id=$WID
tool_window '情報' 780 640
info_x=$((WX + 3)); info_y=$((WY + 20))

# Waits until the front chip of the RGB window (the foreground) passes the check CHECK, a
# Python expression over r, g, b.
chip_is() {
  local got="" 
  for _ in $(seq 1 40); do
    e2e_shot "$E2E_WORK/chip.png"
    got=$(e2e_pixel "$E2E_WORK/chip.png" $((rgb_x + 16 + 8)) $((rgb_y + 70 + 8)))
    if python3 - "$got" "$1" <<'PY'
import sys
r, g, b = bytes.fromhex(sys.argv[1].lstrip('#'))
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
    then return 0; fi
    sleep 0.25
  done
  e2e_fail "the foreground is $got, not as '$1' wants"
}

# The red slider (part 1 at 24, 10, 100 x 15): its right end is 255.
chip_is 'r < 20 and g < 20 and b < 20'
e2e_click $((rgb_x + 24 + 98)) $((rgb_y + 10 + 7))
chip_is 'r > 240 and g < 5 and b < 5'

# The hue ring (part 0 at 10, 5; the ring's centre at 75, 75 in it): straight below the centre
# is hue 90, a yellowish green at the lightness and saturation of red.
e2e_click $((hue_x + 10 + 75)) $((hue_y + 5 + 75 + 64))
chip_is 'g > 240 and 100 < r < 150 and b < 5'

# The palette's default swatch #3f3f00 (red and green 63), found on the screen.
palette_has() {
  e2e_shot "$E2E_WORK/pal.png"
  "$E2E_CONVERT" "$E2E_WORK/pal.png" -crop "188x124+$pal_x+$pal_y" +repage "$E2E_WORK/palcrop.png"
  e2e_box "$E2E_WORK/palcrop.png" '#3f3f00'
}
swatch=""
for _ in $(seq 1 20); do
  swatch=$(palette_has)
  [ -n "$swatch" ] && [ "${swatch%%x*}" != "0" ] && break
  sleep 0.25
done
[ -n "$swatch" ] && [ "${swatch%%x*}" != "0" ] || e2e_fail "no swatch #3f3f00 in the palette window"
sw=${swatch%%x*}; rest=${swatch#*x}; sh=${rest%%+*}; spos=${swatch#*+}
sx=$((pal_x + ${spos%%+*} + sw / 2)); sy=$((pal_y + ${spos#*+} + sh / 2))
e2e_click "$sx" "$sy"
chip_is 'abs(r - 63) < 3 and abs(g - 63) < 3 and b < 3'

# The brush (the current tool) paints with it.
e2e_drag $((px + 30)) $((py + 75)) $((px + 170)) $((py + 75)) 20
painted=""
for _ in $(seq 1 40); do
  e2e_shot "$E2E_WORK/painted.png"
  painted=$(e2e_pixel "$E2E_WORK/painted.png" $((px + 100)) $((py + 75)))
  python3 - "$painted" <<'PY' && break
import sys
r, g, b = bytes.fromhex(sys.argv[1].lstrip('#'))
sys.exit(0 if abs(r - 63) < 12 and abs(g - 63) < 12 and b < 12 else 1)
PY
  sleep 0.25
done
python3 - "$painted" <<'PY' || e2e_fail "the stroke shows $painted, not the palette's #3f3f00"
import sys
r, g, b = bytes.fromhex(sys.argv[1].lstrip('#'))
sys.exit(0 if abs(r - 63) < 12 and abs(g - 63) < 12 and b < 12 else 1)
PY

# The information window's chip (part 12 at 64, 46) shows the paper's colour under the cursor,
# at a place of the paper that no floating tool window covers (over a tool window the fields
# go idle).
xdotool mousemove $((px + 150)) $((py + 130)) sleep 0.2 mousemove $((px + 152)) $((py + 131))
under=""
for _ in $(seq 1 40); do
  e2e_shot "$E2E_WORK/info.png"
  under=$(e2e_pixel "$E2E_WORK/info.png" $((info_x + 64 + 12)) $((info_y + 46 + 10)))
  [ "$under" = "#12ab34" ] && break
  xdotool mousemove $((px + 150)) $((py + 130)) sleep 0.1 mousemove $((px + 152)) $((py + 131))
done
[ "$under" = "#12ab34" ] || e2e_fail "the information window shows $under under the cursor"

# Over a tool window's caption the fields go idle: the chip takes the button face.
xdotool mousemove $((hue_x + 40)) $((hue_y - 10)) sleep 0.2 mousemove $((hue_x + 42)) $((hue_y - 10))
idle=""
for _ in $(seq 1 40); do
  e2e_shot "$E2E_WORK/info.png"
  idle=$(e2e_pixel "$E2E_WORK/info.png" $((info_x + 64 + 12)) $((info_y + 46 + 10)))
  [ "$idle" = "#f0f0f0" ] && break
  xdotool mousemove $((hue_x + 40)) $((hue_y - 10)) sleep 0.1 mousemove $((hue_x + 42)) $((hue_y - 10))
done
[ "$idle" = "#f0f0f0" ] || e2e_fail "the information window still shows $idle over a caption"

# The palette window's File menu (its menu bar below the caption, inside the 4-pixel frame).
palette_menu() {
  e2e_focus "$pal_id"
  e2e_click $((pal_x + 4 + 20)) $((pal_y + 4 + 17 + 10))
  e2e_key "$1"
}
saved=$E2E_WORK/mine.plt
palette_menu s
e2e_file_dialog 'パレットの保存' "$saved"
e2e_wait_file "$saved"
[ "$(head -c 4 "$saved")" = "PPAL" ] || e2e_fail "the saved palette is not a native palette"

# A new palette is empty: the swatch is gone.
palette_menu n
e2e_wait_dialog 'パレットの新規作成'
e2e_key Return
e2e_wait_closed 'パレットの新規作成'
gone=""
for _ in $(seq 1 20); do
  gone=$(palette_has)
  { [ -z "$gone" ] || [ "${gone%%x*}" = "0" ]; } && break
  sleep 0.25
done
[ -z "$gone" ] || [ "${gone%%x*}" = "0" ] || e2e_fail "the new palette still shows the swatch"

# Opening the saved file brings it back.
palette_menu o
e2e_file_dialog 'パレットを開く' "$saved"
back=""
for _ in $(seq 1 20); do
  back=$(palette_has)
  [ -n "$back" ] && [ "${back%%x*}" != "0" ] && break
  sleep 0.25
done
[ -n "$back" ] && [ "${back%%x*}" != "0" ] || e2e_fail "the opened palette does not show the swatch"

# View > options of the palette window: cells 30 pixels wide make the swatch wider.
palette_menu Right
e2e_key Right t
e2e_wait_dialog 'パレットオプション'
e2e_key alt+w ctrl+a
e2e_type 30
e2e_key Return
e2e_wait_closed 'パレットオプション'
wide=""
for _ in $(seq 1 20); do
  wide=$(palette_has)
  [ -n "$wide" ] && [ "${wide%%x*}" -gt "$sw" ] && break
  sleep 0.25
done
[ -n "$wide" ] && [ "${wide%%x*}" -gt "$sw" ] ||
  e2e_fail "the cell size option did not widen the swatch ($swatch, then $wide)"
e2e_alive "after the palette files"

# File > save as a JPEG asks for the JPEG options; the low quality preset is written.
e2e_focus "$E2E_WIN"
shown=$(e2e_windows)
e2e_key alt+f a
e2e_wait_new_window "$shown"
xdotool key --clearmodifiers ctrl+a
e2e_type "$E2E_WORK/out.jpg"
e2e_key Return
e2e_wait_dialog 'JPEG オプション'
e2e_key alt+3 Return
e2e_wait_file "$E2E_WORK/out.jpg"
quality=$(identify -format '%m %Q' "$E2E_WORK/out.jpg" 2>/dev/null)
[ "$quality" = "JPEG 50" ] || e2e_fail "the JPEG was written as '$quality', not at quality 50"
e2e_pass
