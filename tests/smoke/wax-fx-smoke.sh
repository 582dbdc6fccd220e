#!/usr/bin/env bash
# The wax and FX list palettes end to end on a virtual X display (run under xvfb-run), driven by
# xdotool: a new document, the Wax workspace from the bar's tab shows the wax palette, a click
# on its keep-depth check box ticks it and a click near the strength slider's right end fills
# it further; the FX tab hides the wax palette and shows the FX workspace's proxy tool button and
# the FX list palette's title; the program quits cleanly.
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

pixel() { "$xshot" "$work/probe.png" "$1" "$2"; }
wait_until() {
  for _ in $(seq 1 40); do "$@" && return 0; sleep 0.25; done
  return 1
}

smoke_start
sleep 2
xdotool key Escape  # the start-up action's new-document dialog
sleep 1
smoke_new_document wax

# On the 1024 x 768 screen the wax palette's content (160 x 74) sits 4 px from the right and
# 40 px from the top: origin (860, 40). Its strength slider is content (8, 8) to (152, 24), its
# check box (8, 54) to (152, 68).
left=860; top=40
shown() { [[ $(pixel $((left + 4)) $((top + 4))) == a0a0a0 ]]; }
hidden() { ! shown; }
# Pixels of a row through the strength slider, every 2 pixels.
slider_row() {
  local points=""
  for x in $(seq $((left + 9)) 2 $((left + 151))); do points+=" $x $((top + 16))"; done
  "$xshot" "$1" $points
}
# Pixels of the check box's square.
check_box() {
  local points=""
  for x in $(seq $((left + 8)) $((left + 20))); do
    for y in $(seq $((top + 55)) $((top + 67))); do points+=" $x $y"; done
  done
  "$xshot" "$1" $points
}
# The first button of the tool palette, every 3 pixels.
first_button() {
  local points=""
  for x in $(seq 10 3 64); do for y in $(seq 46 3 92); do points+=" $x $y"; done; done
  "$xshot" "$1" $points
}
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.5; }

xdotool mousemove 643 9 click 1  # the Wax tab
wait_until shown || fail "the wax palette is not shown"
sleep 0.5
"$xshot" "$shots/waxfx-1-wax.png" >/dev/null || fail "no screenshot"
slider1=$(slider_row "$shots/waxfx-1-wax.png")
box1=$(check_box "$shots/waxfx-1-wax.png")
button1=$(first_button "$shots/waxfx-1-wax.png")

click $((left + 14)) $((top + 61))  # keep depth on
"$xshot" "$shots/waxfx-2-keep-depth.png" >/dev/null || fail "no screenshot"
box2=$(check_box "$shots/waxfx-2-keep-depth.png")
ticked=$(diff <(echo "$box1") <(echo "$box2") | grep -c '^>')
((ticked > 5)) || fail "the check box did not change ($ticked pixels)"

# Strength from 70 to 90: the slider's inner 140 pixels fill to 126.
click $((left + 10 + 126)) $((top + 16))
"$xshot" "$shots/waxfx-3-strength.png" >/dev/null || fail "no screenshot"
slider3=$(slider_row "$shots/waxfx-3-strength.png")
filled=$(diff <(echo "$slider1") <(echo "$slider3") | grep -c '^>')
((filled >= 8)) || fail "the strength slider did not fill further ($filled samples)"

click $((left + 14)) $((top + 61))  # keep depth off again
box4=$(check_box "$shots/waxfx-4-keep-depth-off.png")
[[ "$box4" == "$box1" ]] || fail "the check box did not clear"

xdotool mousemove 247 9 click 1  # the FX tab
wait_until hidden || fail "the wax palette stayed shown in the FX workspace"
sleep 0.5
"$xshot" "$shots/waxfx-5-fx.png" >/dev/null || fail "no screenshot"
button5=$(first_button "$shots/waxfx-5-fx.png")
[[ "$button5" != "$button1" ]] || fail "the FX workspace shows no proxy tool button"
# The FX list palette: with no FX tool built yet it has no rows, only its titled bar, 128 px
# wide, 4 px from the right, above its content origin at 40.
title_points() { local p=""; for x in $(seq 892 1019); do for y in $(seq 27 39); do p+=" $x $y"; done; done; echo "$p"; }
white=$("$xshot" "$shots/waxfx-6-fx-title.png" $(title_points) | grep -c ffffff)
((white > 10)) || fail "no FX list palette title ($white white pixels)"
smoke_quit
echo "wax and FX smoke test passed: 1 passed, 0 failed ($ticked box pixels, $filled slider samples changed)"
