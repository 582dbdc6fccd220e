#!/usr/bin/env bash
# The camera view end to end on a virtual X display (run under xvfb-run), driven by xdotool:
# with preferences that start with nothing and enter the Tools workspace, New (Ctrl+N) and a
# typed name make a document; a click on the bar's Composer tab shows its camera view, the
# default scene's sphere over the ground grid, the grid lines where an independent projection of
# the camera puts them; the view's Camera menu then switches to the Top camera, whose picture
# and title follow, and the saved document keeps it.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace).
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'

# The camera view of a new document: layout 0 (640 x 480) centred in the workspace rectangle
# 56..1020 x 19..624 of a 1024 x 768 screen (the tool palette's 48-pixel icons at the left),
# content 218..858 x 81..561, its view below the 20-pixel menu strip: 640 x 460 centred at
# (538, 331).
cx=538; cy=331; vw=640; vh=460
background=b2b2b2; red=ff0000; blue=004c99

# Pixel of a world point through the default camera (eye (250, 200, 350) looking at the origin,
# 50 degrees across the view's shorter side), from the camera's own frame.
project() {
  awk -v x="$1" -v y="$2" -v z="$3" -v cx=$cx -v cy=$cy -v m=$vh 'BEGIN {
    ex = 250; ey = 200; ez = 350
    fx = -ex; fy = -ey; fz = -ez; n = sqrt(fx*fx + fy*fy + fz*fz); fx /= n; fy /= n; fz /= n
    rx = -fz; ry = 0; rz = fx; n = sqrt(rx*rx + rz*rz); rx /= n; rz /= n   # f x (0, 1, 0)
    ux = ry*fz - rz*fy; uy = rz*fx - rx*fz; uz = rx*fy - ry*fx             # r x f
    dx = x - ex; dy = y - ey; dz = z - ez
    sx = dx*rx + dy*ry + dz*rz; sy = dx*ux + dy*uy + dz*uz; sz = dx*fx + dy*fy + dz*fz
    a = 50 * 0.5 * 3.14159 / 180; F = 0.5 / (sin(a) / cos(a)) * m
    printf "%d %d\n", cx + F * sx / sz + 0.5, cy - F * sy / sz + 0.5 }'
}
# True when the pixel at (x, y) or one of its eight neighbours has the colour.
near() {
  local x=$1 y=$2 colour=$3 p=""
  for dy in -1 0 1; do for dx in -1 0 1; do p+=" $((x + dx)) $((y + dy))"; done; done
  smoke_pixels $p | grep -q "^$colour\$"
}
# A band across the view window's title bar.
title_points=$(smoke_grid 400 700 66 74 3)
# Every eighth pixel of the view.
view_points=$(smoke_grid 222 854 105 557 8)

smoke_start
# Ctrl+N: the document is made in the Tools workspace, where its model view shows.
view=$(smoke_pixels $view_points)
smoke_new_document camera ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" smoke_pixels $view_points
"$xshot" "$shots/camera-1-tools.png" >/dev/null || fail "no screenshot"

# The Composer tab of the bar: its camera view replaces the model view.
view=$smoke_output
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" smoke_pixels $view_points
view=$smoke_output
shot=$shots/camera-2-composer.png
"$xshot" "$shot" >/dev/null || fail "no screenshot"
read -r corner centre <<<"$(smoke_pixels 850 112 $cx $cy | tr '\n' ' ')"
[[ $corner == "$background" ]] || fail "no camera view background ($corner)"
[[ $centre != "$background" && $centre != "$blue" ]] || fail "no sphere at the view's centre ($centre)"
for point in "170 0 0 $red" "-170 0 0 $red" "0 0 170 $red" "100 0 170 $blue" "-180 0 -60 $blue" \
             "160 0 -120 $blue"; do
  read -r x y z colour <<<"$point"
  read -r px py <<<"$(project "$x" "$y" "$z")"
  near "$px" "$py" "$colour" || fail "no $colour grid line at ($x, $y, $z), pixel ($px, $py)"
done
title1=$(smoke_pixels $title_points)

# The view's Camera menu (control 1, 62..120 x 2..18 of the content) opens below its label;
# its third row is the Top camera.
smoke_menu_pick $((218 + 80)) $((81 + 10)) $((218 + 90)) $((81 + 18 + 2 + 14 * 2 + 7)) \
  "$shots/camera-3-menu.png"
xdotool mousemove 1000 700
smoke_wait_for 60 "the title to change" smoke_changed "$title1" smoke_pixels $title_points
smoke_wait_for 60 "the top camera's picture" smoke_changed "$view" smoke_pixels $view_points
shot=$shots/camera-4-top.png
"$xshot" "$shot" >/dev/null || fail "no screenshot"
# Looking straight down at 1/300 (0.767 pixels a unit across 460 pixels): the two red centre
# lines run along the view's middle row and column, the line x = 100 is 77 pixels right.
for point in "$((cx + 100)) $cy $red" "$((cx - 100)) $cy $red" "$cx $((cy + 100)) $red" \
             "$cx $((cy - 100)) $red" "$((cx + 77)) $((cy + 100)) $blue" \
             "$((cx - 77)) $((cy - 120)) $blue"; do
  read -r x y colour <<<"$point"
  near "$x" "$y" "$colour" || fail "no $colour line at ($x, $y) in the top view"
done

# Saved, the document's camera-view record names the top camera (view index 2): CWIN, 16
# bytes, the rectangle and a reserved word, then the index.
stamp=$(smoke_stamp "$work/docs/camera.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$work/docs/camera.CMF" "$stamp"
[[ $(od -An -v -tx1 "$work/docs/camera.CMF" | tr -d ' \n') =~ 4357494e00000010[0-9a-f]{24}00000002 ]] ||
  fail "the saved camera view does not look through the top camera"

smoke_quit
echo "camera view smoke test passed: 1 passed, 0 failed"
