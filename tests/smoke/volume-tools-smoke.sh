#!/usr/bin/env bash
# The wax and BioSphere tools end to end on a virtual X display (run under xvfb-run), driven by
# xdotool: a helper writes a document holding a ball of wax and a BioSphere through the document
# writer and the program opens it from its command line, with no question; in the Wax workspace
# a drag with the add brush across the wax grows it (screenshots before and after) and Ctrl+Z
# gives back the first screenshot's pixels; in the BioSphere workspace a press and drag with the
# add tool adds a blob, and the handles drawn change.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup
# ONST 0 (nothing at start-up), IWSP 1 (a document enters the Tools workspace).
smoke_prefs 'ONST\0\0\0\x04\0\0\0\0IWSP\0\0\0\x04\0\0\0\x01'
doc=$work/docs/volume.CMF
"$(dirname "$xshot")/volumedoc" "$doc" || fail "the helper wrote no document"

# The model view's area (the window at 272..672 across, its view below the menu strip from 201)
# every 4 pixels; both objects sit at its centre (472, 390), the wax 50 units (pixels) round.
view_points=$(smoke_grid 276 668 204 576 4)
view_pixels() { smoke_pixels $view_points; }
# The tool palette's second button (add, in both workspaces): 48-pixel icons one every 42
# pixels, the first centred at (28, 61).
add_points=$(smoke_grid 12 44 87 117 4)

smoke_start "$doc"
# Named on the command line, it opens as the document without a question: its name shows in
# grey at the desk's bottom right.
smoke_wait_for 60 "the document opened (its name shown)" smoke_above 4 \
  smoke_count 505050 $(smoke_grid 824 1006 752 760 2)
[[ $(smoke_dialog_pixels) -eq 0 ]] || fail "a dialog shows at a start with a document named"
bar=$(smoke_pixels $(smoke_grid 600 690 2 16 2))
xdotool mousemove 643 9 click 1  # the Wax tab
smoke_wait_for 60 "the Wax tab lit" smoke_changed "$bar" smoke_pixels $(smoke_grid 600 690 2 16 2)
empty=$(view_pixels)
smoke_menu_pick 28 755 55 692  # Layout: One Window
smoke_wait_for 60 "the Wax workspace's model view" smoke_changed "$empty" view_pixels
# The edited object is the scene's first (the blob): the Object menu's second row, the wax.
blob=$(view_pixels)
smoke_menu_pick 135 755 145 734
smoke_wait_for 60 "the wax edited" smoke_changed "$blob" view_pixels
button=$(smoke_pixels $add_points)
xdotool mousemove 28 103 click 1
smoke_wait_for 60 "the add brush chosen" smoke_changed "$button" smoke_pixels $add_points
xdotool mousemove 600 700
smoke_wait_for 60 "the view settled" smoke_steady view_pixels
before=$("$xshot" "$shots/volume-1-wax-before.png" $view_points) || fail "no screenshot"
# Pixels of the wax: unlike the view's background at its corner.
background=$(smoke_pixels 280 210)
count_wax() { grep -vc "^$background\$"; }
wax_before=$(count_wax <<<"$before")
((wax_before > 100)) || fail "no wax in the view ($wax_before pixels)"

# 1. A drag with the add brush across the wax's right rim: it grows there.
xdotool mousemove 515 365 mousedown 1
for pass in 1 2 3; do
  for y in $(seq 367 3 415) $(seq 415 -3 367); do xdotool mousemove 517 $y; done
done
xdotool mouseup 1
smoke_wait_for 60 "the wax grown" smoke_changed "$before" view_pixels
after=$("$xshot" "$shots/volume-2-wax-grown.png" $view_points) || fail "no screenshot"
wax_after=$(count_wax <<<"$after")
((wax_after > wax_before + 4)) || fail "the wax did not grow ($wax_before to $wax_after pixels)"

# 2. Ctrl+Z: the first screenshot's pixels again.
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to bring the wax back pixel for pixel" smoke_is "$before" view_pixels
"$xshot" "$shots/volume-3-wax-undone.png" >/dev/null || fail "no screenshot"

# 3. The BioSphere workspace: the add tool, a press beside the blob and a drag out adds one.
wax=$(view_pixels)
xdotool mousemove 588 9 click 1  # the BioSphere tab
smoke_wait_for 60 "the BioSphere workspace's view" smoke_changed "$wax" view_pixels
# The wax stays the edited object: the Object menu's first row, the blob.
wax=$(view_pixels)
smoke_menu_pick 135 755 145 720
smoke_wait_for 60 "the blob edited" smoke_changed "$wax" view_pixels
button=$(smoke_pixels $add_points)
xdotool mousemove 28 103 click 1
smoke_wait_for 60 "the add tool chosen" smoke_changed "$button" smoke_pixels $add_points
xdotool mousemove 600 700
smoke_wait_for 60 "the view settled" smoke_steady view_pixels
blob=$("$xshot" "$shots/volume-4-blob-before.png" $view_points) || fail "no screenshot"
# The handles: black cubes at the blobs' centres, the old one's at the view's centre and the
# new one's where the press lands.
handle_points="$(smoke_grid 462 482 380 400 1) $(smoke_grid 370 390 290 310 1)"
handles() { smoke_count 000000 $handle_points; }
handles_before=$(handles)
((handles_before > 10)) || fail "no handle drawn ($handles_before black pixels)"
xdotool mousemove 380 300 mousedown 1
for x in $(seq 385 5 420); do xdotool mousemove $x 300; done
xdotool mouseup 1
smoke_wait_for 60 "the new blob drawn" smoke_changed "$blob" view_pixels
"$xshot" "$shots/volume-5-blob-added.png" >/dev/null || fail "no screenshot"
handles_after=$(handles)
((handles_after > handles_before + 8)) ||
  fail "the handles did not change ($handles_before to $handles_after black pixels)"

# The document changed: saved, so the quit asks nothing.
stamp=$(smoke_stamp "$doc")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$doc" "$stamp"
smoke_quit
echo "volume tools smoke test passed: 1 passed, 0 failed (wax $wax_before to $wax_after pixels, handles $handles_before to $handles_after pixels)"
