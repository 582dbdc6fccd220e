#!/usr/bin/env bash
# Rendering end to end on a virtual X display (run under xvfb-run), driven by xdotool: in the
# Composer's camera view a press with the render button opens the render settings; the 320 x 240
# preset and OK start a still, whose window shows the image band by band (screenshot while it
# renders) and then gives way to an image window of a 320 x 240 image, saved as a GIF that
# gifsicle reads. Then a movie: output kind Movie, "Photo - JPEG", 1 s at 5 frames a second, a
# file named in the save dialog; ffprobe counts 5 frames and the movie window plays it. Then the
# sphere gets a key at 1 s (the time line's ruler, the move tool) that moves it to the right.
# Last a vector movie: output kind "Flash movie", 1 s at 4 frames a second, named in the save
# dialog; the progress window counts "Rendering 1 of 4", swfparser reads 4 frames and the movie
# window plays it, its picture changing from frame to frame.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace).
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
docs=$work/docs
command -v gifsicle >/dev/null || fail "gifsicle is not installed"
command -v ffprobe >/dev/null || fail "ffprobe is not installed"

# The camera view's area (content 218..858 x 81..561 below its menu strip) every 8 pixels.
cx=538; cy=331
view_points=$(smoke_grid 222 854 105 557 8)
view_pixels() { smoke_pixels $view_points; }
# The render button: the Composer palette's twelfth button (48-pixel icons, one every 42
# pixels, the first centred at (28, 61)).
render_button_y=$((61 + 42 * 11))

# The render settings window (template 200, 590 x 386) centred on the 1024 x 768 screen: its
# content's top-left corner.
dx=217; dy=192
# Controls by their template rectangles (top left bottom right): the middle, on the screen.
middle() { echo $((dx + ($2 + $4) / 2)) $((dy + ($1 + $3) / 2)); }
# The first row of a menu control's pop-up: 14 pixels a row below its bottom edge.
menu_row() { echo $((dx + ($2 + $4) / 2)) $((dy + $3 + 2 + 14 * ($5 - 1) + 7)); }
# Grey 160 of the render settings window, in its middle; the render and image windows have none.
settings_pixels() { smoke_count a0a0a0 $(smoke_grid 300 700 300 500 10); }

# smoke_menu_choice <top left bottom right> <row>: the menu control's row (1 the first) chosen.
menu_choice() {
  read -r ox oy <<<"$(middle "$1" "$2" "$3" "$4")"
  read -r rx ry <<<"$(menu_row "$1" "$2" "$3" "$4" "$5")"
  smoke_menu_pick "$ox" "$oy" "$rx" "$ry" "${6:-}"
}
# type_into <top left bottom right> <text>: the number field's text replaced.
type_into() {
  read -r x y <<<"$(middle "$1" "$2" "$3" "$4")"
  xdotool mousemove "$x" "$y" click 1
  xdotool key ctrl+a
  smoke_type "$5"
}

# open_settings: the render button, then a press in the view; the settings window shows.
open_settings() {
  xdotool mousemove 28 "$render_button_y" click 1
  xdotool mousemove "$cx" "$cy" click 1 mousemove 1000 700
  smoke_wait_for 60 "the render settings" smoke_above 100 settings_pixels
}

# The render window of a 320 x 240 image: content 320 x 260 centred, the image at its top-left
# (352, 254), the progress bar below it. The image window that follows shows it below its
# 22-pixel strip, the Save button's middle at (467, 265).
image_left=352; image_top=254
image_points=$(smoke_grid 356 668 258 490 8)
# Pixels in the unrendered grey 160.
unrendered() { smoke_count a0a0a0 $image_points; }
# White title letters: "Rendering ..." starts left of where the image window's "Image" does.
render_title() { smoke_count ffffff $(smoke_grid 460 470 237 249 1); }
image_title() { smoke_count ffffff $(smoke_grid 493 530 236 249 1); }
# The image window, not the render window: "Image" in its title and none of "Rendering". The
# render window's finished image shows only until the image window replaces it, too briefly
# for a wait to be sure to see it.
image_window() {
  local left
  left=$(render_title) || return 1
  [[ $left == 0 ]] || return 1
  smoke_above 0 image_title
}
# The image window's picture below its strip: grey 160 left unrendered.
image_window_grey() { smoke_count a0a0a0 $(smoke_grid 356 668 280 510 8); }
# The file dialogs' grey left of where the image window stands.
side_dialog_pixels() { smoke_count a0a0a0 $(smoke_grid 312 340 250 450 4); }
# region_of <png>: the middle of the screen as a checksum (the clock left out).
region_of() {
  /usr/bin/python3 -c "import sys, hashlib; from PIL import Image
print(hashlib.md5(Image.open(sys.argv[1]).convert('RGB').crop((200, 120, 824, 700)).tobytes()).hexdigest())" "$1"
}
# region_sum: the same of the screen now, its picture left in $work/region.png.
region_sum() {
  "$xshot" "$work/region.png" >/dev/null || return 1
  region_of "$work/region.png"
}

