#!/usr/bin/env bash
# The movie window end to end on a virtual X display (run under xvfb-run): a QuickTime movie that
# ffmpeg made (a red and a blue frame, half a second each) named on the command line opens centred
# and plays in a loop; a click on the controller's play button stops it (the picture stays), an
# arrow key steps to the other frame.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0' # nothing at start-up

movie=$work/two.mov
ffmpeg -v error -f lavfi -i "color=c=red:s=64x48:r=2:d=0.5" -f lavfi -i "color=c=blue:s=64x48:r=2:d=0.5" \
  -filter_complex "[0][1]concat=n=2:v=1" -c:v rawvideo -pix_fmt rgb24 -video_track_timescale 600 \
  "$movie" || fail "ffmpeg made no movie"

# A 64 x 48 movie under the 16-pixel bar, 120 wide (the bar's least width): its content centred on
# the 1024 x 768 screen at (452, 352); the picture's middle at (484, 376), the play button at
# (462, 408).
mx=484; my=376
# The picture's middle as "red", "blue" or its RRGGBB (the frames pass through YUV on their way).
colour() {
  local c; c=$(smoke_pixels $mx $my) || return 1
  local r=$((16#${c:0:2})) g=$((16#${c:2:2})) b=$((16#${c:4:2}))
  if ((r > 220 && g < 30 && b < 30)); then echo red
  elif ((b > 220 && r < 30 && g < 30)); then echo blue
  else echo "$c"; fi
}
frame_shown() {
  local c; c=$(colour) || return 1
  echo "$c"
  [[ $c == red || $c == blue ]]
}
# Both frames seen, one at a time, since the first call (the colours seen in $seen).
seen=""
both_seen() {
  seen+=" $(colour)"
  echo "$seen"
  [[ $seen == *red* && $seen == *blue* ]]
}

smoke_start "$movie"
smoke_wait_for 60 "the movie's picture" frame_shown
"$xshot" "$shots/movie-1-open.png" >/dev/null || fail "no screenshot"
# Playing: both frames show, one after the other.
smoke_wait_for 60 "the movie to play both frames" both_seen

# A click on the play button stops it: the picture stays on one frame for three of its
# half-second frames.
xdotool mousemove 462 408 click 1
smoke_settle_us=1500000 smoke_wait_for 60 "the movie to stop after the click" smoke_steady colour
first=$smoke_output
[[ $first == red || $first == blue ]] || fail "no movie frame at the centre: $first"
# A step toward the other frame: forward from the first, back from the last.
if [[ $first == red ]]; then other=blue; xdotool key Right; else other=red; xdotool key Left; fi
smoke_wait_for 60 "the arrow key to step from $first to $other" smoke_is $other colour
"$xshot" "$shots/movie-2-stepped.png" >/dev/null || fail "no screenshot"

smoke_quit
echo "movie smoke: ok"
