#!/usr/bin/env bash
# The time-line palette end to end on a virtual X display (run under xvfb-run), driven by
# xdotool: in the Composer of a new document the palette shows the sphere's track; a right-click
# on the track at 2 s and the pop-up's item add a key there (its marker appears and the time
# label reads 2.00); a drag on the ruler moves the current time (the label changes); the spot
# light from the light drawer, dragged in the camera view, adds a light; Ctrl+Z three times
# gives back the first picture.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace).
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'

# The palette's content: x 64 to 1020, y 644 to 744 on a 1024 x 768 screen; the ruler is its top
# 14 rows, the tracks 14 rows each below it. With the label column 140 wide, zoom 20 and scroll
# 0, t seconds stand at x = 64 + 146 + 20 t.
left=64; top=644
time_x() { echo $((left + 146 + 20 * $1)); }
palette_points=$(smoke_grid 66 1016 646 742 6)
palette_pixels() { smoke_pixels $palette_points; }
ruler_pixels() { smoke_pixels $(smoke_grid $((left + 150)) 1016 $((top + 1)) $((top + 12)) 2); }
# The camera view's area, to see the Composer come up.
view_points=$(smoke_grid 222 854 105 557 16)
view_pixels() { smoke_pixels $view_points; }
# Every row's middle column of the time area at x: the key markers (red at the current time).
row_pixels() { smoke_pixels $(for r in 0 1 2 3 4 5; do echo "$1 $((top + 14 + 14 * r + 7))"; done); }

smoke_start
view=$(view_pixels)
smoke_new_document timeline ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
palette=$(palette_pixels)
# The Composer tab of the bar: its camera view and the time line.
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the time line" smoke_changed "$palette" palette_pixels
smoke_wait_for 60 "the Composer's views drawn" smoke_steady view_pixels
first_view=$smoke_output
smoke_wait_for 60 "the time line settled" smoke_steady palette_pixels
first=$smoke_output
"$xshot" "$shots/time-line-1-tracks.png" >/dev/null || fail "no screenshot"

# The sphere's row: the track whose name reads as the mesh's (found by its type icon, the
# mesh icon's blue at x 66..84 of the row). Rows are searched from the top.
mesh_row=
for r in 0 1 2 3 4 5; do
  y=$((top + 14 + 14 * r + 7))
  icon=$(smoke_pixels $((left + 13)) "$y")
  [[ $icon == 5a6eaa || $icon == 3c508c ]] && { mesh_row=$r; break; }
done
[[ -n $mesh_row ]] || fail "no mesh track in the time line"
row_y=$((top + 14 + 14 * mesh_row + 7))

# A right-click on the track at 2 s opens the add-key pop-up; its item adds the key.
x2=$(time_x 2)
before_keys=$(row_pixels "$x2")
around=$(smoke_pixels $(smoke_grid $((x2 + 4)) $((x2 + 60)) $((row_y + 4)) $((row_y + 16)) 4))
popup_pixels() { smoke_pixels $(smoke_grid $((x2 + 4)) $((x2 + 60)) $((row_y + 4)) $((row_y + 16)) 4); }
xdotool mousemove "$x2" "$row_y" click 3
smoke_wait_for 60 "the add-key pop-up" smoke_changed "$around" popup_pixels
xdotool mousemove $((x2 + 20)) $((row_y + 9)) click 1 mousemove 1000 700
smoke_wait_for 60 "the key's marker at 2 s" smoke_changed "$before_keys" row_pixels "$x2"
smoke_wait_for 60 "the time line settled" smoke_steady palette_pixels
keyed=$smoke_output
"$xshot" "$shots/time-line-2-key.png" >/dev/null || fail "no screenshot"

# A drag on the ruler from 3 s to 8 s: the current time and its label follow.
ruler=$(ruler_pixels)
x3=$(time_x 3); x8=$(time_x 8)
xdotool mousemove "$x3" $((top + 6)) mousedown 1
for i in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((x3 + (x8 - x3) * i / 10)) $((top + 6))
done
xdotool mouseup 1 mousemove 1000 700
smoke_wait_for 60 "the time label moved" smoke_changed "$ruler" ruler_pixels
"$xshot" "$shots/time-line-3-scrubbed.png" >/dev/null || fail "no screenshot"

scrubbed=$(palette_pixels)

# The light drawer (the tool palette's fourth button, 48-pixel icons one every 42 pixels from
# (28, 61)): held, it opens its row; the release over the third member chooses the spot light.
row_y=$((61 + 42 * 3))
button_points=$(smoke_grid 12 44 $((row_y - 16)) $((row_y + 16)) 4)
member_x() { echo $((52 + 24 + 48 * $1)); }
row_points=$(smoke_grid $(($(member_x 0) - 16)) $(($(member_x 2) + 16)) $((row_y - 16)) $((row_y + 16)) 4)
parallel_button=$(smoke_pixels $button_points)
row_before=$(smoke_pixels $row_points)
xdotool mousemove 28 "$row_y" mousedown 1
smoke_wait_for 60 "the light drawer's row" smoke_changed "$row_before" smoke_pixels $row_points
row_open=$smoke_output
xdotool mousemove "$(member_x 2)" "$row_y"
smoke_wait_for 60 "the spot light lit in the row" smoke_changed "$row_open" smoke_pixels $row_points
xdotool mouseup 1 mousemove 1000 700
smoke_wait_for 60 "the spot light chosen" smoke_changed "$parallel_button" smoke_pixels $button_points
smoke_wait_for 60 "the row closed" smoke_is "$row_before" smoke_pixels $row_points
smoke_wait_for 60 "the view steady" smoke_steady view_pixels
chosen_view=$smoke_output
# Left of the sphere: the press places the light on the ground, the drag aims it to the right.
x=380; y=440
xdotool mousemove $x $y mousedown 1
for i in 1 2 3 4 5 6 7 8; do xdotool mousemove $((x + 10 * i)) $((y - 4 * i)); done
xdotool mouseup 1 mousemove 1000 700
smoke_wait_for 60 "the spot light drawn" smoke_changed "$chosen_view" view_pixels
smoke_wait_for 60 "the light's track" smoke_changed "$scrubbed" palette_pixels
"$xshot" "$shots/time-line-4-spot-light.png" >/dev/null || fail "no screenshot"

# Ctrl+Z takes back the light, the scrub, then the key and its time: the first picture again.
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take back the light" smoke_is "$scrubbed" palette_pixels
smoke_wait_for 60 "the view without the light" smoke_is "$chosen_view" view_pixels
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take back the scrub" smoke_is "$keyed" palette_pixels
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take back the key" smoke_is "$first" palette_pixels
smoke_wait_for 60 "the views as at first" smoke_is "$first_view" view_pixels
"$xshot" "$shots/time-line-5-undone.png" >/dev/null || fail "no screenshot"

# The document is modified: saved before the quit, which then asks nothing.
doc=$work/docs/timeline.CMF
stamp=$(smoke_stamp "$doc")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$doc" "$stamp"
smoke_quit
echo "time line smoke test passed: 1 passed, 0 failed"
