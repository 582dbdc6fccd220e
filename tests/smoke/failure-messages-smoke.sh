#!/usr/bin/env bash
# Failures said on the message line, end to end on a virtual X display (run under xvfb-run),
# driven by xdotool. With a document open, Ctrl+I on a 3DS file of random bytes: a message on
# the line, the program goes on; the same bytes under a shorter name give a message shorter by
# about the names' difference, so the line names the file. Ctrl+I on an OBJ file of three
# vertices and no face: nothing is imported, and the line says so. Then an image window's Save
# into a folder that takes no file, not even from root (/proc): a message that names the file
# the same way, and the image window stays.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0' # nothing at start-up
docs=$work/docs
fixtures=$(cd "$(dirname "$0")/../fixtures" && pwd)

# The width in pixels of the message on the line; fails while the line is empty.
message_width() {
  local extent first last
  extent=$(smoke_message_extent) || return 1
  read -r first last <<<"$extent"
  echo $((last - first))
}

# import_file <path>: Ctrl+I, the path typed into the open dialog, Return, the dialog closed.
import_file() {
  xdotool key ctrl+i
  smoke_wait_for 60 "the import dialog" smoke_above 20 smoke_dialog_pixels
  smoke_type "$1"
  xdotool key Return
  smoke_wait_for 60 "the import dialog to close" smoke_at_most 2 smoke_dialog_pixels
}

# save_image <path>: the image window's Save button (its middle at (528, 295) for a picture of
# 64 x 48), the path typed into the save dialog, Return, the dialog closed.
save_image() {
  xdotool mousemove 528 295 click 1
  smoke_wait_for 60 "the save dialog" smoke_above 20 smoke_side_dialog_pixels
  local before
  before=$(smoke_pixels $smoke_name_field)
  smoke_type "$1"
  smoke_wait_for 60 "the typed name shown" smoke_changed "$before" smoke_pixels $smoke_name_field
  xdotool key Return
  smoke_wait_for 60 "the save dialog to close" smoke_at_most 2 smoke_side_dialog_pixels
}

# line_cleared: the message line is empty.
line_cleared() { ! smoke_message_extent >/dev/null; }

smoke_start
smoke_new_document scene ctrl+n
line_cleared || fail "a message before any failure"

# The damaged 3DS file: a message, the program still there.
cp "$fixtures/import/3ds-random-bytes.3DS" "$docs/" || fail "no fixture"
cp "$fixtures/import/3ds-random-bytes.3DS" "$docs/r.3DS"
import_file "$docs/3ds-random-bytes.3DS"
smoke_wait_for 60 "a message on 3ds-random-bytes.3DS" smoke_steady message_width
long=$smoke_output
"$xshot" "$shots/failure-messages-1-import.png" >/dev/null || fail "no screenshot"
kill -0 "$pid" 2>/dev/null || fail "the program ended on the damaged file"

# The same bytes as r.3DS: the message is shorter by about the width of "3ds-random-bytes"
# less "r" (15 characters of the line's bold font, some 7 pixels each).
import_file "$docs/r.3DS"
smoke_wait_for 60 "the message on r.3DS" smoke_changed "$long" message_width
short=$smoke_output
echo "message widths: $long for 3ds-random-bytes.3DS, $short for r.3DS"
((long - short > 60 && long - short < 200)) || fail "the message does not follow the name"

# Three vertices and no face: the importer brings nothing, and the line says so in place of the
# last failure (a success would have cleared it).
cp "$fixtures/import/obj-vertices-no-faces.OBJ" "$docs/" || fail "no fixture"
import_file "$docs/obj-vertices-no-faces.OBJ"
smoke_wait_for 60 "a message on obj-vertices-no-faces.OBJ" smoke_changed "$short" message_width
nothing=$smoke_output
echo "message width: $nothing for obj-vertices-no-faces.OBJ"
((nothing > long)) || fail "the message on the OBJ file is shorter than a damaged file's"
"$xshot" "$shots/failure-messages-4-nothing.png" >/dev/null || fail "no screenshot"

# An image window, saved into /proc: the save fails and the message names the file.
/usr/bin/convert -size 64x48 gradient:red-blue PNG24:"$docs/picture.png" ||
  fail "ImageMagick made no picture"
window_points=$(smoke_grid 420 600 310 470 10)
before=$(smoke_pixels $window_points)
smoke_open_image "$docs/picture.png" ctrl+d
smoke_wait_for 60 "the image window" smoke_changed "$before" smoke_pixels $window_points
save_image /proc/shot
smoke_wait_for 60 "a message on /proc/shot.PIC" smoke_changed "$nothing" message_width
first=$smoke_output
"$xshot" "$shots/failure-messages-2-save.png" >/dev/null || fail "no screenshot"
save_image /proc/a-much-longer-name-of-the-shot
smoke_wait_for 60 "the message on the longer name" smoke_changed "$first" message_width
second=$smoke_output
echo "message widths: $first for /proc/shot.PIC, $second for the longer name"
((second - first > 100)) || fail "the save's message does not follow the name"
"$xshot" "$shots/failure-messages-3-longer.png" >/dev/null || fail "no screenshot"
kill -0 "$pid" 2>/dev/null || fail "the program ended on the failed save"

smoke_quit
echo "failure messages smoke test passed"
