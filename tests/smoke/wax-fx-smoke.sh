#!/usr/bin/env bash
# The wax and FX list palettes end to end on a virtual X display (run under xvfb-run), driven by
# xdotool: a new document, the Wax workspace from the bar's tab shows the wax palette, a click
# on its keep-depth check box ticks it and a click near the strength slider's right end fills
# it further; the FX tab hides the wax palette and shows the FX workspace's proxy tool button and
# the FX list palette's title; a bend is dragged and undone; Paint Clouds' swatch opens its
# colour options, red entered there turns the swatch red, a drag reddens the sphere and Ctrl+Z
# gives its pixels back; the "Edit" label of Spikes opens its options, a frequency of 2 there
# and a drag to the view's right edge grow spikes along the view's axes (not between them), and
# Ctrl+Z gives the sphere back; the program quits cleanly.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

# On the 1024 x 768 screen the wax palette's content (160 x 74) sits 4 px from the right and
# 40 px from the top: origin (860, 40). Its strength slider is content (8, 8) to (152, 24), its
# check box (8, 54) to (152, 68).
left=860; top=40
# A row through the strength slider, every 2 pixels; the check box's square; the first button
# of the tool palette, every 3 pixels.
slider_points=$(smoke_grid $((left + 9)) $((left + 151)) $((top + 16)) $((top + 16)) 2)
box_points=$(smoke_grid $((left + 8)) $((left + 20)) $((top + 55)) $((top + 67)) 1)
button_points=$(smoke_grid 10 64 46 92 3)
# The FX list palette's title bar, 128 px wide, 4 px from the right, above its content at 40.
title_points=$(smoke_grid 892 1019 27 39 1)
# Where the wax palette's grey shows, and all of the above.
shown_point="$((left + 4)) $((top + 4))"
all_pixels() { smoke_pixels $shown_point $slider_points $box_points $button_points $title_points; }
# click_changes <x> <y> <what> <points>: a click changes the pixels at the points.
click_changes() {
  local before
  before=$(smoke_pixels $4)
  xdotool mousemove "$1" "$2" click 1
  smoke_wait_for 60 "$3" smoke_changed "$before" smoke_pixels $4
}

smoke_start
smoke_dismiss_startup
smoke_new_document wax

composer=$(all_pixels)
xdotool mousemove 643 9 click 1  # the Wax tab
smoke_wait_for 60 "the Wax workspace drawn" smoke_changed "$composer" all_pixels
smoke_wait_for 60 "the wax palette" smoke_is a0a0a0 smoke_pixels $shown_point
"$xshot" "$shots/waxfx-1-wax.png" >/dev/null || fail "no screenshot"
slider1=$(smoke_pixels $slider_points)
box1=$(smoke_pixels $box_points)
button1=$(smoke_pixels $button_points)

click_changes $((left + 14)) $((top + 61)) "the keep-depth check box ticked" "$box_points"
"$xshot" "$shots/waxfx-2-keep-depth.png" >/dev/null || fail "no screenshot"
box2=$(smoke_pixels $box_points)
ticked=$(diff <(echo "$box1") <(echo "$box2") | grep -c '^>')
((ticked > 5)) || fail "the check box did not change ($ticked pixels)"

# Strength from 70 to 90: the slider's inner 140 pixels fill to 126.
click_changes $((left + 10 + 126)) $((top + 16)) "the strength slider moved" "$slider_points"
"$xshot" "$shots/waxfx-3-strength.png" >/dev/null || fail "no screenshot"
slider3=$(smoke_pixels $slider_points)
filled=$(diff <(echo "$slider1") <(echo "$slider3") | grep -c '^>')
((filled >= 8)) || fail "the strength slider did not fill further ($filled samples)"

xdotool mousemove $((left + 14)) $((top + 61)) click 1  # keep depth off again
smoke_wait_for 60 "the check box to clear" smoke_is "$box1" smoke_pixels $box_points
"$xshot" "$shots/waxfx-4-keep-depth-off.png" >/dev/null || fail "no screenshot"

wax=$(all_pixels)
xdotool mousemove 247 9 click 1  # the FX tab
smoke_wait_for 60 "the FX workspace drawn" smoke_changed "$wax" all_pixels
[[ $(smoke_pixels $shown_point) != a0a0a0 ]] ||
  fail "the wax palette stayed shown in the FX workspace"
