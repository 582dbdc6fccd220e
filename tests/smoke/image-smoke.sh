#!/usr/bin/env bash
# Image windows end to end on a virtual X display (run under xvfb-run): the Open Image or Movie
# command shows a PNG that ImageMagick made in an image window, pixel for pixel; its Save
# button's dialog offers the image exporters; saved as "Compuserve GIF" the file is a GIF of the
# picture's size that gifsicle accepts, and it opens in a movie window; saved as "QuickTime
# Picture", the .PIC opens in an image window with the PNG's pixels.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0' # nothing at start-up
docs=$work/docs
command -v gifsicle >/dev/null || fail "gifsicle is not installed"
/usr/bin/python3 -c 'import PIL' 2>/dev/null || fail "Pillow is not installed"

# A 64 x 48 picture of four colours.
png=$docs/four.png
/usr/bin/convert -size 32x24 xc:'#ff0000' xc:'#00c000' +append \( xc:'#0000ff' xc:'#ffff00' +append \) \
  -append PNG24:"$png" || fail "ImageMagick made no picture"

# An image window of a 64 x 48 picture is 200 x 200, centred on the 1024 x 768 screen at
# (412, 284); the picture sits centred in its image area (below the 22-pixel strip) at
# (480, 371); the Save button's middle at (528, 295). A movie window of 64 x 48 shows its
# picture at (452, 352).
image_x=480; image_y=371; movie_x=452; movie_y=352

# smoke_picture_at <picture> <x> <y>: the screen shows the picture's pixels exactly there.
smoke_picture_at() {
  "$xshot" "$work/screen.png" >/dev/null || return 1
  /usr/bin/python3 - "$work/screen.png" "$1" "$2" "$3" <<'PY'
import sys
from PIL import Image
screen = Image.open(sys.argv[1]).convert('RGB')
picture = Image.open(sys.argv[2]).convert('RGB')
x0, y0 = int(sys.argv[3]), int(sys.argv[4])
w, h = picture.size
differ = sum(screen.getpixel((x0 + x, y0 + y)) != picture.getpixel((x, y))
             for y in range(h) for x in range(w))
print(differ, 'pixels differ')
sys.exit(0 if differ == 0 else 1)
PY
}

# save_as <type-row> <name> [screenshot]: the image window's Save button, the save dialog's type
# menu set to its row <type-row> (1 the first), the name typed, Return.
save_as() {
  xdotool mousemove 528 295 click 1
  smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_side_dialog_pixels
  # The type menu (content 58..320 x 266..286 of the dialog placed at (302, 166)); its rows 14
  # pixels apart below the menu's own line.
  smoke_menu_pick 420 442 420 $((442 + 14 * $1)) "${3:-}"
  local before
  before=$(smoke_pixels $smoke_name_field)
  smoke_type "$2"
  smoke_wait_for 60 "the typed name shown" smoke_changed "$before" smoke_pixels $smoke_name_field
  xdotool key Return
}

smoke_start
smoke_open_image "$png"
smoke_wait_for 60 "the PNG's pixels in the image window" smoke_picture_at "$png" $image_x $image_y
"$xshot" "$shots/image-1-window.png" >/dev/null || fail "no screenshot"

# Saved as a GIF (the type menu's second row).
save_as 2 "$docs/saved" "$shots/image-2-types.png"
smoke_wait_for 60 "saved.GIF (made: $(ls "$docs"))" smoke_saved "$docs/saved.GIF"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_side_dialog_pixels
info=$(gifsicle --info "$docs/saved.GIF" 2>&1) || fail "gifsicle refused saved.GIF: $info"
[[ $info == *"logical screen 64x48"* ]] || fail "saved.GIF is not 64 x 48: $info"
[[ -z $(gifsicle --info "$docs/saved.GIF" 2>&1 >/dev/null) ]] || fail "gifsicle warned: $info"

# Saved as a picture (the first row).
save_as 1 "$docs/saved"
smoke_wait_for 60 "saved.PIC (made: $(ls "$docs"))" smoke_saved "$docs/saved.PIC"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_side_dialog_pixels

# The GIF opens in a movie window: its first frame where a movie window of its size shows it.
/usr/bin/python3 -c "import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])" \
  "$docs/saved.GIF" "$work/gif.png"
smoke_open_image "$docs/saved.GIF"
smoke_wait_for 60 "the GIF in a movie window" smoke_picture_at "$work/gif.png" $movie_x $movie_y
"$xshot" "$shots/image-3-gif-movie.png" >/dev/null || fail "no screenshot"

# The picture opens in an image window, in front of the movie, with the PNG's pixels.
smoke_open_image "$docs/saved.PIC"
smoke_wait_for 60 "the .PIC in an image window" smoke_picture_at "$png" $image_x $image_y
smoke_picture_at "$work/gif.png" $movie_x $movie_y >/dev/null && fail "the movie window is still in front"
"$xshot" "$shots/image-4-pict-window.png" >/dev/null || fail "no screenshot"

smoke_quit
echo "image smoke: ok"
