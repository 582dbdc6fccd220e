#!/usr/bin/env bash
# The image plug-ins end to end on a virtual X display (run under xvfb-run): a PNG that
# ImageMagick made opens in an image window; its Save button's dialog lists the plug-ins'
# exporters; saved as "PNG" the file passes pngcheck, saved as "JPEG Normal" identify reads it
# at the picture's size, saved as "Norvane Image" the IMG file opens with the Open Image or
# Movie command in an image window (in front of another picture's) with the PNG's pixels.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0' # nothing at start-up
docs=$work/docs
command -v pngcheck >/dev/null || fail "pngcheck is not installed"
/usr/bin/python3 -c 'import PIL' 2>/dev/null || fail "Pillow is not installed"

# Two 64 x 48 pictures of four colours each, the second with other colours.
png=$docs/four.png; other=$docs/other.png
/usr/bin/convert -size 32x24 xc:'#ff0000' xc:'#00c000' +append \( xc:'#0000ff' xc:'#ffff00' +append \) \
  -append PNG24:"$png" || fail "ImageMagick made no picture"
/usr/bin/convert -size 32x24 xc:'#804000' xc:'#00c0c0' +append \( xc:'#ff00ff' xc:'#202020' +append \) \
  -append PNG24:"$other" || fail "ImageMagick made no second picture"

# An image window of a 64 x 48 picture is 200 x 200, centred on the 1024 x 768 screen; the
# picture shows at (480, 371); the Save button's middle is at (528, 295).
image_x=480; image_y=371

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
  smoke_menu_pick 420 442 420 $((442 + 14 * $1)) "${3:-}"
  local before
  before=$(smoke_pixels $smoke_name_field)
  smoke_type "$2"
  smoke_wait_for 60 "the typed name shown" smoke_changed "$before" smoke_pixels $smoke_name_field
  xdotool key Return
}

# The type menu lists the built-in exporters, then the plug-ins' by their libraries' names:
# brantel "PNG", frimsy "JPEG Normal", nivrel, oblent, pashko "Norvane Image", ...
row_png=4; row_jpeg=5; row_img=8

smoke_start
smoke_open_image "$png"
smoke_wait_for 60 "the PNG's pixels in the image window" smoke_picture_at "$png" $image_x $image_y
"$xshot" "$shots/image-plugins-1-window.png" >/dev/null || fail "no screenshot"

save_as $row_png "$docs/saved" "$shots/image-plugins-2-types.png"
smoke_wait_for 60 "saved.PNG (made: $(ls "$docs"))" smoke_saved "$docs/saved.PNG"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_side_dialog_pixels
check=$(pngcheck -v "$docs/saved.PNG" 2>&1) || fail "pngcheck refused saved.PNG: $check"
[[ $check == *"64 x 48 image, 32-bit RGB+alpha"* ]] || fail "saved.PNG is not 64 x 48 RGBA: $check"

save_as $row_jpeg "$docs/saved"
smoke_wait_for 60 "saved.JPG (made: $(ls "$docs"))" smoke_saved "$docs/saved.JPG"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_side_dialog_pixels
size=$(/usr/bin/identify -format '%m %w %h %Q' "$docs/saved.JPG" 2>&1) || fail "identify: $size"
[[ $size == "JPEG 64 48 75" ]] || fail "saved.JPG is not a 64 x 48 JPEG of quality 75: $size"

save_as $row_img "$docs/saved"
smoke_wait_for 60 "saved.IMG (made: $(ls "$docs"))" smoke_saved "$docs/saved.IMG"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_side_dialog_pixels

# Another picture in front, then the IMG file in front of it with the first PNG's pixels.
smoke_open_image "$other"
smoke_wait_for 60 "the other picture in front" smoke_picture_at "$other" $image_x $image_y
smoke_open_image "$docs/saved.IMG"
smoke_wait_for 60 "the IMG file in an image window" smoke_picture_at "$png" $image_x $image_y
"$xshot" "$shots/image-plugins-3-img-window.png" >/dev/null || fail "no screenshot"

smoke_quit
echo "image plug-ins smoke: ok"