"$xshot" "$shots/waxfx-5-fx.png" >/dev/null || fail "no screenshot"
button5=$(smoke_pixels $button_points)
[[ "$button5" != "$button1" ]] || fail "the FX workspace shows no proxy tool button"
# The FX list palette's titled bar above its rows.
white=$("$xshot" "$shots/waxfx-6-fx-title.png" $title_points | grep -c ffffff)
((white > 10)) || fail "no FX list palette title ($white white pixels)"

# Bend, the third row of the FX list (rows of 16 px from the content's top at 40), lights up.
bend_points=$(smoke_grid 896 984 74 84 2)
rows=$(smoke_pixels $bend_points)
xdotool mousemove 930 80 click 1
smoke_wait_for 60 "the Bend row picked" smoke_changed "$rows" smoke_pixels $bend_points
# The model view's area (the window at 272..672 across, its view below the menu bar from 201)
# every 4 pixels, and the sphere in its middle at (471, 390).
view_points=$(smoke_grid 278 666 206 574 4)
before=$("$xshot" "$shots/waxfx-7-before-bend.png" $view_points) || fail "no screenshot"
# A drag from the sphere to the view's right edge: the amount runs to 1, a full bend.
xdotool mousemove 471 390 mousedown 1
for x in $(seq 481 10 661) 671; do xdotool mousemove $x 390; done
xdotool mouseup 1
smoke_wait_for 60 "the sphere bent" smoke_changed "$before" smoke_pixels $view_points
after=$("$xshot" "$shots/waxfx-8-bent.png" $view_points) || fail "no screenshot"
bent=$(diff <(echo "$before") <(echo "$after") | grep -c '^>')
((bent > 50)) || fail "the bend changed only $bent sampled pixels"
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to bring the sphere back pixel for pixel" smoke_is "$before" smoke_pixels $view_points
"$xshot" "$shots/waxfx-9-undone.png" >/dev/null || fail "no screenshot"

# The view shows the painted vertex colours: "Painted", the third of the 14 display modes of the
# bar's Display menu, which opens upwards from the bottom bar (rows of 14 px from y 546).
smoke_menu_pick 81 755 100 581
smoke_wait_for 60 "the painted colours shown" smoke_changed "$before" smoke_pixels $view_points
painted=$smoke_output
"$xshot" "$shots/waxfx-10-painted-mode.png" >/dev/null || fail "no screenshot"

