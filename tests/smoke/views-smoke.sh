#!/usr/bin/env bash
# The model view end to end on a virtual X display (run under xvfb-run), driven by xdotool:
# with preferences that start with nothing and enter the Tools workspace, New (Ctrl+N) and a
# typed name make a document whose sphere shows in a model view; a drag with the control key
# turns it (the title says so; the sphere under a light fixed to the view looks the same); Zoom to Fit from the view's zoom menu makes the sphere
# fill the view; saved with Ctrl+S, the document keeps the fitted zoom and the turned rotation
# in its model view's record. A brush stroke then makes the sphere lopsided, and another drag
# with the control key turns it: now the picture changes.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace).
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'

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
title_points=$(smoke_grid 380 566 166 174 4)
# Every eighth pixel of the whole view.
view_points=$(smoke_grid 276 668 205 577 8)
view_pixels() { smoke_pixels $view_points; }
# How many samples of two such lists differ strongly: by more than 40 in a colour channel. The
# small shading differences of a turned sphere's facets stay below that.
strong_change() {
  local n=0 a b i d
  while read -r a b; do
    for i in 0 2 4; do
      d=$((16#${a:i:2} - 16#${b:i:2}))
      if ((d > 40 || d < -40)); then n=$((n + 1)); break; fi
    done
  done < <(paste -d' ' <(echo "$1") <(echo "$2"))
  echo $n
}
# The model view record's rotation in a document: the 64 bytes after the record's tag, its
# size and its rectangle.
rotation() {
  local at
  at=$(grep -obUa "MWIN" "$1" | head -1 | cut -d: -f1)
  [[ -n $at ]] && od -An -tx1 -j $((at + 16)) -N 64 "$1" | tr -d ' \n'
}
# A drag with the control key held from the view's centre by (dx, dy) in steps of 8 pixels:
# the rotate tool turns the view. The key goes up once the title or the picture changed, so
# the program saw it held throughout.
turn() {
  local dx=$1 dy=$2 i before
  before=$(smoke_pixels $title_points $view_points)
  xdotool mousemove $cx $cy keydown ctrl mousedown 1
  for i in $(seq 1 10); do xdotool mousemove $((cx + dx * i / 10)) $((cy + dy * i / 10)); done
  xdotool mouseup 1
  smoke_wait_for 60 "the view turned" \
    smoke_changed "$before" smoke_pixels $title_points $view_points
  xdotool keyup ctrl mousemove 900 700
}
# The spheric brush (the fifth button of the tool palette) chosen.
brush() {
  local points before
  points=$(smoke_grid 8 48 208 248 4)
  before=$(smoke_pixels $points)
  xdotool mousemove 28 228 click 1
  smoke_wait_for 60 "the spheric brush chosen" smoke_changed "$before" smoke_pixels $points
}

smoke_start
view=$(view_pixels)
smoke_new_document views ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
rotation0=$(rotation "$work/docs/views.CMF")
[[ ${#rotation0} -eq 128 ]] || fail "no model-view record in the new document"

# The sphere in the model view: the view's grey around a shaded disc of radius about 47 pixels
# (50 units at 0.95 pixels a unit).
"$xshot" "$shots/views-1-new-document.png" >/dev/null || fail "no screenshot"
centre=$("$xshot" "$shots/views-1-new-document.png" $cx $cy $((cx + 150)) $cy $((cx - 150)) $cy)
read -r c right left <<<"$(echo $centre)"
[[ $right == "$background" && $left == "$background" ]] || fail "no model view ($right, $left)"
[[ $c != "$background" ]] || fail "no sphere in the model view"
r1=$(reach "$shots/views-1-new-document.png")
((r1 >= 40 && r1 <= 50)) || fail "the sphere reaches $r1 pixels, not about 47"
title1=$("$xshot" "$shots/views-1b-title.png" $title_points)
view1=$(view_pixels)

# A drag with the control key held: the rotate tool turns the view. The sphere looks the same
# (only a few samples on its rim may flip).
turn 80 20
"$xshot" "$shots/views-2-turned.png" >/dev/null || fail "no screenshot"
title2=$("$xshot" "$shots/views-2b-title.png" $title_points)
[[ $title1 != "$title2" ]] || fail "the title did not change (Front to Custom)"
view2=$(view_pixels)
sphereChange=$(strong_change "$view1" "$view2")
((sphereChange <= 12)) || fail "the turned sphere changed in $sphereChange samples"

# Zoom to Fit from the zoom menu (item 0 of the menu that opens below "Zoom"): a click opens
# it, a click on the item chooses it.
smoke_menu_pick $((272 + 20)) $((181 + 10)) $((272 + 30)) $((181 + 18 + 2 + 7)) \
  "$shots/views-3-zoom-menu.png"
xdotool mousemove 900 700
smoke_wait_for 60 "the view zoomed" smoke_changed "$view2" view_pixels
"$xshot" "$shots/views-4-fitted.png" >/dev/null || fail "no screenshot"
r3=$(reach "$shots/views-4-fitted.png")
# Fitted: 80 % of the smaller half-extent of the view, 0.8 x 190 = 152 pixels.
((r3 >= 140 && r3 <= 160)) || fail "after zoom to fit the sphere reaches $r3 pixels, not about 152"

# Saved: the model view's record (MWIN) holds the fitted zoom, between 2 and 4 (exponent byte
# 0x40 of a big-endian float).
stamp=$(smoke_stamp "$work/docs/views.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$work/docs/views.CMF" "$stamp"
at=$(grep -obUa "MWIN" "$work/docs/views.CMF" | head -1 | cut -d: -f1)
[[ -n $at ]] || fail "no model-view record in the saved document"
zoom=$(od -An -tx1 -j $((at + 144)) -N 4 "$work/docs/views.CMF" | tr -d ' \n')
[[ $zoom == 40* ]] || fail "the saved zoom is $zoom, not the fitted one"
rotation1=$(rotation "$work/docs/views.CMF")
[[ ${#rotation1} -eq 128 && $rotation1 != "$rotation0" ]] || fail "the saved rotation is still the new document's"

# The spheric brush (the fifth button of the tool palette) drawn across the sphere makes it
# lopsided; a drag with the control key then turns it, and the picture changes.
viewFit=$(view_pixels)
brush
xdotool mousemove 425 380 mousedown 1
for x in $(seq 430 6 520); do xdotool mousemove $x 385; done
xdotool mouseup 1 mousemove 900 700
smoke_wait_for 60 "the stroke drawn" smoke_changed "$viewFit" view_pixels
"$xshot" "$shots/views-5-stroke.png" >/dev/null || fail "no screenshot"
view3=$(view_pixels)
stroke=$(strong_change "$viewFit" "$view3")
((stroke > 40)) || fail "the stroke changed only $stroke samples"
turn 0 90
"$xshot" "$shots/views-6-stroke-turned.png" >/dev/null || fail "no screenshot"
view4=$(view_pixels)
turned=$(strong_change "$view3" "$view4")
((turned > 40)) || fail "the turn changed the lopsided object in only $turned samples"
stamp=$(smoke_stamp "$work/docs/views.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$work/docs/views.CMF" "$stamp"

smoke_quit
echo "views smoke test passed: 1 passed, 0 failed (view samples changed strongly: sphere turned $sphereChange, stroke $stroke, lopsided turned $turned, of $(echo "$view4" | wc -l))"
