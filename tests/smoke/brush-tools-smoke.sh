#!/usr/bin/env bash
# The brush tools end to end on a virtual X display (run under xvfb-run), driven by xdotool: in
# the Tools workspace a drag with the normal brush changes the sphere (screenshots before and
# after); an alt-click on it adds a snap point, whose cube appears; in the Paint workspace a
# stroke with the paint brush takes the colour of the chosen swatch; Ctrl+Z three times, back in
# the Tools workspace, gives back the first screenshot's pixels.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

# The model view's pixels around the sphere, sampled every 4 pixels.
sphere_points=$(smoke_grid 400 540 320 460 4)
sphere_pixels() { smoke_pixels $sphere_points; }
# The normal brush: the seventh button of the Tools workspace's tool palette.
normal_points=$(smoke_grid 8 48 292 332 4)
# Around the point of the alt-click, on the sphere's upper left.
snap_points=$(smoke_grid 432 452 350 370 1)

smoke_start
smoke_dismiss_startup
smoke_new_document brushes
composer=$(sphere_pixels)
xdotool mousemove 210 9 click 1
smoke_wait_for 60 "the Tools workspace's model view" smoke_changed "$composer" sphere_pixels
button=$(smoke_pixels $normal_points)
xdotool mousemove 28 312 click 1
smoke_wait_for 60 "the normal brush chosen" smoke_changed "$button" smoke_pixels $normal_points
before=$("$xshot" "$shots/brushes-1-before.png" $sphere_points) || fail "no screenshot"

# 1. A drag with the normal brush across the sphere's lower half.
smoke_stroke 425 412 515 6
smoke_wait_for 60 "the normal brush's stroke drawn" smoke_changed "$before" sphere_pixels
after=$("$xshot" "$shots/brushes-2-normal.png" $sphere_points) || fail "no screenshot"
changed=$(diff <(echo "$before") <(echo "$after") | grep -c '^>')
((changed > 50)) || fail "the stroke changed only $changed sampled pixels"

# 2. An alt-click adds a snap point; its cube shows (black, or red once the pointer hovers
# over it and makes it the active one).
around=$(smoke_pixels $snap_points)
xdotool mousemove 442 360 keydown alt click 1 keyup alt
xdotool mousemove 443 361
smoke_wait_for 60 "the snap point's cube" smoke_changed "$around" smoke_pixels $snap_points
cube=$smoke_output
dark=$(grep -c -E '^(0[0-9a-f]){3}$|^[c-f][0-9a-f]0[0-9a-f]0[0-9a-f]$' <<<"$cube")
((dark >= 4)) || fail "no cube at the snap point ($dark cube pixels)"
"$xshot" "$shots/brushes-3-snap.png" >/dev/null || fail "no screenshot"

# 3. The Paint workspace, a green swatch of the colour palette, a stroke with the paint brush
# (the workspace's first tool) across the sphere, away from the snap point.
xdotool mousemove 600 700
paint_before=$(sphere_pixels)
xdotool mousemove 413 9 click 1
smoke_wait_for 60 "the Paint workspace" smoke_changed "$paint_before" sphere_pixels
"$xshot" "$shots/brushes-4-paint-workspace.png" >/dev/null || fail "no screenshot"
# Pixels whose green stands well above their red and blue: none on the blue sphere.
greens() {
  local p n=0
  for p in $(sphere_pixels); do
    local r=$((16#${p:0:2})) g=$((16#${p:2:2})) b=$((16#${p:4:2}))
    ((g > r + 60 && g > b + 60)) && ((n++))
  done
  echo $n
}
before_green=$(greens)
swatch=(750 718)
chosen=$(smoke_pixels "${swatch[@]}")
xdotool mousemove 859 660 click 1
smoke_wait_for 60 "the green swatch chosen" smoke_changed "$chosen" smoke_pixels "${swatch[@]}"
painted_before=$(sphere_pixels)
smoke_stroke 440 398 515 5
xdotool mousemove 600 700
smoke_wait_for 60 "the paint stroke drawn" smoke_changed "$painted_before" sphere_pixels
"$xshot" "$shots/brushes-5-painted.png" >/dev/null || fail "no screenshot"
green=$(greens)
((green > before_green + 20)) || fail "the stroke painted $green green pixels (before: $before_green)"

# 4. Ctrl+Z three times (the paint stroke, the snap point, the normal brush's stroke), then the
# Tools workspace again: the sphere as in the first screenshot.
for step in "the paint stroke" "the snap point" "the normal brush's stroke"; do
  now=$(sphere_pixels)
  xdotool key ctrl+z
  smoke_wait_for 60 "Ctrl+Z to undo $step" smoke_changed "$now" sphere_pixels
done
xdotool mousemove 210 9 click 1
xdotool mousemove 28 312
smoke_wait_for 60 "the sphere as before the strokes" smoke_is "$before" sphere_pixels
"$xshot" "$shots/brushes-6-undone.png" >/dev/null || fail "no screenshot"
stamp=$(smoke_stamp "$work/docs/brushes.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$work/docs/brushes.CMF" "$stamp"
smoke_quit
echo "brush tools smoke test passed: 1 passed, 0 failed"
