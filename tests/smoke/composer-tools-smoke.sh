#!/usr/bin/env bash
# The Composer's transform tools end to end on a virtual X display (run under xvfb-run), driven
# by xdotool: a new document is saved, its current time set to 1.0 in the file and the document
# opened again. In the Composer the move tool's press on the sphere (keyed at 0 only) opens the
# add-key-frame dialog; Enter adds the key; a second drag moves the sphere; Ctrl+Z twice gives
# back the first picture. The orbit tool likewise asks for the free camera's key, then turns the
# view, and Ctrl+Z turns it back.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace).
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
doc=$work/docs/tools.CMF

# The camera view's area (content 218..858 x 81..561 below its menu strip) every 8 pixels, and
# the sphere at its centre.
cx=538; cy=331
view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }
# The tool palette's buttons from the top: select, the camera tools, the object tools (48-pixel
# icons, one every 42 pixels, the first centred at (28, 61)).
button_y() { echo $((61 + 42 * $1)); }
button_points() { smoke_grid 12 44 $(($(button_y $1) - 16)) $(($(button_y $1) + 16)) 4; }

smoke_start
view=$(view_pixels)
smoke_new_document tools ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
smoke_quit

# The Project's current time (settings entry 0x00010003, one float) from 0 to 1.0.
python3 - "$doc" <<'PY' || fail "no current time in the document"
import sys
path = sys.argv[1]
data = open(path, "rb").read()
entry = bytes.fromhex("0001000300000004")
at = data.find(entry + bytes(4))
if at < 0 or data.count(entry) != 1:
    sys.exit(1)
at += len(entry)
open(path, "wb").write(data[:at] + bytes.fromhex("3f800000") + data[at + 4:])
PY

smoke_start "$doc"
smoke_wait_for 60 "the document's model view" smoke_steady view_pixels
view=$smoke_output
# The Composer tab of the bar: its camera view.
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
first=$smoke_output
"$xshot" "$shots/composer-1-scene.png" >/dev/null || fail "no screenshot"
# Two points above the sphere's middle, 35 pixels left and 60 right of the centre: the sphere
# and the ground's grey before the move.
background=b2b2b2
sphere_sides() { smoke_pixels $((cx - 35)) $((cy - 25)) $((cx + 60)) $((cy - 25)) | tr '\n' ' '; }
read -r left right <<<"$(sphere_sides)"
[[ $left != "$background" && $right == "$background" ]] || fail "no sphere at the centre"

# The object tools' drawer, the palette's third button, shows the move tool.
button=$(smoke_pixels $(button_points 2))
xdotool mousemove 28 "$(button_y 2)" click 1 mousemove 1000 700
smoke_wait_for 60 "the move tool chosen" smoke_changed "$button" smoke_pixels $(button_points 2)
"$xshot" "$shots/composer-2-palette.png" >/dev/null || fail "no screenshot"

# offer <what> <shot>: the add-key-frame dialog shows (the screenshot taken), Enter adds the
# key frame and it closes; the view is then as before.
offer() {
  smoke_wait_for 60 "the add-key-frame dialog for $1" smoke_above 20 smoke_dialog_pixels
  "$xshot" "$2" >/dev/null || fail "no screenshot"
  xdotool key Return
  smoke_wait_for 60 "the dialog for $1 to close" smoke_is 0 smoke_dialog_pixels
  smoke_wait_for 60 "the view as before the dialog" smoke_is "$first" view_pixels
}

# A press of the move tool on the sphere, which has no key frame at 1.0: the dialog, no move.
smoke_drag $cx $cy $((cx + 60)) $cy
offer "the sphere" "$shots/composer-3-offer.png"
# Keyed now, the same drag moves the sphere along the ground.
smoke_drag $cx $cy $((cx + 60)) $cy
smoke_wait_for 60 "the sphere moved" smoke_changed "$first" view_pixels
"$xshot" "$shots/composer-4-moved.png" >/dev/null || fail "no screenshot"
# Above the sphere's middle: where its left part was is now the ground's grey, 60 pixels right
# the sphere.
read -r left right <<<"$(sphere_sides)"
[[ $left == "$background" ]] || fail "the sphere is still left of the centre ($left)"
[[ $right != "$background" ]] || fail "no sphere right of the centre"
# Ctrl+Z takes back the move, Ctrl+Z again the key frame: the first picture again.
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take back the move" smoke_is "$first" view_pixels
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take back the key frame" smoke_is "$first" view_pixels
"$xshot" "$shots/composer-5-undone.png" >/dev/null || fail "no screenshot"

# The camera tools' drawer, the second button, shows the orbit tool; its drag in the free
# camera's view asks for the camera's key frame at 1.0 first.
button=$(smoke_pixels $(button_points 1))
xdotool mousemove 28 "$(button_y 1)" click 1 mousemove 1000 700
smoke_wait_for 60 "the orbit tool chosen" smoke_changed "$button" smoke_pixels $(button_points 1)
smoke_drag $cx $cy $((cx + 80)) $cy
offer "the camera" "$shots/composer-6-camera-offer.png"
smoke_drag $cx $cy $((cx + 80)) $cy
smoke_wait_for 60 "the view turned" smoke_changed "$first" view_pixels
"$xshot" "$shots/composer-7-orbited.png" >/dev/null || fail "no screenshot"
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to turn the view back" smoke_is "$first" view_pixels
"$xshot" "$shots/composer-8-turned-back.png" >/dev/null || fail "no screenshot"

stamp=$(smoke_stamp "$doc")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$doc" "$stamp"
smoke_quit
echo "composer tools smoke test passed: 1 passed, 0 failed"
