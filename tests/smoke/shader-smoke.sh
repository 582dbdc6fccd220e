#!/usr/bin/env bash
# The shader palette end to end on a virtual X display (run under xvfb-run), driven by
# xdotool: a new document, the Shaders workspace from the bar's tab, a drag on the colour
# channel's strength bar shortens its raised bar and Ctrl+Z brings it back, then the Save
# button writes a material file named in the save dialog (tag, size and payload agree); the
# document is saved and the program quits cleanly.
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

# On the 1024 x 768 screen the palette's content (264 x 336) sits 4 px from the right and
# 40 px below the top: origin (756, 40). The colour channel's bar is content (154, 19) to
# (258, 37): its raised part runs from x 912 to 912 + amount x 100, sampled 4 px above its
# bottom.
bar_left=910; bar_y=73
# One pixel of the screen as RRGGBB, from a screenshot at the path.
pixel() { "$xshot" "$1" "$2" "$3"; }
# Waits (up to 10 s on a loaded machine) until the command succeeds.
wait_until() {
  for _ in $(seq 1 40); do "$@" && return 0; sleep 0.25; done
  return 1
}
# The bar raised (c8c8c8) or flat (828282) at an offset into its track.
bar_at() { [[ $(pixel "$work/probe.png" $((bar_left + 2 + $1)) $bar_y) == "$2" ]]; }

smoke_start
sleep 2
xdotool key Escape  # the start-up action's new-document dialog
sleep 1
smoke_new_document shader
xdotool mousemove 530 9 click 1  # the Shaders tab
probe() { "$xshot" "$work/probe.png" >/dev/null && bar_at "$@"; }
# Paint, the colour channel's element, starts at amount 1: raised to its end.
wait_until probe 97 c8c8c8 || fail "the shader palette is not shown with a full colour bar"
"$xshot" "$shots/shader-1-full.png"
# A drag from the middle of the bar to a quarter of it.
xdotool mousemove $((bar_left + 52)) $((bar_y - 4))
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mousemove $((bar_left + 40)) $((bar_y - 4))
sleep 0.3
xdotool mousemove $((bar_left + 27)) $((bar_y - 4))
sleep 0.3
xdotool mouseup 1
wait_until probe 30 828282 || fail "the drag did not lower the colour amount"
probe 20 c8c8c8 || fail "the bar is not raised up to a quarter"
"$xshot" "$shots/shader-2-dragged.png"
xdotool key ctrl+z
wait_until probe 97 c8c8c8 || fail "Ctrl+Z did not bring the amount back"
"$xshot" "$shots/shader-3-undone.png"
# The Save button (content (134, 310) to (258, 332)), then the name in the save dialog.
xdotool mousemove 952 361 click 1
sleep 1
xdotool type --delay 20 "$work/docs/material"
xdotool key Return
for _ in $(seq 1 50); do [[ -s $work/docs/material.MTL ]] && break; sleep 0.1; done
[[ -s $work/docs/material.MTL ]] || fail "no material file"
[[ $(head -c 4 "$work/docs/material.MTL") == SHDR ]] || fail "the material file has no SHDR tag"
size=$(stat -c %s "$work/docs/material.MTL")
declared=$(od -An -t u4 --endian=big -j 4 -N 4 "$work/docs/material.MTL" | tr -d ' ')
((size == declared + 8)) || fail "the material file holds $size bytes for a payload of $declared"
"$xshot" "$shots/shader-4-saved.png"
xdotool key ctrl+s  # the edits made the document modified: saved, so quitting asks nothing
sleep 1
smoke_quit
echo "shader smoke test passed: 1 passed, 0 failed"
