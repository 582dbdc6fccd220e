#!/usr/bin/env bash
# The Composer's object menu and Boolean tools end to end on a virtual X display (run under
# xvfb-run), driven by xdotool: in a new document's Composer a right click on the sphere opens
# the object menu, whose Duplicate adds a copy in place; the move tool drags one of the two
# part-way aside; the subtract tool from the Booleans drawer, a click on the left sphere and one
# on the right, leaves one sphere with a bite; Ctrl+Z gives the two spheres back pixel for
# pixel, and Ctrl+Z twice more the first picture.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace).
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'

# The camera view's area (content 218..858 x 81..561 below its menu strip) every 8 pixels, and
# the sphere at its centre.
cx=538; cy=331
view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }
background=b2b2b2
# The tool palette's buttons from the top (48-pixel icons, one every 42 pixels, the first
# centred at (28, 61)): select, the camera tools, the object tools, the lights, the meshes, the
# BioSphere, the wax primitives, the smoke, the Booleans. A drawer's row opens right of its
# button, one 48-pixel icon a member.
objects=2; booleans=8
button_y() { echo $((61 + 42 * $1)); }
button_points() { smoke_grid 12 44 $(($(button_y $1) - 16)) $(($(button_y $1) + 16)) 4; }
member_x() { echo $((52 + 24 + 48 * $1)); }
row_points() {
  local y; y=$(button_y $1)
  smoke_grid $(($(member_x 0) - 16)) $(($(member_x 2) + 16)) $((y - 16)) $((y + 16)) 4
}
# The object menu of a right click at (x, y) opens 2 to the right and 96 above it; its rows
# are 14 pixels high and its separators 8, below a 2-pixel margin.
menu_points() { smoke_grid $((cx + 6)) $((cx + 120)) $((cy - 90)) $((cy + 150)) 6; }
# Above the sphere's middle: 35 pixels left of the centre, 60 and 110 right of it.
sides() { smoke_pixels $((cx - 35)) $((cy - 25)) $((cx + 60)) $((cy - 25)) $((cx + 85)) $((cy - 25)) | tr '\n' ' '; }

smoke_start
view=$(view_pixels)
smoke_new_document edits ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
view=$smoke_output
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
smoke_wait_for 60 "the camera view drawn" smoke_steady view_pixels
first=$smoke_output
"$xshot" "$shots/edit-1-scene.png" >/dev/null || fail "no screenshot"
read -r left right far <<<"$(sides)"
[[ $left != "$background" && $right == "$background" ]] || fail "no sphere at the centre"

# A right click on the sphere: the menu (the view's four sub-menus, the sphere's title,
# Properties, Hide, Ghost, Duplicate, Delete) waits for the next click.
menu_before=$(smoke_pixels $(menu_points))
xdotool mousemove $cx $cy click 3
smoke_wait_for 60 "the object menu" smoke_changed "$menu_before" smoke_pixels $(menu_points)
# Duplicate: 8 rows and 3 separators below the menu's top. Picked as smoke_menu_pick does: the
# row lit, the left button pressed, the row unlit off the menu and lit again, the release.
menu_top=$((cy - 96))
duplicate_y=$((menu_top + 2 + 8 * 14 + 3 * 8 + 7))
duplicate_row() { smoke_pixels $(smoke_grid $((cx + 8)) $((cx + 100)) $((duplicate_y - 4)) $((duplicate_y + 4)) 4); }
row=$(duplicate_row)
xdotool mousemove $((cx + 30)) $duplicate_y
smoke_wait_for 60 "Duplicate lit" smoke_changed "$row" duplicate_row
lit=$smoke_output
"$xshot" "$shots/edit-2-object-menu.png" >/dev/null || fail "no screenshot"
xdotool mousedown 1 mousemove $((cx + 200)) $duplicate_y
smoke_wait_for 60 "Duplicate unlit, the button down" smoke_is "$row" duplicate_row
xdotool mousemove $((cx + 30)) $duplicate_y
smoke_wait_for 60 "Duplicate lit, the button down" smoke_is "$lit" duplicate_row
xdotool mouseup 1 mousemove 1000 700
smoke_wait_for 60 "the menu closed" smoke_is "$first" view_pixels

