#!/usr/bin/env bash
# End to end: a layer's protection of its transparent pixels holds against the brush. On a new
# standard layer over a grey picture, a green stroke is painted; the layer window's α box
# (保護 α) is ticked; a red stroke across the green one then recolours the green where they
# cross, and the transparent pixels of the layer stay transparent: the grey shows there.
# Usage: layerProtection_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

grey='#d8d8e0'
image=$E2E_WORK/grey.png
"$E2E_CONVERT" -size 200x150 xc:"$grey" PNG24:"$image"
e2e_float_tools
e2e_start "$image"
e2e_wait_box "$grey" 200x150
[ "${box%%+*}" = "200x150" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; px=${pos%%+*}; py=${pos#*+}

# The RGB window and the layer window out of the paper's way. The RGB window's client area
# starts 3 pixels in and below the 17-pixel caption; the layer window's lies inside its sizing
# frame (4), below the caption (17) and the menu bar (19).
e2e_toggle_tools
e2e_tool_window '^RGBカラー$' 760 40
rgb_id=$E2E_TOOL_ID
rgb_x=$((760 + 3)); rgb_y=$((40 + 20))
e2e_tool_window '^レイヤ$' 760 260
layer_id=$E2E_TOOL_ID
eval "$(xdotool getwindowgeometry --shell "$E2E_TOOL_ID" | grep -E '^(X|Y)=')"
layer_x=$((X + 4)); layer_y=$((Y + 4 + 17 + 19))
e2e_toggle_tools

# A new standard layer (transparent) becomes the active one.
e2e_key alt+l s

# True when the RGB window's front chip (the foreground) passes CHECK, a Python expression
# over r, g, b; sets chip to it.
chip_passes() {
  e2e_shot "$E2E_WORK/chip.png"
  chip=$(e2e_pixel "$E2E_WORK/chip.png" $((rgb_x + 16 + 8)) $((rgb_y + 70 + 8)))
  e2e_colour_passes "$chip" "$1"
}
# Shows the tool windows, with WINDOW on top of the others.
tools_with() {
  e2e_toggle_tools
  xdotool windowraise "$1" 2>/dev/null || true
  e2e_settle
}
# Clicks each X,Y given (client points of the RGB window's sliders) and waits until the chip
# passes CHECK.
set_colour() {
  local check=$1
  shift
  tools_with "$rgb_id"
  while [ $# -gt 0 ]; do
    e2e_click $((rgb_x + $1)) $((rgb_y + $2))
    shift 2
  done
  chip=""
  e2e_until chip_passes "$check" || e2e_fail "the foreground is $chip, not as '$check' wants"
  e2e_toggle_tools
}

# Green: the green slider (at 24, 30, 100 x 15) to its right end; red and green stay 0.
set_colour 'g > 240 and r < 5 and b < 5' $((24 + 98)) $((30 + 7))
green=$chip
e2e_drag $((px + 20)) $((py + 50)) $((px + 180)) $((py + 50)) 20
e2e_wait_pixel $((px + 100)) $((py + 50)) "$green"

# 保護 α: the check box at (161, 10, 24, 14) of the layer window.
tools_with "$layer_id"
e2e_click $((layer_x + 161 + 7)) $((layer_y + 10 + 7))
e2e_toggle_tools

# Red: the red slider (at 24, 10) to its right end, the green one to its left end.
set_colour 'r > 240 and g < 5 and b < 5' $((24 + 98)) $((10 + 7)) $((24 + 1)) $((30 + 7))
red=$chip
e2e_drag $((px + 100)) $((py + 10)) $((px + 100)) $((py + 140)) 20

# Where the strokes cross the green turns red; above and below it the layer stays transparent.
e2e_wait_pixel $((px + 100)) $((py + 50)) "$red"
for y in 20 100 130; do
  e2e_pixel_is $((px + 100)) $((py + y)) "$grey" ||
    e2e_fail "the red stroke painted a transparent pixel at y $y: $got"
done
e2e_alive "after the strokes"
e2e_pass
