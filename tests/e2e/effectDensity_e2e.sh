#!/usr/bin/env bash
# End to end: 効果付き塗りつぶし and 効果付き消去 work at the current tool's opacity, the plain
# fill at full strength. The built-in shortcut set gives the effect commands Shift+Insert and
# Shift+Delete and the plain ones Insert and Delete; the set's keys come before the menus'.
# With the bucket's opacity set to 50 % in the settings, on a white picture with a red block and
# all of it selected:
#  1. Shift+Insert fills with black at half strength: the white turns mid grey, not black;
#  2. undone, Insert (the plain fill) fills at full strength: black; so does Edit > 塗りつぶし;
#  3. undone, Shift+Delete takes half of the red block's opacity away: pink over the white paper.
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
rx=$((${pos%%+*} + 20))
ry=$((${pos#*+} + 15))
# A point in the white, right of and below the block.
px=$((${pos%%+*} + 100))
py=$((${pos#*+} + 80))

# The bucket, all selected, the effect fill: black at 50 % over white.
xdotool mousemove $((px + 400)) $((py + 300))
e2e_key k ctrl+a shift+Insert
e2e_wait_pixel "$px" "$py" '#808080'

# The plain fill, by its key and from the Edit menu, ignores the opacity.
e2e_key ctrl+z
e2e_wait_pixel "$px" "$py" '#ffffff'
e2e_key Insert
e2e_wait_pixel "$px" "$py" '#000000'
e2e_key ctrl+z
e2e_wait_pixel "$px" "$py" '#ffffff'
e2e_key alt+e n
e2e_wait_pixel "$px" "$py" '#000000'

# The effect erase leaves the red block half opaque over the white paper.
e2e_key ctrl+z
e2e_wait_pixel "$px" "$py" '#ffffff'
e2e_key shift+Delete
e2e_wait_pixel "$rx" "$ry" '#ff8080'

e2e_alive "after the fills"
e2e_pass
