#!/usr/bin/env bash
# End to end: the built program on a virtual X display, with its own home folder.
#  1. It opens a small image named on the command line; a screenshot of the display must show
#     that image, pixel for pixel, once the window is up.
#  2. Started as a script player told to quit with a script it cannot play, it ends by itself
#     with exit code 1 and leaves its settings written.
# Usage: startAndOpen_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
# Exit code 75 says the virtual display stopped answering, not that the program failed.
source "$(dirname "$0")/../../e2e/lib.sh"
e2e_setup "$1"

# Two colours that nothing else on the display uses, side by side.
image=$E2E_WORK/picture.png
"$E2E_CONVERT" -size 40x30 xc:'#12ab34' -fill '#c80a5a' -draw 'rectangle 20,0 39,29' PNG24:"$image"

# The start hides the tool windows (the preview among them shows the picture too), so that
# only the view shows the two colours.
e2e_start "$image"
titled() { [[ $(xdotool getwindowname "$E2E_WIN" 2>/dev/null) == *picture.png* ]]; }
e2e_until titled || e2e_fail "the main window does not name the picture"

# The bounding box of each colour on the screen: the image's halves at 100 %.
halves() {
  e2e_shot "$E2E_WORK/shot.png"
  left=$(e2e_box "$E2E_WORK/shot.png" '#12ab34')
  right=$(e2e_box "$E2E_WORK/shot.png" '#c80a5a')
  local lpos=${left#*+} rpos=${right#*+}
  local lx=${lpos%%+*} ly=${lpos#*+} rx=${rpos%%+*} ry=${rpos#*+}
  [ "${left%%+*}" = "20x30" ] && [ "${right%%+*}" = "20x30" ] && [ $((rx - lx)) -eq 20 ] &&
    [ "$ly" = "$ry" ]
}
left=""
right=""
e2e_until halves || e2e_fail "image not found on screen: left=$left right=$right"
e2e_stop

# A script the program cannot play ends the player run with a failed status, its settings
# still written.
printf 'MVS\n' >"$E2E_WORK/script.mvs"
rm -rf "$XDG_CONFIG_HOME"
code=0
timeout "$E2E_LIMIT" "$E2E_PROGRAM" -player -QUIT "$E2E_WORK/script.mvs" >"$E2E_WORK/out2.txt" 2>&1 ||
  code=$?
[ "$code" = 1 ] || e2e_fail "player run ended with $code: $(cat "$E2E_WORK/out2.txt")"
settings=$XDG_CONFIG_HOME/Vestrel/Morvane.ini
grep -qi '^prfflags=1795' "$settings" || e2e_fail "settings not saved: $(cat "$settings")"
grep -q '^saveTime=' "$HOME/Documents/Morvane/profile/extend64.ini" || e2e_fail "ini file not saved"
e2e_pass
