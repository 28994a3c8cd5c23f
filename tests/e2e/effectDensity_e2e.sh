#!/usr/bin/env bash
# End to end: Insert (効果付き塗りつぶし) fills and Delete (効果付き消去) erases at the current
# tool's opacity. With the bucket's opacity set to 50 % in the settings, on a white picture
# with all of it selected:
#  1. Insert fills with black at half strength: the paper turns mid grey, not black;
#  2. undone, Edit > 塗りつぶし (the plain fill) still fills at full strength: black.
# Usage: effectDensity_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

image=$E2E_WORK/white.png
"$E2E_CONVERT" -size 200x150 xc:'#ffffff' \( -size 40x30 xc:'#ff0000' \) -geometry +20+20 \
  -composite PNG24:"$image"
mkdir -p "$XDG_CONFIG_HOME/Vestrel"
printf '[tool]\nseedfillopaque=50\n' >>"$XDG_CONFIG_HOME/Vestrel/Morvane.ini"
e2e_start "$image"
red=$(e2e_colour_box '#ff0000' 40x30)
[ "${red%%+*}" = 40x30 ] || e2e_fail "picture not shown at 100 %: $red"
pos=${red#*+}
# A point in the white, right of and below the block.
px=$((${pos%%+*} + 100))
py=$((${pos#*+} + 80))

# The bucket, all selected, Insert: black at 50 % over white.
xdotool mousemove $((px + 400)) $((py + 300))
e2e_key k ctrl+a Insert
e2e_wait_pixel "$px" "$py" '#808080'

# The plain fill of the Edit menu ignores the opacity.
e2e_key ctrl+z
e2e_wait_pixel "$px" "$py" '#ffffff'
e2e_key alt+e n
e2e_wait_pixel "$px" "$py" '#000000'

e2e_alive "after the fills"
e2e_pass
