#!/usr/bin/env bash
# The wax sphere and the text tool end to end on a virtual X display (run under xvfb-run),
# driven by xdotool: in a new document's Composer the wax drawer's button (the palette's seventh)
# chooses the wax sphere; a press, a drag and the release in the free camera's view leave a
# Wax. The mesh drawer's row gives the text tool; a press opens the text dialog, a click in its
# text box, "AB" typed and Return build the letters' meshes. Ctrl+Z twice takes both away
# again, pixel for pixel.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace).
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'

# The camera view's area (content 218..858 x 81..561 below its menu strip) every 8 pixels.
view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }
# The tool palette's buttons from the top (one every 42 pixels, the first centred at (28, 61));
# a drawer's row opens right of its button, one 48-pixel icon a member.
button_y() { echo $((61 + 42 * $1)); }
button_points() { smoke_grid 12 44 $(($(button_y $1) - 16)) $(($(button_y $1) + 16)) 4; }
mesh_drawer=4
wax_drawer=6
member_x() { echo $((52 + 24 + 48 * $1)); }
# The text dialog (centred on the 1024 x 768 screen): its text box.
text_box_points=$(smoke_grid 360 588 213 225 3)

smoke_start
view=$(view_pixels)
smoke_new_document textwax ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
view=$smoke_output
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels
smoke_wait_for 60 "the camera view drawn" smoke_steady view_pixels
first=$smoke_output
"$xshot" "$shots/textwax-1-composer.png" >/dev/null || fail "no screenshot"

# The wax drawer's button chooses its first member, the wax sphere.
palette=$(smoke_pixels $(button_points $wax_drawer))
xdotool mousemove 28 "$(button_y $wax_drawer)" click 1 mousemove 1000 700
smoke_wait_for 60 "the wax sphere chosen" smoke_changed "$palette" smoke_pixels $(button_points $wax_drawer)

# Press left of the document's sphere, drag 50 pixels to the right, release: a Wax there.
x=330; y=430
spot() { smoke_pixels $x $((y - 10)) $((x + 10)) $y $((x - 10)) $y; }
ground=$(spot)
xdotool mousemove $x $y mousedown 1
for i in 1 2 3 4 5; do xdotool mousemove $((x + 10 * i)) $y; done
xdotool mouseup 1 mousemove 1000 700
smoke_wait_for 60 "the Wax built" smoke_changed "$ground" spot
smoke_wait_for 60 "the view steady" smoke_steady view_pixels
waxed=$smoke_output
[[ $waxed != "$first" ]] || fail "no Wax in the view"
"$xshot" "$shots/textwax-2-wax.png" >/dev/null || fail "no screenshot"

# The mesh drawer's row held open, released over its seventh member: the text tool.
row_y=$(button_y $mesh_drawer)
mesh_button=$(smoke_pixels $(button_points $mesh_drawer))
row_points() { smoke_grid $(($(member_x 5) - 16)) $(($(member_x 6) + 16)) $((row_y - 16)) $((row_y + 16)) 4; }
row_before=$(smoke_pixels $(row_points))
xdotool mousemove 28 "$row_y" mousedown 1
smoke_wait_for 60 "the mesh drawer's row" smoke_changed "$row_before" smoke_pixels $(row_points)
row_open=$(smoke_pixels $(row_points))
xdotool mousemove "$(member_x 6)" "$row_y"
smoke_wait_for 60 "the text tool lit in the row" smoke_changed "$row_open" smoke_pixels $(row_points)
xdotool mouseup 1 mousemove 1000 700
smoke_wait_for 60 "the text tool chosen" smoke_changed "$mesh_button" smoke_pixels $(button_points $mesh_drawer)
smoke_wait_for 60 "the row closed" smoke_is "$row_before" smoke_pixels $(row_points)

# A press right of the sphere opens the text dialog.
xdotool mousemove 700 420 click 1 mousemove 1000 700
smoke_wait_for 60 "the text dialog" smoke_above 20 smoke_dialog_pixels
smoke_wait_for 60 "the text dialog drawn" smoke_steady smoke_pixels $text_box_points
box=$smoke_output
"$xshot" "$shots/textwax-3-dialog-open.png" >/dev/null || fail "no screenshot"
xdotool mousemove 474 219 click 1
xdotool key ctrl+a BackSpace
xdotool type --delay 40 "AB"
smoke_wait_for 60 "AB in the text box" smoke_changed "$box" smoke_pixels $text_box_points
"$xshot" "$shots/textwax-3-dialog.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 60 "the text dialog to close" smoke_at_most 20 smoke_dialog_pixels
smoke_wait_for 60 "the letters built" smoke_changed "$waxed" view_pixels
smoke_wait_for 60 "the view steady" smoke_steady view_pixels
"$xshot" "$shots/textwax-4-letters.png" >/dev/null || fail "no screenshot"

xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take the letters away" smoke_is "$waxed" view_pixels
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take the Wax away" smoke_is "$first" view_pixels
"$xshot" "$shots/textwax-5-undone.png" >/dev/null || fail "no screenshot"

doc=$work/docs/textwax.CMF
stamp=$(smoke_stamp "$doc")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$doc" "$stamp"
smoke_quit
echo "text and wax tools smoke test passed: 1 passed, 0 failed"