smoke_start
view=$(view_pixels)
smoke_new_document render ctrl+n
smoke_wait_for 60 "the Tools workspace" smoke_changed "$view" view_pixels
view=$smoke_output
xdotool mousemove 700 9 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view" smoke_changed "$view" view_pixels

# ---- A still ----
open_settings
"$xshot" "$shots/render-1-settings.png" >/dev/null || fail "no screenshot"
menu_choice 8 74 28 200 3 "$shots/render-2-presets.png" # 320 x 240
menu_choice 190 114 210 180 6 # 32 samples a side: a render that takes a while
xdotool key Return
# The settings window goes (its lower part, below where the render window stands); the render
# window shows its unrendered grey, then the image.
smoke_wait_for 60 "the settings to close" smoke_is 0 smoke_count a0a0a0 $(smoke_grid 230 500 540 570 10)
smoke_wait_for 60 "the render window" smoke_above 100 unrendered
smoke_wait_for 60 "the title \"Rendering 1 of 1\"" smoke_above 0 render_title
"$xshot" "$shots/render-3-rendering.png" >/dev/null || fail "no screenshot"
# The render window gives way to the image window when the image is complete.
smoke_wait_for 600 "the image window" image_window
smoke_wait_for 60 "the image window drawn" smoke_steady smoke_pixels $image_points
"$xshot" "$shots/render-4-image.png" >/dev/null || fail "no screenshot"
grey=$(image_window_grey) || fail "no screenshot"
[[ $grey == 0 ]] || fail "the image window shows $grey unrendered points"

# Saved as a GIF: the Save button, the save dialog's type menu (its second row), a name.
xdotool mousemove 467 265 click 1
smoke_wait_for 60 "the save dialog" smoke_above 20 side_dialog_pixels
smoke_menu_pick 420 442 420 $((442 + 14 * 2))
before=$(smoke_pixels $smoke_name_field)
smoke_type "$docs/still"
smoke_wait_for 60 "the typed name shown" smoke_changed "$before" smoke_pixels $smoke_name_field
xdotool key Return
smoke_wait_for 60 "still.GIF (made: $(ls "$docs"))" smoke_saved "$docs/still.GIF"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 side_dialog_pixels
info=$(gifsicle --info "$docs/still.GIF" 2>&1) || fail "gifsicle refused still.GIF: $info"
[[ $info == *"logical screen 320x240"* ]] || fail "still.GIF is not 320 x 240: $info"

# The image window's close box: saved, it closes at once and the Composer is back.
view=$(view_pixels)
xdotool mousemove 370 243 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view again" smoke_changed "$view" view_pixels
"$xshot" "$shots/render-5-composer.png" >/dev/null || fail "no screenshot"

# ---- A movie: "Photo - JPEG", 1 s at 5 frames a second ----
open_settings
menu_choice 88 74 108 280 2        # Movie
menu_choice 114 74 134 280 3       # Photo - JPEG
menu_choice 190 114 210 180 1      # 1 sample a side
type_into 70 384 90 464 1          # end time
type_into 94 384 114 464 5         # frame rate
"$xshot" "$shots/render-6-movie-settings.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 60 "the save dialog" smoke_above 20 side_dialog_pixels
before=$(smoke_pixels $smoke_name_field)
smoke_type "$docs/film"
smoke_wait_for 60 "the typed name shown" smoke_changed "$before" smoke_pixels $smoke_name_field
"$xshot" "$shots/render-7-movie-name.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 600 "film.MOV (made: $(ls "$docs"))" smoke_saved "$docs/film.MOV"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
  -of csv=p=0 "$docs/film.MOV") || fail "ffprobe refused film.MOV"
