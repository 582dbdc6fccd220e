#!/usr/bin/env bash
# The paint bucket and the brush editor end to end on a virtual X display (run under xvfb-run),
# driven by xdotool: in the Paint workspace a green swatch of the colour palette, the bucket and
# one click on the sphere give its pixels the colour; Ctrl+Z gives back the first screenshot's
# pixels; from the brush palette's menu the editor of the current brush opens, its first
# control point is dragged down, and closing the window changes the brush's thumbnail.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

# The model view's pixels around the sphere, sampled every 4 pixels.
sphere_points=$(smoke_grid 400 540 320 460 4)
sphere_pixels() { smoke_pixels $sphere_points; }
# The bucket: the fourth button of the Paint workspace's tool palette.
bucket_points=$(smoke_grid 8 48 167 207 4)
# The current brush's thumbnail, the first cell of the brush palette's list.
thumb_points=$(smoke_grid 896 940 190 218 2)
# Pixels whose green stands well above their red and blue: none on the blue sphere.
greens() {
  local p n=0
  for p in $(sphere_pixels); do
    local r=$((16#${p:0:2})) g=$((16#${p:2:2})) b=$((16#${p:4:2}))
    ((g > r + 60 && g > b + 60)) && ((n++))
  done
  echo $n
}

smoke_start
smoke_dismiss_startup
smoke_new_document bucket
composer=$(sphere_pixels)
xdotool mousemove 413 9 click 1
smoke_wait_for 60 "the Paint workspace" smoke_changed "$composer" sphere_pixels
button=$(smoke_pixels $bucket_points)
xdotool mousemove 28 187 click 1
smoke_wait_for 60 "the paint bucket chosen" smoke_changed "$button" smoke_pixels $bucket_points
swatch=(750 718)
chosen=$(smoke_pixels "${swatch[@]}")
xdotool mousemove 859 660 click 1
smoke_wait_for 60 "the green swatch chosen" smoke_changed "$chosen" smoke_pixels "${swatch[@]}"
xdotool mousemove 600 700
smoke_wait_for 60 "the view settled" smoke_steady sphere_pixels
before=$("$xshot" "$shots/bucket-1-before.png" $sphere_points) || fail "no screenshot"
before_green=$(greens)

# 1. One click on the sphere fills it.
xdotool mousemove 472 390 click 1
xdotool mousemove 600 700
smoke_wait_for 60 "the sphere filled" smoke_changed "$before" sphere_pixels
"$xshot" "$shots/bucket-2-filled.png" >/dev/null || fail "no screenshot"
green=$(greens)
((green > before_green + 200)) || fail "the fill gave $green green pixels (before: $before_green)"

# 2. Ctrl+Z: the sphere as in the first screenshot.
xdotool key ctrl+z
smoke_wait_for 60 "the sphere as before the fill" smoke_is "$before" sphere_pixels
"$xshot" "$shots/bucket-3-undone.png" >/dev/null || fail "no screenshot"

# 3. The brush menu (a right click on the current brush), its Edit item, and the editor. The
# menu is picked as smoke_menu_pick does, opened with the right button: the row lit, the left
# button pressed, the row unlit off the menu and lit again, the button released over it.
thumb=$(smoke_pixels $thumb_points)
desk_points=$(smoke_grid 320 700 250 500 20)
desk=$(smoke_pixels $desk_points)
row=$(smoke_grid 930 970 212 212 4)
under=$(smoke_pixels $row)
xdotool mousemove 918 204 click 3
smoke_wait_for 60 "the brush menu" smoke_changed "$under" smoke_pixels $row
plain=$smoke_output
"$xshot" "$shots/bucket-4-menu.png" >/dev/null || fail "no screenshot"
xdotool mousemove 950 212
smoke_wait_for 60 "the menu's Edit row lit" smoke_changed "$plain" smoke_pixels $row
lit=$smoke_output
xdotool mousedown 1 mousemove 918 204
smoke_wait_for 60 "the Edit row unlit, the button down" smoke_is "$plain" smoke_pixels $row
xdotool mousemove 950 212
smoke_wait_for 60 "the Edit row lit, the button down" smoke_is "$lit" smoke_pixels $row
xdotool mouseup 1
smoke_wait_for 60 "the brush editor" smoke_changed "$desk" smoke_pixels $desk_points
"$xshot" "$shots/bucket-5-editor.png" >/dev/null || fail "no screenshot"
# The curve area starts 10 pixels into the window's content; control point 0 lies on its left
# edge, drawn red. Find it from the top and drag it down by 120 pixels.
left=312 # the window is centred on the 1024-pixel screen: its content starts at 302
column=$(for y in $(seq 200 2 560); do echo -n " $left $y"; done)
red_y=
y=200
for p in $(smoke_pixels $column); do
  if [[ -z $red_y && ${p:0:2} == ff && ${p:2:2} == 00 ]]; then red_y=$y; fi
  y=$((y + 2))
done
[[ -n $red_y ]] || fail "no control point on the curve area's left edge"
xdotool mousemove $left $red_y mousedown 1
for dy in $(seq 10 10 120); do xdotool mousemove $left $((red_y + dy)); done
xdotool mouseup 1
"$xshot" "$shots/bucket-6-dragged.png" >/dev/null || fail "no screenshot"
# Its Close button; the thumbnail is redrawn when the window goes.
[[ $thumb == "$(smoke_pixels $thumb_points)" ]] || fail "the thumbnail changed before the close"
xdotool mousemove 672 486 click 1
smoke_wait_for 60 "the brush's thumbnail redrawn" smoke_changed "$thumb" smoke_pixels $thumb_points
"$xshot" "$shots/bucket-7-thumbnail.png" >/dev/null || fail "no screenshot"
# The document changed: saved first, so the quit asks nothing.
stamp=$(smoke_stamp "$work/docs/bucket.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$work/docs/bucket.CMF" "$stamp"
smoke_quit
echo "paint bucket smoke test passed: 1 passed, 0 failed"
