#!/usr/bin/env bash
# The shader palette end to end on a virtual X display (run under xvfb-run), driven by
# xdotool: a new document, the Shaders workspace from the bar's tab, a drag on the colour
# channel's strength bar shortens its raised bar and Ctrl+Z brings it back, then the Save
# button writes a material file named in the save dialog (tag, size and payload agree); the
# document is saved and the program quits cleanly.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

# On the 1024 x 768 screen the palette's content (264 x 336) sits 4 px from the right and
# 40 px below the top: origin (756, 40). The colour channel's bar is content (154, 19) to
# (258, 37): its raised part runs from x 912 to 912 + amount x 100, sampled 4 px above its
# bottom.
bar_left=910; bar_y=73
# The bar raised (c8c8c8) or flat (828282) at an offset into its track.
bar_at() { smoke_is "$2" smoke_pixels $((bar_left + 2 + $1)) $bar_y; }

smoke_start
smoke_dismiss_startup
smoke_new_document shader
xdotool mousemove 530 9 click 1  # the Shaders tab
# Paint, the colour channel's element, starts at amount 1: raised to its end.
smoke_wait_for 60 "the shader palette with a full colour bar" bar_at 97 c8c8c8
"$xshot" "$shots/shader-1-full.png"
# A drag from the middle of the bar to a quarter of it.
# The bar follows the pointer while the button is held; the button goes up once it has.
xdotool mousemove $((bar_left + 52)) $((bar_y - 4)) mousedown 1 \
  mousemove $((bar_left + 40)) $((bar_y - 4))
smoke_wait_for 60 "the bar to follow the drag" bar_at 45 828282
xdotool mousemove $((bar_left + 27)) $((bar_y - 4))
smoke_wait_for 60 "the drag to lower the colour amount" bar_at 30 828282
xdotool mouseup 1
bar_at 20 c8c8c8 >/dev/null || fail "the bar is not raised up to a quarter"
"$xshot" "$shots/shader-2-dragged.png"
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to bring the amount back" bar_at 97 c8c8c8
"$xshot" "$shots/shader-3-undone.png"
# The Save button (content (134, 310) to (258, 332)), then the name in the save dialog.
xdotool mousemove 952 361 click 1
smoke_type_name "$work/docs/material"
smoke_wait_for 60 "the material file" smoke_saved "$work/docs/material.MTL"
[[ $(head -c 4 "$work/docs/material.MTL") == SHDR ]] || fail "the material file has no SHDR tag"
size=$(stat -c %s "$work/docs/material.MTL")
declared=$(od -An -t u4 --endian=big -j 4 -N 4 "$work/docs/material.MTL" | tr -d ' ')
((size == declared + 8)) || fail "the material file holds $size bytes for a payload of $declared"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 20 smoke_dialog_pixels
"$xshot" "$shots/shader-4-saved.png"
# The edits made the document modified: saved, so quitting asks nothing.
stamp=$(smoke_stamp "$work/docs/shader.CMF")
xdotool key ctrl+s
smoke_wait_for 60 "Ctrl+S to save the document" smoke_resaved "$work/docs/shader.CMF" "$stamp"
smoke_quit
echo "shader smoke test passed: 1 passed, 0 failed"
