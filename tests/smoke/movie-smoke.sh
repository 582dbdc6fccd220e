#!/usr/bin/env bash
# The movie window end to end on a virtual X display (run under xvfb-run): a QuickTime movie that
# ffmpeg made (a red and a blue frame, half a second each) named on the command line opens centred
# and plays in a loop; a click on the controller's play button stops it (the picture stays), an
# arrow key steps to the other frame.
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
mkdir -p "$shots" "$HOME"
prefs=$XDG_CONFIG_HOME/quelvaris/Resources/PREF/R0128.RES
mkdir -p "$(dirname "$prefs")"
printf 'ONST\0\0\0\x04\0\0\0\0END \0\0\0\0' >"$prefs" # nothing at start-up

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
  local c; c=$("$xshot" "$work/probe.png" $mx $my)
  local r=$((16#${c:0:2})) g=$((16#${c:2:2})) b=$((16#${c:4:2}))
  if ((r > 220 && g < 30 && b < 30)); then echo red
  elif ((b > 220 && r < 30 && g < 30)); then echo blue
  else echo "$c"; fi
}

smoke_start "$movie"
sleep 2
"$xshot" "$shots/movie-1-open.png" >/dev/null || fail "no screenshot"
# Playing: both frames show within two seconds.
seen=""
for _ in $(seq 1 20); do seen+=" $(colour)"; sleep 0.1; done
[[ $seen == *red* && $seen == *blue* ]] || fail "the movie does not play: $seen"

xdotool mousemove 462 408 click 1
sleep 0.3
first=$(colour)
sleep 1.2
[[ $(colour) == "$first" ]] || fail "the movie still plays after the stop click"
[[ $first == red || $first == blue ]] || fail "no movie frame at the centre: $first"
# A step toward the other frame: forward from the first, back from the last.
if [[ $first == red ]]; then xdotool key Right; else xdotool key Left; fi
sleep 0.3
second=$(colour)
"$xshot" "$shots/movie-2-stepped.png" >/dev/null
[[ $second != "$first" && ( $second == red || $second == blue ) ]] ||
  fail "the arrow key did not step ($first then $second)"

smoke_quit
echo "movie smoke: ok"
