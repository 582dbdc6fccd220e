#!/usr/bin/env bash
# Sculpting end to end on a virtual X display (run under xvfb-run), driven by xdotool: a new
# document, the Tools workspace from the bar's tab, the spheric brush from the tool palette, a
# drag across the sphere in the model view changes it (screenshots before and after), Ctrl+Z
# brings the sphere back pixel for pixel; the document saved with Ctrl+S and the program quit.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

# The model view's pixels around the sphere, sampled every 4 pixels.
sphere_points=$(smoke_grid 400 540 320 460 4)
sphere_pixels() { smoke_pixels $sphere_points; }
# The tool palette's fifth button, the spheric brush.
brush_points=$(smoke_grid 8 48 208 248 4)

smoke_start
smoke_dismiss_startup
smoke_new_document sculpt
# The Tools tab: the model view replaces the camera view.
composer=$(sphere_pixels)
xdotool mousemove 210 9 click 1
smoke_wait_for 60 "the Tools workspace's model view" smoke_changed "$composer" sphere_pixels
# The spheric brush, the fifth button of the tool palette, lights up.
button=$(smoke_pixels $brush_points)
xdotool mousemove 28 228 click 1
smoke_wait_for 60 "the spheric brush chosen" smoke_changed "$button" smoke_pixels $brush_points
before=$("$xshot" "$shots/sculpt-1-before.png" $sphere_points) || fail "no screenshot"
# A drag across the sphere, a little at a time. The stroke's dabs are laid as far as the
# release, however many of the moves the program saw on the way.
xdotool mousemove 425 380 mousedown 1
for x in $(seq 430 6 520); do xdotool mousemove $x 385; done
xdotool mouseup 1
smoke_wait_for 60 "the stroke drawn" smoke_changed "$before" sphere_pixels
after=$("$xshot" "$shots/sculpt-2-after.png" $sphere_points) || fail "no screenshot"
changed=$(diff <(echo "$before") <(echo "$after") | grep -c '^>')
((changed > 100)) || fail "the stroke changed only $changed sampled pixels"
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to bring the sphere back pixel for pixel" smoke_is "$before" sphere_pixels
"$xshot" "$shots/sculpt-3-undone.png" >/dev/null || fail "no screenshot"
stamp=$(smoke_stamp "$work/docs/sculpt.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$work/docs/sculpt.CMF" "$stamp"
smoke_quit
echo "sculpt smoke test passed: 1 passed, 0 failed"
