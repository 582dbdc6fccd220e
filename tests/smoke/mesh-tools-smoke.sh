#!/usr/bin/env bash
# The Composer's mesh creation tools end to end on a virtual X display (run under xvfb-run),
# driven by xdotool: in a new document's Composer the mesh drawer (the palette's fifth button)
# shows the sphere; its pop-up row gives the cylinder, whose options open over the view without
# changing the view around them. In the free camera's view a press, a drag, the release, the
# pointer moved up and a second press build a cylinder; Ctrl+Z takes it away again, pixel for
# pixel.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace).
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'

# The camera view's area (content 218..858 x 81..561 below its menu strip) every 8 pixels.
view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }
# The tool palette's buttons from the top (48-pixel icons, one every 42 pixels, the first
# centred at (28, 61)); a drawer's row opens right of its button, one 48-pixel icon a member.
button_y() { echo $((61 + 42 * $1)); }
button_points() { smoke_grid 12 44 $(($(button_y $1) - 16)) $(($(button_y $1) + 16)) 4; }
drawer=4
row_y=$(button_y $drawer)
member_x() { echo $((52 + 24 + 48 * $1)); }
row_points() { smoke_grid $(($(member_x 0) - 16)) $(($(member_x 1) + 16)) $((row_y - 16)) $((row_y + 16)) 4; }

smoke_start
view=$(view_pixels)
smoke_new_document meshes ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
view=$smoke_output
# The Composer tab of the bar: its camera view.
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
smoke_wait_for 60 "the camera view drawn" smoke_steady view_pixels

# The drawer's button shows the sphere, the row's first member; the button held opens the row,
# the release over its second member chooses the cylinder.
sphere_button=$(smoke_pixels $(button_points $drawer))
row_before=$(smoke_pixels $(row_points))
xdotool mousemove 28 "$row_y" mousedown 1
smoke_wait_for 60 "the mesh drawer's row" smoke_changed "$row_before" smoke_pixels $(row_points)
"$xshot" "$shots/mesh-0-drawer-row.png" >/dev/null || fail "no screenshot"
row_open=$(smoke_pixels $(row_points))
xdotool mousemove "$(member_x 1)" "$row_y"
smoke_wait_for 60 "the cylinder lit in the row" smoke_changed "$row_open" smoke_pixels $(row_points)
xdotool mouseup 1 mousemove 1000 700
smoke_wait_for 60 "the cylinder chosen" smoke_changed "$sphere_button" smoke_pixels $(button_points $drawer)
smoke_wait_for 60 "the row closed" smoke_is "$row_before" smoke_pixels $(row_points)
first=$(view_pixels)
"$xshot" "$shots/mesh-1-cylinder-chosen.png" >/dev/null || fail "no screenshot"

# A right click on the drawer's button opens the cylinder's options in the middle of the screen
# (frame 390..634 x 232..517): the view keeps its picture around them, and Cancel (504, 492)
# gives the covered part back.
around=""
set -- $view_points
while (($# >= 2)); do
  (($1 < 386 || $1 > 638 || $2 < 228 || $2 > 521)) && around+=" $1 $2"
  shift 2
done
scene_around=$(smoke_pixels $around)
xdotool mousemove 28 "$row_y" click 3 mousemove 1000 700
smoke_wait_for 60 "the cylinder's options" smoke_above 20 smoke_dialog_pixels
"$xshot" "$shots/mesh-1b-cylinder-options.png" >/dev/null || fail "no screenshot"
[[ $(smoke_pixels $around) == "$scene_around" ]] || fail "the view changed around the options"
xdotool mousemove 504 492 click 1 mousemove 1000 700
smoke_wait_for 60 "the options closed over the view" smoke_is "$first" view_pixels

# Three clicks left of the sphere: the base's centre, its radius 40 pixels to the right, the
# pointer 90 pixels up for the height, the press that builds.
x=380; y=440
inside() { smoke_pixels $((x + 12)) $((y - 30)); }
ground=$(inside)
xdotool mousemove $x $y mousedown 1
for i in 1 2 3 4; do xdotool mousemove $((x + 10 * i)) $y; done
xdotool mouseup 1
for i in 1 2 3 4 5 6; do xdotool mousemove $((x + 40)) $((y - 15 * i)); done
smoke_wait_for 60 "the cylinder's preview" smoke_changed "$first" view_pixels
"$xshot" "$shots/mesh-2-preview.png" >/dev/null || fail "no screenshot"
xdotool click 1 mousemove 1000 700
# The built cylinder: a surface where, inside its side and off the preview's lines, the ground
# was.
smoke_wait_for 60 "the cylinder built" smoke_changed "$ground" inside
smoke_wait_for 60 "the view steady" smoke_steady view_pixels
[[ $smoke_output != "$first" ]] || fail "no cylinder in the view"
"$xshot" "$shots/mesh-3-cylinder.png" >/dev/null || fail "no screenshot"

xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take the cylinder away" smoke_is "$first" view_pixels
"$xshot" "$shots/mesh-4-undone.png" >/dev/null || fail "no screenshot"

# Saved, the program quits without asking.
doc=$work/docs/meshes.CMF
stamp=$(smoke_stamp "$doc")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$doc" "$stamp"
smoke_quit
echo "mesh tools smoke test passed: 1 passed, 0 failed"
