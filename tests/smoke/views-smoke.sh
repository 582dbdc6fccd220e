#!/usr/bin/env bash
# The model view end to end on a virtual X display (run under xvfb-run), driven by xdotool:
# with preferences that start with nothing and enter the Tools workspace, New (Ctrl+N) and a
# typed name make a document whose sphere shows in a model view; a drag with the control key
# turns it (the title says so and the picture changes); Zoom to Fit from the view's zoom menu
# makes the sphere fill the view; saved with Ctrl+S, the document keeps the fitted zoom in its
# model view's record.
set -u
program=$1; xshot=$2; shots=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"; tail -30 "$work/first.err" 2>/dev/null
  [[ -n ${pid:-} ]] && kill -9 "$pid" 2>/dev/null
  exit 1
}
source "$(dirname "$0")/smoke-lib.sh"
smoke_env
export HOME=$work/home
mkdir -p "$shots" "$HOME" "$work/docs"

prefs=$XDG_CONFIG_HOME/quelvaris/Resources/PREF/R0128.RES
mkdir -p "$(dirname "$prefs")"
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace), END.
printf 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01END \0\0\0\0' >"$prefs"

# The model view of a new document: layout 0 on a 1024 x 768 screen, content 272..672 x
# 181..581, its view below the 20-pixel menu strip: 400 x 380 pixels centred at (472, 391).
cx=472; cy=391
background=b2b2b2
# The pixels of a row through the view's centre from the centre outwards, every 10 pixels.
row_points() { local p=""; for d in $(seq 0 10 190); do p+=" $((cx + d)) $cy"; done; echo "$p"; }
# How far from the centre the sphere reaches along that row (pixels up to the first background).
reach() {
  local i=0 n=0
  while read -r px; do
    [[ $px == "$background" ]] && break
    n=$((i * 10)); i=$((i + 1))
  done < <("$xshot" "$1" $(row_points))
  echo $n
}
# A band across the view window's title bar.
title_points() { local p=""; for x in $(seq 380 3 566); do for y in 166 170 174; do p+=" $x $y"; done; done; echo "$p"; }
# Every fourth pixel of a 200 x 200 square around the view's centre.
view_points() { local p=""; for x in $(seq $((cx - 100)) 4 $((cx + 100))); do for y in $(seq $((cy - 100)) 4 $((cy + 100))); do p+=" $x $y"; done; done; echo "$p"; }

smoke_start
sleep 2
xdotool key ctrl+n
sleep 1
xdotool type --delay 20 "$work/docs/views"
xdotool key Return
for _ in $(seq 1 50); do [[ -s $work/docs/views.CMF ]] && break; sleep 0.1; done
[[ -s $work/docs/views.CMF ]] || fail "no document made"
sleep 1.5

# The sphere in the model view: the view's grey around a shaded disc of radius about 47 pixels
# (50 units at 0.95 pixels a unit).
"$xshot" "$shots/views-1-new-document.png" >/dev/null || fail "no screenshot"
centre=$("$xshot" "$shots/views-1-new-document.png" $cx $cy $((cx + 150)) $cy $((cx - 150)) $cy)
read -r c right left <<<"$(echo $centre)"
[[ $right == "$background" && $left == "$background" ]] || fail "no model view ($right, $left)"
[[ $c != "$background" ]] || fail "no sphere in the model view"
r1=$(reach "$shots/views-1-new-document.png")
((r1 >= 40 && r1 <= 50)) || fail "the sphere reaches $r1 pixels, not about 47"
title1=$("$xshot" "$shots/views-1b-title.png" $(title_points))
view1=$("$xshot" "$shots/views-1c-view.png" $(view_points))

# A drag with the control key held: the rotate tool turns the view.
xdotool mousemove $cx $cy
sleep 0.3
xdotool keydown ctrl
sleep 0.2
xdotool mousedown 1
for x in $(seq $((cx + 8)) 8 $((cx + 80))); do xdotool mousemove $x $((cy + 20)); sleep 0.05; done
xdotool mouseup 1
sleep 0.2
xdotool keyup ctrl
xdotool mousemove 900 700
sleep 1
"$xshot" "$shots/views-2-turned.png" >/dev/null || fail "no screenshot"
title2=$("$xshot" "$shots/views-2b-title.png" $(title_points))
view2=$("$xshot" "$shots/views-2c-view.png" $(view_points))
[[ $title1 != "$title2" ]] || fail "the title did not change (Front to Custom)"
changed=$(diff <(echo "$view1") <(echo "$view2") | grep -c '^>')
((changed > 0)) || fail "the view's picture did not change"

# Zoom to Fit from the zoom menu (item 0 of the menu that opens below "Zoom"): a click opens
# it, a click on the item chooses it.
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; }
click $((272 + 20)) $((181 + 10))
sleep 0.7
"$xshot" "$shots/views-3-zoom-menu.png" >/dev/null || fail "no screenshot"
click $((272 + 30)) $((181 + 18 + 2 + 7))
sleep 1
r3=$(reach "$shots/views-4-fitted.png")
# Fitted: 80 % of the smaller half-extent of the view, 0.8 x 190 = 152 pixels.
((r3 >= 140 && r3 <= 160)) || fail "after zoom to fit the sphere reaches $r3 pixels, not about 152"

# Saved: the model view's record (MWIN) holds the fitted zoom, between 2 and 4 (exponent byte
# 0x40 of a big-endian float).
xdotool key ctrl+s
sleep 1
at=$(grep -obUa "MWIN" "$work/docs/views.CMF" | head -1 | cut -d: -f1)
[[ -n $at ]] || fail "no model-view record in the saved document"
zoom=$(od -An -tx1 -j $((at + 144)) -N 4 "$work/docs/views.CMF" | tr -d ' \n')
[[ $zoom == 40* ]] || fail "the saved zoom is $zoom, not the fitted one"

smoke_quit
echo "views smoke test passed: 1 passed, 0 failed ($changed of 2601 view pixels changed by the turn)"
