#!/usr/bin/env bash
# End to end: the strokes that read the layer they paint on change it in the running program.
# On a picture of two flat colours side by side:
#  - the blur brush (the seventh of the brush set, reached with R), dragged along the edge,
#    mixes the two colours there, and leaves the paper far from the stroke as it was;
#  - the burn brush (R five times more), at 100 % effect density (0), darkens a stretch of the
#    right colour; the dodge brush beside it (R) lightens a stretch of the left colour.
# Each check reads the view at 100 % once the program is idle.
# Usage: blurStrokes_e2e.sh PROGRAM   (run under onVirtualDisplay.sh)
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

left='#2050c0'
right='#e0c040'
"$E2E_CONVERT" -size 300x400 xc:"$left" -size 300x400 xc:"$right" +append PNG24:"$E2E_WORK/edge.png"
e2e_start "$E2E_WORK/edge.png"

e2e_wait_box "$left" 300x400
[ "${box%%+*}" = "300x400" ] || e2e_fail "picture not shown at 100 %: $box"
pos=${box#*+}; x=${pos%%+*}; y=${pos#*+}

# True when the screen's paper pixel PX,PY (paper coordinates) stands in RELATION to the
# colours given; sets got to the colour shown. Relations:
#   between A B   each channel within A..B, and the sum of channels 24 or more from both;
#   darker A      no channel above A's, the sum 6 or more below A's;
#   lighter A     no channel below A's, the sum 6 or more above A's;
#   same A        A exactly.
paper_pixel() {
  local px=$1 py=$2
  shift 2
  e2e_shot "$E2E_WORK/now.png"
  got=$(e2e_pixel "$E2E_WORK/now.png" $((x + px)) $((y + py)))
  [ -n "$got" ] && "$E2E_PYTHON" - "$got" "$@" <<'PY'
import sys
got, relation, *refs = sys.argv[1:]
g, *r = (bytes.fromhex(s.lstrip('#')) for s in [got] + refs)
if relation == 'between':
    a, b = r
    inside = all(min(p, q) <= v <= max(p, q) for v, p, q in zip(g, a, b))
    ok = inside and abs(sum(g) - sum(a)) >= 24 and abs(sum(g) - sum(b)) >= 24
elif relation == 'darker':
    ok = all(v <= p for v, p in zip(g, r[0])) and sum(r[0]) - sum(g) >= 6
elif relation == 'lighter':
    ok = all(v >= p for v, p in zip(g, r[0])) and sum(g) - sum(r[0]) >= 6
else:
    ok = g == r[0]
sys.exit(0 if ok else 1)
PY
}

# Waits until the paper pixel PX,PY stands in RELATION (as for paper_pixel); WHAT names the
# stroke for the message.
wait_paper_pixel() {
  local what=$1
  shift
  got=""
  e2e_until paper_pixel "$@" || e2e_fail "$what: paper pixel $1,$2 shows $got, not $3 ${*:4}"
}

# Drags from paper point X1,Y1 to X2,Y2, then takes the pointer off the paper, so that the
# brush's outline does not cover the pixels read.
stroke() {
  e2e_drag $((x + $1)) $((y + $2)) $((x + $3)) $((y + $4)) 10
  xdotool mousemove 500 5
  e2e_settle
}

# A larger brush (fifteen steps of ], to about 140 pixels), so that the stroke reaches well
# across the edge while its reach stays inside the paper.
larger_brush() {
  local i
  for i in $(seq 15); do e2e_key bracketright; done
}

# --- blur along the edge (paper x 300), near the top -------------------------------------------
for i in 1 2 3 4 5 6; do e2e_key r; done
larger_brush
stroke 300 40 300 140
wait_paper_pixel "the blur stroke" 290 100 between "$left" "$right"
wait_paper_pixel "the blur stroke" 310 100 between "$left" "$right"
while read -r fx fy colour; do
  paper_pixel "$fx" "$fy" same "$colour" ||
    e2e_fail "the blur stroke changed paper pixel $fx,$fy far from it: $got"
done <<EOF2
20 380 $left
580 380 $right
150 390 $left
EOF2

# --- burn along the right colour, low on the paper ---------------------------------------------
for i in 1 2 3 4 5; do e2e_key r; done
e2e_key 0
larger_brush
stroke 350 300 550 300
stroke 550 300 350 300
stroke 350 300 550 300
wait_paper_pixel "the burn strokes" 450 300 darker "$right"
paper_pixel 580 20 same "$right" || e2e_fail "the burn strokes changed paper pixel 580,20 far from them: $got"

# --- dodge along the left colour ---------------------------------------------------------------
e2e_key r 0
larger_brush
stroke 50 300 250 300
stroke 250 300 50 300
stroke 50 300 250 300
wait_paper_pixel "the dodge strokes" 150 300 lighter "$left"
paper_pixel 20 20 same "$left" || e2e_fail "the dodge strokes changed paper pixel 20,20 far from them: $got"
e2e_alive "after the strokes"
e2e_pass
