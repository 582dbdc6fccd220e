#!/usr/bin/env bash
# The morph-targets palette end to end on a virtual X display (run under xvfb-run), driven by
# xdotool: a new document, the Morph workspace from the bar's tab, a click on target A's empty
# grey thumbnail opens the mesh menu, the document's sphere is picked and its shaded thumbnail
# appears; Remove from the same menu brings the grey back; the program quits cleanly.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

# On the 1024 x 768 screen the palette's content (216 x 172) sits 4 px from the right, its
# frame and shadow ending above the desk's bottom text strip: origin (804, 567); target A's
# item is content (4, 4) to (104, 104).
left=808; top=571
# Thumbnail pixels of target A, sampled every 5 pixels.
thumbnail_points=$(smoke_grid $((left + 2)) $((left + 97)) $((top + 2)) $((top + 97)) 5)
thumbnail_pixels() { smoke_pixels $thumbnail_points; }
# Opens target A's menu with a click on the item's corner (the menu opens there, its frame
# under the pointer) and chooses the menu row at the given offset below the item's top.
pick() { smoke_menu_pick $((left + 1)) $((top + 1)) $((left + 20)) $((top + $1)); }

smoke_start
smoke_dismiss_startup
smoke_new_document morph
xdotool mousemove 360 9 click 1  # the Morph tab
smoke_wait_for 60 "the morph-targets palette" \
  smoke_is b4b4b4 smoke_pixels $((left + 50)) $((top + 50))
smoke_wait_for 60 "target A's item drawn" smoke_steady thumbnail_pixels
empty=$("$xshot" "$shots/morph-1-empty.png" $thumbnail_points) || fail "no screenshot"
grey=$(echo "$empty" | sort -u)
[[ "$grey" == "b4b4b4" ]] || fail "target A's item is not the empty grey: $(echo "$grey" | head -3)"
# Rows of 14 px from 2 px down, the separator (8 px) after Remove: the first mesh at 24..38.
pick 31
smoke_wait_for 60 "target A's thumbnail drawn" smoke_changed "$empty" thumbnail_pixels
picked=$("$xshot" "$shots/morph-2-picked.png" $thumbnail_points) || fail "no screenshot"
shaded=$(echo "$picked" | grep -vc -e b4b4b4 -e b2b2b2)
((shaded > 5)) || fail "no mesh drawn in target A's thumbnail ($shaded shaded samples)"
background=$(echo "$picked" | grep -c b2b2b2)
((background > 10)) || fail "no thumbnail background in target A's item"
pick 9  # Remove
smoke_wait_for 60 "Remove to bring the empty grey back" smoke_is "$empty" thumbnail_pixels
"$xshot" "$shots/morph-3-removed.png" >/dev/null || fail "no screenshot"
smoke_quit
echo "morph smoke test passed: 1 passed, 0 failed"
