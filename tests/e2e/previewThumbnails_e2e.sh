#!/usr/bin/env bash
# End to end: the paper's reduced preview in the preview window and in saved files. A 400 x 300
# picture in four colours (blue, green, yellow, magenta quarters) is opened:
#  1. The preview window (プレビュー) shows it reduced into its picture part, at the part's
#     width: the picture matches the picture scaled down by ImageMagick, quarter for quarter.
#  2. File > save as writes a paper file whose thumbnail block holds an image of that size, and
#     a PSD file whose thumbnail, read by ImageMagick, has the same size and shows the picture.
# Usage: previewThumbnails_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/quarters.png
"$E2E_CONVERT" -size 200x150 xc:'#0000ff' xc:'#00ff00' +append \
  \( -size 200x150 xc:'#ffff00' xc:'#ff00ff' +append \) -append PNG24:"$image"
e2e_float_tools
e2e_start "$image"
e2e_key Tab
e2e_tool_window '^プレビュー$' 560 300

# 1. The picture in the preview window: from the blue quarter's top-left to the magenta
# quarter's bottom-right.
e2e_shot "$E2E_WORK/screen.png"
eval "$(xdotool getwindowgeometry --shell "$E2E_TOOL_ID")"
"$E2E_CONVERT" "$E2E_WORK/screen.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage \
  "$E2E_WORK/window.png"
blue=$(e2e_box "$E2E_WORK/window.png" '#0000ff')
magenta=$(e2e_box "$E2E_WORK/window.png" '#ff00ff')
[ -n "$blue" ] && [ -n "$magenta" ] || e2e_fail "the preview shows no picture: $blue $magenta"
bpos=${blue#*+}
bx=${bpos%%+*}
by=${bpos#*+}
mbox=${magenta%%+*}
mpos=${magenta#*+}
pw=$((${mpos%%+*} + ${mbox%%x*} - bx))
ph=$((${mpos#*+} + ${mbox#*x} - by))
[ "$pw" -gt 100 ] && [ "$ph" -gt 75 ] || e2e_fail "the preview's picture is ${pw}x$ph"
# 4 : 3 within a pixel.
[ $((pw * 3 - ph * 4)) -le 4 ] && [ $((ph * 4 - pw * 3)) -le 4 ] ||
  e2e_fail "the preview's picture ${pw}x$ph is not 4 : 3"
# Inside the red frame of the view (two pixels at each edge), the same as ImageMagick's
# reduction; the borders between the quarters may differ by a blended pixel.
"$E2E_CONVERT" "$E2E_WORK/window.png" -crop "$((pw - 6))x$((ph - 6))+$((bx + 3))+$((by + 3))" \
  +repage "$E2E_WORK/shown.png"
"$E2E_CONVERT" "$image" -filter box -resize "${pw}x${ph}!" \
  -crop "$((pw - 6))x$((ph - 6))+3+3" +repage "$E2E_WORK/reduced.png"
differ=$(compare -metric AE -fuzz 12% "$E2E_WORK/shown.png" "$E2E_WORK/reduced.png" null: 2>&1 ||
  true)
[ "$differ" -le $((pw + ph)) ] || e2e_fail "the preview differs from the picture in $differ pixels"

# 2. The saved files' thumbnails have the preview's size.
e2e_focus "$E2E_WIN"
for kind in mvp psd; do
  e2e_key alt+f a
  e2e_file_dialog '.' "$E2E_WORK/saved.$kind"
  e2e_wait_file "$E2E_WORK/saved.$kind"
done
thumb=$(python3 - "$E2E_WORK/saved.mvp" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 72
while at + 8 <= len(data):
    tag, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
    if tag == b'THUM':
        w, h = struct.unpack('<ii', data[at + 16:at + 24])
        print(f'{w}x{h}')
        break
    at += 8 + size
PY
)
# The preview's picture was measured inside the view's red frame, which can hide a pixel or
# two at its edges.
tw=${thumb%%x*}
th=${thumb#*x}
[ -n "$thumb" ] && [ $((tw - pw)) -ge 0 ] && [ $((tw - pw)) -le 3 ] && [ $((th - ph)) -ge 0 ] &&
  [ $((th - ph)) -le 3 ] || e2e_fail "the paper file's thumbnail is '$thumb', not ${pw}x$ph"
e2e_psd_thumbnail "$E2E_WORK/saved.psd" "$E2E_WORK/thumb.jpg"
size=$(identify -format '%wx%h' "$E2E_WORK/thumb.jpg")
[ "$size" = "$thumb" ] || e2e_fail "the PSD thumbnail is $size, not $thumb"
"$E2E_CONVERT" "$image" -filter box -resize "${thumb}!" "$E2E_WORK/reference.png"
rmse=$( (compare -metric RMSE "$E2E_WORK/thumb.jpg" "$E2E_WORK/reference.png" null: 2>&1 ||
  true) | sed 's/.*(\(.*\))/\1/')
python3 -c "import sys; sys.exit(0 if float('$rmse') < 0.06 else 1)" ||
  e2e_fail "the PSD thumbnail does not show the picture (RMSE $rmse)"

e2e_alive "after saving"
e2e_pass