# Paint Clouds, row 14 of the FX list: its swatch (content x 96..128 of the palette at 892) is
# white after start-up. A click on it opens its colour options in the middle of the screen.
clouds_y=$((40 + 14 * 16 + 8))
swatch_points=$(smoke_grid 992 1016 $((clouds_y - 5)) $((clouds_y + 5)) 3)
white=$(smoke_pixels $swatch_points | grep -c ffffff)
((white > 10)) || fail "Paint Clouds shows no white swatch ($white white pixels)"
dialog_points=$(smoke_grid 400 624 300 470 6)
dialog_before=$(smoke_pixels $dialog_points)
xdotool mousemove 1004 $clouds_y click 1
smoke_wait_for 60 "the colour options" smoke_changed "$dialog_before" smoke_pixels $dialog_points
"$xshot" "$shots/waxfx-11-colour-options.png" >/dev/null || fail "no screenshot"
# The window's content stands at (397, 297): red, green and blue fields at content y 54, 78 and
# 102 (x 180), the swatch at (12..76, 44..108), OK at (181, 152).
dialog_swatch=$(smoke_grid 414 468 346 400 6)
# set_field <y> <percent>: the field's text replaced by the percent.
set_field() {
  xdotool mousemove 577 "$1" click 1 key End key shift+Home
  smoke_type "$2"
}
set_field 375 0
set_field 399 0
smoke_wait_for 60 "the options' swatch red" smoke_above 50 smoke_count ff0000 $dialog_swatch
set_field 351 100
"$xshot" "$shots/waxfx-12-red-entered.png" >/dev/null || fail "no screenshot"
xdotool mousemove 578 449 click 1
smoke_wait_for 60 "the FX list's swatch red" smoke_above 10 smoke_count ff0000 $swatch_points
smoke_wait_for 60 "the options closed over the sphere" smoke_is "$painted" smoke_pixels $view_points
"$xshot" "$shots/waxfx-13-red-swatch.png" >/dev/null || fail "no screenshot"
# reddish: how many of the view's sampled pixels have more red than green by over 40.
reddish() {
  local n=0 p
  for p in $(smoke_pixels $view_points); do
    ((16#${p:0:2} > 16#${p:2:2} + 40)) && n=$((n + 1))
  done
  echo $n
}
red_before=$(reddish)
# Paint Clouds made current by its name, the model window brought back to the front by its
# title bar, then a drag from the sphere to the view's right edge.
xdotool mousemove 930 $clouds_y click 1
xdotool mousemove 520 170 click 1
xdotool mousemove 471 390 mousedown 1
for x in $(seq 481 10 661) 671; do xdotool mousemove $x 390; done
xdotool mouseup 1
smoke_wait_for 60 "the sphere painted" smoke_changed "$painted" smoke_pixels $view_points
"$xshot" "$shots/waxfx-14-clouds.png" >/dev/null || fail "no screenshot"
red_after=$(reddish)
((red_after > red_before + 50)) ||
  fail "the sphere did not redden ($red_before reddish sampled pixels before, $red_after after)"
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to bring the sphere's colours back" smoke_is "$painted" smoke_pixels $view_points
"$xshot" "$shots/waxfx-15-clouds-undone.png" >/dev/null || fail "no screenshot"
# Spikes, row 27 of the FX list: its "Edit" label opens its options in the middle of the screen,
# their content at (397, 328): the frequency field at content (114..216, 42..62), OK at
# (146..216, 78..102).
spikes_y=$((40 + 27 * 16 + 8))
dialog_before=$(smoke_pixels $dialog_points)
xdotool mousemove 1004 $spikes_y click 1
smoke_wait_for 60 "the spikes options" smoke_changed "$dialog_before" smoke_pixels $dialog_points
"$xshot" "$shots/waxfx-16-spikes-options.png" >/dev/null || fail "no screenshot"
xdotool mousemove 562 380 click 1 key End key shift+Home
smoke_type 2
"$xshot" "$shots/waxfx-17-frequency-2.png" >/dev/null || fail "no screenshot"
xdotool mousemove 578 418 click 1
smoke_wait_for 60 "the spikes options closed" smoke_is "$painted" smoke_pixels $view_points
# Spikes made current by its name, the model window to the front, then a drag to the right
# edge: at frequency 2 the sphere (radius about 47 px about (471, 390)) grows a spike along each
# axis of the view, to 1.9 times its radius; the two along the line of sight point at the viewer,
# the other four stand out of its outline, while between them the outline stays.
xdotool mousemove 930 $spikes_y click 1
xdotool mousemove 520 170 click 1
spike_points="541 390 401 390 471 320 471 460"
between_points="526 335 416 335 526 445 416 445"
background=$(smoke_pixels 300 230)
tips_before=$(smoke_count "$background" $spike_points)
((tips_before == 4)) || fail "the spikes' tips were not background before ($tips_before of 4)"
spikes_before=$("$xshot" "$shots/waxfx-18-before-spikes.png" $view_points) || fail "no screenshot"
xdotool mousemove 471 390 mousedown 1
for x in $(seq 481 10 661) 671; do xdotool mousemove $x 390; done
xdotool mouseup 1
smoke_wait_for 60 "the spikes grown" smoke_changed "$spikes_before" smoke_pixels $view_points
"$xshot" "$shots/waxfx-19-spikes.png" >/dev/null || fail "no screenshot"
tips=$(smoke_count "$background" $spike_points)
((tips == 0)) || fail "$tips of the 4 spike tips in the view's plane show no spike"
between=$(smoke_count "$background" $between_points)
((between == 4)) || fail "the outline grew between the axes ($between of 4 points stayed)"
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to take the spikes back pixel for pixel" smoke_is "$spikes_before" smoke_pixels $view_points
"$xshot" "$shots/waxfx-20-spikes-undone.png" >/dev/null || fail "no screenshot"
# The document changed: saved, so the quit asks nothing.
stamp=$(smoke_stamp "$work/docs/wax.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$work/docs/wax.CMF" "$stamp"
smoke_quit
echo "wax and FX smoke test passed: 1 passed, 0 failed ($ticked box pixels, $filled slider samples, $bent bent view samples changed, $red_before to $red_after reddish samples)"
