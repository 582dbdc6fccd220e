#!/usr/bin/env bash
# The morph-targets palette end to end on a virtual X display (run under xvfb-run), driven by
# xdotool: a new document, the Morph workspace from the bar's tab, a click on target A's empty
# grey thumbnail opens the mesh menu, the document's sphere is picked and its shaded thumbnail
# appears; Remove from the same menu brings the grey back; the program quits cleanly.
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

# On the 1024 x 768 screen the palette's content (216 x 172) sits 4 px from the right and
# 16 px from the bottom: origin (804, 580); target A's item is content (4, 4) to (104, 104).
left=808; top=584
# Thumbnail pixels of target A, sampled every 5 pixels.
thumbnail_pixels() {
  local points=""
  for x in $(seq $((left + 2)) 5 $((left + 97))); do
    for y in $(seq $((top + 2)) 5 $((top + 97))); do points+=" $x $y"; done
  done
  "$xshot" "$1" $points
}
# One pixel of the screen as RRGGBB.
pixel() { "$xshot" "$work/probe.png" "$1" "$2"; }
# Waits (up to 10 s on a loaded machine) until the command succeeds.
wait_until() {
  for _ in $(seq 1 40); do "$@" && return 0; sleep 0.25; done
  return 1
}
menu_open() {
  local p; p=$(pixel $((left + 20)) $((top + 9)))
  [[ $p != b4b4b4 && $p != b2b2b2 ]]
}
menu_closed() { ! menu_open; }
# Opens target A's menu with a click on the item's corner (the menu opens there, its frame
# under the pointer), then clicks the menu row at the given offset below the item's top.
pick() {
  xdotool mousemove $((left + 1)) $((top + 1)) click 1
  wait_until menu_open || fail "the mesh menu did not open"
  sleep 0.3
  xdotool mousemove $((left + 20)) $((top + $1))
  sleep 0.3
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  wait_until menu_closed || fail "the mesh menu did not close"
  sleep 0.5
}

smoke_start
sleep 2
xdotool key Escape  # the start-up action's new-document dialog
sleep 1
smoke_new_document morph
xdotool mousemove 360 9 click 1  # the Morph tab
palette_shown() { [[ $(pixel $((left + 50)) $((top + 50))) == b4b4b4 ]]; }
wait_until palette_shown || fail "the morph-targets palette is not shown"
sleep 0.5
empty=$(thumbnail_pixels "$shots/morph-1-empty.png") || fail "no screenshot"
grey=$(echo "$empty" | sort -u)
[[ "$grey" == "b4b4b4" ]] || fail "target A's item is not the empty grey: $(echo "$grey" | head -3)"
# Rows of 14 px from 2 px down, the separator (8 px) after Remove: the first mesh at 24..38.
pick 31
picked=$(thumbnail_pixels "$shots/morph-2-picked.png") || fail "no screenshot"
shaded=$(echo "$picked" | grep -vc -e b4b4b4 -e b2b2b2)
((shaded > 5)) || fail "no mesh drawn in target A's thumbnail ($shaded shaded samples)"
background=$(echo "$picked" | grep -c b2b2b2)
((background > 10)) || fail "no thumbnail background in target A's item"
pick 9  # Remove
removed=$(thumbnail_pixels "$shots/morph-3-removed.png") || fail "no screenshot"
[[ "$removed" == "$empty" ]] || fail "Remove did not bring the empty grey back"
smoke_quit
echo "morph smoke test passed: 1 passed, 0 failed"
