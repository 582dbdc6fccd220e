#!/usr/bin/env bash
# SWF movies end to end on a virtual X display (run under xvfb-run): a two-frame ".SWF" that the
# program's own writer made (a red, then a blue rectangle on white under a black line, two
# frames a second), handed to the running program by a second start, opens in a movie window
# and plays: both frames show, and their screenshots differ.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0' # nothing at start-up

movie=$work/docs/two.SWF
"$(dirname "$xshot")/swfmovie" "$movie" || fail "the helper wrote no movie"
header=$(/usr/bin/swfparser -t "$movie" | head -1)
[[ $header == *"FrameCount=2)"* ]] || fail "swfparser reads: $header"

# A 160 x 120 movie over its 16-pixel bar, its content centred on the 1024 x 768 screen at
# (432, 316): the picture's middle at (512, 376).
mx=512; my=376
colour() {
  local c; c=$(smoke_pixels $mx $my) || return 1
  case $c in
  e61414) echo red ;;
  1414e6) echo blue ;;
  *) echo "$c" ;;
  esac
}
shot_of() {
  local c; c=$(colour) || return 1
  echo "$c"
  [[ $c == "$1" ]] || return 1
  # The frame may change between the look and the shot: the shot must show it too.
  "$xshot" "$shots/swf-$1.png" >/dev/null && [[ $(colour) == "$1" ]]
}

smoke_start
"$program" "$movie"; rc=$?
[[ $rc -eq 0 ]] || fail "the second start with the movie ended with $rc"
smoke_wait_for 60 "the red frame" shot_of red
smoke_wait_for 60 "the blue frame" shot_of blue
cmp -s "$shots/swf-red.png" "$shots/swf-blue.png" && fail "the two frames' screenshots are the same"
# The black line over the picture's top: 20 pixels down, on both frames.
line=$(smoke_pixels $mx $((my - 40))) || fail "no pixels"
[[ $line == 000000 ]] || fail "the outline is $line, not black"

smoke_quit
echo "swf smoke: ok"