[[ $frames == 5 ]] || fail "film.MOV has $frames frames, not 5"

# The file is put in place when the movie is complete; the render window then gives way to the
# movie window (its controller's dark bar below the frame), which plays the movie in a loop: the
# knob moves on, so the screen's middle soon differs from a first look. The movie may well have
# looped before the first look, so nothing waits for the screen to hold still.
smoke_wait_for 60 "the movie window" smoke_above 20 smoke_count 3c3c3c \
  $(smoke_grid 354 372 497 511 2)
"$xshot" "$shots/render-8-movie-a.png" >/dev/null || fail "no screenshot"
first=$(region_of "$shots/render-8-movie-a.png")
differs_from() {
  local now
  now=$(region_sum) || return 1
  printf '%s\n' "$now"
  [[ $now != "$1" ]]
}
smoke_wait_for 60 "the movie to play on" differs_from "$first"
cp "$work/region.png" "$shots/render-9-movie-b.png" || fail "no screenshot"
cmp -s "$shots/render-8-movie-a.png" "$shots/render-9-movie-b.png" && fail "the two pictures are the same"

# Closed, the movie window gives the Composer back.
view=$(view_pixels)
xdotool mousemove 370 245 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view after the movie" smoke_changed "$view" view_pixels

# ---- A key that moves the sphere between 0 and 1 s ----
# The time line's ruler (the palette's top rows at y 645..656; with zoom 20 and scroll 0, t
# seconds stand at x = 210 + 20 t): a drag to 1 s moves the current time there.
ruler_pixels() { smoke_pixels $(smoke_grid 214 1016 645 656 2); }
ruler=$(ruler_pixels)
xdotool mousemove 220 650 mousedown 1 mousemove 225 650 mousemove 230 650 mouseup 1 \
  mousemove 1000 700
smoke_wait_for 60 "the current time at 1 s" smoke_changed "$ruler" ruler_pixels
smoke_wait_for 60 "the view at 1 s" smoke_steady view_pixels
still=$smoke_output
# Two points above the sphere's middle, 35 pixels left and 60 right of the centre: the sphere
# and the ground's grey before the move, the other way round after it.
background=b2b2b2
sphere_sides() { smoke_pixels $((cx - 35)) $((cy - 25)) $((cx + 60)) $((cy - 25)) | tr '\n' ' '; }
read -r left right <<<"$(sphere_sides)"
[[ $left != "$background" && $right == "$background" ]] || fail "no sphere at the centre"
# The object tools' drawer, the palette's third button, shows the move tool.
move_points=$(smoke_grid 12 44 $((61 + 84 - 16)) $((61 + 84 + 16)) 4)
button=$(smoke_pixels $move_points)
xdotool mousemove 28 $((61 + 84)) click 1 mousemove 1000 700
smoke_wait_for 60 "the move tool chosen" smoke_changed "$button" smoke_pixels $move_points
# The sphere is keyed at 0 only: the first press asks for a key frame at 1 s, Enter adds it;
# the same drag then moves the sphere to the right.
smoke_drag $cx $cy $((cx + 60)) $cy
smoke_wait_for 60 "the add-key-frame dialog" smoke_above 20 smoke_dialog_pixels
xdotool key Return
smoke_wait_for 60 "the dialog to close" smoke_is 0 smoke_dialog_pixels
smoke_wait_for 60 "the view as before the dialog" smoke_is "$still" view_pixels
smoke_drag $cx $cy $((cx + 60)) $cy
smoke_wait_for 60 "the sphere moved" smoke_changed "$still" view_pixels
"$xshot" "$shots/render-10-keyed.png" >/dev/null || fail "no screenshot"
read -r left right <<<"$(sphere_sides)"
[[ $left == "$background" && $right != "$background" ]] ||
  fail "the sphere did not move right at 1 s ($left $right)"