# The object tools' drawer shows the move tool; a drag from the middle moves one of the two
# spheres 50 pixels to the right.
button=$(smoke_pixels $(button_points $objects))
xdotool mousemove 28 "$(button_y $objects)" click 1 mousemove 1000 700
smoke_wait_for 60 "the move tool chosen" smoke_changed "$button" smoke_pixels $(button_points $objects)
smoke_wait_for 60 "the view steady" smoke_steady view_pixels
smoke_drag $cx $cy $((cx + 50)) $cy
smoke_wait_for 60 "one sphere moved" smoke_changed "$first" view_pixels
smoke_wait_for 60 "the view steady" smoke_steady view_pixels
two=$smoke_output
"$xshot" "$shots/edit-3-two-spheres.png" >/dev/null || fail "no screenshot"
read -r left right far <<<"$(sides)"
# The one left where it was, the copy reaching 50 pixels further: two spheres.
[[ $left != "$background" && $right != "$background" && $far != "$background" ]] ||
  fail "not two overlapping spheres ($left $right $far)"

# The Booleans drawer held open: its row; the release over its second member (subtract).
row_before=$(smoke_pixels $(row_points $booleans))
button=$(smoke_pixels $(button_points $booleans))
xdotool mousemove 28 "$(button_y $booleans)" mousedown 1
smoke_wait_for 60 "the Booleans' row" smoke_changed "$row_before" smoke_pixels $(row_points $booleans)
row_open=$(smoke_pixels $(row_points $booleans))
xdotool mousemove "$(member_x 1)" "$(button_y $booleans)"
smoke_wait_for 60 "subtract lit in the row" smoke_changed "$row_open" smoke_pixels $(row_points $booleans)
xdotool mouseup 1 mousemove 1000 700
smoke_wait_for 60 "the subtract tool chosen" smoke_changed "$button" smoke_pixels $(button_points $booleans)
smoke_wait_for 60 "the row closed" smoke_is "$row_before" smoke_pixels $(row_points $booleans)
# The left sphere, then the right one: the second release cuts the right out of the left.
xdotool mousemove $((cx - 35)) $cy click 1 mousemove 1000 700
smoke_wait_for 60 "the left sphere selected" smoke_changed "$two" view_pixels
xdotool mousemove $((cx + 80)) $cy click 1 mousemove 1000 700
# Where only the right sphere was shows the backdrop again (its selected colour comes first);
# the left sphere's left side stays.
gone() { smoke_pixels $((cx + 85)) $((cy - 25)); }
smoke_wait_for 120 "the subtraction" smoke_is "$background" gone
smoke_wait_for 60 "the view steady" smoke_steady view_pixels
"$xshot" "$shots/edit-4-bite.png" >/dev/null || fail "no screenshot"
read -r left right far <<<"$(sides)"
[[ $left != "$background" ]] || fail "the left sphere is gone"
[[ $smoke_output != "$two" && $smoke_output != "$first" ]] || fail "no bite in the view"

xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to give the two spheres back" smoke_is "$two" view_pixels
"$xshot" "$shots/edit-5-two-again.png" >/dev/null || fail "no screenshot"
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take back the move" smoke_changed "$two" view_pixels
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take back the duplicate" smoke_is "$first" view_pixels
"$xshot" "$shots/edit-6-first-again.png" >/dev/null || fail "no screenshot"

doc=$work/docs/edits.CMF
stamp=$(smoke_stamp "$doc")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$doc" "$stamp"
smoke_quit
echo "edit tools smoke test passed: 1 passed, 0 failed"
