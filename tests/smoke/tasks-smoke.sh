#!/usr/bin/env bash
# The task recorder end to end on a virtual X display (run under xvfb-run), driven by xdotool:
# in the Tasks workspace Record asks for a new task file, named in the save dialog; a stroke of
# the spheric brush in the Tools workspace is recorded; Stop in the Tasks workspace lists the
# brush row above "<The End>" (screenshot). The document is saved after the stroke, after Ctrl+Z
# has undone it and after Play has replayed it: the replayed sphere's mesh record is byte for
# byte the recorded stroke's.
set -u
program=$1; xshot=$2; shots=$3
source "$(dirname "$0")/smoke-lib.sh"
smoke_setup

doc=$work/docs/tasks.CMF
task=$work/docs/steps.TSK
# The model view's pixels around the sphere, sampled every 4 pixels.
sphere_points=$(smoke_grid 400 540 320 460 4)
sphere_pixels() { smoke_pixels $sphere_points; }
# The tool palette's sixth button in the Tools workspace, the spheric brush.
brush_points=$(smoke_grid 8 48 252 288 4)
# The task palette's content stands at (892, 40): its list, its first two rows, the rows below
# them, its buttons and its recording lamp.
list_points=$(smoke_grid 894 1002 42 218 2)
row_points() { smoke_grid 894 1002 $((40 + 12 * $1)) $((51 + 12 * $1)) 1; }
record=(908 233) stop=(938 233) play=(1003 233)
lamp=(912 247)

# The document saved with Ctrl+S.
save_doc() {
  local stamp
  stamp=$(smoke_stamp "$doc")
  xdotool key ctrl+s
  smoke_wait_for 60 "the document saved ($1)" smoke_resaved "$doc" "$stamp"
}
# The SHA-256 of each MESH record of the document, one a line (the record from its tag to the
# end of its body; a record is a MESH tag with a size that fits).
meshes() {
  python3 - "$doc" <<'PY'
import hashlib, struct, sys
b = open(sys.argv[1], 'rb').read()
at = b.find(b'MESH')
while at >= 0:
    size = struct.unpack('>i', b[at + 4:at + 8])[0] if at + 8 <= len(b) else -1
    if 0 < size and at + 8 + size <= len(b):
        print(hashlib.sha256(b[at:at + 8 + size]).hexdigest())
        at += 8 + size
    else:
        at += 1
    at = b.find(b'MESH', at)
PY
}
# Pixels that are not the list's grey 160 (a0a0a0) in row n of the task list.
row_ink() { echo $(($(row_points "$1" | wc -w) / 2 - $(smoke_count a0a0a0 $(row_points "$1")))); }

smoke_start
smoke_dismiss_startup
smoke_new_document tasks

# 1. The Tasks workspace: the task palette shows, without a file its list is plain grey.
view=$(sphere_pixels)
xdotool mousemove 118 9 click 1
smoke_wait_for 60 "the Tasks workspace's model view" smoke_changed "$view" sphere_pixels
smoke_wait_for 60 "the empty task list" smoke_is 0 smoke_count 000000 $list_points
"$xshot" "$shots/tasks-1-workspace.png" >/dev/null || fail "no screenshot"

# 2. Record asks for a new task file; named, it holds the end step alone, the lamp turns red.
xdotool mousemove "${record[@]}" click 1
smoke_type_name "$work/docs/steps" "$shots/tasks-2-name.png"
smoke_wait_for 60 "the new task file" smoke_saved "$task"
[[ $(od -An -tx1 "$task" | tr -d ' \n') == 454e442000000000 ]] || fail "the new task file is not the end step"
smoke_wait_for 60 "the save dialog to close" smoke_at_most 20 smoke_dialog_pixels
smoke_wait_for 60 "the recording lamp" smoke_is ff0000 smoke_pixels "${lamp[@]}"

# 3. The Tools workspace (its tool palette holds the brushes), the spheric brush, one stroke
# across the sphere.
button=$(smoke_pixels $brush_points)
xdotool mousemove 210 9 click 1
smoke_wait_for 60 "the Tools workspace's tool palette" smoke_changed "$button" smoke_pixels $brush_points
button=$smoke_output
xdotool mousemove 28 270 click 1
smoke_wait_for 60 "the spheric brush chosen" smoke_changed "$button" smoke_pixels $brush_points
before=$("$xshot" "$shots/tasks-3-before.png" $sphere_points) || fail "no screenshot"
xdotool mousemove 425 380 mousedown 1
for x in $(seq 430 6 520); do xdotool mousemove $x 385; done
xdotool mouseup 1
smoke_wait_for 60 "the stroke drawn" smoke_changed "$before" sphere_pixels
stroked=$("$xshot" "$shots/tasks-4-stroke.png" $sphere_points) || fail "no screenshot"

# 4. Back in the Tasks workspace, Stop: the brush row above "<The End>", nothing below.
xdotool mousemove 118 9 click 1
smoke_wait_for 60 "the task palette again" smoke_is ff0000 smoke_pixels "${lamp[@]}"
xdotool mousemove "${stop[@]}" click 1
smoke_wait_for 60 "the recording lamp off" smoke_is a0a0a0 smoke_pixels "${lamp[@]}"
smoke_wait_for 60 "two rows in the list" smoke_above 20 row_ink 1
(($(row_ink 0) > 20)) || fail "no brush row"
(($(row_ink 2) == 0)) || fail "a third row in the list"
xdotool mousemove 600 700
"$xshot" "$shots/tasks-5-listed.png" >/dev/null || fail "no screenshot"
[[ $(head -c 4 "$task") == toSP ]] || fail "the task file does not begin with the brush step"
size=$(stat -c %s "$task")
(((size - 8 - 188) % 100 == 0 && size >= 8 + 188 + 100)) || fail "the task file has $size bytes"
save_doc "after the stroke"
recorded=$(meshes)
[[ $(wc -l <<<"$recorded") -eq 1 ]] || fail "not one mesh record: $recorded"

# 5. Ctrl+Z undoes the stroke; Play replays it: the mesh record as after the stroke.
now=$(sphere_pixels)
xdotool key ctrl+z
smoke_wait_for 60 "Ctrl+Z to undo the stroke" smoke_changed "$now" sphere_pixels
save_doc "after Ctrl+Z"
undone=$(meshes)
[[ $undone != "$recorded" ]] || fail "the undo left the mesh record as it was"
now=$(sphere_pixels)
xdotool mousemove "${play[@]}" click 1
smoke_wait_for 60 "the stroke replayed" smoke_changed "$now" sphere_pixels
xdotool mousemove 600 700
"$xshot" "$shots/tasks-6-replayed.png" >/dev/null || fail "no screenshot"
save_doc "after Play"
replayed=$(meshes)
[[ $replayed == "$recorded" ]] || fail "the replayed mesh record differs from the recorded stroke's"
smoke_quit
echo "task recorder smoke test passed: 1 passed, 0 failed"