# ---- A vector movie: output kind "Flash movie", 1 s at 4 frames a second ----
open_settings
menu_choice 88 74 108 280 4        # Flash movie
type_into 94 384 114 464 4         # frame rate
type_into 316 518 336 570 9        # grid detail: 10 x 10 cells a pixel, a trace of seconds a frame
"$xshot" "$shots/render-10-vector-settings.png" >/dev/null || fail "no screenshot"
xdotool key Return
smoke_wait_for 60 "the save dialog" smoke_above 20 side_dialog_pixels
before=$(smoke_pixels $smoke_name_field)
smoke_type "$docs/vector"
smoke_wait_for 60 "the typed name shown" smoke_changed "$before" smoke_pixels $smoke_name_field
xdotool key Return
# The small progress window (320 x 16, centred) counts the frames in its title: white letters
# at 460..470 across its title strip, none on the strip's stripes left of them (the movie
# window that follows is white there). A few pixels are looked at until it shows (quick, so a
# busy machine does not miss it); then the screenshot must show it too.
progress_title() {
  local title stripes
  title=$(smoke_count ffffff $(smoke_grid 460 470 358 373 1)) || return 1
  stripes=$(smoke_count ffffff $(smoke_grid 380 450 358 373 5)) || return 1
  echo "$title $stripes"
  [[ $title -gt 0 && $stripes == 0 ]]
}
progress_shot() {
  "$xshot" "$shots/render-11-vector-rendering.png" >/dev/null || return 1
  /usr/bin/python3 -c "import sys; from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
white = lambda x0, x1: sum(im.getpixel((x, y)) == (255, 255, 255)
                           for x in range(x0, x1 + 1) for y in range(357, 374))
print(white(460, 470), white(380, 450))
sys.exit(0 if white(460, 470) > 0 and white(380, 450) == 0 else 1)" "$shots/render-11-vector-rendering.png"
}
smoke_wait_for 60 "the title \"Rendering 1 of 4\"" progress_title
shown=$(progress_shot) || fail "the screenshot does not show the progress window ($shown)"
# The file is made empty first and holds the movie when it is complete: swfparser reads every
# tag, no two shapes on one depth, and four ShowFrame tags.
swfcheck=$(dirname "$0")/../io/swf/swfcheck.py
vector_frames() {
  local tags
  tags=$(/usr/bin/python3 "$swfcheck" "$docs/vector.SWF") || return 1
  grep -c '^ShowFrame$' <<<"$tags"
  grep -q ' frames=4 ' <<<"$tags"
}
smoke_wait_for 600 "vector.SWF (made: $(ls "$docs"))" smoke_is 4 vector_frames
smoke_wait_for 60 "vector.SWF complete" smoke_saved "$docs/vector.SWF"
smoke_is 4 vector_frames >/dev/null || fail "swfparser reads in vector.SWF: $(/usr/bin/python3 \
  "$swfcheck" "$docs/vector.SWF" | grep -v '^ ' | head -20 | tr '\n' ' ')"

# Then the movie window plays it: the sphere moves from frame to frame, so the picture above the
# controller bar (the knob left out) soon differs from a first look.
smoke_wait_for 60 "the movie window of the vector movie" smoke_above 20 smoke_count 3c3c3c \
  $(smoke_grid 354 372 497 511 2)
# picture_of <png>: the movie's picture as a checksum; it fails on a picture of one colour.
picture_of() {
  /usr/bin/python3 -c "import sys, hashlib; from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB').crop((354, 258, 670, 494))
sys.exit(1) if len(im.getcolors(1 << 20)) < 2 else print(hashlib.md5(im.tobytes()).hexdigest())" "$1"
}
picture_differs() {
  local now
  "$xshot" "$work/picture.png" >/dev/null || return 1
  now=$(picture_of "$work/picture.png") || return 1
  printf '%s\n' "$now"
  [[ $now != "$1" ]]
}
smoke_wait_for 60 "a frame of the vector movie" picture_differs none
first=$smoke_output
cp "$work/picture.png" "$shots/render-12-vector-a.png" || fail "no screenshot"
smoke_wait_for 60 "another frame of the vector movie" picture_differs "$first"
cp "$work/picture.png" "$shots/render-13-vector-b.png" || fail "no screenshot"
view=$(view_pixels)
xdotool mousemove 370 245 click 1 mousemove 1000 700
smoke_wait_for 60 "the Composer's camera view after the vector movie" smoke_changed "$view" \
  view_pixels

# The document, changed by the settings, is saved before the program ends.
stamp=$(smoke_stamp "$work/docs/render.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$work/docs/render.CMF" "$stamp"
smoke_quit
echo "render smoke test passed: 1 passed, 0 failed"
