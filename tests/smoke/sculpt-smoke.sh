#!/usr/bin/env bash
# Sculpting end to end on a virtual X display (run under xvfb-run), driven by xdotool: a new
# document, the Tools workspace from the bar's tab, the spheric brush from the tool palette, a
# drag across the sphere in the model view changes it (screenshots before and after), Ctrl+Z
# brings the sphere back pixel for pixel; the document saved with Ctrl+S and the program quit.
set -u
program=$1; xshot=$2; shots=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pid=
fail() {
  echo "FAIL: $*"; tail -30 "$work/first.err" 2>/dev/null
  [[ -n $pid ]] && kill -9 $pid 2>/dev/null
  exit 1
}
source "$(dirname "$0")/smoke-lib.sh"
smoke_env
export HOME=$work/home
mkdir -p "$shots" "$HOME" "$work/docs"

# The model view's pixels around the sphere, sampled every 4 pixels.
sphere_pixels() {
  local points=""
  for x in $(seq 400 4 540); do for y in $(seq 320 4 460); do points+=" $x $y"; done; done
  "$xshot" "$1" $points
}

smoke_start
sleep 2
xdotool key Escape  # the start-up action's new-document dialog
sleep 1

smoke_new_document sculpt
# The Tools tab, then the spheric brush, the fifth button of the tool palette.
xdotool mousemove 210 9 click 1
sleep 1.5
xdotool mousemove 28 228 click 1
sleep 0.5
before=$(sphere_pixels "$shots/sculpt-1-before.png") || fail "no screenshot"
# A drag across the sphere, a little at a time.
xdotool mousemove 425 380
sleep 0.2
xdotool mousedown 1
sleep 0.1
for x in $(seq 430 6 520); do xdotool mousemove $x 385; sleep 0.06; done
xdotool mouseup 1
sleep 1
after=$(sphere_pixels "$shots/sculpt-2-after.png") || fail "no screenshot"
changed=$(diff <(echo "$before") <(echo "$after") | grep -c '^>')
((changed > 100)) || fail "the stroke changed only $changed sampled pixels"
xdotool key ctrl+z
sleep 1
undone=$(sphere_pixels "$shots/sculpt-3-undone.png") || fail "no screenshot"
[[ "$undone" == "$before" ]] || fail "Ctrl+Z did not bring the sphere back"
xdotool key ctrl+s
sleep 1
smoke_quit
echo "sculpt smoke test passed: 1 passed, 0 failed"
